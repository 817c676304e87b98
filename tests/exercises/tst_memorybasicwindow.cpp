/*
 * Drives MemoryBasicWindow with Qt Test through its four courses: a digit-order drill (courses 0
 * and 1), a counting drill (course 2) and a picture recall drill (course 3). Each test gets a
 * fresh ExerciseFixture and pinned RandomSource draws from init, and cleanup removes the window
 * before the draws and the fixture. The local Window subclass only re-exports protected members
 * and adds lookups, so tests can reach cells, options and picture buttons directly. The drill's
 * waits are counted by the fixture's clock, and duringNextWait queues an action on that clock so
 * checks can run while the window sits inside a pause. The free helpers read what is painted, such
 * as frame edges, corner marks, icon colours and option text pixels, and do not rely on widget
 * state alone.
 */
#include "AppConst.h"
#include "BaseReadTrainWindow.h"
#include "CheckBox.h"
#include "ContrastRatio.h"
#include "ExerciseFixture.h"
#include "ImageLabel.h"
#include "MemoryBasicWindow.h"
#include "PictureButton.h"
#include "PictureRecallRound.h"
#include "PushButton3.h"
#include "PushButton4.h"
#include "RandomSource.h"
#include "TextLabel.h"
#include "TextScrambler.h"
#include "Timer1.h"
#include "TrainHistory.h"
#include "TrainHistoryService.h"
#include "User.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLCDNumber>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Whole style sheets the digit drill leaves on the wanted cell (green) and on the wrongly clicked
// cell (red). They are compared as exact strings, so any change in spacing or order of the
// properties fails digitOrderWrongClickStartsAgain.
const QString rightStyle = QStringLiteral("color:white;background-color:#66FF00;border:1px solid white;border-radius:0px;");
const QString wrongStyle = QStringLiteral("color:white;background-color:red;border:1px solid white;border-radius:0px;");
using Frame = PictureRecallRound::Frame;

// The frame a picture shows: its state, and the colour painted on its
// left edge, halfway down; 0 where the edge is left transparent.
struct ShownFrame
{
    // The state the button itself reports, checked next to the painted colour so that the state
    // and the paint have to agree.
    Frame frame;
    QRgb painted;
    // Needed by QCOMPARE; both the state and the sampled colour must match.
    bool operator==(const ShownFrame &other) const { return frame == other.frame && painted == other.painted; }
};

// Widgets that are not PictureButtons, including a null from a cleared QPointer, give Open with
// opaque magenta. Expected open and plain frames have a painted value of 0, so such a widget fails
// any comparison against them.
ShownFrame shownFrame(QWidget *widget)
{
    auto *button = qobject_cast<PictureButton *>(widget);
    if (!button)
        return {Frame::Open, qRgb(255, 0, 255)};
    // The premultiplied image is filled with transparency first, so an edge the button leaves
    // unpainted reads alpha 0 and maps to painted 0.
    QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren also paints the corner mark label. Rendering offscreen works even when the
    // button is covered or outside the screen.
    button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Samples one pixel in from the left edge at half height, where the frame is drawn and the
    // corner mark is not.
    const QColor edge = image.pixelColor(1, button->height() / 2);
    return {button->frame(), edge.alpha() == 0 ? 0 : edge.rgba()};
}

// Only Right and Wrong paint a colour. Open and Plain are expected with a transparent edge, which
// describes an open picture that is not under the pointer (see pictureFrameUnderThePointer, where
// the hovered one is white).
ShownFrame expectedFrame(Frame frame)
{
    return {frame, frame == Frame::Right || frame == Frame::Wrong ? PictureRecallRound::frameColour(frame).rgba() : 0};
}

// Which answer mark shows in a picture's corner: its resource, or empty.
QString pictureMark(QWidget *button)
{
    // An absent or hidden mark label counts as no mark and gives an empty string.
    auto *mark = button->findChild<ImageLabel *>(QStringLiteral("pictureMark"));
    if (!mark || !mark->isVisible())
        return QString();
    // Both sides are converted to ARGB32 before QImage equality, because a different pixel format
    // would make identical pictures compare unequal.
    const QImage shown = mark->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32);
    for (const QString &path : {QStringLiteral(":/sdxl/gou"), QStringLiteral(":/sdxl/cha")})
        if (QImage(path).convertToFormat(QImage::Format_ARGB32) == shown)
            return path;
    // A visible mark matching neither resource gives "?", so an unexpected picture fails the
    // comparison instead of passing as no mark.
    return QStringLiteral("?");
}

// The frame's and the window's protected parts, for the tests.
class Window : public MemoryBasicWindow
{
public:
    using BaseReadTrainWindow::centralArea;
    using BaseReadTrainWindow::courseButtons;
    using BaseReadTrainWindow::courseIndex;
    using BaseReadTrainWindow::historyBox;
    using BaseReadTrainWindow::mainTimer;
    using BaseReadTrainWindow::pauseButton;
    using BaseReadTrainWindow::remainDisplay;
    using BaseReadTrainWindow::rhythmSoundOption;
    using BaseReadTrainWindow::rhythmTimer;
    using BaseReadTrainWindow::startButton;
    using MemoryBasicWindow::answerRowLayout;
    using MemoryBasicWindow::answerRowWidget;
    using MemoryBasicWindow::cellLabels;
    using MemoryBasicWindow::cells;
    using MemoryBasicWindow::decodedPictures;
    using MemoryBasicWindow::expectedNumber;
    using MemoryBasicWindow::gridLayout;
    using MemoryBasicWindow::gridWidget;
    using MemoryBasicWindow::historyBest;
    using MemoryBasicWindow::imageButtons;
    using MemoryBasicWindow::imageFiles;
    using MemoryBasicWindow::markPlaceholder;
    using MemoryBasicWindow::questionIndex;
    using MemoryBasicWindow::rightAnswers;
    using MemoryBasicWindow::rightMark;
    using MemoryBasicWindow::runBest;
    using MemoryBasicWindow::savedRemaining;
    using MemoryBasicWindow::wrongMark;

    // Course is the position in courseButtons (0 to 3). The course is chosen before Start so the
    // start runs that course's drill.
    void begin(int course)
    {
        courseButtons.at(course)->click();
        startButton->click();
    }
    // Finds a cell by its shown number. It returns null when the number is not in the current row,
    // so callers check it with QVERIFY before clicking.
    PushButton3 *cell(int number) const
    {
        for (PushButton3 *each : cells)
            if (each->text() == QString::number(number))
                return each;
        return nullptr;
    }
    // Sorted so comparisons ignore where each number was placed in the row.
    QList<int> rowNumbers() const
    {
        QList<int> numbers;
        for (PushButton3 *each : cells)
            numbers.append(each->text().toInt());
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }
    // Walks the answer row in layout order and keeps only radio buttons. Spacer items have no
    // widget, and qobject_cast on that null yields null, so they are skipped like the question
    // label and the marks.
    QList<QRadioButton *> options() const
    {
        QList<QRadioButton *> found;
        for (int i = 0; i < answerRowLayout->count(); ++i)
            if (auto *option = qobject_cast<QRadioButton *>(answerRowLayout->itemAt(i)->widget()))
                found.append(option);
        return found;
    }
    // An option is right when its text equals its "rightValue" property. It returns the first
    // option of the asked kind, or null if there is none.
    QRadioButton *option(bool right) const
    {
        for (QRadioButton *each : options())
            if ((each->text() == each->property("rightValue").toString()) == right)
                return each;
        return nullptr;
    }
    // Empty when the answer row has no question label, as in the digit courses; stopInsideAWait
    // relies on that to compare the text unchanged.
    QString questionText() const
    {
        auto *label = answerRowWidget->findChild<TextLabel *>(QStringLiteral("questionLabel"));
        return label ? label->text() : QString();
    }
    // Uses the property name exactly as the window sets it. It returns the first answer picture,
    // or the first non-answer one when answer is false.
    PictureButton *pictureButton(bool answer) const
    {
        for (PictureButton *each : imageButtons)
            if (each->property("isAnwser").toBool() == answer)
                return each;
        return nullptr;
    }
};

