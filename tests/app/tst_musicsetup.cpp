/*
 * Checks MusicSetupWindow and PlayerControls against a MainWindow whose player and playlist are
 * published through AppConst, so that the dialog's rows, the window's QMediaPlaylist and the
 * user's stored music string stay index for index in step. Each test seeds the stored list with
 * storeAndFill, opens a dialog, and acts through children found by object name or through its
 * public slots. Answers to file and message prompts are queued on m_prompter before the action
 * that asks for them. verifyAligned then compares all three lists and the group title. The last
 * tests drive PlayerControls alone: its layout, state icons, play or pause choice, rate box and
 * muting.
 */
#include "AppConst.h"
#include "MainWindow.h"
#include "MusicSetupWindow.h"
#include "PlayerControls.h"
#include "PushButton3.h"
#include "ScriptedMusicBackend.h"
#include "TestFiles.h"
#include "TitleWidget.h"
#include "User.h"
#include "UserService.h"
#include "WindowTest.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Joins the stored paths into one string; storeAndFill and verifyAligned split on the same
// character, so a list joined any other way would read back as a single entry.
const QChar separator(0x1E);

// Icons are compared as 32x32 rendered images, the size the resource images are checked to have in
// controlsLayout.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(32, 32)).toImage();
}

} // namespace

// WindowTest provides m_folder, m_fixture and m_prompter, which every test below relies on;
// TrainingData is passed to its constructor.
class TestMusicSetup : public WindowTest
{
    Q_OBJECT

public:
    TestMusicSetup()
        : WindowTest(TrainingData)
    {
    }

private slots:
    void init();
    void cleanup();

    void listFollowsStoredMusic_data();
    void listFollowsStoredMusic();
    void addKeepsListsAligned();
    void addCancelledStoresTrimmedList();
    void remove_data();
    void remove();
    void removeAll();
    void removeNeedsSelectionAndConsent_data();
    void removeNeedsSelectionAndConsent();
    void playAndPauseStoreTheChoice();
    void doubleClickPlaysTheRow();
    void stepsMoveTheRow();
    void closing();
    void brief();

    void controlsLayout();
    void setState_data();
    void setState();
    void playClicked_data();
    void playClicked();
    void setPlaybackRate_data();
    void setPlaybackRate();
    void setMuted();

private:
    QString writeTrack(const QString &relative);
    // Stores the list and builds the playlist as the login does.
    void storeAndFill(const QStringList &paths, int musicIndex = 0);
    std::unique_ptr<User> storedUser() const;
    // Row i, playlist entry i and stored path i name the same file.
    void verifyAligned(const MusicSetupWindow &dialog);
    QListWidget *list(const MusicSetupWindow &dialog) const;
    QString title(const MusicSetupWindow &dialog) const;

    QPointer<MainWindow> m_window;
};

void TestMusicSetup::init()
{
    WindowTest::init();
    // When the base setup has already failed no window is built, so cleanup must cope with a null
    // m_window.
    if (QTest::currentTestFailed())
        return;
    m_window = new MainWindow;
    // The dialog and storeAndFill reach the main window, its player and its playlist through these
    // globals, so they must be set before any test body runs.
    AppConst::mainWindow = m_window;
    AppConst::musicPlayer = m_window->musicPlayer();
    // Runs events posted while the window was being built, so they do not fire in the middle of a
    // test.
    QCoreApplication::processEvents();
}

void TestMusicSetup::cleanup()
{
    // The QPointer is null when init returned early, and deleting a null pointer does nothing.
    if (m_window)
        m_window->musicPlayer()->stop();
    delete m_window;
    WindowTest::cleanup();
}

QString TestMusicSetup::writeTrack(const QString &relative)
{
    // Resolves the path inside the temporary program folder and creates its directories, so a
    // relative path like resource/music/1.mp3 becomes a real file there; the absolute path is
    // returned for use in file prompt answers.
    const QString path = m_folder->filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFile(path, "RIFF....WAVEfmt ");
    return path;
}

