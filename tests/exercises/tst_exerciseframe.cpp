/*
 * Qt Test cases for the shared frame of a reading-training window. They cover its built state and
 * texts, the settings column and the options it saves to the user, level clamping, choosing
 * courses, the history table that reads its records a page at a time, and starting, pausing,
 * finishing and closing a run. Further cases cover collapsing the edge columns, timers and waits,
 * and following the screen's size. initTestCase() installs a scripted music backend and the
 * program's translation, which the text checks depend on. cleanup() resets globals that tests
 * point at local objects and checks that all scripted answers were used. Helpers in the anonymous
 * namespace compare LCD pictures, read table columns, add history records in bulk and find the
 * rows in view.
 */
#include "AppConst.h"
#include "CheckBox.h"
#include "DbConn.h"
#include "ExerciseFixture.h"
#include "HistoryTablePages.h"
#include "LocalWebView.h"
#include "PushButton2.h"
#include "PushButton3.h"
#include "PushButton4.h"
#include "ScriptedMusicBackend.h"
#include "SecretSqlDriver.h"
#include "SpeedLevelTable.h"
#include "SpeedLevels.h"
#include "TestExerciseWindow.h"
#include "TextLabel.h"
#include "Timer1.h"
#include "TrainItem.h"
#include "TrainingFixture.h"
#include "User.h"
#include "UserService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QtEndian>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QMediaPlayer>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

std::unique_ptr<User> storedUser(int id)
{
    // Reads the user again from storage, so tests see what was saved rather than the in-memory
    // user.
    return ExerciseFixture::storedUser(id);
}

// Whether the display shows `text`: drawn the same as a display of the
// same make that was given the text.
bool lcdShows(QLCDNumber *display, const QString &text)
{
    // The reference copies digit count, segment style, style sheet, palette and size, so any
    // difference in the pictures comes from the digits shown.
    QLCDNumber reference(display->digitCount());
    reference.setSegmentStyle(display->segmentStyle());
    reference.setStyleSheet(display->styleSheet());
    reference.setPalette(display->palette());
    reference.resize(display->size());
    reference.display(text);
    // Only the digits: the parents' backgrounds differ.
    const auto digits = [](QLCDNumber *lcd) {
        // Rendering with DrawChildren only leaves out the widget's own background; the picture
        // starts transparent, so nothing behind the widget reaches it.
        QImage image(lcd->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        lcd->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    // Equal pixels mean equal digits; startShowsRunLength also checks a wrong text, so this test
    // can tell "2:00" from "2:01".
    return digits(&reference) == digits(display);
}

// A cell with no item gives an empty string, so the list always has one entry per row even when
// the table fills rows lazily.
QStringList column(QTableWidget *table, int index)
{
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells << (table->item(row, index) ? table->item(row, index)->text() : QString());
    return cells;
}

// Adds `records` training records of the course, in one transaction.
bool addHistories(int userId, int course, int records)
{
    // The records go in through the thread's connection inside one transaction that is committed
    // at the end.
    QSqlDatabase db = DbConn::connectionForThread();
    if (!db.transaction())
        return false;
    for (int i = 0; i < records; ++i) {
        // Records are a minute apart from a fixed start, and record i carries the score text "i".
        const QString time = QDateTime(QDate(2016, 1, 1), QTime(8, 0)).addSecs(i * 60).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (TrainingFixture::addHistory(userId, course, time, QString::number(i)) <= 0)
            return false;
    }
    return db.commit();
}

// The rows the table shows, first and last; the last row while the view
// reaches past it.
QPair<int, int> rowsInView(QTableWidget *table)
{
    // rowAt() gives -1 for a point below the last row, so a table shorter than its view reports
    // rowCount() - 1 as the last row in view.
    const int first = table->rowAt(0);
    const int last = table->rowAt(table->viewport()->height() - 1);
    return {first, last < 0 ? table->rowCount() - 1 : last};
}

// Each row in view holds its record's number, newest first.
QString unfilledRowInView(QTableWidget *table)
{
    // Row r must show the number rowCount() - r; with 250 rows, row 0 shows "250" and row 249
    // shows "1". The first row that is missing or wrong is described, and an empty string means
    // all are right.
    const QPair<int, int> shown = rowsInView(table);
    for (int row = shown.first; row <= shown.second; ++row) {
        const QTableWidgetItem *cell = table->item(row, 0);
        if (!cell || cell->text() != QString::number(table->rowCount() - row))
            return QStringLiteral("row %1 of %2..%3").arg(row).arg(shown.first).arg(shown.second);
    }
    return QString();
}

// Shows the window on its second course, whose history has `records`
// rows, laid out so that the scroll bar reaches them.
bool showSecondCourse(TestExerciseWindow &window, int records)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    // Moves to the course at index 1; processing events lets the table lay out and fill the rows
    // in view.
    window.next();
    QCoreApplication::processEvents();
    // False when the window was never exposed or the table lists another number of rows.
    return window.historyTable->rowCount() == records;
}

} // namespace

class TestExerciseFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void builtIdle();
    void settingsColumnHoldsItsTexts_data();
    void settingsColumnHoldsItsTexts();
    void titleStandsOffTheEdge();
    void looks_data();
    void looks();
    void fontSizeChoice_data();
    void fontSizeChoice();
    void unknownStoredFontSizeSavesNothing();
    void promptAndRhythmExclusive_data();
    void promptAndRhythmExclusive();
    void rhythmOptionDuringRun();
    void musicOption();
    void levelClamped_data();
    void levelClamped();

    void unknownCatalogueName();
    void previousAndNext_data();
    void previousAndNext();
    void nextAndPreviousMove();
    void reselectingReloads();

    void historyTitleAndRows();
    void historyWithoutRecords();
    void longHistoryReadsTheRowsInView();
    void historyRowsInViewAreFilled_data();
    void historyRowsInViewAreFilled();
    void historyScrollFollowsTheCourse_data();
    void historyScrollFollowsTheCourse();

    void startShowsRunLength();
    void centralAreaSizeKnownBeforeTheStart_data();
    void centralAreaSizeKnownBeforeTheStart();
    void refusedStart();
    void pauseAnsweredNo_data();
    void pauseAnsweredNo();
    void pauseAnsweredYes();
    void finishRunRecordsAfterStop();
    void finishedByMainTimer();
    void noUserRecordsNothing();
    void escape_data();
    void escape();
    void outsideClose_data();
    void outsideClose();
    void close2ShowsMainWindow();
    void close2WithoutMainWindow();
    void closeRunningWindowStopsEverything();

    void edgeColumns();
    void showBeforeCollapseChangesNothing();
    void mouseReleaseRestoresColumns();
    void promptSound();
    void remainingTimeShown();
    void waitsEndWithTheirRun();
    void waitEndsWithWindow();
    void rhythmTickWaits();
    void resizedToScreen();
    void clearLayoutDetaches();

private:
    std::unique_ptr<ExerciseFixture> m_fixture;
    // Lives for the whole test run because the application keeps a pointer to an installed
    // translator.
    QTranslator m_translator;
};

void TestExerciseFrame::initTestCase()
{
    // Installed before any QMediaPlayer is created, so the players in these tests use the scripted
    // backend.
    ScriptedMusicBackend::install();
    QApplication::setQuitOnLastWindowClosed(false);
    // The texts the tests compare are the translated ones; without the translation they would
    // fail.
    QVERIFY(m_translator.load(QStringLiteral(":/qm/Training_zh")));
    QCoreApplication::installTranslator(&m_translator);
}

void TestExerciseFrame::init()
{
    m_fixture = std::make_unique<ExerciseFixture>();
    QVERIFY(m_fixture->ok());
}

