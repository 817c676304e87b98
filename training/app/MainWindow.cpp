#include "MainWindow.h"

#include "AppConst.h"
#include "JXTXWidget.h"
#include "JYXLWidget.h"
#include "Prompter.h"
#include "SDXLWidget.h"
#include "ShouYeWidget.h"
#include "SpeedLevelTable.h"
#include "SpeedLevels.h"
#include "TextLabel.h"
#include "ToolButton.h"
#include "UpDownDataWidget.h"
#include "User.h"
#include "UserService.h"
#include "VisitBbsWidget.h"
#include "VisitWebsiteWidget.h"
#include "XLXZWidget.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <iterator>

namespace {

struct NavEntry
{
    const char *key;
    const char *icon;
    int iconSize;
};

// In page order.
const NavEntry navEntries[] = {
    {QT_TRANSLATE_NOOP("MainWindow", "shouye"), ":/toolButton/0sy", 20},
    {QT_TRANSLATE_NOOP("MainWindow", "xlxz"), ":/toolButton/1xlxz", 20},
    {QT_TRANSLATE_NOOP("MainWindow", "fwwz"), ":/toolButton/2fwwz", 20},
    {QT_TRANSLATE_NOOP("MainWindow", "jllt"), ":/toolButton/3jllt", 20},
    {QT_TRANSLATE_NOOP("MainWindow", "jxtx"), ":/toolButton/4jxtx", 60},
    {QT_TRANSLATE_NOOP("MainWindow", "sdxl"), ":/toolButton/5sdxl", 60},
    {QT_TRANSLATE_NOOP("MainWindow", "jyxl"), ":/toolButton/6jyxl", 60},
    {QT_TRANSLATE_NOOP("MainWindow", "scgx"), ":/toolButton/7scgx", 60},
};
constexpr int upperRowFirst = 4;

const char exitQuestion[] =
    "训练结束后，请您每天坚持看书30-60分钟，采用训练时的方法快速看完后问问自己：能记住多少？能复述多少？<br>"
    "这是自我检验速读效果最有效的方法，它能让您逐步养成并巩固速读好习惯，把您的速读训练成果转化为高效实用的阅读能力。<br><br>"
    "确定结束训练，退出训练系统吗？";

const QString lineStyle = QStringLiteral("<p style='white-space:pre;color:blue;'>");

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : BaseSimpleWindow(parent, false)
{
    closeMode = 2;

    userService = std::make_unique<UserService>();
    shouYeWidget = new ShouYeWidget;
    xlxzWidget = new XLXZWidget;
    jxtxWidget = new JXTXWidget;
    sdxlWidget = new SDXLWidget;
    jyxlWidget = new JYXLWidget;
    upDownDataWidget = new UpDownDataWidget;
    visitWebsiteWidget = new VisitWebsiteWidget;
    visitBbsWidget = new VisitBbsWidget;
    pages << shouYeWidget << xlxzWidget << visitWebsiteWidget << visitBbsWidget << jxtxWidget << sdxlWidget
          << jyxlWidget << upDownDataWidget;
    for (int i = 0; i < pages.size(); ++i) {
        if (pages.at(i)->objectName().isEmpty())
            pages.at(i)->setObjectName(QString::fromLatin1(navEntries[i].key));
    }

    auto *upperRow = new QHBoxLayout;
    upperRow->setSpacing(30);
    upperRow->setContentsMargins(20, 0, 60, 2);
    auto *logo = new QLabel;
    logo->setObjectName(QStringLiteral("bimoLogo"));
    logo->setPixmap(QPixmap(QStringLiteral(":/appImg/bimoLogo")));
    upperRow->addWidget(logo, 0, Qt::AlignLeft);
    upperRow->addStretch();

    auto *lowerRow = new QHBoxLayout;
    lowerRow->setSpacing(10);
    lowerRow->setContentsMargins(0, 0, 10, 5);

    for (int i = 0; i < int(std::size(navEntries)); ++i) {
        const NavEntry &entry = navEntries[i];
        const bool upper = i >= upperRowFirst;
        auto *button = new ToolButton(QString::fromLatin1(entry.icon), entry.iconSize, entry.iconSize,
                                      upper ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
        button->setObjectName(QStringLiteral("nav_") + QString::fromLatin1(entry.key));
        button->setText(tr(entry.key));
        if (upper)
            upperRow->addWidget(button, 0, Qt::AlignLeft | Qt::AlignTop);
        else
            lowerRow->addWidget(button, 0, Qt::AlignTop);
        navButtons.append(button);
        const QString page = QString::number(i);
        connect(button, &ToolButton::clicked, this, [this, page] { turnPage(page); });
    }
    upperRow->addStretch();

    accountLabel = new TextLabel(QString(), 12, QStringLiteral("#FFFFFF"), 50);
    accountLabel->setObjectName(QStringLiteral("accountLabel"));
    lowerRow->addStretch();
    lowerRow->addWidget(accountLabel, 0, Qt::AlignRight | Qt::AlignVCenter);

    auto *pageLayout = new QVBoxLayout;
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(2, 0, 2, 2);
    for (ContentWidget *page : qAsConst(pages))
        pageLayout->addWidget(page);

    contentLayout->addLayout(upperRow);
    contentLayout->addLayout(lowerRow);
    contentLayout->addLayout(pageLayout);

    emit navButtons.first()->clicked(false);

    showSkinButton();

    // The server windows reach the home page's statistics only through
    // this hook; statistics never shown since the home page was reset load
    // fresh when first opened.
    AppConst::setStatisticsRefreshHandler([window = QPointer<MainWindow>(this)] {
        if (window && window->shouYeWidget->statisticsLoaded)
            window->refreshStatistics();
    });
}

MainWindow::~MainWindow() = default;

QMediaPlayer *MainWindow::musicPlayer()
{
    makePlayer();
    return player;
}

QMediaPlaylist *MainWindow::musicPlaylist()
{
    makePlayer();
    return playlist;
}

void MainWindow::makePlayer()
{
    if (player)
        return;
    player = new QMediaPlayer(this);
    // A child as well, so that it goes with the player and never outlives it.
    playlist = new QMediaPlaylist(this);
    player->setPlaylist(playlist);
    playlist->setPlaybackMode(QMediaPlaylist::Sequential);
    connect(playlist, &QMediaPlaylist::currentIndexChanged, this, &MainWindow::playListIndexChanged);
    connect(player, QOverload<>::of(&QMediaPlayer::metaDataChanged), this, &MainWindow::metaDataChanged);
    connect(player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) { mediaStatusChanged(status); });
    connect(player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this, [this](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError)
            trackFailed(playlist->currentIndex(), player->state() == QMediaPlayer::PlayingState);
    });
    // A changed list gets a fresh pass.
    connect(playlist, &QMediaPlaylist::mediaInserted, this, [this] { m_failedTracks.clear(); });
    connect(playlist, &QMediaPlaylist::mediaRemoved, this, [this] { m_failedTracks.clear(); });
    AppConst::musicPlayer = player;
}