void TestMusicSetup::storeAndFill(const QStringList &paths, int musicIndex)
{
    User *user = AppConst::currentUser;
    // Updates both the in-memory current user and the database, so storedUser and
    // AppConst::currentUser agree, which verifyAligned checks first.
    user->setMyMusics(paths.join(separator));
    user->setMusicIndex(musicIndex);
    QVERIFY(UserService().updateUser(user));
    const QDir programDir(AppConst::programDir());
    QMediaPlaylist *playlist = m_window->musicPlaylist();
    // Reads the string back through myMusics rather than iterating paths, so the playlist matches
    // what the login sees: an empty entry becomes empty media and a relative path resolves against
    // the program directory, e.g. {"resource/music/1.mp3", ""} gives one file entry and one empty
    // entry.
    for (const QString &path : user->myMusics().trimmed().split(separator)) {
        playlist->addMedia(path.isEmpty() ? QMediaContent()
                                          : QMediaContent(QUrl::fromLocalFile(programDir.absoluteFilePath(path))));
    }
    playlist->setCurrentIndex(musicIndex);
}

std::unique_ptr<User> TestMusicSetup::storedUser() const
{
    // Reads the user again from the database by the fixture's id, so assertions see what was saved
    // rather than the in-memory object; the caller owns the result.
    return std::unique_ptr<User>(UserService().getUserById(m_fixture->userId()));
}

QListWidget *TestMusicSetup::list(const MusicSetupWindow &dialog) const
{
    return dialog.findChild<QListWidget *>(QStringLiteral("musicList"));
}

QString TestMusicSetup::title(const MusicSetupWindow &dialog) const
{
    // Dereferences the group box directly, so the dialog must have a child named musicGroup.
    return dialog.findChild<QGroupBox *>(QStringLiteral("musicGroup"))->title();
}

void TestMusicSetup::verifyAligned(const MusicSetupWindow &dialog)
{
    const std::unique_ptr<User> stored = storedUser();
    // Checked first, so a change saved to only one of the two user objects fails here.
    QCOMPARE(stored->myMusics(), AppConst::currentUser->myMusics());
    const QStringList paths =
        stored->myMusics().isEmpty() ? QStringList() : stored->myMusics().split(separator);
    QListWidget *rows = list(dialog);
    QMediaPlaylist *playlist = m_window->musicPlaylist();
    QCOMPARE(rows->count(), paths.size());
    QCOMPARE(playlist->mediaCount(), paths.size());
    const QDir programDir(AppConst::programDir());
    for (int i = 0; i < paths.size(); ++i) {
        // Each row keeps its stored path in the tooltip with native separators, while the playlist
        // holds the absolute local file; an empty stored path must map to media whose URL has no
        // local file.
        QCOMPARE(rows->item(i)->toolTip(), QDir::toNativeSeparators(paths.at(i)));
        const QUrl url = playlist->media(i).request().url();
        QCOMPARE(url.toLocalFile(), paths.at(i).isEmpty() ? QString() : programDir.absoluteFilePath(paths.at(i)));
    }
    QCOMPARE(title(dialog), QStringLiteral("背景音乐（共%1首）").arg(paths.size()));
}

void TestMusicSetup::listFollowsStoredMusic_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("texts");
    // texts are the visible row texts: the part after the last slash, or the whole path when it
    // has none.
    QTest::newRow("empty") << QStringList() << QStringList();
    QTest::newRow("defaults and own") << QStringList{"resource/music/1.mp3", "/home/x/Music/calm piece.ogg"}
                                      << QStringList{"1.mp3", "calm piece.ogg"};
    QTest::newRow("no slash: shown whole") << QStringList{"bare.mp3"} << QStringList{"bare.mp3"};
    // A list ending in the separator has an empty last entry at the login.
    QTest::newRow("trailing separator") << QStringList{"resource/music/1.mp3", ""}
                                        << QStringList{"1.mp3", ""};
}