// Maps a course's position to its stored id under this drill's title, for history lookups.
int courseId(int course)
{
    return TrainingFixture::courseId(QStringLiteral("基础训练"), course);
}

// Scores recorded for the course so far, used to check what a run saved.
QStringList scores(int course)
{
    return ExerciseFixture::scores(courseId(course));
}

// The colour a picture button shows (every test picture is one colour).
QRgb buttonColour(QAbstractButton *button)
{
    // Test pictures are one flat colour, so one pixel near the corner identifies the picture. The
    // alpha byte is masked off so only RGB is compared.
    return button->icon().pixmap(button->iconSize()).toImage().pixel(2, 2) & 0xFFFFFF;
}

// Names and contents of every entry under the folder.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // Keyed by full path, with a SHA-1 of each file's contents. Any renamed, added, removed or
    // rewritten entry changes the map.
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // Entries that fail to open for reading are recorded under a fixed marker in place of a
        // hash, so they still count by name.
        entries.insert(path, file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                                                              : QByteArray("dir"));
    }
    return entries;
}

// An answer option as it is painted on its parent: inside the room of its
// frame, and the frame's middle on its left and right edges.
struct OptionLook
{
    // The option's rectangle as grabbed from the parent, including what the parent paints around
    // it.
    QImage picture;

    static OptionLook of(QWidget *option)
    {
        // Grabbed from the parent rather than the option, so a frame the parent draws around the
        // option is captured too.
        return OptionLook{option->parentWidget()->grab(option->geometry()).toImage()};
    }
    // Pixels of exactly `colour` inside the frame's room.
    int textPixels(const QColor &colour) const
    {
        int count = 0;
        // Skips a three-pixel border on every side, which is the frame's band, so framing pixels
        // never count as text.
        for (int y = 3; y < picture.height() - 3; ++y)
            for (int x = 3; x < picture.width() - 3; ++x)
                count += picture.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
        return count;
    }
    // Both edges two pixels wide in `colour`, half way down.
    bool framedIn(const QColor &colour) const
    {
        // Checks columns 0 and 1 and the last two columns at half height; all four must be exactly
        // the colour.
        const int y = picture.height() / 2;
        for (int x : {0, 1, picture.width() - 2, picture.width() - 1})
            if (picture.pixelColor(x, y).rgb() != colour.rgb())
                return false;
        return true;
    }
};

} // namespace

// Each private slot is one test function. A slot ending in _data supplies QTest rows to the slot
// of the same name, which runs once per row.
class TestMemoryBasicWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so each test starts with an empty fixture and the same
    // draws.
    void init();
    void cleanup();

    void opensWithFourCoursesAndTheirHistoryTitles();

    void digitOrderRows_data();
    void digitOrderRows();
    void digitOrderWantsOneFirst();
    void digitOrderWrongClickStartsAgain();
    void digitOrderIgnoresClicksInThePause();
    void digitOrderTimeUpRecordsThePlainNumber_data();
    void digitOrderTimeUpRecordsThePlainNumber();
    void digitOrderNamesTheBestRecordedRun();
    void digitOrderWithoutATraineeRecordsNothing();

    void countingQuestion();
    void countingRunRecordsItsPercentage();

    void pictureRecallShowsEachPictureOnce();
    void pictureRecallMarksAndSounds();
    void pictureRecallIgnoresClicksAfterTheAnswer();
    void pictureRecallStartsCleanAfterARunAndAnotherDrill();
    void pictureFrameUnderThePointer();
    void pictureRecallDecodesEachPictureOnce();
    void pictureRecallDecodesTheGridWhileThePictureIsShown_data();
    void pictureRecallDecodesTheGridWhileThePictureIsShown();
    void pictureRecallPreparesTheFirstQuestionWhileTheCourseIsRead();
    void pictureRecallDropsAPictureCutShort();
    void pictureRecallRunLeavesTheFolderAlone();
    void pictureRecallWithTooFewPictures_data();
    void pictureRecallWithTooFewPictures();

    void stopInsideAWait_data();
    void stopInsideAWait();

private:
    // Holds the scratch folder, clock, prompter, sound log and training records that the tests
    // inspect. The window is reset before it in cleanup.
    std::unique_ptr<ExerciseFixture> fixture;
    std::unique_ptr<Window> window;

    void openWindow();
    // Good pictures P00.. scrambled as the build leaves them, and broken ones.
    void writePictures(int good, int broken = 0, const QSize &size = QSize(32, 24));
    // The window's imageFiles entries are relative to the fixture folder, e.g.
    // "resource/xztp/P00a.png".
    QString pictureFolder() const { return fixture->folder.filePath(QStringLiteral("resource/xztp")); }
    // Runs `action` inside the next wait of the window's drill.
    void duringNextWait(std::function<void()> action);
    // Overwrites every file of the picture folder with no picture; how many.
    int spoilPictures();
};

// The QVERIFY stops the test if the fixture could not be set up. Pinning RandomSource makes rows,
// questions and picture draws repeatable.
void TestMemoryBasicWindow::init()
{
    fixture = std::make_unique<ExerciseFixture>();
    QVERIFY(fixture->ok());
    // Tests that depend on particular draws pin their own list later.
    RandomSource::fix({0});
}

// Torn down in reverse of creation, so the window goes while the fixture it was built against
// still exists.
void TestMemoryBasicWindow::cleanup()
{
    window.reset();
    RandomSource::release();
    fixture.reset();
}

void TestMemoryBasicWindow::openWindow()
{
    // The window is built only after any pictures are written; pictureRecallShowsEachPictureOnce
    // sees imageFiles filled as soon as the window is open.
    window = std::make_unique<Window>();
    window->show();
    // Waits until the window is exposed and settled on screen, so later size and geometry checks
    // see the final layout.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(ExerciseFixture::waitForScreenSize(window.get()));
}

void TestMemoryBasicWindow::writePictures(int good, int broken, const QSize &size)
{
    QVERIFY(fixture->writePictures(good, broken, size));
}