QString MainWindow::accountText(const User *user)
{
    return TextLabel::withValues(QStringLiteral("<img src=':/toolButton/accountTip'/>&nbsp;训练帐号：%1"),
                                 {user ? user->account() : QString()});
}

QString MainWindow::accountToolTip(const User *user)
{
    // The table has 63 levels; a user without a level from the server yet
    // (0) or with a stray value is shown as the nearest level.
    const int level = qBound(1, user ? user->level() : 1, speedLevelCount);
    const SpeedLevelTable *record = speedLevelRecord(level);
    const QString pattern = lineStyle + QStringLiteral("帐号：%1</p>") + lineStyle + QStringLiteral("课件：%2</p>")
        + lineStyle + QStringLiteral("级别：%3</p>") + lineStyle + QStringLiteral("速度：%4字/分钟</p>") + lineStyle
        + QStringLiteral("目标：%5</p>");
    return TextLabel::withValues(pattern, {user ? user->account() : QString(), user ? user->dictName() : QString(),
                                           QString::number(level), QString::number(record ? record->speed() : 0),
                                           record ? record->description() : QString()});
}

void MainWindow::refreshAccountInfo()
{
    const User *user = AppConst::currentUser;
    accountLabel->setTextFormat(Qt::RichText);
    accountLabel->setText(accountText(user));
    accountLabel->setToolTip(accountToolTip(user));
    shouYeWidget->refresh();
    upDownDataWidget->refresh();
}

