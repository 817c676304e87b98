/*
 * Shows the current user's background-music list, lets the user add and remove pieces, and drives
 * the shared player. The rows come from the user's stored music string, one row per separated
 * path, and row i is kept in step with entry i of the playlist of AppConst::musicPlayer. Adding
 * and removing change the rows, that playlist and the stored string together, then save the user
 * through userService. The player controls act on the shared player when it exists; play and pause
 * also store the user's music-disabled flag, and stop leaves that flag alone.
 */
#include "MusicSetupWindow.h"

#include "AppConst.h"
#include "PlayerControls.h"
#include "Prompter.h"
#include "PushButton3.h"
#include "User.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QSet>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Splitting on read and joining on write both use this character. For example, the paths "a.mp3"
// and "b.mp3" are stored as a.mp3, the separator, then b.mp3.
const QChar recordSeparator(0x1E);
// The form of each row's path in the user's music list.
constexpr int storedPathRole = Qt::UserRole;

PushButton3 *textButton(const QString &text, const QString &name)
{
    // Every text button has the same 60×25 size, 10-point font and black text.
    auto *button = new PushButton3(QSize(60, 25), text, 10, QStringLiteral("black"));
    button->setObjectName(name);
    return button;
}

} // namespace

MusicSetupWindow::MusicSetupWindow(QWidget *parent)
    : BaseSimpleWindow(parent, true)
    , player(AppConst::musicPlayer.data())
    , playlist(AppConst::musicPlayer ? AppConst::musicPlayer->playlist() : nullptr)
{
    setObjectName(QStringLiteral("MusicSetupWindow"));
    closeMode = 1;
    maximizeAllowed = false;
    setTitleText(QStringLiteral("背景音乐设置"));
    showCloseButtonOnly();
    setFixedSize(320, 500);

    groupBox = new QGroupBox;
    groupBox->setObjectName(QStringLiteral("musicGroup"));
    groupBox->setFixedWidth(300);
    auto *groupLayout = new QVBoxLayout(groupBox);
    musicList = new QListWidget;
    musicList->setObjectName(QStringLiteral("musicList"));
    groupLayout->addWidget(musicList);

    // As the login reads the list, so that the rows match its playlist.
    const User *user = AppConst::currentUser;
    // A blank stored string gives no rows, rather than one empty row.
    const QString stored = user ? user->myMusics().trimmed() : QString();
    if (!stored.isEmpty()) {
        for (const QString &path : stored.split(recordSeparator)) {
            const int slash = path.lastIndexOf(QLatin1Char('/'));
            // The row shows what follows the last '/': "C:/music/a.mp3" shows "a.mp3", and a path
            // with no '/' shows whole.
            appendRow(path, slash < 0 ? path : path.mid(slash + 1));
        }
    }
    refreshTitle();

    // Several rows can be chosen at once, so that several pieces can be removed together.
    musicList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (playlist)
        musicList->setCurrentRow(playlist->currentIndex());
    connect(musicList, &QListWidget::doubleClicked, this, &MusicSetupWindow::musicListdoubleClicked);

    addButton = textButton(QStringLiteral("添 加"), QStringLiteral("addButton"));
    deleteButton = textButton(QStringLiteral("移 除"), QStringLiteral("deleteButton"));
    briefButton = textButton(QStringLiteral("说 明"), QStringLiteral("briefButton"));
    closeButton = textButton(QStringLiteral("关 闭"), QStringLiteral("closeButton"));
    connect(addButton, &PushButton3::clicked, this, &MusicSetupWindow::addMusic);
    connect(deleteButton, &PushButton3::clicked, this, &MusicSetupWindow::deleteMusic);
    connect(briefButton, &PushButton3::clicked, this, &MusicSetupWindow::showBrief);
    connect(closeButton, &PushButton3::clicked, this, &MusicSetupWindow::close);

    playerControls = new PlayerControls(this);
    playerControls->setObjectName(QStringLiteral("playerControls"));
    connect(playerControls, &PlayerControls::play, this, &MusicSetupWindow::play);
    connect(playerControls, &PlayerControls::pause, this, &MusicSetupWindow::pause);
    connect(playerControls, &PlayerControls::next, this, &MusicSetupWindow::next);
    connect(playerControls, &PlayerControls::previous, this, &MusicSetupWindow::previous);
    // Without a player the controls are shown but not kept in step with anything, and their stop
    // does nothing.
    if (player) {
        playerControls->setState(player->state());
        playerControls->setVolume(player->volume());
        connect(playerControls, &PlayerControls::stop, player, &QMediaPlayer::stop);
        // State changes made elsewhere, such as the main window stopping the music, reach the
        // controls through this signal.
        connect(player, &QMediaPlayer::stateChanged, playerControls, &PlayerControls::setState);
        connect(player, &QMediaPlayer::volumeChanged, playerControls, &PlayerControls::setVolume);
        connect(player, &QMediaPlayer::mutedChanged, playerControls, &PlayerControls::setMuted);
        connect(player, QOverload<>::of(&QMediaPlayer::metaDataChanged), this, &MusicSetupWindow::metaDataChanged);
    }
    if (playlist)
        connect(playlist, &QMediaPlaylist::currentIndexChanged, this, &MusicSetupWindow::playListIndexChanged);

    groupLayout->addWidget(playerControls, 0, Qt::AlignCenter);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(addButton);
    buttonRow->addWidget(deleteButton);
    buttonRow->addStretch();
    buttonRow->addWidget(briefButton);
    buttonRow->addWidget(closeButton);

    auto *whiteArea = new QWidget;
    QPalette white = whiteArea->palette();
    white.setColor(QPalette::Window, Qt::white);
    whiteArea->setPalette(white);
    whiteArea->setAutoFillBackground(true);
    auto *whiteLayout = new QVBoxLayout(whiteArea);
    whiteLayout->addWidget(groupBox);

    auto *strip = new QWidget;
    strip->setFixedHeight(40);
    strip->setLayout(buttonRow);

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A zero-width handle and disabled handles keep the split between list and button strip fixed.
    splitter->setHandleWidth(0);
    splitter->setContentsMargins(2, 0, 2, 0);
    splitter->addWidget(whiteArea);
    splitter->addWidget(strip);
    for (int i = 0; i < splitter->count(); ++i)
        splitter->handle(i)->setEnabled(false);
    contentLayout->addWidget(splitter);
}