// Replaces every file's contents with bytes that are no image. It returns the number of files, or
// -1 on the first open or write failure, so callers compare it with how many they wrote. After
// this, any picture read from disk again cannot decode.
int TestMemoryBasicWindow::spoilPictures()
{
    const QStringList names = QDir(pictureFolder()).entryList(QDir::Files);
    for (const QString &name : names) {
        QFile file(QDir(pictureFolder()).filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write("this is no picture") < 0)
            return -1;
    }
    return names.size();
}

// The action goes onto the fixture's clock with the window as context. Tests queue it before the
// click that leads into a wait, and check what it captured once that click returns.
void TestMemoryBasicWindow::duringNextWait(std::function<void()> action)
{
    fixture->clock.singleShot(1, window.get(), std::move(action));
}

// Course 0 shows a practice count and minutes, while courses 2 and 3 show a test count. The count
// for course 2 rises to 1 only after a history row is added for it.
void TestMemoryBasicWindow::opensWithFourCoursesAndTheirHistoryTitles()
{
    openWindow();
    QCOMPARE(window->courseButtons.size(), 4);
    QCOMPARE(window->findChild<TextLabel *>(QStringLiteral("titleLabel"))->text(), QStringLiteral("基础训练"));
    QVERIFY(window->answerRowWidget->isHidden());
    QCOMPARE(window->historyBox->title(), QStringLiteral("练习1、点选数字  | 已练习 0 次，共计 0 分钟 |"));
    TrainingFixture::addHistory(fixture->training.userId(), courseId(2), QStringLiteral("2015-03-01 09:00:00"),
                                QStringLiteral("85%"));
    window->courseButtons.at(2)->click();
    QCOMPARE(window->historyBox->title(), QStringLiteral("练习3、寻找同数  | 已测试 1 次 |"));
    window->courseButtons.at(3)->click();
    QCOMPARE(window->historyBox->title(), QStringLiteral("练习4、寻找图片  | 已测试 0 次 |"));
}

// Row follows the last right click: after 1 2 3 in course 0 the row is 4 to 8 and 4 is wanted. In
// course 1 (odd numbers) after 1 the row is 2 to 6 and 3 is wanted.
void TestMemoryBasicWindow::digitOrderRows_data()
{
    QTest::addColumn<int>("course");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QList<int>>("row");
    QTest::addColumn<int>("expected");

    QTest::newRow("numbers, start") << 0 << QList<int>{} << QList<int>{1, 2, 3, 4, 5} << 1;
    QTest::newRow("numbers after 1 2 3") << 0 << QList<int>{1, 2, 3} << QList<int>{4, 5, 6, 7, 8} << 4;
    QTest::newRow("odd, start") << 1 << QList<int>{} << QList<int>{1, 2, 3, 4, 5} << 1;
    QTest::newRow("odd after 1") << 1 << QList<int>{1} << QList<int>{2, 3, 4, 5, 6} << 3;
    QTest::newRow("odd after 1 3") << 1 << QList<int>{1, 3} << QList<int>{4, 5, 6, 7, 8} << 5;
}

// Each row also checks that the row holds five cells, the clock state and the best number, after
// clicking the listed numbers in order.
void TestMemoryBasicWindow::digitOrderRows()
{
    QFETCH(int, course);
    QFETCH(QList<int>, clicks);
    QFETCH(QList<int>, row);
    QFETCH(int, expected);

    openWindow();
    // The rhythm sound is turned on, yet the rhythm timer must stay idle in this drill.
    window->rhythmSoundOption->setChecked(true);
    window->begin(course);
    QVERIFY(window->running);
    QVERIFY(!window->rhythmTimer->isActive());
    QVERIFY(window->remainDisplay->isVisible());
    QVERIFY(!window->answerRowWidget->isVisible());
    QCOMPARE(window->gridWidget->size(), QSize(450, 130));
    // The main timer starts only with the first right click, not with Start.
    QVERIFY(!window->mainTimer->isActive());
    for (int number : clicks) {
        QVERIFY(window->cell(number));
        window->cell(number)->click();
    }
    QCOMPARE(window->rowNumbers(), row);
    QCOMPARE(window->expectedNumber, expected);
    QCOMPARE(window->cells.size(), 5);
    QCOMPARE(window->gridLayout->count(), 5);
    QCOMPARE(window->gridLayout->rowCount(), 1);
    QCOMPARE(window->mainTimer->isActive(), !clicks.isEmpty());
    // Before any click the best is 1; after clicks it is the last number clicked right.
    QCOMPARE(window->runBest, clicks.isEmpty() ? 1 : clicks.last());
    QVERIFY(fixture->prompter.messages().isEmpty());
    // One 200 ms wait per right click, and no wait before the first.
    QCOMPARE(fixture->clock.waits(), QVector<int>(clicks.size(), 200).toList());
}

// A wrong first click only prompts. The row is not rebuilt, the cell stays enabled and the clock
// stays off.
void TestMemoryBasicWindow::digitOrderWantsOneFirst()
{
    openWindow();
    window->begin(0);
    const QList<PushButton3 *> before = window->cells;
    window->cell(3)->click();
    QCOMPARE(fixture->prompter.texts(), QStringList{QStringLiteral("请点数字“1”！")});
    QCOMPARE(fixture->prompter.titles(), QStringList{QStringLiteral("温馨提示")});
    QVERIFY(!window->mainTimer->isActive());
    QCOMPARE(window->cells, before);
    QVERIFY(window->cell(3)->isEnabled());
    QCOMPARE(window->expectedNumber, 1);

    window->cell(1)->click();
    QVERIFY(window->mainTimer->isActive());
    // The interval is 120000 ms (see digitOrderNamesTheBestRecordedRun), so a freshly started
    // clock has more than 110000 ms left.
    QVERIFY(window->mainTimer->remainingTime() > 110000);
}