void TestExerciseFrame::cleanup()
{
    // Some tests point these globals at local objects; clearing them keeps later tests from using
    // dead ones.
    AppConst::mainWindow = nullptr;
    AppConst::musicPlayer = nullptr;
    AppConst::setAccountRefreshHandler({});
    // Windows closed during a test are deleted through posted events; flushing them runs their
    // destructors before the fixture goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (m_fixture)
        QCOMPARE(m_fixture->prompter.pendingAnswers(), 0);
    m_fixture.reset();
}

void TestExerciseFrame::builtIdle()
{
    TestExerciseWindow window;
    // Closing the window deletes it later, which the close tests watch through QPointer.
    QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window.windowTitle(), AppConst::applicationName());
    QCOMPARE(window.startButton->text(), QStringLiteral("开始训练"));
    QCOMPARE(window.pauseButton->text(), QStringLiteral("暂      停"));
    QCOMPARE(window.closeButton->text(), QStringLiteral("返      回"));
    QCOMPARE(window.previousButton->text(), QStringLiteral("上一练习"));
    QCOMPARE(window.nextButton->text(), QStringLiteral("下一练习"));
    QCOMPARE(window.hideArrow->toolTip(), QStringLiteral("隐藏侧边栏<br>单击侧边栏可恢复显示"));
    QCOMPARE(window.showArrow->toolTip(), QStringLiteral("显示侧边栏"));
    QCOMPARE(window.hideArrow->size(), QSize(16, 32));
    // The arrow button has the size of its picture, 16 by 32.
    QCOMPARE(QPixmap(QStringLiteral(":/sdxl/showRightArrow")).size(), QSize(16, 32));
    // The tick and the clap are short WAV sounds; the clap ends before the
    // fastest beat (130 ms) brings the next.
    for (const QString &sound : {QStringLiteral(":/sounds/ta"), QStringLiteral(":/sounds/pai")}) {
        QFile file(sound);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(sound));
        const QByteArray wav = file.readAll();
        QVERIFY(wav.startsWith("RIFF") && wav.mid(8, 4) == "WAVE");
        // In the canonical 44-byte WAV header the byte rate sits at offset 28, little-endian.
        const int bytesPerSecond = qFromLittleEndian<quint32>(wav.constData() + 28);
        // The sound data must last less than 130 ms; at 16000 bytes per second, for example, that
        // allows under 2080 bytes after the header.
        QVERIFY(wav.size() - 44 < bytesPerSecond * 130 / 1000);
    }
    // Exercises insert their buttons at index 3, above the music option.
    QCOMPARE(window.rightColumn->indexOf(window.musicOption), 3);
    QCOMPARE(window.rightColumn->spacing(), 10);
    // The named objects must exist with these object names; looks() and other tests find widgets
    // by name.
    for (const char *name : {"titleLabel", "centralArea", "remainDisplay", "descriptionBox", "historyBox",
                             "historyTable", "descriptionView", "hideArrow", "showArrow", "startButton",
                             "mainTimer", "rhythmTimer", "articleThread"})
        QVERIFY2(window.findChild<QObject *>(QLatin1String(name)), name);
    // The main timer is precise and single-shot, so a run ends once, close to its length.
    QCOMPARE(window.mainTimer->timerType(), Qt::PreciseTimer);
    QVERIFY(window.mainTimer->isSingleShot());
    QVERIFY(window.eyeJumpTimer->isSingleShot() && window.eyeStopTimer->isSingleShot());
    QVERIFY(window.rhythmTimer->varyingRhythm);
    // The remaining-time tick runs even while idle; remainingTimeShown checks that it leaves the
    // display alone then.
    QVERIFY(window.remainTimer->isActive());
    // A session lasts 120000 ms, two minutes, as the "2分钟" results show.
    QCOMPARE(window.sessionLength, 120000);
    QCOMPARE(window.courseIndex, 0);
    // The constructor selects course 0 before anything else it logs.
    QCOMPARE(window.calls.first(), QStringLiteral("selectCourse 0"));
    QVERIFY(!window.running);
}

void TestExerciseFrame::settingsColumnHoldsItsTexts_data()
{
    QTest::addColumn<int>("skin");
    // One row per skin, named after the skin.
    for (int skin = 0; skin < AppConst::skinNames.size(); ++skin)
        QTest::newRow(qPrintable(AppConst::skinNames.at(skin))) << skin;
}

void TestExerciseFrame::settingsColumnHoldsItsTexts()
{
    QFETCH(int, skin);
    // The program's font, a size up, and the skin's check boxes.
    struct Restore
    {
        // Captures the font before the test changes it; the destructor puts back the font and
        // clears the style sheet even when a QVERIFY returns early.
        QFont font = QApplication::font();
        ~Restore()
        {
            QApplication::setFont(font);
            qApp->setStyleSheet(QString());
        }
    } restore;
    // A larger font than usual makes the option texts wider, which the column must still hold.
    QApplication::setFont(QFont(AppConst::fontFamily(), 12));
    AppConst::currentUser->setSkinIndex(skin);
    AppConst::applySkin();
    QVERIFY(!qApp->styleSheet().isEmpty());

    TestExerciseWindow window;
    // The optional controls are shown and given a long title, so that the widest content is in the
    // column.
    window.selfArticleOption->show();
    window.selfArticleList->show();
    window.selfArticleList->addItem(QStringLiteral("一篇题目很长很长很长很长很长的自选文章"));
    window.rhythmSoundOption->show();
    window.resize(1024, 768);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Flushing layout requests makes the geometry final before it is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *column = window.findChild<QWidget *>(QStringLiteral("rightColumnWidget"));
    QVERIFY(column->width() >= 150);
    // Every option stands inside the column with the settings' own margin
    // to its right edge, and has the width its text needs.
    const QRect room = column->rect().adjusted(0, 0, -window.rightColumn->contentsMargins().right(), 0);
    QVERIFY(window.rightColumn->contentsMargins().right() > 0);
    for (QWidget *widget : window.settingsWidget->findChildren<QWidget *>()) {
        // Only visible direct children of the settings widget are checked; nested parts follow
        // their parents.
        if (!widget->isVisible() || widget->parentWidget() != window.settingsWidget)
            continue;
        const QRect inColumn(widget->mapTo(column, QPoint(0, 0)), widget->size());
        QVERIFY2(room.contains(inColumn),
                 qPrintable(widget->objectName() + QStringLiteral(" at %1..%2 of %3").arg(inColumn.left()).arg(inColumn.right()).arg(column->width())));
        // A check box narrower than its size hint would cut off its text.
        if (auto *check = qobject_cast<QCheckBox *>(widget))
            QVERIFY2(check->sizeHint().width() <= check->width(),
                     qPrintable(check->text()
                                + QStringLiteral(" needs %1, has %2").arg(check->sizeHint().width()).arg(check->width())));
    }
}

void TestExerciseFrame::titleStandsOffTheEdge()
{
    TestExerciseWindow window;
    window.resize(1024, 768);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QLabel *title = window.titleLabel;
    QVERIFY(!title->text().isEmpty());
    const QRect area(title->mapTo(&window, QPoint(0, 0)), title->size());
    // Grabs only the title label's area of the window, as drawn.
    const QImage shot = window.grab(area).toImage();
    // The margin above the text gives the ground; the text's ink spans
    // the columns that differ from it.
    const QRgb ground = shot.pixel(0, 0);
    // Starting left at the width and right at -1 makes an image with no ink fail the check below.
    int left = shot.width();
    int right = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) != ground) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
    QVERIFY(right > left);
    const int spaceLeft = left;
    const int spaceRight = shot.width() - 1 - right;
    // The text needs at least 5 px to the left and nearly equal space on both sides; with width
    // 200 and ink in columns 20 to 180, for example, the spaces are 20 and 19.
    QVERIFY2(spaceLeft >= 5 && qAbs(spaceLeft - spaceRight) <= 3,
             qPrintable(QStringLiteral("%1 px left, %2 px right").arg(spaceLeft).arg(spaceRight)));
}