void MusicSetupWindow::appendRow(const QString &storedPath, const QString &text)
{
    auto *item = new QListWidgetItem(text, musicList);
    // The tool tip shows the path with the platform's separators, while storedPathRole keeps it
    // exactly as stored.
    item->setData(Qt::ToolTipRole, QDir::toNativeSeparators(storedPath));
    item->setData(storedPathRole, storedPath);
}

void MusicSetupWindow::refreshTitle()
{
    // With 5 rows the title reads "背景音乐（共5首）".
    groupBox->setTitle(QStringLiteral("背景音乐（共") + QString::number(musicList->count()) + QStringLiteral("首）"));
}

void MusicSetupWindow::saveUser()
{
    // Only writes the user; callers set the changed fields first.
    if (User *user = AppConst::currentUser)
        userService.updateUser(user);
}

void MusicSetupWindow::addMusic()
{
    const QStringList files = Prompter::getOpenFileNames(this, QStringLiteral("添加背景音乐"));
    User *user = AppConst::currentUser;
    // The new string is built from the stored one, not from the rows. Stored "a" plus the chosen
    // "b" and "c" gives a, separator, b, separator, c.
    QString musics = user ? user->myMusics().trimmed() : QString();
    for (const QString &file : files) {
        const QFileInfo info(file);
        // Files that no longer exist are skipped without a message.
        if (!info.exists())
            continue;
        const QString path = info.absoluteFilePath();
        if (!musics.isEmpty())
            musics += recordSeparator;
        musics += path;
        if (playlist)
            playlist->addMedia(QMediaContent(QUrl::fromLocalFile(path)));
        appendRow(path, info.fileName());
    }
    refreshTitle();
    // With no current user, the rows and the playlist still change but nothing is stored.
    if (user) {
        user->setMyMusics(musics);
        saveUser();
    }
}

