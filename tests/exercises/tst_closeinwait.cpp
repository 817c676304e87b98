/*
 * Runs each waiting handler of the exercise windows against the fixture's ManualClock, with a
 * single shot on that clock closing the window once the clock passes a set point inside the wait.
 * Each data row builds its window through a probe subclass that exposes protected members and
 * finds the button its handler clicks. closedDuringAWait then notes the waits so far, arms
 * closeAfter and calls the handler. The callback records whether the window was hidden yet still
 * alive. Afterwards the test checks the last wait's length, that training stopped, that every
 * scripted answer was used, and that the window is gone only once deferred deletes are sent.
 */
#include "Article.h"
#include "ArticleService.h"
#include "BaseReadTrainWindow.h"
#include "EliminatePronunciationWindow.h"
#include "ExerciseFixture.h"
#include "HolisticPerceptionWindow.h"
#include "MemoryBasicWindow.h"
#include "PushButton3.h"
#include "PushButton4.h"
#include "RandomSource.h"
#include "ReadCombatWindow.h"
#include "ReadExamQuestionWindow.h"
#include "ReadExamWindow.h"
#include "SchulteMaterial.h"
#include "ScriptedMusicBackend.h"
#include "Timer1.h"
#include "PictureButton.h"
#include "TrainingFixture.h"
#include "VisionRangeWindow.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

// Every exercise window whose handlers wait, closed by the window manager
// during each of those waits (the trainee answers "是" to leaving): the
// window lives on until the handler that waited has returned, the handler
// ends at once, and the window goes afterwards.

namespace {

class MemoryProbe : public MemoryBasicWindow
{
public:
    using BaseReadTrainWindow::courseButtons;
    using BaseReadTrainWindow::startButton;
    using MemoryBasicWindow::answerRowLayout;
    using MemoryBasicWindow::cells;
    using MemoryBasicWindow::imageButtons;

    // Clicks the course button at that index, then Start, the way a trainee opens a course.
    void begin(int course)
    {
        courseButtons.at(course)->click();
        startButton->click();
    }
    QAbstractButton *cell(int number) const
    {
        for (PushButton3 *each : cells)
            if (each->text() == QString::number(number))
                return each;
        return nullptr;
    }
    // The right radio button in the answer row is the one whose text equals its own "rightValue"
    // property.
    QAbstractButton *rightOption() const
    {
        for (int i = 0; i < answerRowLayout->count(); ++i)
            if (auto *option = qobject_cast<QRadioButton *>(answerRowLayout->itemAt(i)->widget()))
                if (option->text() == option->property("rightValue").toString())
                    return option;
        return nullptr;
    }
    // The picture to recall is the image button whose "isAnwser" property is true.
    QAbstractButton *answerPicture() const
    {
        for (ToolButton2 *each : imageButtons)
            if (each->property("isAnwser").toBool())
                return each;
        return nullptr;
    }
};

class HolisticProbe : public HolisticPerceptionWindow
{
public:
    using BaseReadTrainWindow::eyeJumpTimer;
    using BaseReadTrainWindow::eyeStopTimer;
    using HolisticPerceptionWindow::scene;

    // The options sit in widgets placed on the graphics scene. Only radio buttons named
    // "answerOption", in group 0 and showing their "rightValue", qualify.
    QAbstractButton *firstRightOption() const
    {
        for (QGraphicsItem *item : scene->items())
            if (auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item))
                for (QRadioButton *button : proxy->widget()->findChildren<QRadioButton *>(QStringLiteral("answerOption")))
                    if (button->property("groupIndex").toInt() == 0
                        && button->text() == button->property("rightValue").toString())
                        return button;
        return nullptr;
    }
};

class VisionProbe : public VisionRangeWindow
{
public:
    using BaseReadTrainWindow::clickBriefButton;
    using VisionRangeWindow::cellButtons;
    using VisionRangeWindow::gridSize;

    // Deleted buttons, null in their QPointer, and disabled cells are passed over, so only a cell
    // still to be clicked is found.
    QAbstractButton *cell(const QString &text) const
    {
        for (const QPointer<PushButton3> &c : cellButtons)
            if (c && c->text() == text && c->isEnabled())
                return c;
        return nullptr;
    }
};