void TestExerciseFrame::looks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("idleVisible");
    QTest::addColumn<bool>("idleEnabled");
    QTest::addColumn<bool>("runVisible");
    QTest::addColumn<bool>("runEnabled");

    // Columns: visible and enabled while idle, then visible and enabled while running.
    QTest::newRow("start") << "startButton" << true << true << false << true;
    QTest::newRow("pause") << "pauseButton" << false << true << true << true;
    QTest::newRow("close") << "closeButton" << true << true << true << false;
    QTest::newRow("next") << "nextButton" << true << true << true << false;
    // Course 0 is selected: previous stays off when idle.
    QTest::newRow("previous") << "previousButton" << true << false << true << false;
    QTest::newRow("LCD") << "remainDisplay" << false << true << true << true;
    QTest::newRow("description") << "descriptionBox" << true << true << false << true;
    QTest::newRow("history") << "historyBox" << true << true << false << true;
    QTest::newRow("drill area") << "centralArea" << false << true << true << true;
    QTest::newRow("music stays usable") << "musicOption" << true << true << true << true;
    QTest::newRow("first course") << "courseButton0" << true << true << true << false;
    QTest::newRow("last course") << "courseButton4" << true << true << true << false;
}

void TestExerciseFrame::looks()
{
    QFETCH(QString, name);
    QFETCH(bool, idleVisible);
    QFETCH(bool, idleEnabled);
    QFETCH(bool, runVisible);
    QFETCH(bool, runEnabled);

    TestExerciseWindow window;
    window.show();
    auto *widget = window.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->isVisible(), idleVisible);
    QCOMPARE(widget->isEnabled(), idleEnabled);
    QVERIFY(window.start());
    QCOMPARE(widget->isVisible(), runVisible);
    QCOMPARE(widget->isEnabled(), runEnabled);
    // While running, the own-article option and the font size choice are locked, and stopRun()
    // unlocks them.
    QVERIFY(!window.selfArticleOption->isEnabled());
    QVERIFY(!window.fontSizeChoice->isEnabled());
    window.stopRun();
    QCOMPARE(widget->isVisible(), idleVisible);
    QCOMPARE(widget->isEnabled(), idleEnabled);
    QVERIFY(window.selfArticleOption->isEnabled());
    QVERIFY(window.fontSizeChoice->isEnabled());
}

void TestExerciseFrame::fontSizeChoice_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("saved");

    // A stored size maps to an index and a chosen index to a saved size; stored 0 gives index 2,
    // the standard size, and indexes 0, 3 and 5 save 9, 16 and 24.
    QTest::newRow("stored 20, choose 9") << 20 << 4 << 0 << 9;
    QTest::newRow("stored 0, choose 24") << 0 << 2 << 5 << 24;
    QTest::newRow("stored 12, choose 16") << 12 << 1 << 3 << 16;
}

void TestExerciseFrame::fontSizeChoice()
{
    QFETCH(int, stored);
    QFETCH(int, index);
    QFETCH(int, chosen);
    QFETCH(int, saved);

    m_fixture->user()->setFontSize(stored);
    QVERIFY(UserService().updateUser(m_fixture->user()));
    TestExerciseWindow window;
    QCOMPARE(window.fontSizeChoice->count(), 6);
    QCOMPARE(window.fontSizeChoice->itemText(2), QStringLiteral("标准字号"));
    QCOMPARE(window.fontSizeChoice->currentIndex(), index);
    window.fontSizeChoice->setCurrentIndex(chosen);
    // Choosing a size saves it to storage at once.
    QCOMPARE(storedUser(m_fixture->training.userId())->fontSize(), saved);
}

void TestExerciseFrame::unknownStoredFontSizeSavesNothing()
{
    User *user = m_fixture->user();
    user->setFontSize(15);
    QVERIFY(UserService().updateUser(user));
    // Changed in memory only: a save while building would store it.
    user->setTipSound(!user->tipSound());
    TestExerciseWindow window;
    // A stored size of 15 is not one of the choices, so the window shows the standard size at
    // index 2.
    QCOMPARE(window.fontSizeChoice->currentIndex(), 2);
    const auto stored = storedUser(user->id());
    QCOMPARE(stored->tipSound(), !user->tipSound());
    // Storage keeps 15; showing the standard size wrote nothing.
    QCOMPARE(stored->fontSize(), 15);
}

void TestExerciseFrame::promptAndRhythmExclusive_data()
{
    QTest::addColumn<bool>("checkRhythm");
    QTest::newRow("rhythm over prompt") << true;
    QTest::newRow("prompt over rhythm") << false;
}

void TestExerciseFrame::promptAndRhythmExclusive()
{
    QFETCH(bool, checkRhythm);

    User *user = m_fixture->user();
    // Turning on the option the row does not check leaves the other one checked, so ticking the
    // other must clear it.
    user->setTipSound(checkRhythm);
    user->setRhythmSound(!checkRhythm);
    QVERIFY(UserService().updateUser(user));
    TestExerciseWindow window;
    CheckBox *checked = checkRhythm ? window.promptSoundOption : window.rhythmSoundOption;
    CheckBox *other = checkRhythm ? window.rhythmSoundOption : window.promptSoundOption;
    QVERIFY(checked->isChecked());
    other->setChecked(true);
    QVERIFY(!checked->isChecked());
    const auto stored = storedUser(user->id());
    // Storage follows the switch: only the newly ticked sound is stored as on.
    QCOMPARE(stored->rhythmSound(), checkRhythm);
    QCOMPARE(stored->tipSound(), !checkRhythm);
}

void TestExerciseFrame::rhythmOptionDuringRun()
{
    TestExerciseWindow window;
    window.rhythmSoundOption->setChecked(true);
    // With the clap on but no run, the rhythm timer stays off.
    QVERIFY(!window.rhythmTimer->isActive());
    QVERIFY(window.start());
    QVERIFY(window.rhythmTimer->isActive());
    // A 600 ms beat at rhythm level 2.
    QCOMPARE(window.rhythmTimer->interval(), 600);
    window.rhythmSoundOption->setChecked(false);
    QVERIFY(!window.rhythmTimer->isActive());
    window.rhythmSoundOption->setChecked(true);
    QVERIFY(window.rhythmTimer->isActive());
    QCOMPARE(window.rhythmTimer->rhythmLevel, 2);

    // Another window's run does not start this window's clap.
    window.stopRun();
    BaseReadTrainWindow::trainingRunning = true;
    window.rhythmSoundOption->setChecked(false);
    window.rhythmSoundOption->setChecked(true);
    QVERIFY(!window.rhythmTimer->isActive());
}

void TestExerciseFrame::musicOption()
{
    // A file of a few bytes is enough media for the scripted backend; the temporary file removes
    // itself.
    QTemporaryFile track(QDir::temp().filePath(QStringLiteral("musicXXXXXX.wav")));
    QVERIFY(track.open());
    track.write("RIFF");
    track.close();
    QMediaPlayer player;
    player.setMedia(QUrl::fromLocalFile(track.fileName()));
    // The window plays and pauses the player found in this global.
    AppConst::musicPlayer = &player;

    TestExerciseWindow window;
    QVERIFY(window.musicOption->isChecked());
    window.musicOption->setChecked(false);
    QVERIFY(player.state() != QMediaPlayer::PlayingState);
    QVERIFY(storedUser(m_fixture->training.userId())->musicDisabled());
    window.musicOption->setChecked(true);
    // QTRY_COMPARE waits, because the player can reach its state after the call returns.
    QTRY_COMPARE(player.state(), QMediaPlayer::PlayingState);
    QVERIFY(!storedUser(m_fixture->training.userId())->musicDisabled());
    window.musicOption->setChecked(false);
    QTRY_COMPARE(player.state(), QMediaPlayer::PausedState);

    // Without the main window's player the choice is still stored.
    AppConst::musicPlayer = nullptr;
    window.musicOption->setChecked(true);
    QVERIFY(!storedUser(m_fixture->training.userId())->musicDisabled());
}