void TestMusicSetup::listFollowsStoredMusic()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, texts);
    if (!paths.isEmpty())
        storeAndFill(paths);
    else
        AppConst::currentUser->setMyMusics(QString());
    MusicSetupWindow dialog(m_window);
    QStringList shown;
    for (int i = 0; i < list(dialog)->count(); ++i)
        shown << list(dialog)->item(i)->text();
    QCOMPARE(shown, texts);
    QCOMPARE(title(dialog), QStringLiteral("背景音乐（共%1首）").arg(texts.size()));
    QCOMPARE(list(dialog)->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The current row follows the playlist's current index: 0 from storeAndFill's default, or -1
    // for an empty list and empty playlist.
    QCOMPARE(list(dialog)->currentRow(), m_window->musicPlaylist()->currentIndex());
    QCOMPARE(dialog.size(), QSize(320, 500));
}

void TestMusicSetup::addKeepsListsAligned()
{
    // Only the first default track is written to disk, before the dialog opens.
    const QString first = writeTrack(QStringLiteral("resource/music/1.mp3"));
    storeAndFill({QStringLiteral("resource/music/1.mp3")});
    const QString a = writeTrack(QStringLiteral("mine/a.mp3"));
    const QString b = writeTrack(QStringLiteral("mine/b.ogg"));
    MusicSetupWindow dialog(m_window);
    // A file that went away meanwhile is left out; the same file twice is
    // two entries.
    m_prompter->answerFiles({a, m_folder->filePath(QStringLiteral("mine/gone.mp3")), b, a});
    dialog.findChild<PushButton3 *>(QStringLiteral("addButton"))->click();

    // Exactly one open-files request, with that caption and no filter, and no message text, so the
    // missing file is skipped without a warning.
    QCOMPARE(m_prompter->fileRequests().size(), 1);
    QCOMPARE(m_prompter->fileRequests().first().mode, Prompter::OpenFiles);
    QCOMPARE(m_prompter->fileRequests().first().caption, QStringLiteral("添加背景音乐"));
    QVERIFY(m_prompter->fileRequests().first().filter.isEmpty());
    QVERIFY(m_prompter->texts().isEmpty());
    QCOMPARE(storedUser()->myMusics(), QStringList({QStringLiteral("resource/music/1.mp3"), a, b, a}).join(separator));
    verifyAligned(dialog);
    // Rows show only file names while verifyAligned has already matched their full paths.
    QCOMPARE(list(dialog)->item(1)->text(), QStringLiteral("a.mp3"));
    QCOMPARE(list(dialog)->item(2)->text(), QStringLiteral("b.ogg"));
    Q_UNUSED(first)
}

void TestMusicSetup::addCancelledStoresTrimmedList()
{
    storeAndFill({QStringLiteral("resource/music/1.mp3"), QStringLiteral("resource/music/2.mp3")});
    User *user = AppConst::currentUser;
    // Trailing spaces are added to the stored string only, so the playlist still has two entries;
    // a cancelled add must still save the trimmed string.
    user->setMyMusics(user->myMusics() + QStringLiteral("  "));
    QVERIFY(UserService().updateUser(user));
    MusicSetupWindow dialog(m_window);
    // An empty file answer stands for the cancelled dialog.
    m_prompter->answerFiles({});
    dialog.addMusic();
    QCOMPARE(storedUser()->myMusics(), QStringLiteral("resource/music/1.mp3") + separator
                                           + QStringLiteral("resource/music/2.mp3"));
    verifyAligned(dialog);
}

void TestMusicSetup::remove_data()
{
    // rows are the rows selected for removal, musicIndex the playlist index before, left the
    // stored paths after and current the playlist index after.
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("musicIndex");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("current");
    const QStringList all = {"resource/music/1.mp3", "resource/music/2.mp3", "/abs/mine.mp3", "resource/music/3.mp3"};
    // The numeric index is kept when it is still in range: index 1 stays 1 although the track now
    // there was at row 3.
    QTest::newRow("first and third, index kept")
        << QList<int>{0, 2} << 1 << QStringList{all.at(1), all.at(3)} << 1;
    // Index 3 is past the two remaining entries, so it falls back to the last one, index 1.
    QTest::newRow("index beyond the rest: last")
        << QList<int>{1, 2} << 3 << QStringList{all.at(0), all.at(3)} << 1;
    QTest::newRow("one, own piece") << QList<int>{2} << 0 << QStringList{all.at(0), all.at(1), all.at(3)} << 0;
}

