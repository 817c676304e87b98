/*
 * Drives the three reading drill windows (visual span, focus movement and pronunciation
 * suppression) the way a trainee would, and checks their timers, prompts, scores and stored
 * articles. Probe subclasses re-export protected members with using declarations, so tests can
 * read state and fire timers by hand instead of waiting. A fresh ExerciseFixture per test supplies
 * the stored user, articles and history, a scripted prompter that must receive each queued answer,
 * a recorded clock and recorded sounds. Answers must be queued on the prompter before the call
 * that asks. cleanup fails a test that leaves an answer unused or meets an unexpected prompt.
 * TextCourse wraps the text courses of two windows behind one interface, found by object name.
 */
#include "AppConst.h"
#include "Article.h"
#include "ArticleService.h"
#include "CheckBox.h"
#include "EliminatePronunciationWindow.h"
#include "ExerciseFixture.h"
#include "FocusMoveWindow.h"
#include "KinsokuLineBreaker.h"
#include "ImageLabel.h"
#include "PushButton3.h"
#include "RandomArticleThread.h"
#include "RandomSource.h"
#include "ScriptedMusicBackend.h"
#include "SchulteMaterial.h"
#include "TextLabel.h"
#include "TextScrambler.h"
#include "Timer1.h"
#include "TrainItem.h"
#include "User.h"
#include "UserService.h"
#include "VisionRangeWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QSpinBox>
#include <QBuffer>
#include <QTableWidget>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A main timer that is still running when its handler looks.
void fireActive(QTimer *timer)
{
    // The signal is invoked by name through the meta-object system, so connected slots run at once
    // without the interval passing, and the timer's own running state is left as it was.
    QMetaObject::invokeMethod(timer, "timeout");
}

std::unique_ptr<Article> storedArticle(int id)
{
    // The returned pointer is taken over by the unique_ptr, so each call gives the caller its own
    // copy to read or change.
    return std::unique_ptr<Article>(ArticleService().getArticleById(id));
}

} // namespace

class VisionProbe : public VisionRangeWindow
{
public:
    VisionProbe()
    {
        // A fixed window size gives every test the same stage geometry for grids, paths and text
        // margins.
        resize(1280, 800);
    }
    using VisionRangeWindow::cellButtons;
    using VisionRangeWindow::setGridSize;
    using VisionRangeWindow::challengeMode;
    using VisionRangeWindow::charsPerLine;
    using VisionRangeWindow::gridSize;
    using VisionRangeWindow::hintLabel;
    using VisionRangeWindow::inTimeStreak;
    using VisionRangeWindow::lastCompletedSize;
    using VisionRangeWindow::lineLabel;
    using VisionRangeWindow::maxStepIndex;
    using VisionRangeWindow::minCharsPerLine;
    using VisionRangeWindow::scene;
    using VisionRangeWindow::stepIndex;
    using VisionRangeWindow::stepLength;
    using BaseReadTrainWindow::centralArea;
    using BaseReadTrainWindow::charsPerLineSpin;
    using BaseReadTrainWindow::courseIndex;
    using BaseReadTrainWindow::courseItems;
    using BaseReadTrainWindow::currentArticleText;
    using BaseReadTrainWindow::eyeJumpTimer;
    using BaseReadTrainWindow::eyeStopTimer;
    using BaseReadTrainWindow::fontSizeChoice;
    using BaseReadTrainWindow::lineCountSpin;
    using BaseReadTrainWindow::mainTimer;
    using BaseReadTrainWindow::needNextArticle;
    using BaseReadTrainWindow::promptSoundOption;
    using BaseReadTrainWindow::articleThread;
    using BaseReadTrainWindow::textPosition;
    using BaseReadTrainWindow::titleLabel;

    // This goes through the window's own course button, so a course is set up exactly as a click
    // would do it.
    void course(int index) { clickBriefButton(index); }
    // The cell showing text, or null.
    PushButton3 *cell(const QString &text) const
    {
        // Clicked cells are disabled, so only the first enabled cell with this text counts, and a
        // cell already found is never returned twice.
        for (const QPointer<PushButton3> &c : cellButtons)
            if (c && c->text() == text && c->isEnabled())
                return c;
        return nullptr;
    }
    // Clicks the cells of the current grid in order.
    void solve()
    {
        // Course 2 uses digit grids and the others use text grids, so the order of clicks follows
        // the same material the window laid out. Texts with no enabled cell are skipped.
        const QStringList texts = courseIndex == 2 ? SchulteMaterial::digits(gridSize) : SchulteMaterial::gridText(gridSize);
        for (const QString &t : texts)
            if (PushButton3 *c = cell(t))
                c->click();
    }
};

class FocusProbe : public FocusMoveWindow
{
public:
    FocusProbe()
    {
        resize(1280, 800);
    }
    using FocusMoveWindow::currentSelfArticle;
    using FocusMoveWindow::path;
    using FocusMoveWindow::stopIndex;
    using FocusMoveWindow::textBlock;
    using BaseReadTrainWindow::charsPerLineSpin;
    using BaseReadTrainWindow::courseItems;
    using BaseReadTrainWindow::currentArticleText;
    using BaseReadTrainWindow::eyeJumpTimer;
    using BaseReadTrainWindow::eyeStopTimer;
    using BaseReadTrainWindow::lineCountSpin;
    using BaseReadTrainWindow::mainTimer;
    using BaseReadTrainWindow::selfArticleList;
    using BaseReadTrainWindow::selfArticleOption;
    using BaseReadTrainWindow::textPosition;
    using BaseReadTrainWindow::titleLabel;
    void course(int index) { clickBriefButton(index); }
};

class PronunciationProbe : public EliminatePronunciationWindow
{
public:
    PronunciationProbe()
    {
        resize(1280, 800);
    }
    using EliminatePronunciationWindow::dotItems;
    using EliminatePronunciationWindow::orderPosition;
    using EliminatePronunciationWindow::pictureLabel;
    using EliminatePronunciationWindow::pictureList;
    using EliminatePronunciationWindow::updateImageButton;
    using EliminatePronunciationWindow::wordLabels;
    using EliminatePronunciationWindow::wordLists;
    using BaseReadTrainWindow::courseItems;
    using BaseReadTrainWindow::eyeJumpTime;
    using BaseReadTrainWindow::eyeJumpTimer;
    using BaseReadTrainWindow::eyeStopTime;
    using BaseReadTrainWindow::eyeStopTimer;
    using BaseReadTrainWindow::mainTimer;
    using BaseReadTrainWindow::rhythmTimer;
    using BaseReadTrainWindow::titleLabel;
    void course(int index) { clickBriefButton(index); }
    // The dot lit red, or -1.
    int litDot() const
    {
        // The lit dot is recognised by its red brush alone; any other colour counts as unlit.
        for (int i = 0; i < dotItems.size(); ++i)
            if (dotItems.at(i)->brush().color() == Qt::red)
                return i;
        return -1;
    }
    // This calls the rhythm timer's signalTimeout slot directly, which advances the dot order by
    // one beat.
    void tick() { QMetaObject::invokeMethod(rhythmTimer, "signalTimeout"); }
};

// A text course of visual span or focus movement, as the trainee meets it.
struct TextCourse
{
    TextCourse(const QString &exercise, int course)
        : courseId(TrainingFixture::courseId(exercise, course))
    {
        // The exercise title chooses the window type. Any title other than this one builds the
        // visual span window.
        if (exercise == QStringLiteral("焦点移动"))
            window = std::make_unique<FocusProbe>();
        else
            window = std::make_unique<VisionProbe>();
        // The course is chosen before the child widgets are looked up.
        window->clickBriefButton(course);
        jump = child<QTimer>("eyeJumpTimer");
        stop = child<QTimer>("eyeStopTimer");
        main = child<QTimer>("mainTimer");
        option = child<QCheckBox>("selfArticleOption");
        list = child<QComboBox>("selfArticleList");
        font = child<QComboBox>("fontSizeChoice");
        lines = child<QSpinBox>("lineCountSpin");
        chars = child<QSpinBox>("charsPerLineSpin");
        // The text block has a different object name in each window: textBlock for focus and
        // lineLabel for visual span.
        block = window->findChild<QLabel *>(exercise == QStringLiteral("焦点移动") ? QStringLiteral("textBlock")
                                                                                 : QStringLiteral("lineLabel"));
    }
    template<typename T>
    T *child(const char *name) const
    {
        // The lookup is by object name, so the window must set these names; a name that is not
        // found leaves a null pointer.
        return window->findChild<T *>(QLatin1String(name));
    }
    // Blocks of one short line, whatever the level.
    void smallBlocks()
    {
        font->setCurrentIndex(0);
        lines->setValue(1);
        chars->setValue(10);
    }
    // A block that cannot fit: the start asks about the font size.
    void hugeBlocks()
    {
        // A large font with 42 lines of 40 characters cannot fit on the stage, so start asks the
        // font-size question before any block is shown.
        font->setCurrentIndex(5);
        lines->setValue(42);
        chars->setValue(40);
    }