void TestMemoryBasicWindow::digitOrderWrongClickStartsAgain()
{
    openWindow();
    window->begin(0);
    window->cell(1)->click();
    window->cell(2)->click();
    // QPointer because a wrong click replaces the row; the checks below need to know whether the
    // old cells still exist.
    QPointer<PushButton3> wrong = window->cell(5);
    QPointer<PushButton3> right = window->cell(3);
    wrong->click();

    QCOMPARE(fixture->prompter.texts(),
             QStringList{QStringLiteral("注意力不集中，点错了！\n重新开始吧！\n本次训练最好成绩是数字“2”。")});
    QCOMPARE(fixture->prompter.messages().first().icon, Prompter::Critical);
    // The old row still shows the mistake and the number wanted.
    QVERIFY(wrong && right);
    QCOMPARE(wrong->styleSheet(), wrongStyle);
    QCOMPARE(right->styleSheet(), rightStyle);
    // A new row has been built: the old wrong cell is not in it, and it starts again at 1.
    QVERIFY(!window->cells.contains(wrong));
    QCOMPARE(window->rowNumbers(), (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(window->expectedNumber, 1);
    QCOMPARE(window->runBest, 2);
    QVERIFY(!window->mainTimer->isActive());
    // The remaining time is kept in savedRemaining while the clock stops, and the run itself goes
    // on.
    QVERIFY(window->savedRemaining > 0);
    QVERIFY(window->running);

    // The clock goes on from where it stood, and the best stays.
    const int saved = window->savedRemaining;
    window->cell(1)->click();
    QVERIFY(window->mainTimer->isActive());
    // On resuming, the clock starts from the saved time, not from a full interval.
    QVERIFY(window->mainTimer->remainingTime() <= saved);
    QCOMPARE(window->runBest, 2);
    // Nothing is recorded mid-run; only the end of a run writes history.
    QCOMPARE(fixture->historyCount(courseId(0)), 0);
}

void TestMemoryBasicWindow::digitOrderIgnoresClicksInThePause()
{
    openWindow();
    window->begin(0);
    duringNextWait([this] {
        // Wrong for the row on show, and right for the next one: neither counts.
        window->cell(2)->click();
        window->cell(4)->click();
    });
    // Queued above, the clicks land inside the 200 ms wait after clicking 1. Afterwards 2 is still
    // wanted, the row is 2 to 6 and the best is 1, so neither click counted.
    window->cell(1)->click();
    QVERIFY(fixture->prompter.messages().isEmpty());
    QCOMPARE(window->expectedNumber, 2);
    QCOMPARE(window->rowNumbers(), (QList<int>{2, 3, 4, 5, 6}));
    QCOMPARE(window->runBest, 1);
    for (PushButton3 *cell : window->cells)
        QVERIFY(cell->isEnabled());
}

// Score is the number recorded when time is up. A right click after the time records that number
// (5 after 1 2 3 4), and a wrong click records the last right one (7 after 1 2 3 gives 3).
void TestMemoryBasicWindow::digitOrderTimeUpRecordsThePlainNumber_data()
{
    QTest::addColumn<int>("course");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("lastClick");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("score");

    QTest::newRow("right click after the time")
        << 0 << QList<int>{1, 2, 3, 4} << 5 << "本次训练时间到！\n本次训练最好成绩是数字“5”。" << "5";
    QTest::newRow("odd, right click after the time")
        << 1 << QList<int>{1, 3} << 5 << "本次训练时间到！\n本次训练最好成绩是数字“5”。" << "5";
    QTest::newRow("wrong click after the time")
        << 0 << QList<int>{1, 2, 3} << 7
        << "注意力不集中，点错了！\n本次训练时间到，下次继续努力吧！\n本次训练最好成绩是数字“3”。" << "3";
    QTest::newRow("nothing beyond one") << 0 << QList<int>{} << 1 << "本次训练时间到！\n本次训练最好成绩是数字“1”。"
                                        << "1";
}

void TestMemoryBasicWindow::digitOrderTimeUpRecordsThePlainNumber()
{
    QFETCH(int, course);
    QFETCH(QList<int>, clicks);
    QFETCH(int, lastClick);
    QFETCH(QString, message);
    QFETCH(QString, score);

    openWindow();
    window->begin(course);
    for (int number : clicks)
        window->cell(number)->click();
    // The clock runs out while the trainee does nothing; the next click ends the run.
    if (clicks.isEmpty()) {
        // With no clicks the main timer has not started, so the time is run out by zeroing what is
        // saved.
        window->savedRemaining = 0;
    } else {
        // Started at zero and awaited until it fires, so the time is up before the last click.
        window->mainTimer->start(0);
        QTRY_VERIFY(!window->mainTimer->isActive());
    }
    QVERIFY(window->running);
    window->cell(lastClick)->click();
    QCOMPARE(fixture->prompter.texts(), QStringList{message});
    QVERIFY(!window->running);
    // The shared static flag clears as well as the window's own flag.
    QVERIFY(!BaseReadTrainWindow::trainingRunning);
    QCOMPARE(scores(course), QStringList{score});
    // After the run the stage is hidden and the history box shows again.
    QVERIFY(!window->centralArea->isVisible());
    QVERIFY(window->historyBox->isVisible());
}

void TestMemoryBasicWindow::digitOrderNamesTheBestRecordedRun()
{
    openWindow();
    window->begin(0);
    QCOMPARE(window->historyBest, 0);
    for (int number : {1, 2, 3})
        window->cell(number)->click();
    // Stopping the main timer by hand is enough for the next click to end the run, as when it runs
    // out; 4 is then recorded.
    window->mainTimer->stop();
    window->cell(4)->click();
    QCOMPARE(scores(0), QStringList{QStringLiteral("4")});

    // A second start reads the recorded 4 as the history best, and resets the run's best and row.
    window->startButton->click();
    QCOMPARE(window->historyBest, 4);
    QCOMPARE(window->runBest, 1);
    QCOMPARE(window->rowNumbers(), (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(window->mainTimer->interval(), 120000);
    window->cell(1)->click();
    window->cell(3)->click();
    QCOMPARE(fixture->prompter.texts().last(),
             QStringLiteral("注意力不集中，点错了！\n重新开始吧！\n您的历史最好成绩是数字“4”，本次训练最好成绩是数字“1”。"));
    // The other course keeps its own best.
    fixture->prompter.answer(QStringLiteral("是"));
    window->pauseButton->click();
    QVERIFY(!window->running);
    window->courseButtons.at(1)->click();
    window->startButton->click();
    // Course 1 has no history of its own, so its best reads 0.
    QCOMPARE(window->historyBest, 0);
}

// A score of 9 is stored before the window opens, to show that a run without a current user
// neither reads it nor adds to it.
void TestMemoryBasicWindow::digitOrderWithoutATraineeRecordsNothing()
{
    TrainingFixture::addHistory(fixture->training.userId(), courseId(0), QStringLiteral("2015-03-01 09:00:00"),
                                QStringLiteral("9"));
    openWindow();
    User *const user = AppConst::currentUser;
    AppConst::currentUser = nullptr;
    window->begin(0);
    QCOMPARE(window->historyBest, 0);
    window->cell(1)->click();
    window->mainTimer->stop();
    window->cell(3)->click();
    // The global user is restored before any QCOMPARE, because a failing compare returns at once
    // and would leave it null for the tests after.
    AppConst::currentUser = user;
    QCOMPARE(fixture->prompter.texts(),
             QStringList{QStringLiteral("注意力不集中，点错了！\n本次训练时间到，下次继续努力吧！\n本次训练最好成绩是数字“1”。")});
    QVERIFY(!window->running);
    // Only the score stored beforehand is present.
    QCOMPARE(scores(0), QStringList{QStringLiteral("9")});
}

// The grid holds 25 labels of five characters each. The four options are consecutive numbers, and
// the right one equals the true count of the target digit.
void TestMemoryBasicWindow::countingQuestion()
{
    openWindow();
    window->begin(2);
    QVERIFY(!window->remainDisplay->isVisible());
    QVERIFY(window->answerRowWidget->isVisible());
    QCOMPARE(window->gridWidget->size(), QSize(510, 260));
    QCOMPARE(window->cellLabels.size(), 25);
    QCOMPARE(window->gridLayout->rowCount(), 5);
    QCOMPARE(window->gridLayout->columnCount(), 5);

    const QList<QRadioButton *> options = window->options();
    QCOMPARE(options.size(), 4);
    const QString target = options.first()->property("targetDigit").toString();
    const int rightCount = options.first()->property("rightValue").toString().toInt();
    QCOMPARE(window->questionText(), QStringLiteral("第1题：“%1”出现的次数？").arg(target));
    QVERIFY(rightCount >= 5);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(options.at(i)->text().toInt(), options.first()->text().toInt() + i);
        QCOMPARE(options.at(i)->property("targetDigit").toString(), target);
    }
    int counted = 0;
    for (TextLabel *label : window->cellLabels) {
        QCOMPARE(label->text().size(), 5);
        counted += label->text().count(target);
    }
    QCOMPARE(counted, rightCount);
    // QTRY because the placeholder becomes visible only once the window has processed events after
    // the start.
    QTRY_VERIFY(window->markPlaceholder->isVisible());
    QVERIFY(window->rightMark->isHidden() && window->wrongMark->isHidden());

    // A wrong choice: the cross, the right option blue, every occurrence red.
    QPointer<QRadioButton> right = window->option(true);
    QPointer<TextLabel> firstCell = window->cellLabels.first();
    QPointer<ImageLabel> wrongMark = window->wrongMark;
    QPointer<ImageLabel> rightMark = window->rightMark;
    QPointer<TextLabel> placeholder = window->markPlaceholder;
    QPointer<QRadioButton> chosen = window->option(false);
    // Flushes pending layout requests so the recorded option places are final before the click.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QList<QRect> placesBefore;
    for (QRadioButton *option : window->options())
        placesBefore << option->geometry();
    const QColor area = window->centralArea->palette().color(QPalette::Window);
    int red = 0;
    // Captures by reference and runs inside the 2000 ms wait after the answer, while the answered
    // question is still on show.
    duringNextWait([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QList<QRect> placesAfter;
        for (QRadioButton *option : window->options()) {
            QVERIFY(!option->isEnabled());
            // The chosen wrong one dark red and framed in it, the right one
            // blue, the others dark grey, neither framed.
            const QColor text = option == chosen ? QColor(0xA0, 0x00, 0x00)
                                : option == right ? QColor(0x00, 0x00, 0xFF)
                                                  : QColor(0x40, 0x40, 0x40);
            const OptionLook look = OptionLook::of(option);
            QVERIFY2(look.textPixels(text) >= 3, qPrintable(option->text()));
            QCOMPARE(look.framedIn(text), option == chosen);
            // That colour, on the area it stands on, is readable.
            QVERIFY2(ContrastRatio::between(text, area) >= ContrastRatio::readable, qPrintable(option->text()));
            placesAfter << option->geometry();
        }
        // The frame of the chosen option moves none of them.
        QCOMPARE(placesAfter, placesBefore);
        QVERIFY(wrongMark->isVisible() && rightMark->isHidden() && placeholder->isHidden());
        for (TextLabel *label : window->cellLabels)
            red += label->text().count(QStringLiteral("<font color=red>%1</font>").arg(target));
        // The answered question takes no second answer.
        right->setChecked(true);
    });
    // Clicking the wrong option leads into the wait where the queued checks run.
    chosen->click();
    // Every occurrence of the target was wrapped in red, so the red count equals the right count.
    QCOMPARE(red, rightCount);
    QCOMPARE(fixture->clock.waits().last(), 2000);
    // Checking the right option during the wait counted for nothing.
    QCOMPARE(window->rightAnswers, 0);
    QCOMPARE(window->questionIndex, 1);
    QVERIFY(window->questionText().startsWith(QStringLiteral("第2题：")));
    // The next question built new labels, so the first old one is gone from the list.
    QVERIFY(!window->cellLabels.contains(firstCell));
}

// Questions are 0-based here: wrong at 3, 9 and 17 gives 17 right out of 20, recorded as 85%.
void TestMemoryBasicWindow::countingRunRecordsItsPercentage()
{
    openWindow();
    window->begin(2);
    const QList<int> wrongAt{3, 9, 17};
    for (int q = 0; q < 20; ++q) {
        QCOMPARE(window->questionText().section(QStringLiteral("题"), 0, 0), QStringLiteral("第%1").arg(q + 1));
        QRadioButton *option = window->option(!wrongAt.contains(q));
        QVERIFY(option);
        option->click();
    }
    QVERIFY(!window->running);
    QCOMPARE(scores(2), QStringList{QStringLiteral("85%")});
    QCOMPARE(window->historyBox->title(), QStringLiteral("练习3、寻找同数  | 已测试 1 次 |"));
}

// With exactly 25 pictures, each grid must use every one, so the grid's colour set equals the set
// of all colours.
void TestMemoryBasicWindow::pictureRecallShowsEachPictureOnce()
{
    writePictures(25);
    openWindow();
    QCOMPARE(window->imageFiles.size(), 25);
    QSet<QRgb> all;
    for (int i = 0; i < 25; ++i)
        all.insert(ExerciseFixture::pictureColour(i));

    // Pinned draws for the preview and the answer's place;
    // pictureRecallPreparesTheFirstQuestionWhileTheCourseIsRead pins the same list and expects the
    // same place.
    RandomSource::fix({7, 2, 3, 11, 5, 1, 4});
    QRgb shown = 0;
    bool previewFound = false;
    // Runs inside the 5000 ms preview. The pause is disabled and no grid buttons exist yet.
    duringNextWait([&] {
        QWidget *preview = window->gridWidget->findChild<QWidget *>(QStringLiteral("previewWidget"));
        previewFound = preview && preview->isVisible();
        auto *caption = preview ? preview->findChild<TextLabel *>(QStringLiteral("previewCaption")) : nullptr;
        QVERIFY(caption);
        QCOMPARE(caption->text(), QStringLiteral("第 1 题"));
        auto *picture = preview->findChild<PictureButton *>(QStringLiteral("imageButton"));
        QVERIFY(picture);
        shown = buttonColour(picture);
        QVERIFY(!window->pauseButton->isEnabled());
        QVERIFY(window->imageButtons.isEmpty());
    });
    window->begin(3);
    QVERIFY(previewFound);
    // The preview's 5000 ms is the last wait after begin returns.
    QCOMPARE(fixture->clock.waits().last(), 5000);
    QVERIFY(window->pauseButton->isEnabled());
    QCOMPARE(window->gridWidget->size(), window->centralArea->size());

    QCOMPARE(window->imageButtons.size(), 25);
    QSet<QRgb> colours;
    const QSize room = PictureRecallRound::pictureSize(window->centralArea->size());
    for (PictureButton *button : window->imageButtons) {
        colours.insert(buttonColour(button));
        // Each icon fits within the room PictureRecallRound gives one place in the area.
        QVERIFY(button->iconSize().width() <= room.width() && button->iconSize().height() <= room.height());
        QVERIFY(button->isVisible());
        QVERIFY(button->property("canClick").toBool());
    }
    QCOMPARE(colours, all);
    PictureButton *answer = window->pictureButton(true);
    QCOMPARE(buttonColour(answer), shown);
    // Row 2, column 3 of the draws.
    QCOMPARE(window->imageButtons.indexOf(answer), 2 * 5 + 3);
    int answers = 0;
    for (PictureButton *button : window->imageButtons)
        answers += button->property("isAnwser").toBool() ? 1 : 0;
    QCOMPARE(answers, 1);
}

void TestMemoryBasicWindow::pictureRecallMarksAndSounds()
{
    // 30 pictures so a grid of 25 is a draw and not the whole folder.
    writePictures(30);
    openWindow();
    window->begin(3);

    QPointer<PictureButton> answer = window->pictureButton(true);
    QPointer<PictureButton> other = window->pictureButton(false);
    // Runs inside the 3000 ms wait after the wrong click: the answer framed as right, the clicked
    // one as wrong, and every other plain and unmarked.
    duringNextWait([&] {
        QCOMPARE(shownFrame(answer), expectedFrame(Frame::Right));
        QCOMPARE(shownFrame(other), expectedFrame(Frame::Wrong));
        // The marks change no size, and the grid asks for no more room than
        // it has: a column that wants more squeezes another out of the grid.
        const QSize wanted = window->gridLayout->sizeHint();
        QVERIFY2(wanted.width() <= window->gridWidget->width() && wanted.height() <= window->gridWidget->height(),
                 qPrintable(QStringLiteral("grid wants %1x%2").arg(wanted.width()).arg(wanted.height())));
        // Applies the layout now so the geometry checks below see final places.
        window->gridLayout->activate();
        // The frame band is on both sides, so each dimension grows by twice its width.
        const int frame = 2 * PictureRecallRound::frameWidth;
        for (int i = 0; i < window->imageButtons.size(); ++i) {
            PictureButton *button = window->imageButtons.at(i);
            QVERIFY(!button->property("canClick").toBool());
            if (button != answer && button != other) {
                QCOMPARE(shownFrame(button), expectedFrame(Frame::Plain));
                QCOMPARE(pictureMark(button), QString());
            }
            // The frame hugs the picture and leaves the stage's edge a gap.
            QCOMPARE(button->size(), button->iconSize() + QSize(frame, frame));
            const int gap = PictureRecallRound::gap;
            QVERIFY(window->gridWidget->rect().adjusted(gap, gap, -gap, -gap).contains(button->geometry()));
            // Neighbours keep the gap between them.
            if (i % 5 < 4)
                QVERIFY(window->imageButtons.at(i + 1)->x() - button->geometry().right() - 1 >= PictureRecallRound::gap);
            if (i < 20)
                QVERIFY(window->imageButtons.at(i + 5)->y() - button->geometry().bottom() - 1 >= PictureRecallRound::gap);
        }
        // The tick and the cross of the answer sheets, in a corner inside the frame.
        QCOMPARE(pictureMark(answer), QStringLiteral(":/sdxl/gou"));
        QCOMPARE(pictureMark(other), QStringLiteral(":/sdxl/cha"));
        auto *cross = other->findChild<ImageLabel *>(QStringLiteral("pictureMark"));
        QVERIFY(other->rect().adjusted(PictureRecallRound::frameWidth, PictureRecallRound::frameWidth,
                                       -PictureRecallRound::frameWidth, -PictureRecallRound::frameWidth)
                    .contains(cross->geometry()));
        QVERIFY(!window->pauseButton->isEnabled());
    });
    other->click();
    QCOMPARE(fixture->sounds.played(), QStringList{QStringLiteral(":/sounds/anwserError")});
    // The first wait is the first preview; then come 3000 ms after the answer and 5000 ms for the
    // second preview.
    QCOMPARE(fixture->clock.waits().mid(1), (QList<int>{3000, 5000}));
    QCOMPARE(window->rightAnswers, 0);
    QCOMPARE(window->questionIndex, 1);
    // The next question's grid keeps nothing of the answer: every picture
    // open again, without a mark.
    QCOMPARE(window->imageButtons.size(), 25);
    for (PictureButton *button : window->imageButtons) {
        QCOMPARE(shownFrame(button), expectedFrame(Frame::Open));
        QCOMPARE(pictureMark(button), QString());
        QVERIFY(button->property("canClick").toBool());
    }

    fixture->sounds.clear();
    answer = window->pictureButton(true);
    duringNextWait([&] {
        QCOMPARE(shownFrame(answer), expectedFrame(Frame::Right));
        QCOMPARE(pictureMark(answer), QStringLiteral(":/sdxl/gou"));
        for (PictureButton *button : window->imageButtons)
            if (button != answer) {
                QCOMPARE(shownFrame(button), expectedFrame(Frame::Plain));
                QCOMPARE(pictureMark(button), QString());
            }
    });
    answer->click();
    QCOMPARE(fixture->sounds.played(), QStringList{QStringLiteral(":/sounds/anwserOK")});
    QCOMPARE(window->rightAnswers, 1);
    QCOMPARE(window->questionIndex, 2);
    // Enabled again once the wait after the answer ends and the next question is up.
    QVERIFY(window->pauseButton->isEnabled());
}

void TestMemoryBasicWindow::pictureRecallIgnoresClicksAfterTheAnswer()
{
    writePictures(25);
    openWindow();
    window->begin(3);
    PictureButton *answer = window->pictureButton(true);
    PictureButton *other = window->pictureButton(false);
    // Both clicks land inside the wait after the first answer; one OK sound and a single right
    // answer show they were ignored.
    duringNextWait([&] {
        other->click();
        answer->click();
    });
    answer->click();
    QCOMPARE(fixture->sounds.played(), QStringList{QStringLiteral(":/sounds/anwserOK")});
    QCOMPARE(window->questionIndex, 1);
    QCOMPARE(window->rightAnswers, 1);
}

// The pictures of a window serve every run: a run keeps nothing of the
// answers of the run before it, nor of another drill run in between.
void TestMemoryBasicWindow::pictureRecallStartsCleanAfterARunAndAnotherDrill()
{
    writePictures(30);
    openWindow();
    // Checks the preview caption and that no old grid button on the stage shows during it, then
    // starts the course and checks that the grid is clean.
    const auto checkFirstQuestion = [this] {
        QString caption;
        duringNextWait([&] {
            auto *label = window->gridWidget->findChild<TextLabel *>(QStringLiteral("previewCaption"));
            caption = label && label->isVisible() ? label->text() : QString();
            for (PictureButton *button : window->gridWidget->findChildren<PictureButton *>())
                if (button->parentWidget() == window->gridWidget)
                    QVERIFY(!button->isVisible());
        });
        window->begin(3);
        QCOMPARE(caption, QStringLiteral("第 1 题"));
        QCOMPARE(window->imageButtons.size(), 25);
        for (PictureButton *button : window->imageButtons) {
            QVERIFY(button->isVisible());
            QCOMPARE(shownFrame(button), expectedFrame(Frame::Open));
            QCOMPARE(pictureMark(button), QString());
            QVERIFY(button->property("canClick").toBool());
        }
    };

    checkFirstQuestion();
    // A whole run, the last answer wrong: its grid keeps the tick and the
    // cross.
    for (int q = 0; q < 20; ++q)
        window->pictureButton(q < 19)->click();
    QVERIFY(!window->running);
    QCOMPARE(scores(3), QStringList{QStringLiteral("95%")});
    checkFirstQuestion();

    // The digit-order drill takes the stage over, and gives it back.
    fixture->prompter.answer(QStringLiteral("是"));
    // Escape with the preset answer stops the run.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QVERIFY(!window->running);
    window->begin(0);
    QCOMPARE(window->cells.size(), 5);
    for (PushButton3 *cell : window->cells)
        QTRY_VERIFY(cell->isVisible());
    // Picture buttons from the earlier runs stay on the stage but hidden while the digit drill
    // shows.
    for (PictureButton *button : window->gridWidget->findChildren<PictureButton *>())
        QVERIFY(!button->isVisible());
    fixture->prompter.answer(QStringLiteral("是"));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QVERIFY(!window->running);
    checkFirstQuestion();
    // Starting the picture drill leaves no digit cells.
    QVERIFY(window->cells.isEmpty());
}

// An open picture is framed in white while the pointer is on it, and only
// then; an answered one keeps its frame whatever the pointer does.
void TestMemoryBasicWindow::pictureFrameUnderThePointer()
{
    writePictures(25);
    openWindow();
    window->begin(3);
    PictureButton *button = window->pictureButton(false);
    PictureButton *answer = window->pictureButton(true);
    // Moves the pointer in window coordinates, then processes events so enter and leave are
    // delivered before checking.
    const auto pointAt = [this](QWidget *widget) {
        QTest::mouseMove(window.get(), widget->mapTo(window.get(), widget->rect().center()));
        QCoreApplication::processEvents();
    };
    pointAt(button);
    QTRY_VERIFY(button->underMouse());
    // An open picture under the pointer has a white edge; the answer, not under it, shows none.
    QCOMPARE(shownFrame(button), (ShownFrame{Frame::Open, qRgb(255, 255, 255)}));
    QCOMPARE(shownFrame(answer), expectedFrame(Frame::Open));
    pointAt(answer);
    QTRY_VERIFY(answer->underMouse());
    QCOMPARE(shownFrame(button), expectedFrame(Frame::Open));

    // Inside the wait after the answer, pointing at another picture shows plain, not the white
    // hover edge.
    duringNextWait([&] {
        QCOMPARE(shownFrame(answer), expectedFrame(Frame::Right));
        pointAt(button);
        QTRY_VERIFY(button->underMouse());
        QCOMPARE(shownFrame(button), expectedFrame(Frame::Plain));
    });
    answer->click();
}

// A question is mostly the decoding of its 25 pictures: each is read from
// its file once while the window is open.
void TestMemoryBasicWindow::pictureRecallDecodesEachPictureOnce()
{
    writePictures(25);
    openWindow();
    window->begin(3);
    QCOMPARE(window->imageButtons.size(), 25);
    // After the first grid, every file is spoiled. The second question still shows 25 distinct
    // colours, so they come from pictures decoded before, not from the files.
    QCOMPARE(spoilPictures(), 25);
    window->pictureButton(true)->click();
    QCOMPARE(window->questionIndex, 1);
    QCOMPARE(window->imageButtons.size(), 25);
    QSet<QRgb> colours;
    for (PictureButton *button : window->imageButtons)
        colours.insert(buttonColour(button));
    QCOMPARE(colours.size(), 25);
    QVERIFY(window->running);
    QVERIFY(fixture->prompter.messages().isEmpty());
}

// One size fits a grid place as it is; the other must be scaled down.
void TestMemoryBasicWindow::pictureRecallDecodesTheGridWhileThePictureIsShown_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::newRow("smaller than a place") << QSize(32, 24);
    QTest::newRow("larger than a place") << QSize(640, 480);
}

void TestMemoryBasicWindow::pictureRecallDecodesTheGridWhileThePictureIsShown()
{
    QFETCH(QSize, pictureSize);
    writePictures(30, 0, pictureSize);
    openWindow();
    RandomSource::fix({7, 2, 3, 11, 5, 1, 4});
    window->courseButtons.at(3)->click();
    // Made smaller once the course was chosen: what was decoded for the
    // first question meanwhile is of no use at the new size.
    window->resize(window->size() - QSize(120, 90));
    QCoreApplication::processEvents();
    int decodedDuringPreview = -1;
    // Counted inside the preview: only the previewed picture has been decoded at that point.
    duringNextWait([&] { decodedDuringPreview = window->decodedPictures.size(); });
    window->startButton->click();
    // Only the picture on show is decoded before it is shown.
    QCOMPARE(decodedDuringPreview, 1);

    QCOMPARE(window->imageButtons.size(), 25);
    QSet<QRgb> all;
    for (int i = 0; i < 30; ++i)
        all.insert(ExerciseFixture::pictureColour(i));
    QSet<QRgb> colours;
    for (PictureButton *button : window->imageButtons) {
        colours.insert(buttonColour(button));
        // Held at the size it is painted at: no paint scales it again.
        const QList<QSize> held = button->icon().availableSizes();
        QCOMPARE(held.size(), 1);
        // If the picture fits the icon size it is held as is; otherwise it is scaled keeping the
        // aspect ratio, e.g. 640x480 into 100x90 gives 100x75.
        const QSize shown = pictureSize.boundedTo(button->iconSize()) == pictureSize
                                ? pictureSize
                                : pictureSize.scaled(button->iconSize(), Qt::KeepAspectRatio);
        QCOMPARE(held.first(), shown);
    }
    QCOMPARE(colours.size(), 25);
    // The shown colours are a subset of all 30, and 25 of them are distinct.
    QVERIFY(all.contains(colours));
    QVERIFY(fixture->prompter.messages().isEmpty());
}

void TestMemoryBasicWindow::pictureRecallPreparesTheFirstQuestionWhileTheCourseIsRead()
{
    writePictures(30);
    openWindow();
    RandomSource::fix({7, 2, 3, 11, 5, 1, 4});
    window->courseButtons.at(3)->click();
    // Waits for background work started by the course click to finish, so everything is decoded
    // before the files are spoiled.
    QThreadPool::globalInstance()->waitForDone();
    // The files go bad after the choice: the first question shows what was
    // decoded while the course was read, and reads none of them again.
    QCOMPARE(spoilPictures(), 30);
    QRgb shown = 0;
    int decodedDuringPreview = -1;
    duringNextWait([&] {
        decodedDuringPreview = window->decodedPictures.size();
        auto *preview = window->gridWidget->findChild<QWidget *>(QStringLiteral("previewWidget"));
        auto *picture = preview ? preview->findChild<PictureButton *>(QStringLiteral("imageButton")) : nullptr;
        QVERIFY(picture);
        shown = buttonColour(picture);
    });
    window->startButton->click();
    // All 25 pictures of the first grid were decoded during the course reading.
    QCOMPARE(decodedDuringPreview, 25);
    QVERIFY(fixture->prompter.messages().isEmpty());
    QVERIFY(window->running);
    QCOMPARE(window->imageButtons.size(), 25);
    QSet<QRgb> colours;
    for (PictureButton *button : window->imageButtons) {
        QVERIFY(!button->icon().isNull());
        colours.insert(buttonColour(button));
    }
    QCOMPARE(colours.size(), 25);
    // The previewed picture is the answer in the grid.
    QCOMPARE(buttonColour(window->pictureButton(true)), shown);
    // Row 2, column 3 of the draws, as when drawn at the start.
    QCOMPARE(window->imageButtons.indexOf(window->pictureButton(true)), 2 * 5 + 3);
}

void TestMemoryBasicWindow::pictureRecallDropsAPictureCutShort()
{
    writePictures(25);
    // A picture whose header is whole and whose data is cut off: it reads
    // as a picture until it is decoded.
    QImage image(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * y % 256, (x + 3 * y) % 256, (x ^ y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "PNG"));
    // Second in name order: the fixed draws take it into the first grid.
    QFile file(QDir(pictureFolder()).filePath(QStringLiteral("P00a.png")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Only the first half of the PNG bytes is kept, scrambled the way the fixture's pictures are
    // written.
    file.write(TextScrambler().xorBytes(bytes.left(bytes.size() / 2)));
    file.close();

    openWindow();
    window->begin(3);
    // Drawn into the first grid, it shows empty there.
    int empty = 0;
    for (PictureButton *button : window->imageButtons)
        empty += button->icon().isNull() ? 1 : 0;
    // Exactly one picture in the first grid, the cut-short one, shows no icon.
    QCOMPARE(empty, 1);
    for (int q = 0; q < 20; ++q) {
        QVERIFY(window->running);
        QCOMPARE(window->imageButtons.size(), 25);
        // Clicking the answer each time makes the run 100%, so the empty picture never counts as
        // wrong.
        window->pictureButton(true)->click();
    }
    QVERIFY(!window->running);
    QCOMPARE(scores(3), QStringList{QStringLiteral("100%")});
    QVERIFY(fixture->prompter.messages().isEmpty());
    // Met in a grid and drawn no more.
    QCOMPARE(window->imageFiles.size(), 25);
    QVERIFY(!window->imageFiles.contains(QStringLiteral("resource/xztp/P00a.png")));
}

void TestMemoryBasicWindow::pictureRecallRunLeavesTheFolderAlone()
{
    // 26 good pictures plus one broken one; the folder is recorded before the window opens.
    writePictures(26, 1);
    const QMap<QString, QByteArray> before = snapshot(pictureFolder());
    openWindow();
    // The first draw is the broken file, the last one.
    RandomSource::fix({26});
    window->begin(3);
    for (int q = 0; q < 20; ++q) {
        QVERIFY(window->running);
        QCOMPARE(window->imageButtons.size(), 25);
        // Wrong at q = 0, 4, 8, 12 and 16: 5 wrong and 15 right out of 20, recorded as 75%.
        window->pictureButton(q % 4 != 0)->click();
    }
    QVERIFY(!window->running);
    QCOMPARE(scores(3), QStringList{QStringLiteral("75%")});
    // The run renamed, removed and rewrote nothing in the folder.
    QCOMPARE(snapshot(pictureFolder()), before);
    QCOMPARE(fixture->sounds.count(QStringLiteral(":/sounds/anwserOK")), 15);
    QCOMPARE(fixture->sounds.count(QStringLiteral(":/sounds/anwserError")), 5);
    // The broken file was met and is no longer drawn.
    QCOMPARE(window->imageFiles.size(), 26);
}

// A grid needs 25 good pictures; each row has fewer, counting a broken file as none.
void TestMemoryBasicWindow::pictureRecallWithTooFewPictures_data()
{
    QTest::addColumn<int>("good");
    QTest::addColumn<int>("broken");
    QTest::addColumn<bool>("folder");
    QTest::newRow("no folder") << 0 << 0 << false;
    QTest::newRow("empty folder") << 0 << 0 << true;
    QTest::newRow("24") << 24 << 0 << true;
    QTest::newRow("24 and a broken one") << 24 << 1 << true;
}

// Each row must stop at the start with a warning: nothing running, nothing recorded, and no 5000
// ms preview.
void TestMemoryBasicWindow::pictureRecallWithTooFewPictures()
{
    QFETCH(int, good);
    QFETCH(int, broken);
    QFETCH(bool, folder);
    if (folder)
        writePictures(good, broken);
    openWindow();
    window->begin(3);
    QCOMPARE(fixture->prompter.texts(),
             QStringList{QStringLiteral("训练材料缺失，无法进行当前训练！\n\n请更新训练材料或重新安装软件。")});
    QCOMPARE(fixture->prompter.messages().first().icon, Prompter::Warning);
    QVERIFY(!window->running);
    QVERIFY(!BaseReadTrainWindow::trainingRunning);
    QVERIFY(window->startButton->isVisible());
    QVERIFY(window->imageButtons.isEmpty());
    QCOMPARE(fixture->historyCount(courseId(3)), 0);
    // The 5000 ms preview wait never happened.
    QVERIFY(!fixture->clock.waits().contains(5000));
}

// Wait is the length of the pause in which the stop happens; 5000 is the preview that the start
// itself leads into.
void TestMemoryBasicWindow::stopInsideAWait_data()
{
    QTest::addColumn<int>("course");
    QTest::addColumn<int>("wait");
    QTest::newRow("200 ms after a right number") << 0 << 200;
    QTest::newRow("2 s after a count") << 2 << 2000;
    QTest::newRow("5 s of the picture") << 3 << 5000;
    QTest::newRow("3 s after a picture") << 3 << 3000;
}

void TestMemoryBasicWindow::stopInsideAWait()
{
    QFETCH(int, course);
    QFETCH(int, wait);
    writePictures(25);
    openWindow();
    // For the preview row the start is the action leading into the wait, so it runs below instead.
    if (wait != 5000)
        window->begin(course);
    // Captured before the wait. In the preview row no grid exists yet, so the picture list must
    // stay empty after the stop.
    const QList<PushButton3 *> cells = window->cells;
    const QList<PictureButton *> pictures = window->imageButtons;
    const QString question = window->questionText();
    bool stoppedInside = false;
    // Inside the wait: answering the confirmation and pressing Escape must end the run before the
    // wait returns.
    duringNextWait([&] {
        QCOMPARE(fixture->clock.waits().last(), wait);
        fixture->prompter.answer(QStringLiteral("是"));
        QTest::keyClick(window.get(), Qt::Key_Escape);
        stoppedInside = !window->running;
    });
    if (wait == 200)
        window->cell(1)->click();
    else if (wait == 2000)
        window->option(true)->click();
    else if (wait == 5000)
        window->begin(course);
    else
        window->pictureButton(true)->click();

    QVERIFY(stoppedInside);
    QVERIFY(!window->running);
    QVERIFY(!BaseReadTrainWindow::trainingRunning);
    // No wait followed the stopped one.
    QCOMPARE(fixture->clock.waits().last(), wait);
    QCOMPARE(fixture->historyCount(courseId(course)), 0);
    QVERIFY(!window->mainTimer->isActive());
    QVERIFY(window->pauseButton->isEnabled());
    // Nothing further built.
    QCOMPARE(window->cells, cells);
    QCOMPARE(window->imageButtons, pictures);
    QCOMPARE(window->questionText(), question);
    // The wanted number reads 1 in every row, including the digit row where 1 had been clicked
    // right before the stop.
    QCOMPARE(window->expectedNumber, 1);
}

// QTEST_MAIN creates the application object and runs every private slot. The .moc include is
// needed because the Q_OBJECT test class lives in this .cpp file.
QTEST_MAIN(TestMemoryBasicWindow)
#include "tst_memorybasicwindow.moc"
