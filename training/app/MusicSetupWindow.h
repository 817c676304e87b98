#pragma once

#include "BaseSimpleWindow.h"
#include "UserService.h"

#include <QModelIndex>
#include <QPointer>

class PlayerControls;
class PushButton3;
class QGroupBox;
class QListWidget;
class QMediaPlayer;
class QMediaPlaylist;

// The background-music settings: the trainee's list of music files, edited
// in the main window's playlist itself, with a small media bar. Every
// change is stored in the current user at once, so the next login builds
// the same playlist. Row i of the list, entry i of the playlist and path i
// of the user's music list are always the same file.
class MusicSetupWindow : public BaseSimpleWindow
{
    Q_OBJECT

public:
    explicit MusicSetupWindow(QWidget *parent = nullptr);

public slots:
    void addMusic();
    void deleteMusic();
    void musicListdoubleClicked(const QModelIndex &index);
    void next();
    void previous();
    void play();
    void pause();
    void playListIndexChanged(int index);
    void metaDataChanged();
    void showBrief();

private:
    // A row for a path as the user's list stores it; the row keeps that
    // form, so relative default paths stay relative when the list is saved.
    void appendRow(const QString &storedPath, const QString &text);
    void refreshTitle();
    void saveUser();

    QGroupBox *groupBox;
    QListWidget *musicList;
    PlayerControls *playerControls;
    PushButton3 *addButton;
    PushButton3 *deleteButton;
    PushButton3 *briefButton;
    PushButton3 *closeButton;
    UserService userService;

    QPointer<QMediaPlayer> player;
    QPointer<QMediaPlaylist> playlist;
};