void TestExerciseFrame::levelClamped_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("recordLevel");

    // Levels are clamped to 1 through 63, so level 0 uses record 1 and level 70 uses record 63.
    QTest::newRow("fresh account, level 0") << 0 << 1;
    QTest::newRow("level 1") << 1 << 1;
    QTest::newRow("level 20") << 20 << 20;
    QTest::newRow("level 63") << 63 << 63;
    QTest::newRow("level 70") << 70 << 63;
}

void TestExerciseFrame::levelClamped()
{
    QFETCH(int, level);
    QFETCH(int, recordLevel);

    m_fixture->user()->setLevel(level);
    TestExerciseWindow window;
    // The speed levels are kept zero-based, so level n is at index n - 1.
    const SpeedLevelTable *record = AppConst::speedLevels.at(recordLevel - 1);
    QCOMPARE(window.eyeJumpTime, record->eyeJumpTime());
    QCOMPARE(window.eyeStopTime, record->eyeStopTime());
    QCOMPARE(window.lineCountSpin->value(), record->lineCount());
    QCOMPARE(window.charsPerLineSpin->value(), record->charsPerLine());
    QCOMPARE(window.lineCountSpin->prefix(), QStringLiteral("行数："));
    QCOMPARE(window.charsPerLineSpin->prefix(), QStringLiteral("字/行："));
}

void TestExerciseFrame::unknownCatalogueName()
{
    // A catalogue name with no courses leaves no course buttons, course index -1, a description
    // with only its heading, and a history title with its placeholders unfilled.
    TestExerciseWindow window(QStringLiteral("没有这个练习"));
    QVERIFY(window.courseButtons.isEmpty());
    QCOMPARE(window.courseIndex, -1);
    QVERIFY(window.descriptionView->document().endsWith(QStringLiteral("<h2>训练说明</h2>")));
    QCOMPARE(window.historyBox->title(), QStringLiteral("练习%1  | 已练习 %2 次，共计 %3 分钟 |"));
    // With no course nothing is selected, so no call is logged.
    QVERIFY(window.calls.isEmpty());

    // A run can still start and end; nothing is recorded for no course.
    QVERIFY(window.start());
    // Finishing records nothing because no course is selected, yet the run still stops.
    window.finishRun(QStringLiteral("2分钟"));
    QCOMPARE(window.historyTable->rowCount(), 0);
    QVERIFY(!window.running);
}

void TestExerciseFrame::previousAndNext_data()
{
    QTest::addColumn<int>("course");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");

    // The catalogue has six courses; the first has no previous one and the last no next one.
    QTest::newRow("first") << 0 << false << true;
    QTest::newRow("second") << 1 << true << true;
    QTest::newRow("fifth") << 4 << true << true;
    QTest::newRow("sixth") << 5 << true << false;
}

void TestExerciseFrame::previousAndNext()
{
    QFETCH(int, course);
    QFETCH(bool, previous);
    QFETCH(bool, next);

    TestExerciseWindow window(QStringLiteral("视幅扩展"));
    QCOMPARE(window.courseButtons.size(), 6);
    QTest::mouseClick(window.courseButtons.at(course), Qt::LeftButton);
    QCOMPARE(window.courseIndex, course);
    QCOMPARE(window.previousButton->isEnabled(), previous);
    QCOMPARE(window.nextButton->isEnabled(), next);
    // The description ends with the chosen course's brief text.
    QVERIFY(window.descriptionView->document().endsWith(window.courseItems.at(course)->brief()));
    // Only the chosen course carries the selected style.
    for (int i = 0; i < window.courseButtons.size(); ++i)
        QCOMPARE(window.courseButtons.at(i)->styleSheet().contains(QStringLiteral("color:white")), i == course);
    // After a run the buttons come back the same.
    QVERIFY(window.start());
    window.stopRun();
    QCOMPARE(window.previousButton->isEnabled(), previous);
    QCOMPARE(window.nextButton->isEnabled(), next);
}

void TestExerciseFrame::nextAndPreviousMove()
{
    TestExerciseWindow window(QStringLiteral("视幅扩展"));
    // Clicking next five times walks through courses 1 to 5.
    for (int i = 1; i < 6; ++i) {
        QTest::mouseClick(window.nextButton, Qt::LeftButton);
        QCOMPARE(window.courseIndex, i);
    }
    QVERIFY(!window.nextButton->isEnabled());
    // next() on the last course changes nothing and logs no selection.
    window.next();
    QCOMPARE(window.courseIndex, 5);
    QTest::mouseClick(window.previousButton, Qt::LeftButton);
    QCOMPARE(window.courseIndex, 4);
    // The log holds one selection per move, ending with the move back to 4.
    QCOMPARE(window.calls.filter(QStringLiteral("selectCourse")),
             QStringList({QStringLiteral("selectCourse 0"), QStringLiteral("selectCourse 1"), QStringLiteral("selectCourse 2"),
                          QStringLiteral("selectCourse 3"), QStringLiteral("selectCourse 4"), QStringLiteral("selectCourse 5"),
                          QStringLiteral("selectCourse 4")}));
}

void TestExerciseFrame::reselectingReloads()
{
    TestExerciseWindow window;
    window.calls.clear();
    QTest::mouseClick(window.courseButtons.at(0), Qt::LeftButton);
    // Choosing the course already selected selects it again and reloads its history.
    QCOMPARE(window.calls, QStringList({QStringLiteral("selectCourse 0"), QStringLiteral("loadTrainHistory")}));
}

void TestExerciseFrame::historyTitleAndRows()
{
    TestExerciseWindow window;
    // The fixture gives course 1 three two-minute records, so the title reads 3 times and 6
    // minutes.
    QCOMPARE(window.historyBox->title(), QStringLiteral("练习1、单一节奏训练  | 已练习 3 次，共计 6 分钟 |"));
    QCOMPARE(window.historyTable->rowCount(), 3);
    // Rows are numbered by count, newest first.
    QCOMPARE(column(window.historyTable, 0), QStringList({"3", "2", "1"}));
    QCOMPARE(column(window.historyTable, 1),
             QStringList({"2015-03-03 08:02:00", "2015-03-03 08:01:00", "2015-03-03 08:00:00"}));
    QCOMPARE(column(window.historyTable, 2), QStringList({"2分钟", "2分钟", "2分钟"}));
    QCOMPARE(window.historyTable->item(0, 0)->textAlignment(), int(Qt::AlignCenter));
    QCOMPARE(window.historyTable->horizontalHeaderItem(2)->text(), QStringLiteral("训练成绩"));
}

void TestExerciseFrame::historyWithoutRecords()
{
    TestExerciseWindow window;
    window.next();
    // The second course has no records, so the title shows zeros and the table is empty.
    QCOMPARE(window.historyBox->title(), QStringLiteral("练习2、位置循环训练  | 已练习 0 次，共计 0 分钟 |"));
    QCOMPARE(window.historyTable->rowCount(), 0);
}