void TestMusicSetup::remove()
{
    QFETCH(QList<int>, rows);
    QFETCH(int, musicIndex);
    QFETCH(QStringList, left);
    QFETCH(int, current);
    const QStringList all = {"resource/music/1.mp3", "resource/music/2.mp3", "/abs/mine.mp3", "resource/music/3.mp3"};
    for (const QString &path : all) {
        // The absolute path is never written, so removal must also work for an entry whose file
        // does not exist.
        if (!path.startsWith(QLatin1Char('/')))
            writeTrack(path);
    }
    storeAndFill(all, musicIndex);
    MusicSetupWindow dialog(m_window);
    // The current track's row comes selected.
    QVERIFY(list(dialog)->item(musicIndex)->isSelected());
    // Cleared first because the current track's row starts selected and would otherwise be removed
    // too.
    list(dialog)->clearSelection();
    for (int row : rows)
        list(dialog)->item(row)->setSelected(true);
    // The answer is queued before the click that asks the question.
    m_prompter->answer(QStringLiteral("是"));
    dialog.findChild<PushButton3 *>(QStringLiteral("deleteButton"))->click();

    QCOMPARE(m_prompter->messages().size(), 1);
    const Prompter::Message question = m_prompter->messages().first();
    QCOMPARE(question.title, QStringLiteral("温馨提示"));
    QCOMPARE(question.text, QStringLiteral("您将要移除%1首乐曲！<br>乐曲仅从列表中移除，不会删除乐曲文件。<br>确定移除吗？")
                                .arg(rows.size()));
    QCOMPARE(question.buttons, (QStringList{QStringLiteral("是"), QStringLiteral("否")}));
    // The default is button index 1, the second of the two buttons.
    QCOMPARE(question.defaultButton, 1);

    // Relative default pieces stay relative for the next login.
    QCOMPARE(storedUser()->myMusics(), left.join(separator));
    verifyAligned(dialog);
    QCOMPARE(m_window->musicPlaylist()->currentIndex(), current);
    // After removal the playlist's mode must be Sequential.
    QCOMPARE(m_window->musicPlaylist()->playbackMode(), QMediaPlaylist::Sequential);
    // Files on disk stay.
    QVERIFY(QFile::exists(m_folder->filePath(all.at(0))));
}

void TestMusicSetup::removeAll()
{
    storeAndFill({QStringLiteral("resource/music/1.mp3"), QStringLiteral("resource/music/2.mp3")}, 1);
    MusicSetupWindow dialog(m_window);
    // Removing every row must leave an empty stored string, an empty playlist with current index
    // -1 and a title counting zero.
    list(dialog)->selectAll();
    m_prompter->answer(QStringLiteral("是"));
    dialog.deleteMusic();
    QCOMPARE(list(dialog)->count(), 0);
    QCOMPARE(m_window->musicPlaylist()->mediaCount(), 0);
    QCOMPARE(m_window->musicPlaylist()->currentIndex(), -1);
    QCOMPARE(storedUser()->myMusics(), QString());
    QCOMPARE(title(dialog), QStringLiteral("背景音乐（共0首）"));
}

void TestMusicSetup::removeNeedsSelectionAndConsent_data()
{
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("text");
    // With nothing selected only a hint is shown and no question asked; answering no shows the
    // question and changes nothing. Both cases must leave the stored string, rows and playlist as
    // they were.
    QTest::newRow("nothing selected") << false << QString()
                                      << "请选择要清除的乐曲！<br>按住鼠标左键拖动，或使用ctrl/shift键可以多选。";
    QTest::newRow("answered no") << true << "否"
                                 << "您将要移除1首乐曲！<br>乐曲仅从列表中移除，不会删除乐曲文件。<br>确定移除吗？";
}

