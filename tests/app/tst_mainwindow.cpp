/*
 * Tests MainWindow's page navigation, exit question, account label and background music playlist.
 * init builds a fresh MainWindow for each test and registers it as AppConst::mainWindow, and
 * cleanup deletes it. The QPointer lets that delete cope with a window that has already deleted
 * itself. The anonymous-namespace helpers look up pages and nav buttons through the keys in
 * pageKeys, so visibility and selection are compared as key lists. The music tests fill the
 * window's playlist with files under m_folder and check the player state, ScriptedMusicBackend's
 * record of play attempts and the music index stored for the fixture user.
 */
#include "AppConst.h"
#include "ContentWidget.h"
#include "PushButton.h"
#include "QuitProbe.h"
#include "MainWindow.h"
#include "ScriptedMusicBackend.h"
#include "TestFiles.h"
#include "TitleWidget.h"
#include "ToolButton.h"
#include "TrainingFixture.h"
#include "WindowTest.h"
#include "User.h"
#include "UserService.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

// The keys are in page order, so turnPage with "i" shows the key at index i: "0" gives shouye, "5"
// sdxl and "7" scgx. Pages use the key as object name, and buttons use "nav_" plus the key.
const char *const pageKeys[] = {"shouye", "xlxz", "fwwz", "jllt", "jxtx", "sdxl", "jyxl", "scgx"};

// Uses isVisibleTo(&window) so the result does not depend on whether the window itself is shown. A
// key with no matching page is skipped.
QStringList visiblePages(const QWidget &window)
{
    QStringList keys;
    for (const char *key : pageKeys) {
        auto *page = window.findChild<ContentWidget *>(QString::fromLatin1(key));
        if (page && page->isVisibleTo(&window))
            keys << QString::fromLatin1(key);
    }
    return keys;
}

// Collects, in pageKeys order, the keys whose nav button reports itself selected. A missing button
// is skipped.
QStringList selectedButtons(const QWidget &window)
{
    QStringList keys;
    for (const char *key : pageKeys) {
        auto *button = window.findChild<ToolButton *>(QStringLiteral("nav_") + QString::fromLatin1(key));
        if (button && button->isSelected())
            keys << QString::fromLatin1(key);
    }
    return keys;
}

// Returns -100 when no stored user is found, keeping a missing record apart from the -1, 0 and 1
// the tests compare against.
int storedMusicIndex(int userId)
{
    std::unique_ptr<User> stored(UserService().getUserById(userId));
    return stored ? stored->musicIndex() : -100;
}

} // namespace

class TestMainWindow : public WindowTest
{
    Q_OBJECT

public:
    TestMainWindow()
        : WindowTest(TrainingData)
    {
    }

private slots:
    void init();
    void cleanup();

    void startsOnHomePage();
    void navigationRows();
    void turnPage_data();
    void turnPage();
    void clickingButtonShowsItsPage();
    void exitQuestion_data();
    void exitQuestion();
    void accountLabel_data();
    void accountLabel();
    void accountLabelEscapesAccount();
    void missingTrackIsSkipped();
    void unplayableListStopsAfterOnePass();
    void emptyEntryIsSkipped();
    void metaDataSwitchesToLoop();
    void endOfListGoesBackToFirstTrack();

private:
    QString writeTrack(const QString &name);
    void fillPlaylist(const QStringList &paths);

    // The QPointer clears itself if the window deletes itself after a confirmed exit, and deleting
    // the resulting null in cleanup does nothing.
    QPointer<MainWindow> m_window;
};

void TestMainWindow::init()
{
    WindowTest::init();
    // If the base setup failed there is no fixture to build on, so no window is created.
    if (QTest::currentTestFailed())
        return;
    m_window = new MainWindow;
    AppConst::mainWindow = m_window;
    // Let the pages build their contents.
    QCoreApplication::processEvents();
}

void TestMainWindow::cleanup()
{
    delete m_window;
    WindowTest::cleanup();
}

// Creates resource/music under the test folder if needed and writes a short non-empty header into
// the named file, returning its full path.
QString TestMainWindow::writeTrack(const QString &name)
{
    QDir().mkpath(m_folder->filePath(QStringLiteral("resource/music")));
    const QString path = m_folder->filePath(QStringLiteral("resource/music/") + name);
    writeFile(path, "RIFF....WAVEfmt ");
    return path;
}

// An empty path adds an empty QMediaContent entry, which emptyEntryIsSkipped relies on. Index 0 is
// made current only after all entries are added.
void TestMainWindow::fillPlaylist(const QStringList &paths)
{
    for (const QString &path : paths) {
        m_window->musicPlaylist()->addMedia(path.isEmpty() ? QMediaContent()
                                                    : QMediaContent(QUrl::fromLocalFile(path)));
    }
    m_window->musicPlaylist()->setCurrentIndex(0);
}