class PronunciationProbe : public EliminatePronunciationWindow
{
public:
    using BaseReadTrainWindow::rhythmTimer;
    // Invokes the rhythm timer's signalTimeout by name, giving one tick without waiting out its
    // interval.
    void tick() { QMetaObject::invokeMethod(rhythmTimer, "signalTimeout"); }
};

class CombatProbe : public ReadCombatWindow
{
public:
    CombatProbe()
        : ReadCombatWindow(nullptr)
    {
    }
};

class ExamProbe : public ReadExamWindow
{
public:
    ExamProbe()
        : ReadExamWindow(nullptr)
    {
    }
};

class SheetProbe : public ReadExamQuestionWindow
{
public:
    using ReadExamQuestionWindow::ReadExamQuestionWindow;
    using ReadExamQuestionWindow::startButton;
};

} // namespace

class TestCloseInWait : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void closedDuringAWait_data();
    void closedDuringAWait();

private:
    void writePictures(int count);
    // Closes window when the clock has moved `after` ms on, as the window
    // manager would or, where a modal note blocks that, as the program
    // would (the trainer ending), then lets the rest of that wait's events
    // go by. The trainee answers "是" to `answers` questions.
    void closeAfter(int after, QWidget *window, int answers, bool byWindowManager);

    std::unique_ptr<ExerciseFixture> m_fixture;
    QTranslator m_translator;
    // Every window made in a row; cleanup deletes those whose pointer a close has not already
    // nulled.
    QList<QPointer<QWidget>> m_windows;
    // Set by the closeAfter callback: whether the window was hidden by then, and whether it still
    // existed.
    bool m_closedInside = false;
    bool m_aliveAfterTheClose = false;
};

void TestCloseInWait::initTestCase()
{
    ScriptedMusicBackend::install();
    // Closing a row's windows must not end the application before the next row.
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(m_translator.load(QStringLiteral(":/qm/Training_zh")));
    QCoreApplication::installTranslator(&m_translator);
}

void TestCloseInWait::init()
{
    m_fixture = std::make_unique<ExerciseFixture>();
    QVERIFY(m_fixture->ok());
    // A fixed draw gives every row the same material from run to run.
    RandomSource::fix({0});
    m_closedInside = false;
    m_aliveAfterTheClose = false;
}

void TestCloseInWait::cleanup()
{
    // A pointer nulled by an earlier deletion makes delete a no-op. Then pending deleteLater
    // requests are flushed. The static trainingRunning, shared by all windows, is cleared so the
    // next row can start.
    for (const QPointer<QWidget> &window : qAsConst(m_windows))
        delete window.data();
    m_windows.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    BaseReadTrainWindow::trainingRunning = false;
    RandomSource::release();
    m_fixture.reset();
}

void TestCloseInWait::writePictures(int count)
{
    QVERIFY(m_fixture->writePictures(count));
}

void TestCloseInWait::closeAfter(int after, QWidget *window, int answers, bool byWindowManager)
{
    // The QPointer lets the callback see whether the close has already deleted the window.
    const QPointer<QWidget> target(window);
    // The shot fires when the fixture clock has been advanced `after` ms, normally from within the
    // handler's wait. The answers are queued first because closing asks the trainee whether to
    // leave.
    m_fixture->clock.singleShot(after, window, [this, target, answers, byWindowManager] {
        for (int i = 0; i < answers; ++i)
            m_fixture->prompter.answer(QStringLiteral("是"));
        if (byWindowManager) {
            // Closing through the native window handle goes the way a window manager's close does.
            // The queued call in the other branch reaches the window only when the running wait
            // handles events.
            QVERIFY(target->windowHandle());
            target->windowHandle()->close();
        } else {
            QMetaObject::invokeMethod(target, &QWidget::close, Qt::QueuedConnection);
        }
        // A real wait goes on handling events; the close and the deletion
        // it asks for would be among them.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // A QPointer tests false once its object is gone, so the second flag tells whether the
        // window outlived the close.
        m_closedInside = target && !target->isVisible();
        m_aliveAfterTheClose = target;
    });
}

