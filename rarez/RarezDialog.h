#pragma once

#include "PictureWorker.h"
#include "SoundPlayer.h"

#include <QBrush>
#include <QDialog>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QSize>
#include <QString>
#include <QTimer>

class BitmapButton;
class QMenu;
class QSlider;

// The calm-breathing exercise, full screen: an instruction text with START
// over background music, then pictures, music and narration with a control
// bar that shows on demand and hides five seconds later.
//
// Controls keep the numbers of the dialog they were designed in; control()
// finds them by number, and their object names are given below.
class RarezDialog : public QDialog
{
    Q_OBJECT

public:
    // Control numbers.
    enum Control {
        IdOk = 1,
        IdCancel = 2,
        IdStart = 1002,
        IdEnd = 1007,
        IdInstruction = 1011,
        IdMusicCheck = 1015,
        IdMusicSlider = 1016,
        IdNarrationCheck = 1017,
        IdNarrationSlider = 1018,
        IdMusicGroup = 1019,
        IdNarrationGroup = 1020,
        IdMusicLabel = 1021,
        IdNarrationLabel = 1022,
        IdTitle = 1024,
        IdClock = 1025,
    };
    // Timer numbers.
    enum { HideBarTimer = 0, PictureTimer = 1, SecondTimer = 2 };
    static constexpr int aboutCommand = 0x10;

    // screenSize: the screen the window fills; empty means the part of the
    // primary screen that its panels leave free.
    explicit RarezDialog(QWidget *parent = nullptr, const QSize &screenSize = QSize());
    ~RarezDialog() override;

    // Window messages and control notifications, one handler each.
    void InitScreen();
    void OnWindowMenu(int command);
    QIcon DragIcon() const;
    void OnControlColours(QWidget *control);
    void OnTimerTick(int id);
    void OnStart();
    void OnEnd();
    void OnNarrationCheck();
    void OnMusicCheck();
    void OnMouseMoved(int x, int y);
    void OnMouseClicked(int x, int y);
    void OnVolumeSlider();
    void OnActivated(bool active);
    void OnEnter();
    void OnEscape();

    void ShowControls(bool show);
    void UpdateClock();
    void CleanUp();
    // Writes sound resource id as fileName into the scratch folder.
    void ExtractSound(int id, const QString &fileName);
    void DeleteTempFile(const QString &fileName);
    // Pushes the members into the controls.
    void ExchangeControls();

    QWidget *control(int id) const;
    QTimer *timer(int id);
    SoundPlayer &musicPlayer();
    SoundPlayer &narrationPlayer();
    PictureWorker &pictureWorker();
    QSize screenSize() const;

    // The OK command (Enter) reveals the bar and never closes the window;
    // the cancel command (Esc, closing the window) ends the exercise.
    void accept() override;
    void reject() override;

    // The instruction text, paragraphs separated by CR LF.
    static QString instructionText();
    static const QString windowTitleText;
    static const QString aboutMenuText;
    // The exercise controls, shown and hidden together in this order.
    static const QList<int> exerciseControls;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    void reveal();
    void runTimer(int id, int interval);
    void haltTimer(int id);
    void place(int id, int x, int y);
    // Sizes the group box to enclose its row (check box, label, slider, left
    // to right), stands it with its right and bottom edges at the given
    // places and lines the row up inside it. Returns the row's middle.
    int placeGroup(int groupId, int checkId, int labelId, int sliderId, int right, int bottom);
    int w(int id) const;
    int h(int id) const;
    void toggleSound(int &flag, SoundPlayer &player, QSlider *slider);
    // Adds the About entry to `menu` and runs it at `globalPos`.
    void execContextMenu(QMenu &menu, const QPoint &globalPos);

    QSlider *m_narrationSlider = nullptr;
    QSlider *m_musicSlider = nullptr;
    QString m_instructionText;
    int m_narrationEnabled = 1;
    int m_musicEnabled = 1;
    QIcon m_icon;
    QBrush m_blackBrush;
    QFont m_instructionFont;
    SoundPlayer m_musicPlayer;
    SoundPlayer m_narrationPlayer;
    int m_lastMouseX = 0;
    int m_lastMouseY = 0;
    int m_elapsedSeconds = 0;
    BitmapButton *m_startButton = nullptr;
    BitmapButton *m_endButton = nullptr;

    QSize m_screenSize;
    QPoint m_screenOrigin;
    QHash<int, QWidget *> m_controls;
    QTimer m_timers[3];
    PictureWorker *m_pictureWorker;
    bool m_cleanedUp = false;
};