void TestMusicSetup::removeNeedsSelectionAndConsent()
{
    QFETCH(bool, select);
    QFETCH(QString, answer);
    QFETCH(QString, text);
    const QStringList paths = {"resource/music/1.mp3", "resource/music/2.mp3"};
    storeAndFill(paths);
    MusicSetupWindow dialog(m_window);
    // Cleared because the current track's row comes selected.
    list(dialog)->clearSelection();
    if (select)
        list(dialog)->item(1)->setSelected(true);
    // An empty answer means nothing is queued, since the hint asks no question.
    if (!answer.isEmpty())
        m_prompter->answer(answer);
    dialog.deleteMusic();
    QCOMPARE(m_prompter->texts(), QStringList{text});
    QCOMPARE(m_prompter->titles(), QStringList{QStringLiteral("温馨提示")});
    QCOMPARE(storedUser()->myMusics(), paths.join(separator));
    verifyAligned(dialog);
}

void TestMusicSetup::playAndPauseStoreTheChoice()
{
    writeTrack(QStringLiteral("resource/music/1.mp3"));
    storeAndFill({QStringLiteral("resource/music/1.mp3")});
    // Disabled only in memory, so the saved value after the first click shows that the click
    // stored it.
    AppConst::currentUser->setMusicDisabled(true);
    MusicSetupWindow dialog(m_window);
    auto *playButton = dialog.findChild<QToolButton *>(QStringLiteral("playButton"));
    QVERIFY(playButton);

    // Each click toggles between playing and paused and saves musicDisabled as the opposite of
    // playing.
    playButton->click();
    QCOMPARE(m_window->musicPlayer()->state(), QMediaPlayer::PlayingState);
    QCOMPARE(storedUser()->musicDisabled(), false);
    // The bar follows the player: the button now pauses.
    QCOMPARE(iconImage(playButton->icon()), iconImage(QIcon(QStringLiteral(":/music/stop"))));

    playButton->click();
    QCOMPARE(m_window->musicPlayer()->state(), QMediaPlayer::PausedState);
    QCOMPARE(storedUser()->musicDisabled(), true);
    QCOMPARE(iconImage(playButton->icon()), iconImage(QIcon(QStringLiteral(":/music/play"))));

    playButton->click();
    QCOMPARE(m_window->musicPlayer()->state(), QMediaPlayer::PlayingState);
    QCOMPARE(storedUser()->musicDisabled(), false);
}

void TestMusicSetup::doubleClickPlaysTheRow()
{
    const QStringList paths = {"resource/music/1.mp3", "resource/music/2.mp3", "resource/music/3.mp3"};
    for (const QString &path : paths)
        writeTrack(path);
    storeAndFill(paths);
    // Saved this time, so the invalid double-click below can be shown to leave the stored flag
    // set.
    AppConst::currentUser->setMusicDisabled(true);
    QVERIFY(UserService().updateUser(AppConst::currentUser));
    MusicSetupWindow dialog(m_window);

    // An invalid index changes nothing: the playlist stays at 0, the player stays stopped and
    // musicDisabled stays true.
    dialog.musicListdoubleClicked(QModelIndex());
    QCOMPARE(m_window->musicPlaylist()->currentIndex(), 0);
    QCOMPARE(m_window->musicPlayer()->state(), QMediaPlayer::StoppedState);
    QVERIFY(storedUser()->musicDisabled());

    // A valid row makes that entry current, starts playback, clears the stored disabled flag and
    // becomes the list's current row; the last play attempt must name row 2's absolute file.
    dialog.musicListdoubleClicked(list(dialog)->model()->index(2, 0));
    QCOMPARE(m_window->musicPlaylist()->currentIndex(), 2);
    QCOMPARE(m_window->musicPlayer()->state(), QMediaPlayer::PlayingState);
    QCOMPARE(ScriptedMusicBackend::playAttempts().constLast(), m_folder->filePath(paths.at(2)));
    QVERIFY(!storedUser()->musicDisabled());
    QCOMPARE(list(dialog)->currentRow(), 2);
}

