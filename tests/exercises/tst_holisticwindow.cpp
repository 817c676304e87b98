/*
 * Drives the holistic-perception window through whole runs on a scripted fixture: its layout and
 * difficulty options, one turn per course from countdown to question, answering and resuming, the
 * course that asks about three shape kinds, a stage too small for any item, scoring and history
 * records, and stopping or restarting inside a wait. HolisticProbe opens the window's protected
 * members and adds helpers that find the question panel on the scene, read and click its option
 * buttons, and grab what the stage shows. Each test gets a fresh ExerciseFixture in init; its
 * clock records the waits the window asks for and its prompter answers prompts, and cleanup checks
 * that every scripted answer was used and none was missing.
 */
#include "AppConst.h"
#include "CheckBox.h"
#include "ExerciseFixture.h"
#include "HolisticPerceptionWindow.h"
#include "HolisticRules.h"
#include "ImageLabel.h"
#include "Ink.h"
#include "PushButton3.h"
#include "RandomSource.h"
#include "ScriptedMusicBackend.h"
#include "TextLabel.h"
#include "TrainHistory.h"
#include "TrainHistoryService.h"
#include "TrainItem.h"
#include "User.h"

#include <QAbstractGraphicsShapeItem>
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsEllipseItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QPointer>
#include <QRadioButton>
#include <QSet>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// Test subclass that reaches the window's protected state; its fixed 1280 by 800 size gives the
// view a known height, which sets the stage side.
class HolisticProbe : public HolisticPerceptionWindow
{
public:
    HolisticProbe()
    {
        resize(1280, 800);
    }
    using HolisticPerceptionWindow::blankMarks;
    using HolisticPerceptionWindow::countLevel;
    using HolisticPerceptionWindow::difficultyBoxes;
    using HolisticPerceptionWindow::flashItems;
    using HolisticPerceptionWindow::noteLabel;
    using HolisticPerceptionWindow::placedRects;
    using HolisticPerceptionWindow::remainingTime;
    using HolisticPerceptionWindow::rightAnswers;
    using HolisticPerceptionWindow::rightMarks;
    using HolisticPerceptionWindow::scene;
    using HolisticPerceptionWindow::shapeCounts;
    using HolisticPerceptionWindow::stageRect;
    using HolisticPerceptionWindow::totalQuestions;
    using HolisticPerceptionWindow::view;
    using HolisticPerceptionWindow::wrongMarks;
    using BaseReadTrainWindow::courseItems;
    using BaseReadTrainWindow::eyeJumpTime;
    using BaseReadTrainWindow::eyeJumpTimer;
    using BaseReadTrainWindow::eyeStopTime;
    using BaseReadTrainWindow::eyeStopTimer;
    using BaseReadTrainWindow::mainTimer;
    using BaseReadTrainWindow::pauseButton;
    using BaseReadTrainWindow::rhythmSoundOption;
    using BaseReadTrainWindow::rightColumn;
    using BaseReadTrainWindow::titleLabel;

    void course(int index) { clickBriefButton(index); }
    // Id of the current course's item, used to count the history records written for it.
    int trainItemId() const { return courseItems.at(courseIndex)->id(); }