void TestExerciseFrame::longHistoryReadsTheRowsInView()
{
    // Years of one course: far more records than the table shows at once.
    const int records = 1000;
    // Records go to the course that next() shows, whose title is checked below.
    const int course = TrainingFixture::courseId(QStringLiteral("消除音读"), 1);
    {
        QSqlDatabase db = DbConn::connectionForThread();
        QVERIFY(db.transaction());
        for (int i = 0; i < records; ++i) {
            const QString time = QDateTime(QDate(2015, 1, 1), QTime(8, 0)).addSecs(i * 60).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            QVERIFY(TrainingFixture::addHistory(m_fixture->user()->id(), course, time, QString::number(i)) > 0);
        }
        QVERIFY(db.commit());
    }

    TestExerciseWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The driver counts the rows it returns, so the difference measures what the window read.
    const quint64 before = SecretSqlDriver::rowsReturned();
    window.next();
    QCOMPARE(window.historyBox->title(), QStringLiteral("练习2、位置循环训练  | 已练习 1000 次，共计 2000 分钟 |"));
    QCOMPARE(window.historyTable->rowCount(), records);
    // The records in view, a page of them, and the count: never the rest.
    const quint64 read = SecretSqlDriver::rowsReturned() - before;
    // Showing the course may read at most one page plus a few rows, however many records there
    // are.
    QVERIFY2(read <= quint64(HistoryTablePages::pageSize) + 20, qPrintable(QString::number(read)));
    // Row 0 is the newest record, number 1000, whose score text is "999", the last index written.
    QCOMPARE(window.historyTable->item(0, 0)->text(), QStringLiteral("1000"));
    QCOMPARE(window.historyTable->item(0, 2)->text(), QStringLiteral("999"));
    // Rows far below the view have no items yet.
    QVERIFY(!window.historyTable->item(records - 1, 0));

    // Scrolled to its end, the oldest record is read and shown, numbered 1.
    const quint64 beforeScroll = SecretSqlDriver::rowsReturned();
    // Scrolling to the end reads the pages there, at most two of them.
    window.historyTable->scrollToBottom();
    QCOMPARE(window.historyTable->item(records - 1, 0)->text(), QStringLiteral("1"));
    QCOMPARE(window.historyTable->item(records - 1, 1)->text(), QStringLiteral("2015-01-01 08:00:00"));
    QCOMPARE(window.historyTable->item(records - 1, 2)->text(), QStringLiteral("0"));
    QCOMPARE(window.historyTable->item(records - 1, 1)->textAlignment(), int(Qt::AlignCenter));
    QVERIFY(SecretSqlDriver::rowsReturned() - beforeScroll <= quint64(2 * HistoryTablePages::pageSize));
    // The middle stays unread.
    QVERIFY(!window.historyTable->item(records / 2, 0));

    // A new record lists the course anew, with its count.
    window.recordTrainHistory(QStringLiteral("2分钟"));
    QCOMPARE(window.historyTable->rowCount(), records + 1);
    window.historyTable->scrollToTop();
    QCOMPARE(window.historyTable->item(0, 0)->text(), QStringLiteral("1001"));
    QCOMPARE(window.historyTable->item(0, 2)->text(), QStringLiteral("2分钟"));
}

void TestExerciseFrame::historyRowsInViewAreFilled_data()
{
    // The row at the top of the view; -1 for the view at the end, -2 for
    // the view ending near the first page's end, then made taller.
    QTest::addColumn<int>("top");
    QTest::newRow("first page") << 0;
    QTest::newRow("a page's end and the next page's start") << HistoryTablePages::pageSize - 2;
    QTest::newRow("a later page's end and the next") << 2 * HistoryTablePages::pageSize - 1;
    QTest::newRow("the end") << -1;
    QTest::newRow("made taller past a page's end") << -2;
}

void TestExerciseFrame::historyRowsInViewAreFilled()
{
    QFETCH(int, top);
    // Two full pages and 50 more rows, so there are three pages and the last is partial.
    const int records = 2 * HistoryTablePages::pageSize + 50;
    TestExerciseWindow window;
    // Added after the window is built but before it moves to course 1, so the move reads them.
    QVERIFY(addHistories(m_fixture->user()->id(), window.courseItems.at(1)->id(), records));
    QVERIFY(showSecondCourse(window, records));
    QTableWidget *table = window.historyTable;
    if (top == -1) {
        table->scrollToBottom();
    } else if (top == -2) {
        const QPair<int, int> before = rowsInView(table);
        // A few rows short of the page's end, past what is read ahead.
        const int last = HistoryTablePages::pageSize - 5;
        // The value is the top row; with the view showing rows 0 to 19 and last at pageSize - 5,
        // the top becomes last - 19, so last is the bottom row in view.
        table->verticalScrollBar()->setValue(last - (before.second - before.first));
        QCOMPARE(rowsInView(table).second, last);
        // The next page has not been read before the resize.
        QVERIFY(!table->item(HistoryTablePages::pageSize, 0));
        // Tripling the height shows rows past the first page's end; QTRY waits for the resize to
        // reach the view.
        table->setFixedHeight(table->height() * 3);
        QTRY_VERIFY(rowsInView(table).second >= HistoryTablePages::pageSize);
    } else {
        table->verticalScrollBar()->setValue(top);
    }
    const QPair<int, int> shown = rowsInView(table);
    QVERIFY2(shown.second > shown.first, "the table shows a single row");
    if (top >= 0)
        QCOMPARE(shown.first, top);
    // Every row in view must be filled, however the view got there.
    QVERIFY2(unfilledRowInView(table).isEmpty(), qPrintable(unfilledRowInView(table)));
}

void TestExerciseFrame::historyScrollFollowsTheCourse_data()
{
    // Whether another course is shown next, or the same one with a record
    // added.
    QTest::addColumn<bool>("otherCourse");
    QTest::newRow("another course starts at its newest") << true;
    QTest::newRow("a record added keeps the place") << false;
}

void TestExerciseFrame::historyScrollFollowsTheCourse()
{
    QFETCH(bool, otherCourse);
    // One page and 50 more rows for each of the first two courses.
    const int records = HistoryTablePages::pageSize + 50;
    TestExerciseWindow window;
    for (int course : {0, 1})
        QVERIFY(addHistories(m_fixture->user()->id(), window.courseItems.at(course)->id(), records));
    QVERIFY(showSecondCourse(window, records));
    QTableWidget *table = window.historyTable;
    // A place in the second page, beyond what was first read.
    const int place = HistoryTablePages::pageSize + 10;
    table->verticalScrollBar()->setValue(place);
    QCOMPARE(rowsInView(table).first, place);
    if (otherCourse)
        window.previous();
    else
        window.recordTrainHistory(QStringLiteral("2分钟"));
    // Another course starts at its newest row; a new record on the same course keeps the place,
    // and the rows in view stay filled.
    QCOMPARE(rowsInView(table).first, otherCourse ? 0 : place);
    QVERIFY2(unfilledRowInView(table).isEmpty(), qPrintable(unfilledRowInView(table)));
}

void TestExerciseFrame::startShowsRunLength()
{
    TestExerciseWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Waits until the window has taken the screen's size, so that the sizes measured are final.
    QVERIFY(ExerciseFixture::waitForScreenSize(&window));
    QSize areaAtStart;
    QSize dotsAtStart;
    // The hook runs at the drill's start, records the area and dot row sizes, and starts the main
    // timer itself.
    window.startTrainHook = [&] {
        areaAtStart = window.centralArea->size();
        dotsAtStart = window.dotRow()->size();
        window.mainTimer->start(window.sessionLength);
    };
    window.calls.clear();
    QVERIFY(window.start());
    QVERIFY(window.running);
    QVERIFY(BaseReadTrainWindow::trainingRunning);
    QCOMPARE(window.calls, QStringList({QStringLiteral("canStart"), QStringLiteral("startTrain")}));
    // 120000 ms shows as "2:00"; the check against "2:01" shows the comparison can tell them
    // apart.
    QVERIFY(lcdShows(window.remainDisplay, QStringLiteral("2:00")));
    QVERIFY(!lcdShows(window.remainDisplay, QStringLiteral("2:01")));
    QVERIFY(window.mainTimer->isActive());
    QCOMPARE(window.mainTimer->interval(), 120000);
    // The drill measured its area at its final size.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(areaAtStart.height() > 200);
    QCOMPARE(areaAtStart, window.centralArea->size());
    QCOMPARE(dotsAtStart, window.dotRow()->size());
}