void MainWindow::showHomePage()
{
    emit navButtons.first()->clicked(false);
    shouYeWidget->resetTabs();
}

void MainWindow::refreshStatistics()
{
    shouYeWidget->loadStatistics();
}

void MainWindow::turnPage(const QString &currentPage)
{
    const int n = currentPage.toInt();
    for (int j = 0; j < navButtons.size(); ++j) {
        navButtons.at(j)->setSelected(j == n);
        pages.at(j)->setVisible(j == n);
    }
}

void MainWindow::playListIndexChanged(int index)
{
    if (index < 0) {
        // Moving back to the first track now would let a player that still
        // counts as playing start it; when the music is being stopped, that
        // move comes after the stop.
        if (!m_stoppingMusic)
            playlist->setCurrentIndex(0);
        index = 0;
    }
    if (User *user = AppConst::currentUser) {
        user->setMusicIndex(index);
        userService->updateUser(user);
    }
    skipEmptyEntry(playlist->currentIndex());
}

void MainWindow::metaDataChanged()
{
    if (player->isMetaDataAvailable())
        playlist->setPlaybackMode(QMediaPlaylist::Loop);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    const int answer = Prompter::ask(this, Prompter::Question, QStringLiteral("温馨提示"),
                                     QString::fromUtf8(exitQuestion), {Prompter::yesText, Prompter::noText}, 1);
    if (answer == 1) {
        event->ignore();
        quitOnClose = false;
    } else {
        event->accept();
        quitOnClose = true;
    }
}

void MainWindow::mediaStatusChanged(int status)
{
    switch (status) {
    case QMediaPlayer::InvalidMedia:
        trackFailed(playlist->currentIndex(), player->state() == QMediaPlayer::PlayingState);
        break;
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        // One playable track is enough to keep the list going.
        m_failedTracks.clear();
        break;
    default:
        break;
    }
}

void MainWindow::trackFailed(int index, bool playing)
{
    // A failure is reported twice (an error and an invalid status); the
    // player may already have moved on by the second report.
    if (index < 0 || m_recoveryPending)
        return;
    m_recoveryPending = true;
    m_failedTracks.insert(index);

    if (m_failedTracks.size() >= playlist->mediaCount()) {
        // Every track of the list failed once. After a failure the player
        // moves on by itself; with no next track that move ends at "no
        // track", which stops it in any mode (in loop mode it would go
        // round for ever).
        m_stoppingMusic = true;
        const QMediaPlaylist::PlaybackMode mode = playlist->playbackMode();
        playlist->setPlaybackMode(QMediaPlaylist::CurrentItemOnce);
        // The list stays without a current track: loading one again would
        // fail again, and GStreamer moves on after a failure even while
        // stopped. The next play() starts from the first track.
        QTimer::singleShot(0, this, [this, mode] {
            player->stop();
            playlist->setPlaybackMode(mode);
            m_failedTracks.clear();
            m_stoppingMusic = false;
            m_recoveryPending = false;
        });
        return;
    }

    // The player moves on by itself, but with GStreamer one failure can
    // move it twice and pass over a good track; put it where one step leads.
    const int target = playlist->nextIndex();
    QTimer::singleShot(0, this, [this, target, playing] {
        m_recoveryPending = false;
        if (!playing || target < 0 || playlist->currentIndex() == target)
            return;
        playlist->setCurrentIndex(target);
        player->play();
    });
}

// An empty entry (a music list ending in the separator) gives the player no
// media, which stops it; while the music plays it is skipped like a missing
// file.
void MainWindow::skipEmptyEntry(int index)
{
    if (index < 0 || !playlist->media(index).isNull() || player->state() != QMediaPlayer::PlayingState)
        return;
    QTimer::singleShot(0, this, [this, index] {
        if (playlist->currentIndex() == index)
            trackFailed(index, true);
    });
}