    // The question panel on the stage, or null.
    QWidget *questionPanel() const
    {
        // Takes the widget of the first proxy found among the scene's items; null when no question
        // is up.
        for (QGraphicsItem *item : scene->items())
            if (auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item))
                return proxy->widget();
        return nullptr;
    }
    // The option buttons of one question row, in order.
    QList<QRadioButton *> options(int row) const
    {
        // Option buttons carry the object name answerOption and a groupIndex property naming their
        // question row; their order is that of findChildren.
        QList<QRadioButton *> found;
        if (QWidget *panel = questionPanel())
            for (QRadioButton *button : panel->findChildren<QRadioButton *>(QStringLiteral("answerOption")))
                if (button->property("groupIndex").toInt() == row)
                    found << button;
        return found;
    }
    QStringList optionTexts(int row) const
    {
        QStringList texts;
        for (QRadioButton *button : options(row))
            texts << button->text();
        return texts;
    }
    // What the window shows where `widget` of the question panel lies.
    QImage shownOnStage(QWidget *widget)
    {
        // Taking the whole window lays it out first.
        const QImage whole = grab().toImage();
        QWidget *panel = questionPanel();
        // The widget's rectangle goes from panel coordinates through the proxy into the scene,
        // then into the view, and is shifted by the viewport's place in the window to crop the
        // grabbed image.
        const QRectF inPanel(widget->mapTo(panel, QPoint(0, 0)), widget->size());
        const QRect onView = view->mapFromScene(panel->graphicsProxyWidget()->mapToScene(inPanel)).boundingRect();
        return whole.copy(onView.translated(view->viewport()->mapTo(this, QPoint(0, 0))));
    }
    // Each option of a row carries the row's right value as a property, so reading the first one
    // is enough.
    int rightValue(int row) const { return options(row).value(0)->property("rightValue").toInt(); }
    // Answers one row right or wrong.
    void answer(int row, bool right)
    {
        for (QRadioButton *button : options(row)) {
            // An option is right when its text equals its rightValue property; the first option
            // whose rightness matches `right` is clicked.
            if ((button->text() == button->property("rightValue").toString()) == right) {
                button->click();
                return;
            }
        }
        // Fails the test when no option of the row has the wanted rightness.
        QFAIL("no such option");
    }
    // The tick and cross marks the question panel would show.
    int shownMarks() const
    {
        int shown = 0;
        if (QWidget *panel = questionPanel())
            for (ImageLabel *mark : panel->findChildren<ImageLabel *>())
                shown += mark->isVisibleTo(panel) ? 1 : 0;
        return shown;
    }
    int visibleFlashItems() const
    {
        int visible = 0;
        for (QGraphicsItem *item : flashItems)
            visible += item->isVisible() ? 1 : 0;
        return visible;
    }
    // One turn up to its question.
    void turn()
    {
        // Firing the eye-jump timer runs the countdown and the flash; firing the eye-stop timer
        // hides the items and puts up the question.
        ExerciseFixture::fire(eyeJumpTimer);
        ExerciseFixture::fire(eyeStopTimer);
    }
};

class TestHolisticWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout();
    void difficultyOptions_data();
    void difficultyOptions();

    void turnPerCourse_data();
    void turnPerCourse();
    void countdownThreeTwoOne();
    void answerMarksAndResumes_data();
    void answerMarksAndResumes();
    void courseOneAsksEveryKind();
    void stageTooSmallAsksForNothing_data();
    void stageTooSmallAsksForNothing();

    void scores_data();
    void scores();
    void noQuestionNoRecord();
    void stopInsideAWait_data();
    void stopInsideAWait();
    void restartInsideTheLastAnswersWait();

private:
    // Rebuilt in init and dropped in cleanup, so each test starts with fresh fixture state.
    std::unique_ptr<ExerciseFixture> m_fixture;
    QTranslator m_translator;
};

void TestHolisticWindow::initTestCase()
{
    // Installed once before any test; the translator turns the window's texts into the Chinese the
    // tests compare against.
    ScriptedMusicBackend::install();
    // Keeps the application running when a probe window closes at the end of a test.
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(m_translator.load(QStringLiteral(":/qm/Training_zh")));
    QCoreApplication::installTranslator(&m_translator);
}

void TestHolisticWindow::init()
{
    m_fixture = std::make_unique<ExerciseFixture>();
    QVERIFY(m_fixture->ok());
}

void TestHolisticWindow::cleanup()
{
    RandomSource::release();
    // Runs the deleteLater calls the test left behind before the fixture is checked and dropped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (m_fixture) {
        // Every scripted prompt answer must have been used, and no prompt may have come without
        // one.
        QCOMPARE(m_fixture->prompter.pendingAnswers(), 0);
        QCOMPARE(m_fixture->prompter.unexpectedCount(), 0);
    }
    m_fixture.reset();
}

void TestHolisticWindow::layout()
{
    HolisticProbe window;
    QCOMPARE(window.titleLabel->text(), QStringLiteral("整体感知"));
    QCOMPARE(window.courseItems.size(), 4);
    // Before start, the fixture's default user gives a count level of 20 with no option ticked.
    QCOMPARE(window.countLevel, 20);
    // The options stand on top of the right column, I to III.
    for (int i = 0; i < 3; ++i) {
        auto *box = qobject_cast<CheckBox *>(window.rightColumn->itemAt(i)->widget());
        QVERIFY(box);
        QCOMPARE(box, window.difficultyBoxes.at(i));
        QVERIFY(!box->isChecked());
    }
    QCOMPARE(window.difficultyBoxes.at(0)->text(), QStringLiteral("降低Ⅰ档难度"));
    QCOMPARE(window.difficultyBoxes.at(2)->text(), QStringLiteral("降低Ⅲ档难度"));
    QVERIFY(window.noteLabel->text().startsWith(QStringLiteral("本练习为速读记忆的基础辅助训练")));
    QVERIFY(!window.rhythmSoundOption->isHidden());
    // The view stays disabled until a question is up.
    QVERIFY(!window.view->isEnabled());
}