void TestExerciseFrame::centralAreaSizeKnownBeforeTheStart_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<bool>("collapsed");
    // Common screen sizes, and one with the edge columns collapsed.
    QTest::newRow("1024 x 768") << QSize(1024, 768) << false;
    QTest::newRow("1366 x 768") << QSize(1366, 768) << false;
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << false;
    QTest::newRow("1366 x 768, settings collapsed") << QSize(1366, 768) << true;
}

void TestExerciseFrame::centralAreaSizeKnownBeforeTheStart()
{
    QFETCH(QSize, windowSize);
    QFETCH(bool, collapsed);
    TestExerciseWindow window;
    window.resize(windowSize);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (collapsed)
        window.hideEdgeColumn();
    QCoreApplication::processEvents();
    QCOMPARE(window.size(), windowSize);
    // The size is predicted while idle, before the running layout exists.
    const QSize predicted = window.centralAreaSizeWhenRunning();
    QSize areaAtStart;
    window.startTrainHook = [&] { areaAtStart = window.centralArea->size(); };
    QVERIFY(window.start());
    QVERIFY(predicted.height() > 200);
    // The prediction must match what the drill gets at its start.
    QCOMPARE(areaAtStart, predicted);
}

void TestExerciseFrame::refusedStart()
{
    TestExerciseWindow window;
    // canStart refuses; trainingRunning is set first to show that a refused start still clears it.
    window.canStartHook = [] { return false; };
    BaseReadTrainWindow::trainingRunning = true;
    window.calls.clear();
    QVERIFY(!window.start());
    // A refused start goes through the same stop steps as a normal stop.
    QCOMPARE(window.calls, QStringList({QStringLiteral("canStart"), QStringLiteral("stopTrain"), QStringLiteral("afterStop")}));
    QVERIFY(!window.running);
    QVERIFY(!BaseReadTrainWindow::trainingRunning);
    QVERIFY(!window.startButton->isHidden());
    QVERIFY(!window.mainTimer->isActive());
}

void TestExerciseFrame::pauseAnsweredNo_data()
{
    QTest::addColumn<int>("mainStart");
    QTest::addColumn<int>("eyeJumpStart");
    QTest::addColumn<int>("eyeStopStart");
    QTest::addColumn<bool>("mainAfter");
    QTest::addColumn<bool>("eyeJumpAfter");
    QTest::addColumn<bool>("eyeStopAfter");

    // -1 means the timer is not started. A timer that was running resumes with what remained; the
    // main timer stays off when nothing remained, but the eye-jump timer starts again.
    QTest::newRow("time left everywhere") << 60000 << 300 << -1 << true << true << false;
    QTest::newRow("main at 0 stays, eye at 0 restarts") << 0 << 0 << -1 << false << true << false;
    QTest::newRow("only the eye-stop timer") << 60000 << -1 << 400 << true << false << true;
}

void TestExerciseFrame::pauseAnsweredNo()
{
    QFETCH(int, mainStart);
    QFETCH(int, eyeJumpStart);
    QFETCH(int, eyeStopStart);
    QFETCH(bool, mainAfter);
    QFETCH(bool, eyeJumpAfter);
    QFETCH(bool, eyeStopAfter);

    TestExerciseWindow window;
    window.rhythmSoundOption->setChecked(true);
    window.startTrainHook = [&] {
        window.mainTimer->start(mainStart);
        if (eyeJumpStart >= 0)
            window.eyeJumpTimer->start(eyeJumpStart);
        if (eyeStopStart >= 0)
            window.eyeStopTimer->start(eyeStopStart);
    };
    QVERIFY(window.start());
    // A beat other than 0, so that resetting the rhythm can be seen.
    window.rhythmTimer->beatIndex = 3;

    m_fixture->prompter.answer(QStringLiteral("否"));
    QVERIFY(!window.pause());
    const Prompter::Message asked = m_fixture->prompter.messages().last();
    QCOMPARE(asked.title, QStringLiteral("系统提示"));
    QCOMPARE(asked.text, QStringLiteral("本次训练尚未完成，如果停止，将不记录训练成绩！\n确定停止本次训练吗？"));
    QCOMPARE(asked.buttons, QStringList({QStringLiteral("是"), QStringLiteral("否")}));
    QCOMPARE(asked.defaultButton, 1);
    // No escape button: Escape cannot answer the question.
    QCOMPARE(asked.escapeButton, -1);

    QVERIFY(window.running);
    QVERIFY(!window.centralArea->isHidden());
    QCOMPARE(window.mainTimer->isActive(), mainAfter);
    QCOMPARE(window.eyeJumpTimer->isActive(), eyeJumpAfter);
    QCOMPARE(window.eyeStopTimer->isActive(), eyeStopAfter);
    if (mainAfter) {
        // The main timer resumes with what remained, at most the start value and not more than 5 s
        // less.
        QVERIFY(window.mainTimer->interval() <= mainStart);
        QVERIFY(window.mainTimer->interval() > mainStart - 5000);
    }
    // The clap starts its rhythm anew.
    QVERIFY(window.rhythmTimer->isActive());
    QCOMPARE(window.rhythmTimer->beatIndex, 0);
    QCOMPARE(window.rhythmTimer->interval(), 600);
}

void TestExerciseFrame::pauseAnsweredYes()
{
    TestExerciseWindow window;
    const int course = window.courseItems.at(0)->id();
    QVERIFY(window.start());
    window.calls.clear();
    m_fixture->prompter.answer(QStringLiteral("是"));
    QVERIFY(window.pause());
    QVERIFY(!window.running);
    QVERIFY(!BaseReadTrainWindow::trainingRunning);
    QCOMPARE(window.calls, QStringList({QStringLiteral("stopTrain"), QStringLiteral("afterStop")}));
    // Stopping by answer records no history; the fixture's three records remain.
    QCOMPARE(m_fixture->historyCount(course), 3);
    QVERIFY(!window.mainTimer->isActive());
    QVERIFY(!window.eyeStopTimer->isActive());

    // Idle, pause stops without asking.
    const int asked = m_fixture->prompter.messages().size();
    QVERIFY(window.pause());
    QCOMPARE(m_fixture->prompter.messages().size(), asked);
}

void TestExerciseFrame::finishRunRecordsAfterStop()
{
    TestExerciseWindow window;
    const int course = window.courseItems.at(0)->id();
    int rowsInAfterStop = -1;
    bool runningInAfterStop = true;
    // Observes the state during afterStop: the run flags are cleared and the record is not yet
    // written.
    window.afterStopHook = [&] {
        rowsInAfterStop = m_fixture->historyCount(course);
        runningInAfterStop = BaseReadTrainWindow::trainingRunning || window.running;
    };
    QVERIFY(window.start());
    window.finishRun(QStringLiteral("2分钟"));
    QCOMPARE(rowsInAfterStop, 3);
    QVERIFY(!runningInAfterStop);
    // The record is written after afterStop: four rows, and eight minutes in the title.
    QCOMPARE(m_fixture->historyCount(course), 4);
    QCOMPARE(window.historyTable->rowCount(), 4);
    QCOMPARE(window.historyBox->title(), QStringLiteral("练习1、单一节奏训练  | 已练习 4 次，共计 8 分钟 |"));
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    QVERIFY(window.historyTable->item(0, 1)->text().startsWith(now));
    // The new row's time is today's date with a time, 19 characters as "yyyy-MM-dd hh:mm:ss".
    QCOMPARE(window.historyTable->item(0, 1)->text().size(), 19);
}