    const int courseId;
    // It is held as the common base type so that tests use only what both windows share, such as
    // start, pause and running.
    std::unique_ptr<BaseReadTrainWindow> window;
    QTimer *jump;
    QTimer *stop;
    QTimer *main;
    QCheckBox *option;
    QComboBox *list;
    QComboBox *font;
    QSpinBox *lines;
    QSpinBox *chars;
    QLabel *block;
};

class TestReadingWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void titles();

    void figureEndsAtSizeZero();
    void firstRingWithoutSound();
    void symbolLines();
    void articleLinesRequestNextPastHalf();
    void fontQuestionYesLeavesIdle();
    void levelClampedForFigures_data();
    void levelClampedForFigures();

    void schulteWrongClickAndNoClock();
    void schulteThreeInTimeOffer_data();
    void schulteThreeInTimeOffer();
    void schulteNoOfferAtTen();
    void schulteTimeOutResetsStreak();
    void schulteGridFinishedAfterTheTime_data();
    void schulteGridFinishedAfterTheTime();
    void schulteChallengeTimeOut_data();
    void schulteChallengeTimeOut();
    void schulteRunTimeLeftGoesToTheNextGrid();
    void schulteScores_data();
    void schulteScores();
    void schulteHintTurnsBlue();
    void schultePauseInWait();

    void focusCircleEndsAtTop();
    void focusBlocksHoldRows();
    void focusRowsKeepPunctuationOnTheirLine();
    void focusShortLastRowThenNextArticle();
    void focusStopKeepsBookmark();
    void focusMissingArticles();
    void textCourseSweepsToStopNineAfterTheTime_data();
    void textCourseSweepsToStopNineAfterTheTime();
    void usedUpQuestion_data();
    void usedUpQuestion();
    void ownArticleLeftUnreadIsNotCounted_data();
    void ownArticleLeftUnreadIsNotCounted();
    void emptyOwnArticlePassedOver_data();
    void emptyOwnArticlePassedOver();

    void pronunciationRecordsAtMainTimeout();
    void pronunciationPauseRestartsOrder();
    void pronunciationPauseInWait();
    void picturesEachOnceNothingWritten();
    void picturesMissing_data();
    void picturesMissing();
    void wordsOnePerList();
    void emptyWordListRefused();
    void updateImageButton();
    void updateImageHook_data();
    void updateImageHook();

private:
    void writePictures(int count, bool garbled = false);
    // Applies change to every article the drills draw from and stores it.
    bool changeEveryDrillArticle(const std::function<void(Article &)> &change);

    std::unique_ptr<ExerciseFixture> m_fixture;
    QTranslator m_translator;
};

bool TestReadingWindows::changeEveryDrillArticle(const std::function<void(Article &)> &change)
{
    // Only the two drill categories are changed; own articles, in the other category, are left
    // alone.
    ArticleService articles;
    for (const QString &category : {QStringLiteral("短篇类"), QStringLiteral("阅读类")})
        for (int id : m_fixture->training.articleIds(category)) {
            std::unique_ptr<Article> a = storedArticle(id);
            change(*a);
            // The first failed update stops the loop and returns false. Articles changed before it
            // stay stored.
            if (!articles.updateArticle(a.get()))
                return false;
        }
    return true;
}

void TestReadingWindows::initTestCase()
{
    // The scripted music backend is installed once for the whole run, before any window can play a
    // sound.
    ScriptedMusicBackend::install();
    // Each test destroys its windows, so the application must not quit when the last one closes.
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(m_translator.load(QStringLiteral(":/qm/Training_zh")));
    // The window texts the tests compare come from this Chinese translation.
    QCoreApplication::installTranslator(&m_translator);
}

void TestReadingWindows::init()
{
    // Each test gets a new fixture and database state, so no test depends on what another stored.
    m_fixture = std::make_unique<ExerciseFixture>();
    QVERIFY(m_fixture->ok());
}

void TestReadingWindows::cleanup()
{
    // The picture hook is static, so it is cleared here to keep one test's hook from reaching the
    // next.
    EliminatePronunciationWindow::pictureUpdater = nullptr;
    RandomSource::release();
    // Deferred deletes are delivered before the prompter checks, so prompts raised while windows
    // are being destroyed are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (m_fixture) {
        // Every queued answer must have been used, and no prompt may have come that the test did
        // not expect.
        QCOMPARE(m_fixture->prompter.pendingAnswers(), 0);
        QCOMPARE(m_fixture->prompter.unexpectedCount(), 0);
    }
    m_fixture.reset();
}