void TestHolisticWindow::difficultyOptions_data()
{
    QTest::addColumn<int>("level");
    // Boxes clicked in turn, 0 = I.
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("countLevel");
    QTest::addColumn<int>("atStart");
    QTest::addColumn<int>("ticked");

    // Level 30 with III ticked gives 5, and start keeps 5; clicking III a second time unticks it
    // and restores 30.
    QTest::newRow("30, III") << 30 << QList<int>{2} << 5 << 5 << 2;
    QTest::newRow("30, III then untick") << 30 << QList<int>{2, 2} << 30 << 30 << -1;
    QTest::newRow("7, I") << 7 << QList<int>{0} << 3 << 4 << 0;
    QTest::newRow("30, I then II") << 30 << QList<int>{0, 1} << 7 << 7 << 1;
    // Level 0 with no option still starts at 4.
    QTest::newRow("level 0") << 0 << QList<int>{} << 0 << 4 << -1;
    QTest::newRow("level 70") << 70 << QList<int>{} << 70 << 70 << -1;
}

void TestHolisticWindow::difficultyOptions()
{
    QFETCH(int, level);
    QFETCH(QList<int>, clicks);
    QFETCH(int, countLevel);
    QFETCH(int, atStart);
    QFETCH(int, ticked);
    m_fixture->user()->setLevel(level);
    HolisticProbe window;
    for (int box : clicks)
        window.difficultyBoxes.at(box)->click();
    QCOMPARE(window.countLevel, countLevel);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(window.difficultyBoxes.at(i)->isChecked(), i == ticked);
    // start applies the start-level rule on top of the chosen option.
    QVERIFY(window.start());
    QCOMPARE(window.countLevel, atStart);
}

void TestHolisticWindow::turnPerCourse_data()
{
    QTest::addColumn<int>("course");
    QTest::addColumn<QString>("question");
    // Course 1, with its three shape kinds, has its own test below.
    QTest::newRow("shapes") << 0 << "图形个数？";
    QTest::newRow("digits") << 2 << "数字组数？";
    QTest::newRow("characters") << 3 << "文字组数？";
}