void TestCloseInWait::closedDuringAWait_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("wait");

    // The third column is the length in ms of the wait the close comes in, which must also be the
    // last wait the handler makes.
    QTest::newRow("digit order, after a right number") << "memory" << "number" << 200;
    QTest::newRow("digit counting, after an answer") << "memory" << "count" << 2000;
    QTest::newRow("picture recall, the picture alone") << "memory" << "preview" << 5000;
    QTest::newRow("picture recall, after a picture") << "memory" << "picture" << 3000;
    QTest::newRow("holistic, countdown") << "holistic" << "countdown" << 1000;
    QTest::newRow("holistic, after the last answer") << "holistic" << "answer" << 500;
    QTest::newRow("schulte table, after a grid") << "vision" << "grid" << 300;
    QTest::newRow("pronunciation, between two dots") << "pronunciation" << "dot" << 30;
    QTest::newRow("reading combat, loading the article") << "combat" << "start" << 100;
    QTest::newRow("own-article list, being filled") << "combat" << "list" << 100;
    QTest::newRow("reading combat, passing blanks") << "combat" << "blanks" << 0;
    QTest::newRow("level test sheet, countdown") << "exam" << "countdown" << 1000;
}

void TestCloseInWait::closedDuringAWait()
{
    QFETCH(QString, window);
    QFETCH(QString, step);
    QFETCH(int, wait);

    ManualClock &clock = m_fixture->clock;
    // The window that is closed and the handler that waits.
    QPointer<QWidget> closed;
    std::function<void()> handler;
    // One "是" answers the question on leaving; the level test sheet needs a second.
    int answers = 1;
    // When the clock has moved this far, the window manager closes it.
    int closeAt = 1;
    bool byWindowManager = true;

    if (window == QLatin1String("memory")) {
        // The picture-recall course draws on these pictures.
        writePictures(25);
        auto *memory = new MemoryProbe;
        closed = memory;
        memory->show();
        QVERIFY(QTest::qWaitForWindowExposed(memory));
        QVERIFY(ExerciseFixture::waitForScreenSize(memory));
        if (step == QLatin1String("number")) {
            memory->begin(0);
            handler = [memory] { memory->cell(1)->click(); };
        } else if (step == QLatin1String("count")) {
            memory->begin(2);
            handler = [memory] { memory->rightOption()->click(); };
        } else if (step == QLatin1String("preview")) {
            // Starting course 3 is itself the handler here: its first wait shows the picture alone
            // for 5000 ms.
            handler = [memory] { memory->begin(3); };
        } else {
            // Past the first picture's preview.
            memory->begin(3);
            handler = [memory] { memory->answerPicture()->click(); };
        }
    } else if (window == QLatin1String("holistic")) {
        auto *holistic = new HolisticProbe;
        closed = holistic;
        holistic->resize(1280, 800);
        holistic->show();
        QVERIFY(QTest::qWaitForWindowExposed(holistic));
        QVERIFY(holistic->start());
        if (step == QLatin1String("countdown")) {
            // Firing eyeJumpTimer enters the countdown wait; the other step fires jump and stop
            // first so the answer options are up.
            handler = [holistic] { ExerciseFixture::fire(holistic->eyeJumpTimer); };
        } else {
            ExerciseFixture::fire(holistic->eyeJumpTimer);
            ExerciseFixture::fire(holistic->eyeStopTimer);
            handler = [holistic] { holistic->firstRightOption()->click(); };
        }
    } else if (window == QLatin1String("vision")) {
        auto *vision = new VisionProbe;
        closed = vision;
        vision->resize(1280, 800);
        vision->show();
        QVERIFY(QTest::qWaitForWindowExposed(vision));
        // The own-article list is filled first.
        clock.advance(10);
        vision->clickBriefButton(3);
        QVERIFY(vision->start());
        // Every cell but the last is clicked in order beforehand, so the handler's click on the
        // last completes the grid and enters the 300 ms wait.
        QStringList texts = SchulteMaterial::gridText(vision->gridSize);
        const QString last = texts.takeLast();
        for (const QString &text : texts)
            vision->cell(text)->click();
        handler = [vision, last] { vision->cell(last)->click(); };
    } else if (window == QLatin1String("pronunciation")) {
        auto *pronunciation = new PronunciationProbe;
        closed = pronunciation;
        pronunciation->resize(1280, 800);
        pronunciation->show();
        QVERIFY(QTest::qWaitForWindowExposed(pronunciation));
        QVERIFY(pronunciation->start());
        handler = [pronunciation] { pronunciation->tick(); };
    } else if (window == QLatin1String("combat")) {
        // The note "正在……" is modal: the window manager cannot close the
        // window under it.
        byWindowManager = false;
        if (step == QLatin1String("list")) {
            // The list is filled from the event loop just after the window
            // is made; nothing asks, the window is idle.
            auto *combat = new CombatProbe;
            closed = combat;
            combat->show();
            QVERIFY(QTest::qWaitForWindowExposed(combat));
            // The handler itself moves the clock only 10 ms, so a close set at 11 ms can fire only
            // in a later wait made while the list is filled.
            closeAt = 11;
            handler = [&clock] { clock.advance(10); };
        } else if (step == QLatin1String("start")) {
            auto *combat = new CombatProbe;
            closed = combat;
            combat->show();
            QVERIFY(QTest::qWaitForWindowExposed(combat));
            clock.advance(10);
            handler = [combat] { combat->start(); };
        } else {
            // Horizontal reading looks for the next glance past the blanks,
            // waiting between them; no note is up by then.
            byWindowManager = true;
            // A close at 0 ms fires as soon as the clock moves at all.
            closeAt = 0;
            auto *combat = new CombatProbe;
            closed = combat;
            combat->show();
            QVERIFY(QTest::qWaitForWindowExposed(combat));
            clock.advance(10);
            QVERIFY(combat->start());
            // The slot is called through the base pointer, where it is public, and still reaches
            // the combat window's override.
            BaseReadTrainWindow *frame = combat;
            handler = [frame] { frame->timerEyeJumpTimeout(); };
        }
    } else if (window == QLatin1String("exam")) {
        auto *exam = new ExamProbe;
        closed = exam;
        exam->resize(1280, 800);
        exam->show();
        QVERIFY(QTest::qWaitForWindowExposed(exam));
        // The sheet is built from the first article of "测试类" in the fixture's data with the level
        // test window as its parent, and it is kept in m_windows too.
        const int id = m_fixture->training.articleIds(QStringLiteral("测试类")).first();
        std::unique_ptr<Article> article(ArticleService().getArticleById(id));
        auto *sheet = new SheetProbe(article.get(), 2, 10, 400, exam);
        m_windows << sheet;
        exam->questionWindow = sheet;
        sheet->open();
        sheet->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(1);
        // The sheet is modal over the level test.
        byWindowManager = false;
        // The unfinished sheet, then leaving the trainer.
        answers = 2;
        handler = [sheet] { sheet->startButton->click(); };
    }
    QVERIFY(closed);
    QVERIFY(handler);
    m_windows << closed;

    // Only waits recorded from here on belong to the handler.
    const int waitsBefore = clock.waits().size();
    closeAfter(closeAt, closed, answers, byWindowManager);
    handler();

    // Closed inside the wait, and still there for the handler.
    QVERIFY(m_closedInside);
    QVERIFY(m_aliveAfterTheClose);
    QVERIFY(closed);
    // The handler ended with that wait: nothing further waited.
    const QList<int> waits = clock.waits().mid(waitsBefore);
    QVERIFY(!waits.isEmpty());
    QCOMPARE(waits.last(), wait);
    QVERIFY(!BaseReadTrainWindow::trainingRunning);
    // Every queued "是" must have been taken by a question; a leftover one means a question never
    // came.
    QCOMPARE(m_fixture->prompter.pendingAnswers(), 0);
    // Back in the event loop, it goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!closed);
}

QTEST_MAIN(TestCloseInWait)
#include "tst_closeinwait.moc"