void TestReadingWindows::writePictures(int count, bool garbled)
{
    // Pictures go into resource/wskt under the program directory, which is the folder the
    // pronunciation window reads.
    QDir folder(QDir(AppConst::programDir()).filePath(QStringLiteral("resource/wskt")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    for (int i = 0; i < count; ++i) {
        QImage image(80, 60, QImage::Format_RGB32);
        // Each picture gets its own hue (40 degrees apart), so the images differ.
        image.fill(QColor::fromHsv(i * 40, 200, 200));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "PNG"));
        if (garbled)
            bytes = "not a picture";
        // The names run from A1000000001.jpg upwards, one per picture.
        QFile file(folder.filePath(QStringLiteral("A%1.jpg").arg(1000000001 + i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Every file is scrambled, as the loader expects.
        file.write(TextScrambler().xorBytes(bytes));
    }
}

void TestReadingWindows::titles()
{
    VisionProbe vision;
    FocusProbe focus;
    PronunciationProbe pronunciation;
    QCOMPARE(vision.titleLabel->text(), QStringLiteral("视幅扩展"));
    QCOMPARE(focus.titleLabel->text(), QStringLiteral("焦点移动"));
    QCOMPARE(pronunciation.titleLabel->text(), QStringLiteral("消除音读"));
    // Visual span and focus have six courses each; pronunciation has five.
    QCOMPARE(vision.courseItems.size(), 6);
    QCOMPARE(focus.courseItems.size(), 6);
    QCOMPARE(pronunciation.courseItems.size(), 5);
    QCOMPARE(pronunciation.eyeJumpTime, 100);
    QCOMPARE(pronunciation.eyeStopTime, 10000);
}

// ---------------------------------------------------------------- visual span

void TestReadingWindows::figureEndsAtSizeZero()
{
    VisionProbe window;
    // The fixture's user is at level 20, which gives four steps.
    QCOMPARE(window.maxStepIndex, 4); // level 20
    const int course = window.courseItems.at(0)->id();
    QVERIFY(window.start());
    QVERIFY(window.mainTimer->isActive());
    QVERIFY(window.stepLength > 0);
    // Grow to 2, then the time runs out while growing.
    for (int i = 0; i < 2; ++i) {
        // Each jump and stop pair is one growth cycle, so two cycles reach step index 2.
        ExerciseFixture::fire(window.eyeJumpTimer);
        ExerciseFixture::fire(window.eyeStopTimer);
    }
    QCOMPARE(window.stepIndex, 2);
    // Stopping the main timer stands for the run time running out, since the window checks it on
    // each cycle.
    window.mainTimer->stop();
    QList<int> sizes;
    while (window.running) {
        QVERIFY(window.eyeJumpTimer->isActive());
        ExerciseFixture::fire(window.eyeJumpTimer);
        // Every drawing keeps exactly 17 items on the scene, so old figures are replaced rather
        // than piled up.
        QCOMPARE(window.scene->items().size(), 17);
        ExerciseFixture::fire(window.eyeStopTimer);
        sizes << window.stepIndex;
        QVERIFY(sizes.size() < 20);
        // No history is stored while the figure is still finishing.
        if (window.running)
            QCOMPARE(m_fixture->historyCount(course), 0);
    }
    // Up to the largest size, back to the centre, then the record.
    QCOMPARE(sizes, (QList<int>{3, 4, 3, 2, 1, 0, 0}));
    QCOMPARE(m_fixture->historyCount(course), 1);
}

void TestReadingWindows::firstRingWithoutSound()
{
    VisionProbe window;
    window.promptSoundOption->setChecked(true);
    window.course(1);
    QVERIFY(window.start());
    // The ring course's jump interval is 30.
    QCOMPARE(window.eyeJumpTimer->interval(), 30);
    ExerciseFixture::fire(window.eyeJumpTimer);
    // The first drawing of a run plays no ta sound.
    QCOMPARE(m_fixture->sounds.count(QStringLiteral(":/sounds/ta")), 0);
    ExerciseFixture::fire(window.eyeStopTimer);
    ExerciseFixture::fire(window.eyeJumpTimer);
    ExerciseFixture::fire(window.eyeJumpTimer); // a second drawing in the same cycle: no sound
    // Each later cycle sounds once, however often it redraws.
    QCOMPARE(m_fixture->sounds.count(QStringLiteral(":/sounds/ta")), 1);
}

void TestReadingWindows::symbolLines()
{
    VisionProbe window;
    window.course(4);
    window.fontSizeChoice->setCurrentIndex(0);
    window.charsPerLineSpin->setValue(12);
    window.lineCountSpin->setValue(3);
    // Fixing the random source makes the symbols picked for the three lines predictable.
    RandomSource::fix({0, 1, 2});
    QVERIFY(window.start());
    // With 12 characters as the longest line, the shortest is 12 − 10 = 2, so the lines start at
    // two characters.
    QCOMPARE(window.minCharsPerLine, 2);
    QCOMPARE(window.charsPerLine, 2);
    ExerciseFixture::fire(window.eyeJumpTimer);
    QStringList lines = window.lineLabel->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    // Each line repeats one symbol for its whole width.
    QCOMPARE(lines, (QStringList{"誩誩", "騳騳", "呌呌"}));
    ExerciseFixture::fire(window.eyeStopTimer);
    // Each stop widens the lines by one character, up to the longest.
    QCOMPARE(window.charsPerLine, 3);
}

void TestReadingWindows::articleLinesRequestNextPastHalf()
{
    VisionProbe window;
    window.course(5);
    window.fontSizeChoice->setCurrentIndex(0);
    window.charsPerLineSpin->setValue(10);
    window.lineCountSpin->setValue(1);
    // Choosing the course already started an article load, so no further one is needed yet.
    QVERIFY(!window.needNextArticle); // the course started a load
    QVERIFY(window.start());
    // Lines of 2 characters: the text (34 characters, its "\r\n" gone) is
    // half read after 9 lines.
    for (int i = 0; i < 8; ++i) {
        ExerciseFixture::fire(window.eyeJumpTimer);
        QVERIFY(window.needNextArticle);
        // Lines are kept at two characters on every pass so that the halfway point falls on a
        // known line.
        window.charsPerLine = 2;
    }
    QVERIFY(!window.currentArticleText.contains(QStringLiteral("\r\n")));
    QVERIFY(window.currentArticleText.contains(QStringLiteral("头来。河水")));
    ExerciseFixture::fire(window.eyeJumpTimer);
    // The ninth line passes the halfway mark, so a load of the next article is asked for.
    QVERIFY(!window.needNextArticle);
    // The test waits for the background load before the window is destroyed.
    window.articleThread->wait();
    QVERIFY(window.running);
}

void TestReadingWindows::fontQuestionYesLeavesIdle()
{
    VisionProbe window;
    window.course(4);
    const int course = window.courseItems.at(4)->id();
    window.fontSizeChoice->setCurrentIndex(5);
    window.charsPerLineSpin->setValue(40);
    window.lineCountSpin->setValue(42);
    // The answer is queued before start, which asks the font-size question.
    m_fixture->prompter.answer(QStringLiteral("是"));
    QVERIFY(window.start());
    // Answering yes to the font question makes start return true while leaving the window idle,
    // with no timer running and no record.
    QVERIFY(!window.running);
    QVERIFY(!window.mainTimer->isActive() && !window.eyeJumpTimer->isActive());
    QVERIFY(m_fixture->prompter.texts().last().startsWith(QStringLiteral("由于您当前选择的字体字号过大")));
    QCOMPARE(m_fixture->historyCount(course), 0);
}

void TestReadingWindows::levelClampedForFigures_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("side");
    // Levels are clamped for both figures. Level 0 still gets two steps and side 2; level 70 keeps
    // ten steps and the largest side, 8.
    QTest::newRow("0") << 0 << 2 << 2;
    QTest::newRow("41") << 41 << 10 << 7;
    QTest::newRow("70") << 70 << 10 << 8;
}

void TestReadingWindows::levelClampedForFigures()
{
    QFETCH(int, level);
    QFETCH(int, steps);
    QFETCH(int, side);
    m_fixture->user()->setLevel(level);
    VisionProbe window;
    QCOMPARE(window.maxStepIndex, steps);
    QCOMPARE(window.gridSize, side);
}

// ---------------------------------------------------------------- Schulte

void TestReadingWindows::schulteWrongClickAndNoClock()
{
    VisionProbe window;
    window.course(2);
    // Level 20 gives a 5×5 grid.
    QCOMPARE(window.gridSize, 5); // level 20
    QVERIFY(window.start());
    QCOMPARE(window.cellButtons.size(), 25);
    // Neither the run clock nor the grid clock runs before the first correct click.
    QVERIFY(!window.mainTimer->isActive());
    QVERIFY(!window.eyeStopTimer->isActive());
    // Clicking 2 out of order leaves it enabled and starts no clock.
    window.cell(QStringLiteral("2"))->click();
    QVERIFY(window.cell(QStringLiteral("2")));
    QVERIFY(!window.mainTimer->isActive());
    window.cell(QStringLiteral("1"))->click();
    QVERIFY(!window.cell(QStringLiteral("1")));
    // The first correct click starts the run, which lasts 120 s, with 25 s for each grid.
    QVERIFY(window.mainTimer->isActive());
    QCOMPARE(window.eyeStopTimer->interval(), 25000);
    QCOMPARE(window.mainTimer->interval(), 120000);
}

void TestReadingWindows::schulteThreeInTimeOffer_data()
{
    QTest::addColumn<bool>("challenge");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("nextSide");
    QTest::newRow("是") << false << "是" << 6;
    QTest::newRow("否") << false << "否" << 5;
    QTest::newRow("challenge, 是") << true << "是" << 6;
    QTest::newRow("challenge, 否") << true << "否" << 5;
}

void TestReadingWindows::schulteThreeInTimeOffer()
{
    QFETCH(bool, challenge);
    QFETCH(QString, answer);
    QFETCH(int, nextSide);
    VisionProbe window;
    window.course(3);
    // Challenge mode is set by hand, as it would be after an earlier offer was accepted.
    window.challengeMode = challenge;
    QVERIFY(window.start());
    for (int grid = 0; grid < 2; ++grid) {
        window.solve();
        // Each grid solved in time adds one to the streak and brings a new 5×5 grid.
        QCOMPARE(window.inTimeStreak, grid + 1);
        QCOMPARE(window.cellButtons.size(), 25);
        // Between grids no clock runs.
        QVERIFY(!window.mainTimer->isActive());
        // The 300 wait recorded by the fixture's clock is the pause between grids.
        QVERIFY(m_fixture->clock.waits().contains(300));
    }
    // The third solve raises the offer, so its answer is queued beforehand.
    m_fixture->prompter.answer(answer);
    window.solve();
    const Prompter::Message offer = m_fixture->prompter.messages().last();
    QCOMPARE(offer.title, QStringLiteral("系统提示"));
    QCOMPARE(offer.text, challenge ? QStringLiteral("祝贺您，您已在规定时间内连续三次完成挑战，您可以向更高难度发起挑战！\n"
                                                    "想继续挑战吗？")
                                   : QStringLiteral("祝贺您，您已在规定时间内连续三次完成训练，您已获得挑战更高难度舒尔特表的"
                                                    "资格！\n想挑战更高难度的舒尔特表吗？"));
    // The offer's default button is the first one.
    QCOMPARE(offer.defaultButton, 0);
    // The streak is reset once the offer is made, whatever the answer, and the grid grows only on
    // yes.
    QCOMPARE(window.inTimeStreak, 0);
    QCOMPARE(window.gridSize, nextSide);
    // A challenge stays on after a refusal; outside a challenge, only yes turns it on.
    QCOMPARE(window.challengeMode, challenge || answer == QStringLiteral("是"));
    QCOMPARE(window.cellButtons.size(), nextSide * nextSide);
    QVERIFY(window.running);
    // The last size completed is the grid just solved, not the side chosen next.
    QCOMPARE(window.lastCompletedSize, 5);
}

void TestReadingWindows::schulteNoOfferAtTen()
{
    // Level 63 is high enough for the 10×10 grid set just below.
    m_fixture->user()->setLevel(63);
    VisionProbe window;
    window.course(2);
    window.setGridSize(10);
    QVERIFY(window.start());
    for (int grid = 0; grid < 3; ++grid)
        window.solve();
    // At the largest side, three grids in time make no offer and keep no streak.
    QCOMPARE(window.inTimeStreak, 0);
    QCOMPARE(window.gridSize, 10);
    QVERIFY(m_fixture->prompter.messages().isEmpty());
}

void TestReadingWindows::schulteTimeOutResetsStreak()
{
    VisionProbe window;
    window.course(2);
    QVERIFY(window.start());
    window.solve();
    QCOMPARE(window.inTimeStreak, 1);
    window.cell(QStringLiteral("1"))->click();
    // Answer 0 clicks the first button of the time-out message.
    m_fixture->prompter.answer(0);
    // Firing the grid clock stands for the 25 s running out before the grid is finished.
    ExerciseFixture::fire(window.eyeStopTimer);
    QCOMPARE(m_fixture->prompter.texts().last(), QStringLiteral("本次训练的规定时间是25秒，您已超时！请继续努力！！"));
    QCOMPARE(window.inTimeStreak, 0);
    QVERIFY(window.running);
    QCOMPARE(window.cellButtons.size(), 25);
    // The trainee gets a fresh grid of the same size, starting again from 1, and keeps training.
    QVERIFY(window.cell(QStringLiteral("1")));
}

void TestReadingWindows::schulteGridFinishedAfterTheTime_data()
{
    QTest::addColumn<bool>("challenge");
    QTest::addColumn<QString>("message");
    QTest::newRow("training") << false << QStringLiteral("训练时间到！！本轮训练结束！");
    QTest::newRow("challenge") << true << QStringLiteral("训练时间到！！本轮挑战结束！");
}

void TestReadingWindows::schulteGridFinishedAfterTheTime()
{
    QFETCH(bool, challenge);
    QFETCH(QString, message);
    VisionProbe window;
    window.course(2);
    window.challengeMode = challenge;
    const int course = window.courseItems.at(2)->id();
    QVERIFY(window.start());
    window.solve();
    QCOMPARE(window.inTimeStreak, 1);
    window.cell(QStringLiteral("1"))->click();
    // The run time runs out while the grid is being clicked.
    window.mainTimer->stop();
    const int waits = m_fixture->clock.waits().size();
    m_fixture->prompter.answer(0);
    window.solve();

    QVERIFY(!window.running);
    const Prompter::Message told = m_fixture->prompter.messages().last();
    QCOMPARE(told.icon, Prompter::Information);
    QCOMPARE(told.title, QStringLiteral("系统提示"));
    QCOMPARE(told.text, message);
    QCOMPARE(window.cellButtons.size(), 0);
    // Finishing a grid after the run time ends the run at once with an information message and
    // empties the board.
    QCOMPARE(window.inTimeStreak, 0);
    // No wait for a next grid; the grid just finished counts.
    QCOMPARE(m_fixture->clock.waits().mid(waits).count(300), 0);
    // The stored score is the largest grid finished, here 5×5, including the grid just completed.
    QCOMPARE(ExerciseFixture::scores(course), QStringList{QStringLiteral("5×5")});
}

void TestReadingWindows::schulteChallengeTimeOut_data()
{
    QTest::addColumn<bool>("runTimeLeft");
    QTest::newRow("run time left: a new grid") << true;
    QTest::newRow("run time used up: the end") << false;
}

void TestReadingWindows::schulteChallengeTimeOut()
{
    QFETCH(bool, runTimeLeft);
    VisionProbe window;
    window.course(2);
    window.challengeMode = true;
    const int course = window.courseItems.at(2)->id();
    QVERIFY(window.start());
    window.solve();
    QCOMPARE(window.inTimeStreak, 1);
    window.cell(QStringLiteral("1"))->click();
    window.cell(QStringLiteral("2"))->click();
    // The pointers are copied so that the timed-out grid's cells can be looked for after it has
    // been replaced.
    const QList<QPointer<PushButton3>> timedOut = window.cellButtons;
    if (!runTimeLeft)
        window.mainTimer->stop();
    m_fixture->prompter.answer(0);
    // With the run time used up, a second message follows, so a second answer is queued.
    if (!runTimeLeft)
        m_fixture->prompter.answer(0);
    ExerciseFixture::fire(window.eyeStopTimer);

    const QList<Prompter::Message> told = m_fixture->prompter.messages();
    // Run time left means only the warning is shown; with none left, a critical message follows
    // it.
    QCOMPARE(told.size(), runTimeLeft ? 1 : 2);
    QCOMPARE(told.at(0).icon, Prompter::Warning);
    QCOMPARE(told.at(0).title, QStringLiteral("系统提示"));
    QCOMPARE(told.at(0).text, QStringLiteral("本次挑战的规定时间是25秒，您已超时！挑战失败！！"));
    QCOMPARE(window.inTimeStreak, 0);
    // The timed-out grid is gone either way.
    for (const QPointer<PushButton3> &cell : timedOut)
        QVERIFY(!window.cellButtons.contains(cell));
    if (runTimeLeft) {
        QVERIFY(window.running);
        QCOMPARE(window.cellButtons.size(), 25);
        QVERIFY(window.cell(QStringLiteral("1")));
        QVERIFY(window.cell(QStringLiteral("2")));
        // The new grid waits for its first click before the run clock starts again, and no record
        // is stored while the challenge goes on.
        QVERIFY(!window.mainTimer->isActive());
        QCOMPARE(m_fixture->historyCount(course), 0);
        return;
    }
    QCOMPARE(told.at(1).icon, Prompter::Critical);
    QCOMPARE(told.at(1).title, QStringLiteral("系统提示"));
    QCOMPARE(told.at(1).text, QStringLiteral("您在本轮挑战中出现了点小问题，挑战失败。\n请不要气馁，继续努力！"));
    QVERIFY(!window.running);
    QCOMPARE(window.cellButtons.size(), 0);
    // With no run time left the challenge ends, and the grid solved before the time-out is scored.
    QCOMPARE(ExerciseFixture::scores(course), QStringList{QStringLiteral("5×5")});
}

void TestReadingWindows::schulteRunTimeLeftGoesToTheNextGrid()
{
    VisionProbe window;
    window.course(2);
    QVERIFY(window.start());
    window.cell(QStringLiteral("1"))->click();
    QCOMPARE(window.mainTimer->interval(), 120000);
    // 75 s of the run are gone when this grid is finished.
    window.mainTimer->start(45000);
    window.solve();
    QCOMPARE(window.inTimeStreak, 1);
    // Between the grids the run time stands still, kept as the interval.
    QVERIFY(!window.mainTimer->isActive());
    const int kept = window.mainTimer->interval();
    // The remaining time kept is at most 45 s, and it is more than 40 s because little real time
    // passes in the test.
    QVERIFY2(kept <= 45000 && kept > 40000, qPrintable(QString::number(kept)));
    window.cell(QStringLiteral("1"))->click();
    QVERIFY(window.mainTimer->isActive());
    // The first click of the next grid restarts the run clock with exactly the time kept.
    QCOMPARE(window.mainTimer->interval(), kept);

    // A grid that times out with run time left hands it on as well.
    window.mainTimer->start(30000);
    m_fixture->prompter.answer(0);
    ExerciseFixture::fire(window.eyeStopTimer);
    QVERIFY(window.running);
    QVERIFY(!window.mainTimer->isActive());
    const int afterTimeOut = window.mainTimer->interval();
    // After a grid time-out, the time left is kept between grids in the same way.
    QVERIFY2(afterTimeOut <= 30000 && afterTimeOut > 25000, qPrintable(QString::number(afterTimeOut)));
    window.cell(QStringLiteral("1"))->click();
    QCOMPARE(window.mainTimer->interval(), afterTimeOut);
}

void TestReadingWindows::schulteScores_data()
{
    QTest::addColumn<bool>("solveOne");
    QTest::addColumn<QString>("score");
    // With no grid finished the score is the fail text in the first row; one finished grid is
    // scored by its size.
    QTest::newRow("none") << false << "未通过";
    QTest::newRow("one") << true << "5×5";
}

void TestReadingWindows::schulteScores()
{
    QFETCH(bool, solveOne);
    QFETCH(QString, score);
    VisionProbe window;
    window.course(2);
    const int course = window.courseItems.at(2)->id();
    QVERIFY(window.start());
    if (solveOne)
        window.solve();
    window.cell(QStringLiteral("1"))->click();
    // Stopping the run clock and then timing the grid out ends the run and stores the record.
    window.mainTimer->stop(); // the run time is used up
    m_fixture->prompter.answer(0);
    ExerciseFixture::fire(window.eyeStopTimer);
    QVERIFY(!window.running);
    QCOMPARE(window.cellButtons.size(), 0);
    QCOMPARE(m_fixture->historyCount(course), 1);
    // The history table's first row, third column shows the stored score.
    QCOMPARE(window.findChild<QTableWidget *>(QStringLiteral("historyTable"))->item(0, 2)->text(), score);
}

void TestReadingWindows::schulteHintTurnsBlue()
{
    // Level 1 gives the 2×2 text grid, whose first two characters are clicked here.
    m_fixture->user()->setLevel(1);
    VisionProbe window;
    window.course(3);
    QVERIFY(window.start());
    window.cell(QStringLiteral("读"))->click();
    window.cell(QStringLiteral("书"))->click();
    const QString hint = SchulteMaterial::hint(2);
    // Characters clicked so far are wrapped in a blue font tag at the front of the hint; the rest
    // of the hint is unchanged.
    QCOMPARE(window.hintLabel->text(), QStringLiteral("<font color='blue'>读书</font>") + hint.mid(2));
}

void TestReadingWindows::schultePauseInWait()
{
    VisionProbe window;
    window.course(2);
    QVERIFY(window.start());
    // The pause comes during the wait after the grid.
    QMetaObject::invokeMethod(&window, [&window] { window.pause(); }, Qt::QueuedConnection);
    // Answering yes to the pause question stops the run.
    m_fixture->prompter.answer(QStringLiteral("是"));
    window.solve();
    QVERIFY(!window.running);
    QCOMPARE(window.inTimeStreak, 0);
    QCOMPARE(window.cellButtons.size(), 0);
    QVERIFY(!window.mainTimer->isActive());
    // Pausing in the wait still counts the grid just solved, but it ends the run, with the streak
    // reset and the board cleared.
    QCOMPARE(window.lastCompletedSize, 5);
    // Idle and whole: it starts again.
    QVERIFY(window.start());
    QCOMPARE(window.cellButtons.size(), 25);
}

// ---------------------------------------------------------------- focus

void TestReadingWindows::focusCircleEndsAtTop()
{
    FocusProbe window;
    const int course = window.courseItems.at(0)->id();
    QVERIFY(window.start());
    // The circle course steps every 10 ms.
    QCOMPARE(window.eyeJumpTimer->interval(), 10);
    for (int i = 0; i < 300; ++i)
        ExerciseFixture::fire(window.eyeJumpTimer);
    window.mainTimer->stop();
    int steps = 0;
    while (window.running) {
        ExerciseFixture::fire(window.eyeJumpTimer);
        // The 1000 bound stops an endless loop from hanging the test.
        QVERIFY(++steps < 1000);
    }
    // The run ends only with the centre back at the top of the circle, and it stores one record.
    QVERIFY(window.path.centre().y() < -window.path.circleRadius() + 0.1);
    QCOMPARE(m_fixture->historyCount(course), 1);
}

void TestReadingWindows::focusBlocksHoldRows()
{
    // The text is 300 characters with no punctuation, so rows can be cut exactly by count.
    const QString text = QStringLiteral("一二三四五六七八九十").repeated(30);
    QVERIFY(changeEveryDrillArticle([&](Article &a) { a.setContent(text); }));
    FocusProbe window;
    window.course(4);
    window.lineCountSpin->setValue(5);
    window.charsPerLineSpin->setValue(20);
    QVERIFY(window.start());
    ExerciseFixture::fire(window.eyeJumpTimer);
    const QStringList rows = window.textBlock->text().split(QLatin1Char('\n'));
    QCOMPARE(rows.size(), 5);
    for (const QString &row : rows)
        QCOMPARE(row.size(), 20);
    QCOMPARE(window.stopIndex, 0);
    // Every stop keeps the text a margin from the stage's edges.
    const int margin = window.textBlock->x();
    QVERIFY(margin >= 8);
    QCOMPARE(window.textBlock->pos(), QPoint(margin, margin));
    QWidget *stage = window.textBlock->parentWidget();
    const QRect inside = stage->rect().adjusted(margin, margin, -margin, -margin);
    for (int stop = 0; stop < 10; ++stop) {
        QVERIFY2(inside.contains(window.textBlock->geometry()), qPrintable(QString::number(stop)));
        // The second stop is the first row's other end, at the margin.
        if (stop == 1)
            QCOMPARE(window.textBlock->geometry().right(), inside.right());
        ExerciseFixture::fire(window.eyeStopTimer);
        // Between stops the block is hidden.
        QVERIFY(window.textBlock->isHidden());
        ExerciseFixture::fire(window.eyeJumpTimer);
        // The stop index wraps after ten stops.
        QCOMPARE(window.stopIndex, (stop + 1) % 10);
    }
}

void TestReadingWindows::focusRowsKeepPunctuationOnTheirLine()
{
    // Every fifth character a closing mark, every row four long: cut by
    // count, each second row would start with it. Each unit brings other
    // marks, so that the units land on the rows' ends at different places.
    const QString units = QStringLiteral("一二三四，五六（七八）"
                                         "一二三四。五六「七八」"
                                         "一二三四、五六『七八』"
                                         "一二三四？五六《七八》"
                                         "一二三四！五六“七八”"
                                         "一二三四；五六【七八】"
                                         "一二三四：五六(七八)");
    // Six copies of the seven units make 462 characters.
    const QString text = units.repeated(6);
    // What Chinese typesetting keeps off the start and the end of a line,
    // written out here rather than asked of the breaker the drill uses.
    const QString neverFirst = QStringLiteral("，。、；：？！”’）》」』】…,.;:?!)]}");
    // Opening marks must not end a row, just as closing marks must not start one.
    const QString neverLast = QStringLiteral("“‘（《「『【([{");
    QVERIFY(changeEveryDrillArticle([&](Article &a) { a.setContent(text); }));
    FocusProbe window;
    window.course(4);
    window.lineCountSpin->setValue(6);
    window.charsPerLineSpin->setValue(4);
    QVERIFY(window.start());
    QString shown;
    // Past every unit twice: well over 150 characters at 24 or fewer a block.
    for (int block = 0; block < 14; ++block) {
        ExerciseFixture::fire(window.eyeJumpTimer);
        const QStringList rows = window.textBlock->text().split(QLatin1Char('\n'));
        QCOMPARE(rows.size(), 6);
        for (const QString &row : rows) {
            // Moving marks off a row's start or end may shorten a row, but no row may be empty or
            // longer than four characters.
            QVERIFY2(!row.isEmpty() && row.size() <= 4, qPrintable(rows.join(QLatin1Char('|'))));
            QVERIFY2(!neverFirst.contains(row.front()), qPrintable(rows.join(QLatin1Char('|'))));
            QVERIFY2(!neverLast.contains(row.back()), qPrintable(rows.join(QLatin1Char('|'))));
            shown += row;
        }
        ExerciseFixture::fire(window.eyeStopTimer);
    }
    QVERIFY(shown.size() > 2 * units.size());
    // Nothing is skipped or shown twice.
    QCOMPARE(shown, text.left(shown.size()));
    // The text position records exactly what was shown.
    QCOMPARE(window.textPosition, shown.size());
}

void TestReadingWindows::focusShortLastRowThenNextArticle()
{
    FocusProbe window;
    window.course(4);
    window.lineCountSpin->setValue(2);
    window.charsPerLineSpin->setValue(30);
    QVERIFY(window.start());
    ExerciseFixture::fire(window.eyeJumpTimer);
    // Between 30 and 60 characters: a row of 30, then a short one.
    const QString first = window.currentArticleText;
    QVERIFY(first.size() > 30 && first.size() < 60);
    // The first article is cut at exactly 30 characters here, and its rest forms the short second
    // row.
    QCOMPARE(window.textBlock->text(), first.left(30) + QLatin1Char('\n') + first.mid(30));
    ExerciseFixture::fire(window.eyeStopTimer);
    ExerciseFixture::fire(window.eyeJumpTimer);
    // The rows hold the next article from its start, broken by the rules,
    // and the short article is then used up.
    const QString second = window.currentArticleText;
    QVERIFY(second.size() < 60);
    // The block holds the whole second article, so it is used up in one block.
    QCOMPARE(window.textBlock->text().remove(QLatin1Char('\n')), second);
    QCOMPARE(window.textBlock->text().split(QLatin1Char('\n')).first(),
             second.left(KinsokuLineBreaker::adjustedBreak(second, 0, 30)));
    QCOMPARE(window.textPosition, second.size());
}

void TestReadingWindows::focusStopKeepsBookmark()
{
    // Wait for the own-article list to fill, then read an own article.
    FocusProbe window;
    window.course(4);
    // Advancing the clock lets the own-article list load; QTRY_COMPARE spins the event loop until
    // both entries are there.
    m_fixture->clock.advance(10);
    QTRY_COMPARE(window.selfArticleList->count(), 2);
    window.selfArticleOption->setChecked(true);
    window.lineCountSpin->setValue(1);
    window.charsPerLineSpin->setValue(10);
    QVERIFY(window.start());
    ExerciseFixture::fire(window.eyeJumpTimer);
    QVERIFY(window.currentSelfArticle());
    const int id = window.currentSelfArticle()->id();
    // The answer is queued for the pause question.
    m_fixture->prompter.answer(QStringLiteral("是"));
    window.pause();
    QVERIFY(!window.running);
    // Stopping after one block of ten characters stores ten as the article's bookmark.
    QCOMPARE(storedArticle(id)->bookmarkPosition(), 10);
    // The user's current own article is stored as this article.
    QCOMPARE(std::unique_ptr<User>(UserService().getUserById(m_fixture->user()->id()))->currentSelfAricleId(), id);
    // The next run goes on from there.
    QVERIFY(window.start());
    ExerciseFixture::fire(window.eyeJumpTimer);
    // The next block starts at the bookmark and runs to the break allowed at or before 20
    // characters.
    const int end = KinsokuLineBreaker::adjustedBreak(window.currentArticleText, 10, 20);
    QVERIFY(end > 10 && end <= 20);
    QCOMPARE(window.textBlock->text(), window.currentArticleText.mid(10, end - 10));
    QCOMPARE(window.textPosition, end);
}

void TestReadingWindows::focusMissingArticles()
{
    ArticleService articles;
    for (const QString &category : {QStringLiteral("短篇类"), QStringLiteral("阅读类")})
        for (int id : m_fixture->training.articleIds(category))
            QVERIFY(articles.deleteArticle(storedArticle(id).get()));
    FocusProbe window;
    window.course(5);
    const int course = window.courseItems.at(5)->id();
    // The first prompt is the question about every article having been used; going on leads to the
    // empty case.
    m_fixture->prompter.answer(QStringLiteral("是")); // every article used: go on
    QVERIFY(window.start());
    // The first jump finds no article, so its message is answered here.
    m_fixture->prompter.answer(0);
    ExerciseFixture::fire(window.eyeJumpTimer);
    QVERIFY(!window.running);
    QCOMPARE(m_fixture->prompter.texts().last(), QStringLiteral("没有可用的训练文章"));
    // A run that shows nothing stores no record.
    QCOMPARE(m_fixture->historyCount(course), 0);
}

void TestReadingWindows::textCourseSweepsToStopNineAfterTheTime_data()
{
    QTest::addColumn<int>("course");
    QTest::newRow("5、文字横向移动") << 4;
    QTest::newRow("6、文字纵向移动") << 5;
}

void TestReadingWindows::textCourseSweepsToStopNineAfterTheTime()
{
    QFETCH(int, course);
    FocusProbe window;
    window.course(course);
    // Blocks of one row of five characters keep each stop short.
    window.lineCountSpin->setValue(1);
    window.charsPerLineSpin->setValue(5);
    const int courseId = window.courseItems.at(course)->id();
    QVERIFY(window.start());
    for (int i = 0; i < 3; ++i) {
        ExerciseFixture::fire(window.eyeJumpTimer);
        ExerciseFixture::fire(window.eyeStopTimer);
    }
    // After three cycles the sweep is at stop 2.
    QCOMPARE(window.stopIndex, 2);
    // The time runs out at stop 2: the sweep goes on to its last stop.
    window.mainTimer->stop();
    for (int stop = 3; stop <= 9; ++stop) {
        QVERIFY(window.running);
        QVERIFY(window.eyeJumpTimer->isActive());
        // After the time is up, each jump still moves on to the next stop and shows the block.
        ExerciseFixture::fire(window.eyeJumpTimer);
        QCOMPARE(window.stopIndex, stop);
        QVERIFY(!window.textBlock->isHidden());
        ExerciseFixture::fire(window.eyeStopTimer);
        if (stop < 9) {
            // Until stop 9 each stop hides the block, and nothing is recorded yet.
            QVERIFY(window.textBlock->isHidden());
            QCOMPARE(m_fixture->historyCount(courseId), 0);
        }
    }
    QVERIFY(!window.running);
    // The sweep ends after stop 9, and only then is the score stored.
    QCOMPARE(ExerciseFixture::scores(courseId), QStringList{QStringLiteral("2分钟")});
}

void TestReadingWindows::usedUpQuestion_data()
{
    QTest::addColumn<QString>("exercise");
    QTest::addColumn<int>("course");
    QTest::addColumn<bool>("ownArticles");
    QTest::addColumn<QString>("answer"); // empty: nothing asked

    for (const auto &text : {std::make_pair(QStringLiteral("焦点移动"), 4), std::make_pair(QStringLiteral("焦点移动"), 5),
                             std::make_pair(QStringLiteral("视幅扩展"), 5)}) {
        // Row names use the exercise title and the one-based course number.
        const QByteArray name = text.first.toUtf8() + ' ' + QByteArray::number(text.second + 1);
        QTest::newRow((name + ", 否").constData()) << text.first << text.second << false << QStringLiteral("否");
        QTest::newRow((name + ", 是").constData()) << text.first << text.second << false << QStringLiteral("是");
        // An empty answer means no question is expected, since own articles are not drill
        // articles.
        QTest::newRow((name + ", own articles").constData()) << text.first << text.second << true << QString();
    }
}

void TestReadingWindows::usedUpQuestion()
{
    QFETCH(QString, exercise);
    QFETCH(int, course);
    QFETCH(bool, ownArticles);
    QFETCH(QString, answer);

    // Marking every drill article as used once makes start ask whether to go on.
    QVERIFY(changeEveryDrillArticle([&](Article &a) { a.setUsedCount(1); }));
    TextCourse text(exercise, course);
    text.smallBlocks();
    if (ownArticles) {
        m_fixture->clock.advance(10);
        QTRY_COMPARE(text.list->count(), 2);
        text.option->setChecked(true);
    }
    const int asked = m_fixture->prompter.messages().size();
    if (!answer.isEmpty())
        m_fixture->prompter.answer(answer);
    const bool goesOn = answer != QStringLiteral("否");
    // Only the no answer makes start fail and leaves the window idle.
    QCOMPARE(text.window->start(), goesOn);
    QCOMPARE(text.window->running, goesOn);
    if (answer.isEmpty()) {
        QCOMPARE(m_fixture->prompter.messages().size(), asked);
    } else {
        const Prompter::Message question = m_fixture->prompter.messages().last();
        QCOMPARE(question.title, QStringLiteral("温馨提示"));
        QCOMPARE(question.text,
                 QStringLiteral("您在本训练项目中的训练材料（文章）已经全部使用过了，您可以进行其它项目的训练，"
                                "或进行“水平测试”后上传成绩并下载新的训练材料！\n\n您可以继续训练，只是本项目的训练"
                                "材料均是重复的，可能会影响您的训练效果！\n您还可以自行添加文章做为训练材料进行训练。"
                                "\n\n继续本项目的训练吗？"));
        QCOMPARE(question.buttons, (QStringList{Prompter::yesText, Prompter::noText}));
        // The default button is the second one, so pressing Enter declines.
        QCOMPARE(question.defaultButton, 1);
    }
    QCOMPARE(m_fixture->historyCount(text.courseId), 0);
    // Cleared by hand, so that the window is destroyed while idle.
    text.window->running = false;
}

void TestReadingWindows::ownArticleLeftUnreadIsNotCounted_data()
{
    QTest::addColumn<QString>("exercise");
    QTest::addColumn<int>("course");
    // "choose": the trainee picks the other entry and gives the unfinished
    // article up; "option": the own-article option goes off and on again.
    QTest::addColumn<QString>("how");

    QTest::newRow("文字扩展, another entry") << QStringLiteral("视幅扩展") << 5 << QStringLiteral("choose");
    QTest::newRow("文字扩展, option off and on") << QStringLiteral("视幅扩展") << 5 << QStringLiteral("option");
    QTest::newRow("文字横向移动, another entry") << QStringLiteral("焦点移动") << 4 << QStringLiteral("choose");
    QTest::newRow("文字纵向移动, option off and on") << QStringLiteral("焦点移动") << 5 << QStringLiteral("option");
}

void TestReadingWindows::ownArticleLeftUnreadIsNotCounted()
{
    QFETCH(QString, exercise);
    QFETCH(int, course);
    QFETCH(QString, how);

    TextCourse text(exercise, course);
    m_fixture->clock.advance(10);
    QTRY_COMPARE(text.list->count(), 2);
    text.option->setChecked(true);
    // The list entries hold article ids as item data.
    const int a = text.list->itemData(0).toInt();
    const int b = text.list->itemData(1).toInt();
    QCOMPARE(text.list->currentIndex(), 0);

    // A read part-way and stopped: its place is kept.
    text.smallBlocks();
    QVERIFY(text.window->start());
    ExerciseFixture::fire(text.jump);
    m_fixture->prompter.answer(QStringLiteral("是"));
    // Pausing with a yes answer keeps the first article's place.
    QVERIFY(text.window->pause());
    const int bookmark = storedArticle(a)->bookmarkPosition();
    QVERIFY(bookmark > 0);

    if (how == QStringLiteral("choose")) {
        // Choosing another entry asks whether to give up the unfinished article; yes accepts.
        m_fixture->prompter.answer(QStringLiteral("是")); // give A up
        text.list->setCurrentIndex(1);
    } else {
        text.option->setChecked(false);
        text.option->setChecked(true);
    }
    // The choose route moves to entry 1; the toggle route stays on entry 0.
    const int chosen = how == QStringLiteral("choose") ? 1 : 0;

    // A start that stops before its first block: nothing was read.
    text.hugeBlocks();
    // The huge blocks make start ask the font question; yes leaves the window idle before a block
    // is read.
    m_fixture->prompter.answer(QStringLiteral("是"));
    QVERIFY(text.window->start());
    QVERIFY(!text.window->running);

    // Neither article counts as used, because neither was read to its end.
    QCOMPARE(storedArticle(a)->usedCount(), 0);
    QCOMPARE(storedArticle(b)->usedCount(), 0);
    // Giving an article up clears its bookmark; toggling the option keeps it.
    QCOMPARE(storedArticle(a)->bookmarkPosition(), chosen == 1 ? 0 : bookmark);
    QCOMPARE(text.list->currentIndex(), chosen);
    // The stored current own article is still the first one, since nothing of the second has been
    // read yet.
    QCOMPARE(ExerciseFixture::storedUser(m_fixture->user()->id())->currentSelfAricleId(), a);

    // The next run reads the entry the list shows.
    text.smallBlocks();
    QVERIFY(text.window->start());
    ExerciseFixture::fire(text.jump);
    QVERIFY(text.window->running);
    // The expected text comes from the stored content with its "\r\n" removed, as the window shows
    // it.
    const QString expected = QString(storedArticle(chosen == 1 ? b : a)->content()).remove(QStringLiteral("\r\n"));
    // The block shows the chosen article from its start, or from the kept bookmark.
    QCOMPARE(text.block->text(), expected.mid(chosen == 1 ? 0 : bookmark, text.block->text().size()));
    QVERIFY(!text.block->text().isEmpty());
    QCOMPARE(text.list->currentIndex(), chosen);
    text.window->running = false;
}

void TestReadingWindows::emptyOwnArticlePassedOver_data()
{
    QTest::addColumn<QString>("exercise");
    QTest::addColumn<int>("course");
    QTest::addColumn<bool>("allEmpty");

    for (const auto &text : {std::make_pair(QStringLiteral("焦点移动"), 4), std::make_pair(QStringLiteral("焦点移动"), 5),
                             std::make_pair(QStringLiteral("视幅扩展"), 5)}) {
        const QByteArray name = text.first.toUtf8() + ' ' + QByteArray::number(text.second + 1);
        QTest::newRow((name + ", first empty").constData()) << text.first << text.second << false;
        QTest::newRow((name + ", all empty").constData()) << text.first << text.second << true;
    }
}

void TestReadingWindows::emptyOwnArticlePassedOver()
{
    QFETCH(QString, exercise);
    QFETCH(int, course);
    QFETCH(bool, allEmpty);

    ArticleService articles;
    const QList<int> own = m_fixture->training.articleIds(QStringLiteral("自选类"));
    for (int id : own) {
        std::unique_ptr<Article> a = storedArticle(id);
        // Every own article is emptied before the window loads its list.
        a->setContent(QString());
        QVERIFY(articles.updateArticle(a.get()));
    }
    TextCourse text(exercise, course);
    m_fixture->clock.advance(10);
    QTRY_COMPARE(text.list->count(), 2);
    const int a = text.list->itemData(0).toInt();
    const int b = text.list->itemData(1).toInt();
    if (!allEmpty) {
        // The second entry gets text only after the list has loaded, so the list still holds both
        // entries.
        std::unique_ptr<Article> second = storedArticle(b);
        second->setContent(QStringLiteral("乙篇的文字一二三四五六七八九十"));
        QVERIFY(articles.updateArticle(second.get()));
    }
    text.option->setChecked(true);
    QCOMPARE(text.list->currentIndex(), 0);
    text.smallBlocks();
    QVERIFY(text.window->start());
    // With every article empty the first jump ends in a message, so its answer is queued.
    if (allEmpty)
        m_fixture->prompter.answer(0);
    ExerciseFixture::fire(text.jump);

    if (allEmpty) {
        // Once round the list, each counted once; nothing to show, nothing
        // recorded.
        QVERIFY(!text.window->running);
        QCOMPARE(m_fixture->prompter.texts().last(), QStringLiteral("没有可用的训练文章"));
        // Each empty article is counted as used once while the list is walked round once.
        QCOMPARE(storedArticle(a)->usedCount(), 1);
        QCOMPARE(storedArticle(b)->usedCount(), 1);
        QCOMPARE(m_fixture->historyCount(text.courseId), 0);
        return;
    }
    // B is read, and the list says so; A counts as read.
    QVERIFY(text.window->running);
    QVERIFY(text.block->text().startsWith(QStringLiteral("乙篇")));
    // The list moves on to the article actually read.
    QCOMPARE(text.list->currentIndex(), 1);
    QCOMPARE(storedArticle(a)->usedCount(), 1);
    // The article being read is not yet counted.
    QCOMPARE(storedArticle(b)->usedCount(), 0);
    // Passing over an empty article asks nothing.
    QVERIFY(m_fixture->prompter.messages().isEmpty());
    text.window->running = false;
}

// ---------------------------------------------------------------- pronunciation

void TestReadingWindows::pronunciationRecordsAtMainTimeout()
{
    PronunciationProbe window;
    const int course = window.courseItems.at(0)->id();
    // History from earlier runs is taken as the starting count.
    const int before = m_fixture->historyCount(course);
    QVERIFY(window.start());
    QVERIFY(window.rhythmTimer->isActive());
    QVERIFY(!window.rhythmTimer->varyingRhythm);
    QCOMPARE(window.dotItems.size(), 2);
    // This is the two-dot order of course 0, with 0 for dot A.
    const QList<int> order{0, 1, 0, 0, 0, 1, 0, 1, 1, 1};
    for (int i = 0; i < 3; ++i) {
        window.tick();
        QCOMPARE(window.litDot(), order.at(i));
    }
    window.mainTimer->stop();
    // The main time-out stores the record at once.
    fireActive(window.mainTimer);
    QCOMPARE(m_fixture->historyCount(course), before + 1);
    // The run keeps going after the record until the dot order is complete.
    QVERIFY(window.running);
    for (int i = 3; i < 10; ++i) {
        window.tick();
        QCOMPARE(window.litDot(), order.at(i));
    }
    QVERIFY(window.running);
    window.tick();
    // The tick after the tenth dot ends the run without a second record.
    QVERIFY(!window.running);
    QCOMPARE(m_fixture->historyCount(course), before + 1);
}

void TestReadingWindows::pronunciationPauseRestartsOrder()
{
    PronunciationProbe window;
    window.course(1);
    QVERIFY(window.start());
    QCOMPARE(window.dotItems.size(), 4);
    for (int i = 0; i < 4; ++i)
        window.tick();
    // After four beats of the four-dot order, dot C (index 2) is lit.
    QCOMPARE(window.litDot(), 2);
    m_fixture->prompter.answer(QStringLiteral("否"));
    // Answering no to the pause question makes pause return false and keeps the run going.
    QVERIFY(!window.pause());
    QVERIFY(window.running);
    window.tick();
    // The declined pause still starts the dot order again from its first dot.
    QCOMPARE(window.litDot(), 0);
    window.tick();
    QCOMPARE(window.litDot(), 1);
}

void TestReadingWindows::pronunciationPauseInWait()
{
    PronunciationProbe window;
    QVERIFY(window.start());
    // The queued pause runs while the tick waits in the event loop.
    QMetaObject::invokeMethod(&window, [&window] { window.pause(); }, Qt::QueuedConnection);
    m_fixture->prompter.answer(QStringLiteral("是"));
    window.tick();
    QVERIFY(!window.running);
    // After a pause no dot stays lit, and both the main and rhythm timers stop.
    QCOMPARE(window.litDot(), -1);
    QVERIFY(!window.mainTimer->isActive() && !window.rhythmTimer->isActive());
    QVERIFY(window.start());
    window.tick();
    // A new start begins the order from its first dot.
    QCOMPARE(window.litDot(), 0);
}

void TestReadingWindows::picturesEachOnceNothingWritten()
{
    writePictures(3);
    const QDir folder(QDir(AppConst::programDir()).filePath(QStringLiteral("resource/wskt")));
    PronunciationProbe window;
    window.course(3);
    QVERIFY(window.start());
    QVERIFY(window.rhythmTimer->varyingRhythm);
    // The picture update button is disabled while the drill runs.
    QVERIFY(!window.updateImageButton->isEnabled());
    QCOMPARE(window.eyeJumpTimer->interval(), 100);
    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        // Names that leave the list during a jump were the ones shown.
        const QStringList before = window.pictureList;
        ExerciseFixture::fire(window.eyeJumpTimer);
        QVERIFY(!window.pictureLabel->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(window.eyeStopTimer->interval(), 10000);
        for (const QString &name : before)
            if (!window.pictureList.contains(name) || (i == 2))
                shown << name;
        fireActive(window.eyeStopTimer);
    }
    shown.removeDuplicates();
    QCOMPARE(shown.size(), 3);
    // Once every picture has been shown, all three names are listed again.
    QCOMPARE(window.pictureList.size(), 3); // all shown: listed again
    // Pictures are unscrambled in memory; the folder still holds exactly the three files written.
    QCOMPARE(folder.entryList(QDir::Files).size(), 3);
    window.mainTimer->stop();
    // With the run time stopped, the end of the picture's stop ends the run and enables the update
    // button again.
    ExerciseFixture::fire(window.eyeStopTimer);
    QVERIFY(!window.running);
    QVERIFY(window.updateImageButton->isEnabled());
}

void TestReadingWindows::picturesMissing_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("garbled");
    QTest::addColumn<bool>("starts");
    // Without the folder, start refuses at once. Garbled files let start succeed, but the first
    // picture fails and stops the run with the same message.
    QTest::newRow("no folder") << 0 << false << false;
    QTest::newRow("garbled") << 2 << true << true;
}

void TestReadingWindows::picturesMissing()
{
    QFETCH(int, count);
    QFETCH(bool, garbled);
    QFETCH(bool, starts);
    if (count)
        writePictures(count, garbled);
    PronunciationProbe window;
    window.course(3);
    // The missing-material message is answered with the first button.
    m_fixture->prompter.answer(0);
    QCOMPARE(window.start(), starts);
    if (starts)
        ExerciseFixture::fire(window.eyeJumpTimer);
    QVERIFY(!window.running);
    QCOMPARE(m_fixture->prompter.texts().last(),
             QStringLiteral("训练材料缺失，无法进行当前训练！\n\n请更新训练材料或重新安装软件。"));
}

void TestReadingWindows::wordsOnePerList()
{
    PronunciationProbe window;
    // Four word lists are loaded when the window is built.
    QCOMPARE(window.wordLists.size(), 4);
    window.course(4);
    QVERIFY(window.start());
    ExerciseFixture::fire(window.eyeJumpTimer);
    QCOMPARE(window.wordLabels.size(), 4);
    QSet<QString> colours;
    for (const QPointer<TextLabel> &label : window.wordLabels) {
        QVERIFY(label);
        // A label counts only if its word comes from list k and its style sheet has list k's
        // colour, so each list has to supply one word in its own colour.
        for (int k = 0; k < 4; ++k)
            if (window.wordLists.at(k).contains(label->text())
                && label->styleSheet().contains(QStringList{"#0000FF", "#CC0000", "#009900", "#FF9900"}.at(k)))
                colours << QString::number(k);
    }
    QCOMPARE(colours.size(), 4);
    fireActive(window.eyeStopTimer);
    ExerciseFixture::fire(window.eyeJumpTimer);
    QCOMPARE(window.wordLabels.size(), 4);
    // The next block replaces the labels, so the grid layout still holds only four items.
    QCOMPARE(window.findChild<QWidget *>(QStringLiteral("wordGrid"))->layout()->count(), 4);
}

void TestReadingWindows::emptyWordListRefused()
{
    PronunciationProbe window;
    // Emptying one list before the course starts is enough to refuse the whole course.
    window.wordLists[2].clear();
    window.course(4);
    m_fixture->prompter.answer(0);
    QVERIFY(!window.start());
    QVERIFY(!window.running);
    QCOMPARE(m_fixture->prompter.texts().last(),
             QStringLiteral("训练材料缺失，无法进行当前训练！\n\n请更新训练材料或重新安装软件。"));
}

void TestReadingWindows::updateImageButton()
{
    PronunciationProbe window;
    for (int course = 0; course < 5; ++course) {
        window.course(course);
        // The update button is shown only on course 3, the picture course.
        QCOMPARE(!window.updateImageButton->isHidden(), course == 3);
    }
}

void TestReadingWindows::updateImageHook_data()
{
    QTest::addColumn<bool>("hooked");
    QTest::addColumn<QString>("answer");
    QTest::newRow("no") << true << "否";
    QTest::newRow("yes with hook") << true << "是";
    QTest::newRow("yes without hook") << false << "是";
}

void TestReadingWindows::updateImageHook()
{
    QFETCH(bool, hooked);
    QFETCH(QString, answer);
    writePictures(2);
    PronunciationProbe window;
    window.course(3);
    QWidget *parentSeen = nullptr;
    if (hooked)
        EliminatePronunciationWindow::pictureUpdater = [&parentSeen](QWidget *parent) { parentSeen = parent; };
    // Seeding the list shows whether a confirmed update clears it.
    window.pictureList = QStringList{"A1000000001.jpg"};
    m_fixture->prompter.answer(answer);
    // Without a hook, a yes answer is followed by a message saying the feature is not provided,
    // which needs its own answer.
    if (!hooked)
        m_fixture->prompter.answer(0);
    window.updateImageButton->click();
    const bool yes = answer == QStringLiteral("是");
    QCOMPARE(parentSeen, hooked && yes ? &window : nullptr);
    // Only a confirmed update with a hook passes the window as parent and empties the picture
    // list.
    QCOMPARE(window.pictureList.isEmpty(), hooked && yes);
    if (!hooked)
        QCOMPARE(m_fixture->prompter.texts().last(), QStringLiteral("图片更新功能尚未提供。"));
}

// QTEST_MAIN creates the full application that the widget tests need.
QTEST_MAIN(TestReadingWindows)
#include "tst_readingwindows.moc"