void TestHolisticWindow::turnPerCourse()
{
    QFETCH(int, course);
    QFETCH(QString, question);
    HolisticProbe window;
    window.course(course);
    QVERIFY(window.start());
    // The stage side follows the view's height at the time of start.
    QCOMPARE(window.stageRect, HolisticRules::stageRect(HolisticRules::stageSide(window.view->height())));
    QVERIFY(window.stageRect.width() > 300);
    QVERIFY(window.eyeJumpTimer->isActive());
    QCOMPARE(window.eyeJumpTimer->interval(), window.eyeJumpTime);
    QVERIFY(window.mainTimer->isActive());

    ExerciseFixture::fire(window.eyeJumpTimer);
    // Three seconds of countdown, then everything at once for the eye-stop time.
    QCOMPARE(m_fixture->clock.waits().mid(0, 3), (QList<int>{1000, 1000, 1000}));
    QVERIFY(window.pauseButton->isEnabled());
    // The count level of 20 draws between 10 and 20 items, half to full, and placedRects holds one
    // rectangle per drawn item.
    const int drawn = window.flashItems.size();
    QVERIFY2(drawn >= 10 && drawn <= 20, qPrintable(QString::number(drawn)));
    QCOMPARE(window.visibleFlashItems(), drawn);
    QCOMPARE(window.placedRects.size(), drawn);
    for (QGraphicsItem *item : qAsConst(window.flashItems)) {
        const QRectF box = item->sceneBoundingRect();
        // A unit of slack on each side is allowed for the items' bounding rectangles, both against
        // the stage and against each other.
        QVERIFY(window.stageRect.adjusted(-1, -1, 1, 1).contains(box));
        for (QGraphicsItem *other : qAsConst(window.flashItems))
            if (other != item)
                QVERIFY(!box.adjusted(1, 1, -1, -1).intersects(other->sceneBoundingRect()));
    }
    QVERIFY(window.eyeStopTimer->isActive());
    QCOMPARE(window.eyeStopTimer->interval(), window.eyeStopTime);
    // The view is disabled while the items flash, so nothing can be clicked.
    QVERIFY(!window.view->isEnabled());

    if (course == 0) {
        // One kind in one colour.
        auto *first = dynamic_cast<QAbstractGraphicsShapeItem *>(window.flashItems.first());
        QVERIFY(first);
        for (QGraphicsItem *item : qAsConst(window.flashItems)) {
            auto *shape = dynamic_cast<QAbstractGraphicsShapeItem *>(item);
            QVERIFY(shape && shape->type() == first->type());
            QCOMPARE(shape->brush().color(), first->brush().color());
        }
    } else {
        const QString passage = HolisticRules::passage();
        for (QGraphicsItem *item : qAsConst(window.flashItems)) {
            auto *text = dynamic_cast<QGraphicsTextItem *>(item);
            QVERIFY(text);
            const QString group = text->toPlainText();
            QCOMPARE(group.size(), 2);
            // Course 2 draws two-digit groups; course 3 draws two-character groups taken from the
            // passage.
            if (course == 2)
                QVERIFY(group.at(0).isDigit() && group.at(1).isDigit());
            else
                QVERIFY(passage.contains(group));
        }
    }

    ExerciseFixture::fire(window.eyeStopTimer);
    QCOMPARE(window.visibleFlashItems(), 0);
    QVERIFY(window.view->isEnabled());
    // The main timer is stopped while the question waits, and what was left stays in
    // remainingTime.
    QVERIFY(!window.mainTimer->isActive());
    QVERIFY(window.remainingTime > 0);
    QVERIFY(window.questionPanel());
    const QList<TextLabel *> labels = window.questionPanel()->findChildren<TextLabel *>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [&](TextLabel *l) { return l->text() == question; }));
    // The right answer is the number of items drawn, and this course asks one row only.
    QCOMPARE(window.rightValue(0), drawn);
    QVERIFY(window.optionTexts(0).contains(QString::number(drawn)));
    QCOMPARE(window.shownMarks(), 0);
    QVERIFY(window.options(1).isEmpty());
    QCOMPARE(window.totalQuestions, 1);
}

void TestHolisticWindow::countdownThreeTwoOne()
{
    HolisticProbe window;
    QVERIFY(window.start());
    QStringList seen;
    // Samples the countdown text item and whether the pause button is enabled.
    const auto look = [&] {
        QString digit;
        for (QGraphicsItem *item : window.scene->items())
            if (auto *text = dynamic_cast<QGraphicsTextItem *>(item))
                if (text->objectName() == QLatin1String("countdown"))
                    digit = text->toPlainText();
        seen << digit + (window.pauseButton->isEnabled() ? QStringLiteral(" enabled") : QStringLiteral(" disabled"));
    };
    // Scheduled on the fixture clock in the middle of each countdown second, so each sample sees
    // one digit.
    for (int ms : {500, 1500, 2500})
        m_fixture->clock.singleShot(ms, &window, look);
    ExerciseFixture::fire(window.eyeJumpTimer);
    look();
    // After the countdown the digit item is gone and pause can be used again.
    QCOMPARE(seen, (QStringList{"3 disabled", "2 disabled", "1 disabled", " enabled"}));
    // Only the stage and the items are left.
    QCOMPARE(window.scene->items().size(), window.flashItems.size() + 1);
}

void TestHolisticWindow::answerMarksAndResumes_data()
{
    QTest::addColumn<bool>("right");
    QTest::newRow("right") << true;
    QTest::newRow("wrong") << false;
}