void TestExerciseFrame::finishedByMainTimer()
{
    TestExerciseWindow window;
    window.next();
    const int course = window.courseItems.at(1)->id();
    QVERIFY(window.start());
    // Invoking timeout stands for the main timer firing.
    QMetaObject::invokeMethod(window.mainTimer, "timeout");
    QVERIFY(!window.running);
    // From the timeout on: stop, afterStop, then the record and a reload of the history.
    QCOMPARE(window.calls.mid(window.calls.indexOf(QStringLiteral("timerMainTimeout"))),
             QStringList({QStringLiteral("timerMainTimeout"), QStringLiteral("stopTrain"), QStringLiteral("afterStop"),
                          QStringLiteral("recordTrainHistory 2分钟"), QStringLiteral("loadTrainHistory")}));
    QCOMPARE(m_fixture->historyCount(course), 1);
}

void TestExerciseFrame::noUserRecordsNothing()
{
    TestExerciseWindow window;
    const int course = window.courseItems.at(0)->id();
    User *user = AppConst::currentUser;
    // With no current user the record is skipped; the user is put back before the count is read.
    AppConst::currentUser = nullptr;
    window.recordTrainHistory(QStringLiteral("2分钟"));
    AppConst::currentUser = user;
    QCOMPARE(m_fixture->historyCount(course), 3);
}

void TestExerciseFrame::escape_data()
{
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<bool>("runningBefore");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("closes");

    // Collapsed columns make Escape only restore them; otherwise a run asks the pause question and
    // an idle window closes back to the main window.
    QTest::newRow("collapsed idle: only the columns") << true << false << false << false;
    QTest::newRow("collapsed running: only the columns") << true << true << false << false;
    QTest::newRow("running: the pause question") << false << true << true << false;
    QTest::newRow("idle: back to the main window") << false << false << false << true;
}

void TestExerciseFrame::escape()
{
    QFETCH(bool, collapsed);
    QFETCH(bool, runningBefore);
    QFETCH(bool, asks);
    QFETCH(bool, closes);

    QWidget mainWindow;
    // A plain local widget stands for the main window; cleanup() clears the global.
    AppConst::mainWindow = &mainWindow;
    // The window deletes itself on close, which leaves the QPointer null.
    QPointer<TestExerciseWindow> window = new TestExerciseWindow;
    window->show();
    if (runningBefore)
        QVERIFY(window->start());
    if (collapsed)
        window->hideEdgeColumn();
    if (asks)
        m_fixture->prompter.answer(QStringLiteral("否"));

    QTest::keyClick(window, Qt::Key_Escape);
    // Runs the deletion that closing posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(m_fixture->prompter.messages().size(), asks ? 1 : 0);
    QCOMPARE(window.isNull(), closes);
    QCOMPARE(mainWindow.isVisible(), closes);
    if (!closes) {
        QVERIFY(!window->isEdgeColumnCollapsed());
        QCOMPARE(window->running, runningBefore);
        // A window that stayed open is deleted here, before the local main window goes.
        delete window;
    }
}

void TestExerciseFrame::outsideClose_data()
{
    QTest::addColumn<bool>("runningBefore");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closes");

    // A close from outside always asks, idle or running, and closes only on "是".
    QTest::newRow("idle, no") << false << "否" << false;
    QTest::newRow("idle, yes") << false << "是" << true;
    QTest::newRow("running, no") << true << "否" << false;
    QTest::newRow("running, yes") << true << "是" << true;
}

void TestExerciseFrame::outsideClose()
{
    QFETCH(bool, runningBefore);
    QFETCH(QString, answer);
    QFETCH(bool, closes);

    QWidget mainWindow;
    AppConst::mainWindow = &mainWindow;
    int refreshed = 0;
    AppConst::setAccountRefreshHandler([&refreshed] { ++refreshed; });
    QPointer<TestExerciseWindow> window = new TestExerciseWindow;
    window->show();
    if (runningBefore)
        QVERIFY(window->start());
    m_fixture->prompter.answer(answer);
    // close() is the outside close, as from the window system.
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const Prompter::Message asked = m_fixture->prompter.messages().value(0);
    QCOMPARE(asked.title, QStringLiteral("温馨提示"));
    QCOMPARE(asked.text, QStringLiteral("您正在训练窗口进行训练，强行退出软件，将不记录本次训练成绩。<br><br>确定结束训练，退出训练系统吗？"));
    QCOMPARE(asked.defaultButton, 1);
    QCOMPARE(window.isNull(), closes);
    QVERIFY(!mainWindow.isVisible());
    // An outside close neither shows the main window nor refreshes the account.
    QCOMPARE(refreshed, 0);
    // The run flag stays set only when a running window was kept open.
    QCOMPARE(BaseReadTrainWindow::trainingRunning, runningBefore && !closes);
    if (!closes) {
        QVERIFY(window->isVisible());
        delete window;
    }
}

