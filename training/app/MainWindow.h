#pragma once

#include "BaseSimpleWindow.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

class ContentWidget;
class JXTXWidget;
class JYXLWidget;
class QCloseEvent;
class QMediaPlayer;
class QMediaPlaylist;
class SDXLWidget;
class ShouYeWidget;
class TextLabel;
class ToolButton;
class UpDownDataWidget;
class User;
class UserService;
class VisitBbsWidget;
class VisitWebsiteWidget;
class XLXZWidget;

// The window the trainee lives in after the login: two rows of navigation
// under the title bar, eight pages of which one is visible, the account
// label, and the one background-music player of the program.
class MainWindow : public BaseSimpleWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The shared background music. The login fills the playlist and starts
    // it; the calm-breathing page, the exercise windows and the music
    // settings drive it. This window only stops it when no track of the list
    // can be played. Made at the first call (which also hands the player to
    // AppConst::musicPlayer): loading the media back end takes longer than
    // the whole login window, which needs no music.
    QMediaPlayer *musicPlayer();
    QMediaPlaylist *musicPlaylist();

    void refreshAccountInfo();
    void showHomePage();
    void refreshStatistics();

    // The account label's text and tool tip for a user (null: no account).
    static QString accountText(const User *user);
    static QString accountToolTip(const User *user);

public slots:
    void turnPage(const QString &currentPage);
    void playListIndexChanged(int index);
    void metaDataChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void mediaStatusChanged(int status);
    // Counts the track as unplayable and, when the music was playing,
    // makes sure the next one plays; after a whole pass of the list without
    // one playable track the player stops.
    void trackFailed(int index, bool playing);
    void skipEmptyEntry(int index);
    void makePlayer();

    QMediaPlayer *player = nullptr;
    QMediaPlaylist *playlist = nullptr;

    ShouYeWidget *shouYeWidget;
    QList<ToolButton *> navButtons;
    QList<ContentWidget *> pages;
    XLXZWidget *xlxzWidget;
    JXTXWidget *jxtxWidget;
    SDXLWidget *sdxlWidget;
    JYXLWidget *jyxlWidget;
    UpDownDataWidget *upDownDataWidget;
    VisitWebsiteWidget *visitWebsiteWidget;
    VisitBbsWidget *visitBbsWidget;
    std::unique_ptr<UserService> userService;
    TextLabel *accountLabel;

    QSet<int> m_failedTracks;
    bool m_stoppingMusic = false;
    bool m_recoveryPending = false;
};