void TestHolisticWindow::answerMarksAndResumes()
{
    QFETCH(bool, right);
    HolisticProbe window;
    QVERIFY(window.start());
    window.turn();
    // Time left on the run clock when the question came up.
    const int left = window.remainingTime;
    const int waitsBefore = m_fixture->clock.waits().size();
    // Layout requests are flushed so the button geometry is final before it is recorded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QList<QRect> placesBefore;
    for (QRadioButton *button : window.options(0))
        placesBefore << button->geometry();
    QPointer<QRadioButton> chosen;
    // The first option whose value has the wanted rightness is the one answer() will click.
    for (QRadioButton *button : window.options(0))
        if (!chosen && (button->text().toInt() == window.rightValue(0)) == right)
            chosen = button;
    // The run clock goes on from what was left when it stopped; what ran
    // since it went on again is measured, however slow the checks below.
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();
    window.answer(0, right);

    // What each answered option shows, read from its pixels on the white
    // panel: every text readable, the right one blue, a wrong choice red,
    // the chosen one framed in the colour of its text.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QColor panel = window.questionPanel()->palette().color(QPalette::Window);
    QCOMPARE(panel, QColor(Qt::white));
    QList<QRect> placesAfter;
    for (QRadioButton *button : window.options(0)) {
        // Once a row is answered, every option in it is disabled.
        QVERIFY(!button->isEnabled());
        placesAfter << button->geometry();
        const bool isRight = button->text().toInt() == window.rightValue(0);
        const QImage picture = window.shownOnStage(button);
        const Ink shown = Ink::in(picture);
        QCOMPARE(shown.background, panel);
        // Each option's text has to reach a contrast of at least 4.5 against the white panel.
        QVERIFY2(shown.contrast() >= 4.5, qPrintable(button->text() + QLatin1Char(' ') + shown.ink.name()));
        const auto blue = [](const QColor &c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };
        const auto red = [](const QColor &c) { return c.red() > 120 && c.green() < 60 && c.blue() < 60; };
        const QColor ink = shown.ink;
        if (isRight)
            QVERIFY2(blue(ink), qPrintable(ink.name()));
        else if (button == chosen)
            QVERIFY2(red(ink), qPrintable(ink.name()));
        else
            QVERIFY2(ink.red() == ink.green() && ink.green() == ink.blue(), qPrintable(ink.name()));
        // The pixel at the left edge, halfway down, is where the chosen option's frame shows; for
        // every other option it is the panel colour.
        const QColor edge = picture.pixelColor(0, picture.height() / 2);
        if (button == chosen)
            QVERIFY2(isRight ? blue(edge) : red(edge), qPrintable(edge.name()));
        else
            QCOMPARE(edge, panel);
    }
    // The frame of the chosen option moves none of them.
    QCOMPARE(placesAfter, placesBefore);
    QVERIFY(window.blankMarks.at(0)->isHidden());
    QCOMPARE(!window.rightMarks.at(0)->isHidden(), right);
    QCOMPARE(!window.wrongMarks.at(0)->isHidden(), !right);
    QCOMPARE(window.shownMarks(), 1);
    QCOMPARE(window.rightAnswers, right ? 1 : 0);
    // 500 ms to see the mark, the run clock going again, then the next turn.
    QCOMPARE(m_fixture->clock.waits().mid(waitsBefore), (QList<int>{500}));
    QVERIFY(window.mainTimer->isActive());
    const int remaining = window.mainTimer->remainingTime();
    // The remaining time may not exceed what was left, and it may lose no more than the measured
    // real time plus one second of slack.
    QVERIFY2(remaining <= left && remaining > left - 1000 - sinceAnswer.elapsed(),
             qPrintable(QStringLiteral("%1 ms left of %2").arg(remaining).arg(left)));
    QVERIFY(window.eyeJumpTimer->isActive());
    // The run goes on with the next turn's eye-jump timer armed.
    QVERIFY(window.running);
}