void MusicSetupWindow::deleteMusic()
{
    const QList<QListWidgetItem *> selected = musicList->selectedItems();
    if (selected.isEmpty()) {
        Prompter::warning(this, QStringLiteral("温馨提示"),
                          QStringLiteral("请选择要清除的乐曲！<br>按住鼠标左键拖动，或使用ctrl/shift键可以多选。"));
        return;
    }
    const QString question = QStringLiteral("您将要移除") + QString::number(selected.size())
        + QStringLiteral("首乐曲！<br>乐曲仅从列表中移除，不会删除乐曲文件。<br>确定移除吗？");
    if (!Prompter::confirm(this, QStringLiteral("温馨提示"), question))
        return;

    QSet<int> rows;
    // The selected row numbers, taken while every row is still in place; they match the playlist
    // indices.
    for (const QListWidgetItem *item : selected)
        rows.insert(musicList->row(item));

    User *user = AppConst::currentUser;
    // Read before the playlist is cleared: the main window stores every
    // change of the current track in the user, the clear included.
    const int storedIndex = user ? user->musicIndex() : 0;

    if (playlist) {
        // The playlist is rebuilt from the kept entries in one pass, so no index moves while the
        // others are being read. Removing rows {1, 3} of 5 keeps entries 0, 2 and 4.
        QList<QMediaContent> kept;
        for (int i = 0; i < playlist->mediaCount(); ++i) {
            if (!rows.contains(i))
                kept << playlist->media(i);
        }
        playlist->clear();
        playlist->addMedia(kept);
    }
    // Deleting the items takes them out of the widget; this comes after the playlist was rebuilt
    // from their row numbers.
    qDeleteAll(selected);
    refreshTitle();

    if (playlist) {
        const int count = playlist->mediaCount();
        // The stored index is clamped to the shorter list. Index 4 with 3 pieces left becomes 2,
        // and an emptied list gets -1, which means no current track.
        playlist->setCurrentIndex(storedIndex < count ? storedIndex : count - 1);
        // The list starts over as sequential; the main window switches it to loop when a track's
        // metadata arrives.
        playlist->setPlaybackMode(QMediaPlaylist::Sequential);
    }

    // The paths as they were stored, so the relative default pieces stay
    // relative for the next login.
    QStringList paths;
    for (int i = 0; i < musicList->count(); ++i)
        paths << musicList->item(i)->data(storedPathRole).toString();
    if (user) {
        user->setMyMusics(paths.join(recordSeparator));
        saveUser();
    }
}

void MusicSetupWindow::musicListdoubleClicked(const QModelIndex &index)
{
    // Clicks that reach no valid cell are ignored.
    if (!index.isValid() || index.row() < 0 || index.column() < 0)
        return;
    if (playlist)
        playlist->setCurrentIndex(index.row());
    // play() is called even without a playlist; it checks the player itself and stores the choice
    // in the user.
    play();
}

void MusicSetupWindow::next()
{
    if (!playlist)
        return;
    playlist->next();
    // The current row follows the playlist's new current index.
    musicList->setCurrentRow(playlist->currentIndex());
}

void MusicSetupWindow::previous()
{
    if (!playlist)
        return;
    playlist->previous();
    musicList->setCurrentRow(playlist->currentIndex());
}

void MusicSetupWindow::play()
{
    if (player)
        player->play();
    if (User *user = AppConst::currentUser) {
        // Clearing the flag stores the choice to hear music; pause below sets it again.
        user->setMusicDisabled(false);
        saveUser();
    }
}

void MusicSetupWindow::pause()
{
    if (player)
        player->pause();
    if (User *user = AppConst::currentUser) {
        user->setMusicDisabled(true);
        saveUser();
    }
}

void MusicSetupWindow::playListIndexChanged(int index)
{
    // When the playlist has no current track (-1), the first row is shown as current.
    musicList->setCurrentRow(index < 0 ? 0 : index);
}

void MusicSetupWindow::metaDataChanged()
{
}

void MusicSetupWindow::showBrief()
{
    // Information only; the answer is not used.
    Prompter::ask(this, Prompter::Information, QStringLiteral("背景音乐说明"),
                  QStringLiteral("背景音乐有助于放松身心和缓解训练疲劳，有利于抑制默读和音读。<br>"
                                 "建议在选择背景音乐时，选用一些节奏舒缓且没有唱词的乐曲。<br>"
                                 "当您移除乐曲时，只是将乐曲从列表移除，并不会删除乐曲文件。<br><br>"
                                 "系统默认提供五首乐曲做为背景音乐，如果您不喜欢，可以先添加自己的乐曲，然后再移除它们。"
                                 "若播放列表为空，系统将播放默认的这五首乐曲。"),
                  {Prompter::okText}, 0);
}