void TestMainWindow::startsOnHomePage()
{
    QCOMPARE(visiblePages(*m_window), QStringList{QStringLiteral("shouye")});
    QCOMPARE(selectedButtons(*m_window), QStringList{QStringLiteral("shouye")});
    // At start the player plays the window's own playlist in Sequential mode.
    // metaDataSwitchesToLoop covers when that mode changes.
    QCOMPARE(m_window->musicPlayer()->playlist(), m_window->musicPlaylist());
    QCOMPARE(m_window->musicPlaylist()->playbackMode(), QMediaPlaylist::Sequential);
    QVERIFY(m_window->titleBar()->skinButton()->isVisibleTo(m_window));
}

void TestMainWindow::navigationRows()
{
    // A layout item without a widget, such as a stretch, becomes "|". ToolButtons give their text,
    // and any other widget gives its object name.
    auto texts = [this](QLayout *row) {
        QStringList result;
        for (int i = 0; i < row->count(); ++i) {
            QWidget *widget = row->itemAt(i)->widget();
            if (!widget)
                result << QStringLiteral("|");
            else if (auto *button = qobject_cast<ToolButton *>(widget))
                result << button->text();
            else
                result << widget->objectName();
        }
        return result;
    };
    auto *upper = m_window->findChild<ToolButton *>(QStringLiteral("nav_jxtx"));
    auto *lower = m_window->findChild<ToolButton *>(QStringLiteral("nav_shouye"));
    QVERIFY(upper && lower);
    QLayout *upperRow = nullptr;
    QLayout *lowerRow = nullptr;
    // Each row is identified as the horizontal layout that holds one known nav button.
    for (QHBoxLayout *row : m_window->findChildren<QHBoxLayout *>()) {
        if (row->indexOf(upper) >= 0)
            upperRow = row;
        if (row->indexOf(lower) >= 0)
            lowerRow = row;
    }
    QVERIFY(upperRow && lowerRow);
    const QString stretch = QStringLiteral("|");
    QCOMPARE(texts(upperRow), (QStringList{QStringLiteral("bimoLogo"), stretch, QStringLiteral("静心调息"),
                                          QStringLiteral("速读训练"), QStringLiteral("记忆训练"),
                                          QStringLiteral("上传更新"), stretch}));
    QCOMPARE(texts(lowerRow), (QStringList{QStringLiteral("我的桌面"), QStringLiteral("训练讲堂"),
                                          QStringLiteral("访问网站"), QStringLiteral("交流论坛"), stretch,
                                          QStringLiteral("accountLabel")}));
    // The upper row shows text under 60x60 icons, and the lower row shows text beside 20x20 icons.
    QCOMPARE(upper->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(upper->iconSize(), QSize(60, 60));
    QCOMPARE(lower->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QCOMPARE(lower->iconSize(), QSize(20, 20));
}

void TestMainWindow::turnPage_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("visible");

    QTest::newRow("speed reading") << QStringLiteral("5") << QStringList{QStringLiteral("sdxl")};
    QTest::newRow("upload") << QStringLiteral("7") << QStringList{QStringLiteral("scgx")};
    QTest::newRow("home") << QStringLiteral("0") << QStringList{QStringLiteral("shouye")};
    QTest::newRow("not a number: home") << QStringLiteral("x") << QStringList{QStringLiteral("shouye")};
    QTest::newRow("past the last: none") << QStringLiteral("8") << QStringList();
    QTest::newRow("negative: none") << QStringLiteral("-1") << QStringList();
}

void TestMainWindow::turnPage()
{
    QFETCH(QString, page);
    QFETCH(QStringList, visible);

    // Starts from page 3 so every row shows a real change. "x" falls back to home, while "8" and
    // "-1" hide page 3 without showing any other page or selecting any button.
    m_window->turnPage(QStringLiteral("3"));
    m_window->turnPage(page);
    QCOMPARE(visiblePages(*m_window), visible);
    QCOMPARE(selectedButtons(*m_window), visible);
}

void TestMainWindow::clickingButtonShowsItsPage()
{
    // The window is shown so the simulated click reaches the button.
    m_window->show();
    auto *button = m_window->findChild<ToolButton *>(QStringLiteral("nav_jyxl"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(visiblePages(*m_window), QStringList{QStringLiteral("jyxl")});
    QCOMPARE(selectedButtons(*m_window), QStringList{QStringLiteral("jyxl")});

    m_window->showHomePage();
    QCOMPARE(visiblePages(*m_window), QStringList{QStringLiteral("shouye")});
}

void TestMainWindow::exitQuestion_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closes");

    QTest::newRow("yes") << QStringLiteral("是") << true;
    QTest::newRow("no") << QStringLiteral("否") << false;
}

void TestMainWindow::exitQuestion()
{
    QFETCH(QString, answer);
    QFETCH(bool, closes);

    m_window->show();
    m_prompter->answer(answer);
    // quitRequestedBy runs closeWindow and returns whether doing so requested the application to
    // quit.
    const bool quit = quitRequestedBy([this] { m_window->closeWindow(); });

    QCOMPARE(m_prompter->messages().size(), 1);
    const Prompter::Message message = m_prompter->messages().first();
    QCOMPARE(message.title, QStringLiteral("温馨提示"));
    QVERIFY(message.text.endsWith(QStringLiteral("确定结束训练，退出训练系统吗？")));
    QCOMPARE(message.buttons, (QStringList{QStringLiteral("是"), QStringLiteral("否")}));
    QCOMPARE(message.defaultButton, 1);
    QCOMPARE(message.escapeButton, -1);
    QCOMPARE(quit, closes);
    // The window is deleted later on a "是" answer, so QTRY waits for the QPointer to become null.
    if (closes) {
        QTRY_VERIFY(m_window.isNull());
    } else {
        QVERIFY(m_window);
        QVERIFY(m_window->isVisible());
    }
}

void TestMainWindow::accountLabel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("shownLevel");
    QTest::addColumn<QString>("speed");

    // Speed follows the level through a table. Level 0 is shown as level 1 with 100, and 99 is
    // clamped to the last level, 63, with 154700.
    QTest::newRow("level 42") << 42 << QStringLiteral("42") << QStringLiteral("2800");
    QTest::newRow("no level yet") << 0 << QStringLiteral("1") << QStringLiteral("100");
    QTest::newRow("past the table") << 99 << QStringLiteral("63") << QStringLiteral("154700");
}

void TestMainWindow::accountLabel()
{
    QFETCH(int, level);
    QFETCH(QString, shownLevel);
    QFETCH(QString, speed);

    User *user = m_fixture->user();
    user->setLevel(level);
    user->setDictName(QStringLiteral("基础课件"));
    // refreshAccountInfo rebuilds both the label text and its tooltip from the current user.
    m_window->refreshAccountInfo();

    auto *label = m_window->findChild<QLabel *>(QStringLiteral("accountLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(),
             QStringLiteral("<img src=':/toolButton/accountTip'/>&nbsp;训练帐号：") + TrainingFixture::account);
    const QString tip = label->toolTip();
    // Each tooltip line is its own paragraph in blue with whitespace preserved. Only the target
    // line's prefix is checked below.
    const QString line = QStringLiteral("<p style='white-space:pre;color:blue;'>");
    QVERIFY(tip.startsWith(line + QStringLiteral("帐号：") + TrainingFixture::account + QStringLiteral("</p>")));
    QVERIFY(tip.contains(line + QStringLiteral("课件：基础课件</p>")));
    QVERIFY2(tip.contains(line + QStringLiteral("级别：") + shownLevel + QStringLiteral("</p>")), qPrintable(tip));
    QVERIFY2(tip.contains(line + QStringLiteral("速度：") + speed + QStringLiteral("字/分钟</p>")), qPrintable(tip));
    QVERIFY(tip.contains(line + QStringLiteral("目标：")));
}

void TestMainWindow::accountLabelEscapesAccount()
{
    // The account contains HTML characters, which must appear escaped in both the label text and
    // the tooltip.
    m_fixture->user()->setAccount(QStringLiteral("<b>x</b>&"));
    m_window->refreshAccountInfo();
    auto *label = m_window->findChild<QLabel *>(QStringLiteral("accountLabel"));
    QVERIFY(label->text().endsWith(QStringLiteral("训练帐号：&lt;b&gt;x&lt;/b&gt;&amp;")));
    QVERIFY(label->toolTip().contains(QStringLiteral("帐号：&lt;b&gt;x&lt;/b&gt;&amp;</p>")));

    // With no current user the label still renders, ending right after its prefix.
    AppConst::currentUser = nullptr;
    m_window->refreshAccountInfo();
    QVERIFY(label->text().endsWith(QStringLiteral("训练帐号：")));
}

void TestMainWindow::missingTrackIsSkipped()
{
    const QString missing = m_folder->filePath(QStringLiteral("resource/music/gone.wma"));
    // The first entry has no file on disk. The window moves on to index 1, plays it and stores 1
    // as the user's music index.
    const QString good = writeTrack(QStringLiteral("good.wma"));
    fillPlaylist({missing, good});
    m_window->musicPlayer()->play();

    QTRY_COMPARE(m_window->musicPlaylist()->currentIndex(), 1);
    QTRY_COMPARE(m_window->musicPlayer()->state(), QMediaPlayer::PlayingState);
    QCOMPARE(m_window->musicPlayer()->mediaStatus(), QMediaPlayer::BufferedMedia);
    QCOMPARE(ScriptedMusicBackend::playAttempts(), (QStringList{missing, good}));
    QCOMPARE(storedMusicIndex(m_fixture->userId()), 1);
}

void TestMainWindow::unplayableListStopsAfterOnePass()
{
    const QString a = m_folder->filePath(QStringLiteral("resource/music/a.wma"));
    const QString b = writeTrack(QStringLiteral("empty.wma"));
    // Truncating to zero bytes makes b exist with no data, a different failure from the missing a
    // and c.
    QFile::resize(b, 0);
    const QString c = m_folder->filePath(QStringLiteral("resource/music/c.wma"));
    fillPlaylist({a, b, c});
    // Loop mode, as after a track whose metadata arrived: without a stop the
    // player would go round the list for ever.
    m_window->musicPlaylist()->setPlaybackMode(QMediaPlaylist::Loop);
    m_window->musicPlayer()->play();

    QTRY_COMPARE(m_window->musicPlayer()->state(), QMediaPlayer::StoppedState);
    // Give a runaway player the chance to go on.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(m_window->musicPlayer()->state(), QMediaPlayer::StoppedState);
    QCOMPARE(ScriptedMusicBackend::playAttempts(), (QStringList{a, b, c}));
    // No track is current (loading one would only fail again); the stored
    // track is the first, the mode the one it had.
    QCOMPARE(m_window->musicPlaylist()->currentIndex(), -1);
    QCOMPARE(storedMusicIndex(m_fixture->userId()), 0);
    QCOMPARE(m_window->musicPlaylist()->playbackMode(), QMediaPlaylist::Loop);

    // Playing again makes one more pass from the first track.
    m_window->musicPlayer()->play();
    QTRY_COMPARE(ScriptedMusicBackend::playAttempts(), (QStringList{a, b, c, a, b, c}));
    QTRY_COMPARE(m_window->musicPlayer()->state(), QMediaPlayer::StoppedState);
}

void TestMainWindow::emptyEntryIsSkipped()
{
    const QString missing = m_folder->filePath(QStringLiteral("resource/music/gone.wma"));
    const QString good = writeTrack(QStringLiteral("good.wma"));
    // Loop mode is set before filling the list. The empty entry in the middle never reaches the
    // backend, since the attempts hold only missing and good, and the index ends at 2.
    m_window->musicPlaylist()->setPlaybackMode(QMediaPlaylist::Loop);
    fillPlaylist({missing, QString(), good});
    m_window->musicPlayer()->play();

    QTRY_COMPARE(m_window->musicPlaylist()->currentIndex(), 2);
    QTRY_COMPARE(m_window->musicPlayer()->state(), QMediaPlayer::PlayingState);
    QCOMPARE(ScriptedMusicBackend::playAttempts(), (QStringList{missing, good}));
}

void TestMainWindow::metaDataSwitchesToLoop()
{
    fillPlaylist({writeTrack(QStringLiteral("one.wma")), writeTrack(QStringLiteral("two.wma"))});
    QCOMPARE(m_window->musicPlaylist()->playbackMode(), QMediaPlaylist::Sequential);
    m_window->musicPlayer()->play();
    // The switch to Loop happens once a track's metadata arrives, so QTRY waits for it.
    QTRY_COMPARE(m_window->musicPlaylist()->playbackMode(), QMediaPlaylist::Loop);
}

void TestMainWindow::endOfListGoesBackToFirstTrack()
{
    fillPlaylist({writeTrack(QStringLiteral("one.wma")), writeTrack(QStringLiteral("two.wma"))});
    m_window->musicPlaylist()->setCurrentIndex(1);
    // Changing the current index saves it at once, as the stored value already reads 1.
    QCOMPARE(storedMusicIndex(m_fixture->userId()), 1);

    // Past the last track of a sequential list there is no current track.
    m_window->musicPlaylist()->next();
    // The window turns that empty position into index 0, updating both the fixture's user in
    // memory and the stored record.
    QCOMPARE(m_window->musicPlaylist()->currentIndex(), 0);
    QCOMPARE(m_fixture->user()->musicIndex(), 0);
    QCOMPARE(storedMusicIndex(m_fixture->userId()), 0);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