void TestHolisticWindow::courseOneAsksEveryKind()
{
    // Level 4: two to four shapes, so a kind may get none.
    m_fixture->user()->setLevel(4);
    HolisticProbe window;
    window.course(1);
    QVERIFY(window.start());
    bool sawZero = false;
    for (int t = 0; t < 12; ++t) {
        window.turn();
        int sum = 0;
        for (int kind = 0; kind < 3; ++kind) {
            // shapeCounts holds the count per kind, and each kind's row must have that count as
            // its right value.
            const int count = window.shapeCounts.at(kind);
            sum += count;
            QCOMPARE(window.rightValue(kind), count);
            const QStringList options = window.optionTexts(kind);
            QCOMPARE(options.size(), 4);
            QVERIFY(options.contains(QString::number(count)));
            // This course allows zero, so a kind with no items is asked with options 0 to 3.
            if (count == 0) {
                sawZero = true;
                QCOMPARE(options, (QStringList{"0", "1", "2", "3"}));
            }
        }
        QCOMPARE(sum, window.flashItems.size());
        QVERIFY(sum >= 2 && sum <= 4);
        // Each kind in a colour of its own.
        QMap<int, QSet<QRgb>> coloursOfKind;
        QSet<QRgb> colours;
        for (QGraphicsItem *item : qAsConst(window.flashItems)) {
            const QRgb colour = dynamic_cast<QAbstractGraphicsShapeItem *>(item)->brush().color().rgb();
            coloursOfKind[item->type()] << colour;
            colours << colour;
        }
        for (const QSet<QRgb> &kindColours : qAsConst(coloursOfKind))
            QCOMPARE(kindColours.size(), 1);
        // The number of distinct colours equals the number of kinds present, so no two kinds share
        // a colour.
        QCOMPARE(colours.size(), coloursOfKind.size());
        QCOMPARE(window.totalQuestions, 3 * (t + 1));
        // The eye-jump timer is armed only once the third row is answered, and a wrong third
        // answer still moves on.
        window.answer(0, true);
        QVERIFY(!window.eyeJumpTimer->isActive());
        window.answer(1, true);
        window.answer(2, false);
        QVERIFY(window.eyeJumpTimer->isActive());
    }
    QVERIFY(sawZero);
    // Two of three rows right in each of 12 turns make 24.
    QCOMPARE(window.rightAnswers, 24);
}

void TestHolisticWindow::stageTooSmallAsksForNothing_data()
{
    QTest::addColumn<int>("course");
    QTest::newRow("shapes") << 0;
    QTest::newRow("digits") << 2;
    QTest::newRow("characters") << 3;
}

void TestHolisticWindow::stageTooSmallAsksForNothing()
{
    QFETCH(int, course);
    HolisticProbe window;
    window.course(course);
    // A view 20 high gives a stage side of 13, too small for the items, so each placement gives up
    // at once.
    window.view->setFixedHeight(20);
    QVERIFY(window.start());
    QCOMPARE(window.stageRect.width(), 13.0);
    window.turn();
    QVERIFY(window.flashItems.isEmpty());
    // With nothing drawn the right answer is 0, and the options are 0 to 3, as the options rule
    // gives for a right value of 0.
    QCOMPARE(window.rightValue(0), 0);
    QCOMPARE(window.optionTexts(0), (QStringList{"0", "1", "2", "3"}));
    window.answer(0, true);
    QCOMPARE(window.rightAnswers, 1);
    QVERIFY(window.eyeJumpTimer->isActive());
}

void TestHolisticWindow::scores_data()
{
    QTest::addColumn<int>("turns");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("score");
    // The score is right answers over questions as a whole percentage rounded down: 7 of 9 is
    // 77.7, shown as 77%.
    QTest::newRow("7 of 9") << 9 << 7 << "77%";
    QTest::newRow("none right") << 2 << 0 << "0%";
    QTest::newRow("all right") << 3 << 3 << "100%";
}

void TestHolisticWindow::scores()
{
    QFETCH(int, turns);
    QFETCH(int, right);
    QFETCH(QString, score);
    HolisticProbe window;
    window.course(2);
    const int item = window.trainItemId();
    QVERIFY(window.start());
    for (int t = 0; t < turns; ++t) {
        ExerciseFixture::fire(window.eyeJumpTimer);
        // The time runs out during the last flash: its question still counts.
        if (t == turns - 1)
            window.mainTimer->stop();
        ExerciseFixture::fire(window.eyeStopTimer);
        window.answer(0, t < right);
        // No record is written while the run goes on.
        QCOMPARE(m_fixture->historyCount(item), 0);
    }
    QVERIFY(!window.mainTimer->isActive());
    QVERIFY(window.eyeJumpTimer->isActive());
    // With the main timer stopped, the next eye jump ends the run, empties the scene and writes
    // one record.
    ExerciseFixture::fire(window.eyeJumpTimer);
    QVERIFY(!window.running);
    QVERIFY(!BaseReadTrainWindow::trainingRunning);
    QCOMPARE(window.scene->items().size(), 0);
    const QList<TrainHistory *> histories = TrainHistoryService().getHistories(item);
    QCOMPARE(histories.size(), 1);
    QCOMPARE(histories.first()->trainScore(), score);
    qDeleteAll(histories);
}