void TestMusicSetup::stepsMoveTheRow()
{
    storeAndFill({"resource/music/1.mp3", "resource/music/2.mp3", "resource/music/3.mp3"}, 1);
    MusicSetupWindow dialog(m_window);
    QCOMPARE(list(dialog)->currentRow(), 1);
    auto *bar = dialog.findChild<PlayerControls *>();
    QVERIFY(bar);
    // The bar's next and previous signals move the playlist and the row with it: from row 1, next
    // gives 2 and two previous give 0.
    emit bar->next();
    QCOMPARE(m_window->musicPlaylist()->currentIndex(), 2);
    QCOMPARE(list(dialog)->currentRow(), 2);
    emit bar->previous();
    emit bar->previous();
    QCOMPARE(list(dialog)->currentRow(), 0);
    // Moves of the playlist from elsewhere show too.
    m_window->musicPlaylist()->setCurrentIndex(2);
    QCOMPARE(list(dialog)->currentRow(), 2);
}

void TestMusicSetup::closing()
{
    storeAndFill({"resource/music/1.mp3"});
    // The title bar's close button only hides the dialog.
    QPointer<MusicSetupWindow> hidden = new MusicSetupWindow(m_window);
    hidden->show();
    // The object survives the hide, so it is deleted by hand.
    hidden->closeWindow();
    QVERIFY(hidden);
    QVERIFY(hidden->isHidden());
    delete hidden;

    // "关 闭" closes it, and it goes.
    QPointer<MusicSetupWindow> closed = new MusicSetupWindow(m_window);
    closed->show();
    closed->findChild<PushButton3 *>(QStringLiteral("closeButton"))->click();
    // Deletion is posted rather than immediate, so pending DeferredDelete events are run before
    // the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!closed);
}

void TestMusicSetup::brief()
{
    MusicSetupWindow dialog(m_window);
    // The brief button shows one message with a single confirm button; only the text's start and
    // end are checked.
    dialog.findChild<PushButton3 *>(QStringLiteral("briefButton"))->click();
    QCOMPARE(m_prompter->messages().size(), 1);
    const Prompter::Message message = m_prompter->messages().first();
    QCOMPARE(message.title, QStringLiteral("背景音乐说明"));
    QCOMPARE(message.buttons, QStringList{QStringLiteral("确定")});
    QVERIFY(message.text.startsWith(QStringLiteral("背景音乐有助于放松身心和缓解训练疲劳")));
    QVERIFY(message.text.endsWith(QStringLiteral("若播放列表为空，系统将播放默认的这五首乐曲。")));
}

void TestMusicSetup::controlsLayout()
{
    PlayerControls bar;
    bar.show();
    QStringList visible;
    // All child widgets are scanned after show; only the three step and play buttons may be
    // visible, while stop exists but stays hidden.
    for (QWidget *child : bar.findChildren<QWidget *>()) {
        if (child->isVisible())
            visible << child->objectName();
    }
    visible.sort();
    QCOMPARE(visible, (QStringList{"nextButton", "playButton", "previousButton"}));
    // The bar starts at rate 1.0 with stop disabled.
    QCOMPARE(bar.playbackRate(), 1.0);
    QVERIFY(!bar.findChild<QToolButton *>(QStringLiteral("stopButton"))->isEnabled());
    for (const char *name : {"play", "stop", "next", "previous"})
        QCOMPARE(QImage(QStringLiteral(":/music/") + QLatin1String(name)).size(), QSize(32, 32));
}

void TestMusicSetup::setState_data()
{
    QTest::addColumn<QMediaPlayer::State>("state");
    QTest::addColumn<bool>("stopEnabled");
    QTest::addColumn<QString>("icon");
    QTest::newRow("playing") << QMediaPlayer::PlayingState << true << ":/music/stop";
    QTest::newRow("paused") << QMediaPlayer::PausedState << true << ":/music/play";
    QTest::newRow("stopped") << QMediaPlayer::StoppedState << false << ":/music/play";
}