void TestExerciseFrame::close2ShowsMainWindow()
{
    QWidget mainWindow;
    AppConst::mainWindow = &mainWindow;
    QStringList order;
    AppConst::setAccountRefreshHandler([&] { order << QStringLiteral("refresh"); });
    QPointer<TestExerciseWindow> window = new TestExerciseWindow;
    window->show();
    // Recording the order shows that the close button runs no afterStop, only the refresh.
    window->afterStopHook = [&] { order << QStringLiteral("afterStop"); };
    // Set as if a run were going, to show that the close button clears it.
    BaseReadTrainWindow::trainingRunning = true;
    QTest::mouseClick(window->closeButton, Qt::LeftButton);
    // beforeClose is the last call logged before the window is deleted.
    QCOMPARE(window->calls.last(), QStringLiteral("beforeClose"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    QCOMPARE(order, QStringList{QStringLiteral("refresh")});
    QVERIFY(mainWindow.isVisible());
    QVERIFY(m_fixture->prompter.messages().isEmpty());
    QVERIFY(!BaseReadTrainWindow::trainingRunning);
}

void TestExerciseFrame::close2WithoutMainWindow()
{
    QPointer<TestExerciseWindow> window = new TestExerciseWindow;
    window->show();
    // With no main window set, close2() still closes and deletes without asking.
    window->close2();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    QVERIFY(m_fixture->prompter.messages().isEmpty());
}

void TestExerciseFrame::closeRunningWindowStopsEverything()
{
    QPointer<TestExerciseWindow> window = new TestExerciseWindow;
    window->rhythmSoundOption->setChecked(true);
    window->show();
    QVERIFY(window->start());
    QVERIFY(window->rhythmTimer->isActive());
    m_fixture->prompter.answer(QStringLiteral("是"));
    // close() returns true once the answer is "是".
    QVERIFY(window->close());
    // Stopped already, before the deferred deletion.
    QVERIFY(!window.isNull());
    // All timers are stopped by close() itself, while the window still exists.
    QVERIFY(!window->rhythmTimer->isActive());
    QVERIFY(!window->mainTimer->isActive());
    QVERIFY(!window->eyeStopTimer->isActive());
    QVERIFY(!window->running);
    QVERIFY(!BaseReadTrainWindow::trainingRunning);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
}

void TestExerciseFrame::edgeColumns()
{
    TestExerciseWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Both column widths are known after the window is exposed.
    const int settingsWidth = window.settingsWidget->width();
    const int coursesWidth = window.courseButtonArea->width();
    QVERIFY(settingsWidth > 0 && coursesWidth > 0);
    const int arrowMiddle = window.hideArrow->geometry().center().y();

    QTest::mouseClick(window.hideArrow, Qt::LeftButton);
    // Flushing layout requests puts the show arrow in its final place before it is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The arrow that brings them back stands where the other stood.
    QVERIFY2(qAbs(window.showArrow->geometry().center().y() - arrowMiddle) <= 2,
             qPrintable(QStringLiteral("%1 for %2").arg(window.showArrow->geometry().center().y()).arg(arrowMiddle)));
    QVERIFY(window.hideArrow->isHidden());
    QVERIFY(!window.showArrow->isHidden());
    // Collapsing sets the maximum widths to 0 and keeps the old settings width in the "mywidth"
    // property for restoring.
    QCOMPARE(window.settingsWidget->maximumWidth(), 0);
    QCOMPARE(window.courseButtonArea->maximumWidth(), 0);
    QCOMPARE(window.settingsWidget->property("mywidth").toInt(), settingsWidth);
    // The columns themselves keep their width.
    QCOMPARE(window.findChild<QWidget *>(QStringLiteral("rightColumnWidget"))->width(), 150);
    // Nothing out of sight can take the focus.
    for (QWidget *control : QList<QWidget *>{window.closeButton, window.courseButtons.first(), window.musicOption})
        QVERIFY(!control->isVisible());

    QTest::mouseClick(window.showArrow, Qt::LeftButton);
    QVERIFY(!window.hideArrow->isHidden());
    QVERIFY(window.showArrow->isHidden());
    // Showing restores the maximum widths that were kept.
    QCOMPARE(window.settingsWidget->maximumWidth(), settingsWidth);
    QCOMPARE(window.courseButtonArea->maximumWidth(), coursesWidth);
    QVERIFY(window.closeButton->isVisible() && window.courseButtons.first()->isVisible());

    // Every stop of a run shows them again.
    QVERIFY(window.start());
    // Collapsed during a run, the columns come back when the run stops.
    window.hideEdgeColumn();
    window.stopRun();
    QVERIFY(!window.isEdgeColumnCollapsed());
}

void TestExerciseFrame::showBeforeCollapseChangesNothing()
{
    TestExerciseWindow window;
    const int maximum = window.settingsWidget->maximumWidth();
    // Not collapsed, showing changes no width and sets no property.
    window.showEdgeColumn();
    QCOMPARE(window.settingsWidget->maximumWidth(), maximum);
    QVERIFY(!window.settingsWidget->property("mywidth").isValid());
}

void TestExerciseFrame::mouseReleaseRestoresColumns()
{
    TestExerciseWindow window;
    window.show();
    // A click at (300, 300) leaves the columns as they are.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    QVERIFY(!window.isEdgeColumnCollapsed());
    window.hideEdgeColumn();
    // Once collapsed, a click at (5, 5) on the window restores them.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(!window.isEdgeColumnCollapsed());
}

void TestExerciseFrame::promptSound()
{
    TestExerciseWindow window;
    window.rhythmSoundOption->setChecked(true);
    QVERIFY(window.start());
    // With the prompt sound off nothing plays and the rhythm keeps going.
    window.playPromptSound();
    QVERIFY(m_fixture->sounds.played().isEmpty());
    QVERIFY(window.rhythmTimer->isActive());

    // Ticking the prompt clears the rhythm option; the rhythm timer is started by hand to show
    // that the prompt stops it.
    window.promptSoundOption->setChecked(true);
    window.rhythmTimer->start();
    window.playPromptSound();
    QCOMPARE(m_fixture->sounds.played(), QStringList{QStringLiteral(":/sounds/ta")});
    QVERIFY(!window.rhythmTimer->isActive());
}

void TestExerciseFrame::remainingTimeShown()
{
    TestExerciseWindow window;
    window.show();
    // The hook starts a 65500 ms run, which shows as "1:05".
    window.startTrainHook = [&window] { window.mainTimer->start(65500); };
    QVERIFY(window.start());
    QVERIFY(lcdShows(window.remainDisplay, QStringLiteral("1:05")));
    // The display is set wrong, so that the tick must redraw it from the main timer.
    window.remainDisplay->display(QStringLiteral("0:00"));
    QMetaObject::invokeMethod(window.remainTimer, "timeout");
    QVERIFY(lcdShows(window.remainDisplay, QStringLiteral("1:05")));
    window.stopRun();
    // Idle, the tick leaves the display as it was.
    window.remainDisplay->show();
    // While idle, the tick must leave this text unchanged.
    window.remainDisplay->display(QStringLiteral("9:59"));
    QMetaObject::invokeMethod(window.remainTimer, "timeout");
    QVERIFY(lcdShows(window.remainDisplay, QStringLiteral("9:59")));
}

void TestExerciseFrame::waitsEndWithTheirRun()
{
    TestExerciseWindow window;
    QVERIFY(window.start());
    // Waits end normally while the same run goes on; the fixture's clock records them.
    QVERIFY(window.waitInRun(100));
    QVERIFY(window.waitProcessingEvents(100));

    // Stopped during the wait.
    QMetaObject::invokeMethod(&window, [&window] { window.stopRun(); }, Qt::QueuedConnection);
    QVERIFY(!window.waitInRun(100));

    // Stopped and started again during the wait: another run.
    QVERIFY(window.start());
    // A stop followed by a start during the wait makes another run, so the wait still returns
    // false.
    QMetaObject::invokeMethod(&window, [&window] {
        window.stopRun();
        window.start();
    }, Qt::QueuedConnection);
    QVERIFY(!window.waitInRun(100));
    QVERIFY(window.running);
    // A wait within the new run ends normally and is recorded as 100.
    QVERIFY(window.waitInRun(100));
    QCOMPARE(m_fixture->clock.waits().last(), 100);
}

void TestExerciseFrame::waitEndsWithWindow()
{
    auto *window = new TestExerciseWindow;
    QVERIFY(window->start());
    // The window is deleted while it waits.
    QMetaObject::invokeMethod(window, [window] { delete window; }, Qt::QueuedConnection);
    // Called through a pointer that is dangling afterwards: only the result
    // may be used.
    QVERIFY(!window->waitInRun(100));
    QVERIFY(!BaseReadTrainWindow::trainingRunning);
}

void TestExerciseFrame::rhythmTickWaits()
{
    TestExerciseWindow window;
    // A rhythm tick waits 20 ms on the fixture's clock.
    window.timerEliminatePronunciationTimeOut();
    QCOMPARE(m_fixture->clock.waits().last(), 20);
}

void TestExerciseFrame::resizedToScreen()
{
    QScreen *screen = QGuiApplication::screens().first();
    const QSize available = screen->availableGeometry().size();
    TestExerciseWindow window;
    // From the start, not some time later.
    QCOMPARE(window.size(), available);

    // A size given to it stays until the screen's area changes; then the
    // window follows at once.
    window.resize(300, 200);
    QCoreApplication::processEvents();
    QCOMPARE(window.size(), QSize(300, 200));
    // Emitting the signal by hand stands for a change of the screen's area; the window takes the
    // new size at once.
    emit screen->availableGeometryChanged(screen->availableGeometry());
    QCOMPARE(window.size(), available);
}

void TestExerciseFrame::clearLayoutDetaches()
{
    QWidget page;
    auto *layout = new QHBoxLayout(&page);
    QPointer<QLabel> label = new QLabel(QStringLiteral("a"));
    layout->addWidget(label);
    layout->addStretch();
    // Removes every item, the stretch included, without deleting the widgets.
    BaseReadTrainWindow::clearLayout(layout);
    QCOMPARE(layout->count(), 0);
    QVERIFY(!label.isNull());
    // The label survives without a parent, so it is deleted here.
    QVERIFY(!label->parent());
    delete label;
}

QTEST_MAIN(TestExerciseFrame)
#include "tst_exerciseframe.moc"