void TestHolisticWindow::noQuestionNoRecord()
{
    HolisticProbe window;
    const int item = window.trainItemId();
    QVERIFY(window.start());
    // Time runs out before the first jump, so the run ends with no countdown waits and, having
    // asked nothing, writes no record.
    window.mainTimer->stop();
    ExerciseFixture::fire(window.eyeJumpTimer);
    QVERIFY(!window.running);
    QCOMPARE(m_fixture->historyCount(item), 0);
    QVERIFY(m_fixture->clock.waits().isEmpty());
}

void TestHolisticWindow::stopInsideAWait_data()
{
    QTest::addColumn<QString>("wait");
    QTest::newRow("countdown") << "countdown";
    QTest::newRow("placement try") << "placement";
    QTest::newRow("after the last answer") << "answer";
}

void TestHolisticWindow::stopInsideAWait()
{
    QFETCH(QString, wait);
    HolisticProbe window;
    const int item = window.trainItemId();
    QVERIFY(window.start());
    // Queues a pause that runs the next time the window processes events, which it does inside its
    // waits.
    const auto stopSoon = [&window] {
        QMetaObject::invokeMethod(&window, [&window] { window.pause(); }, Qt::QueuedConnection);
    };
    // The reply to the prompt that pause raises; cleanup checks that it was used.
    m_fixture->prompter.answer(QStringLiteral("是"));
    if (wait == QLatin1String("countdown")) {
        stopSoon();
        ExerciseFixture::fire(window.eyeJumpTimer);
        // The pause lands in the first countdown second, so no further waits follow.
        QCOMPARE(m_fixture->clock.waits(), (QList<int>{1000}));
    } else if (wait == QLatin1String("placement")) {
        // Queued as the countdown ends: the first try's events take it.
        m_fixture->clock.singleShot(3000, &window, stopSoon);
        ExerciseFixture::fire(window.eyeJumpTimer);
        // The final 0 ms wait is the first placement try letting events run; the pause takes
        // effect there, before anything is placed.
        QCOMPARE(m_fixture->clock.waits(), (QList<int>{1000, 1000, 1000, 0}));
        QVERIFY(window.placedRects.isEmpty());
    } else {
        window.turn();
        stopSoon();
        window.answer(0, true);
        // Here the pause lands in the 500 ms wait after the answer.
        QCOMPARE(m_fixture->clock.waits().last(), 500);
    }
    QVERIFY(!window.running);
    // Only a stop in the answer wait may leave the flashed items behind.
    QVERIFY(window.flashItems.isEmpty() || wait == QLatin1String("answer"));
    QVERIFY(!window.eyeStopTimer->isActive());
    QVERIFY(!window.eyeJumpTimer->isActive());
    QVERIFY(!window.mainTimer->isActive());
    QCOMPARE(m_fixture->historyCount(item), 0);
    if (wait != QLatin1String("answer"))
        QVERIFY(!window.questionPanel());

    // Whole again: the next start runs a turn with the pause button usable.
    QVERIFY(window.start());
    // A stop during the countdown must not leave pause disabled for the next run.
    QVERIFY(window.pauseButton->isEnabled());
    window.turn();
    QVERIFY(window.questionPanel());
    QCOMPARE(window.totalQuestions, 1);
}

void TestHolisticWindow::restartInsideTheLastAnswersWait()
{
    // A stop and a new start while the answer that began the wait is still
    // being handled: the new run's stage is clean, the old handler ends.
    HolisticProbe window;
    const int item = window.trainItemId();
    QVERIFY(window.start());
    window.turn();
    m_fixture->prompter.answer(QStringLiteral("是"));
    // The pause and restart are queued, so they run inside the 500 ms wait that the answer starts.
    QMetaObject::invokeMethod(
        &window,
        [&window] {
            window.pause();
            window.start();
        },
        Qt::QueuedConnection);
    window.answer(0, true);
    // The old answer handler returns into the new run without changing it: the counters are zero
    // and the new eye-jump timer is armed.
    QVERIFY(window.running);
    QCOMPARE(window.totalQuestions, 0);
    QCOMPARE(window.rightAnswers, 0);
    QVERIFY(!window.questionPanel());
    QVERIFY(window.eyeJumpTimer->isActive());
    // Runs the pending deletions before the new run's first turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.turn();
    QVERIFY(window.questionPanel());
    QCOMPARE(window.totalQuestions, 1);
    // Pausing with the reply 是 ended the first run without a record, and the second run has not
    // ended yet.
    QCOMPARE(m_fixture->historyCount(item), 0);
}

QTEST_MAIN(TestHolisticWindow)
#include "tst_holisticwindow.moc"