void TestMusicSetup::setState()
{
    QFETCH(QMediaPlayer::State, state);
    QFETCH(bool, stopEnabled);
    QFETCH(QString, icon);
    PlayerControls bar;
    // From a different state, so that the change is made.
    bar.setState(state == QMediaPlayer::PlayingState ? QMediaPlayer::PausedState : QMediaPlayer::PlayingState);
    bar.setState(state);
    // Stop is enabled while playing or paused, and the play button shows the stop icon only while
    // playing.
    QCOMPARE(bar.findChild<QToolButton *>(QStringLiteral("stopButton"))->isEnabled(), stopEnabled);
    QCOMPARE(iconImage(bar.findChild<QToolButton *>(QStringLiteral("playButton"))->icon()), iconImage(QIcon(icon)));
}

void TestMusicSetup::playClicked_data()
{
    QTest::addColumn<QMediaPlayer::State>("state");
    QTest::addColumn<bool>("pauses");
    QTest::newRow("stopped") << QMediaPlayer::StoppedState << false;
    QTest::newRow("paused") << QMediaPlayer::PausedState << false;
    QTest::newRow("playing") << QMediaPlayer::PlayingState << true;
}

void TestMusicSetup::playClicked()
{
    QFETCH(QMediaPlayer::State, state);
    QFETCH(bool, pauses);
    PlayerControls bar;
    bar.setState(state);
    QSignalSpy plays(&bar, &PlayerControls::play);
    QSignalSpy pausesSpy(&bar, &PlayerControls::pause);
    // The play button emits pause when the state is playing and play in every other state, never
    // both.
    bar.findChild<QToolButton *>(QStringLiteral("playButton"))->click();
    QCOMPARE(plays.count(), pauses ? 0 : 1);
    QCOMPARE(pausesSpy.count(), pauses ? 1 : 0);
}

void TestMusicSetup::setPlaybackRate_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("items");
    // Rates 0.5, 1.0 and 2.0 are selected among the box's three items; any other rate is appended
    // as a fourth item shown with one decimal, e.g. 1.1f as 1.1x.
    QTest::newRow("1.0 chosen") << 1.0f << "1.0x" << 3;
    QTest::newRow("2.0 chosen") << 2.0f << "2.0x" << 3;
    QTest::newRow("1.5 appended") << 1.5f << "1.5x" << 4;
    QTest::newRow("1.1 appended") << 1.1f << "1.1x" << 4;
    QTest::newRow("0.5 chosen") << 0.5f << "0.5x" << 3;
}

void TestMusicSetup::setPlaybackRate()
{
    QFETCH(float, rate);
    QFETCH(QString, text);
    QFETCH(int, items);
    PlayerControls bar;
    QSignalSpy rates(&bar, &PlayerControls::changeRate);
    bar.setPlaybackRate(rate);
    auto *box = bar.findChild<QComboBox *>(QStringLiteral("rateBox"));
    QCOMPARE(box->count(), items);
    QCOMPARE(box->currentText(), text);
    // The float is widened to double for the compare, matching what playbackRate returns.
    QCOMPARE(bar.playbackRate(), double(rate));
    // Setting the rate reports nothing; only the trainee's choice does.
    QCOMPARE(rates.count(), 0);
}

void TestMusicSetup::setMuted()
{
    PlayerControls bar;
    // The spy exists before setMuted, so the single signal counted comes from the click, and
    // setMuted itself emits none.
    QSignalSpy muting(&bar, &PlayerControls::changeMuting);
    auto *mute = bar.findChild<QToolButton *>(QStringLiteral("muteButton"));
    bar.setMuted(true);
    QVERIFY(bar.isMuted());
    mute->click();
    QCOMPARE(muting.count(), 1);
    // Clicking while muted reports false, the opposite of the current muting.
    QCOMPARE(muting.first().first().toBool(), false);
    bar.setVolume(40);
    QCOMPARE(bar.volume(), 40);
}

QTEST_MAIN(TestMusicSetup)
#include "tst_musicsetup.moc"
