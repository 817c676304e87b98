#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

class QScreen;
class QWidget;
class UpdaterPresence;

// Where the updater's window shows and how it stays above the others. Given
// the trainer's window it belongs to, it opens where it hides none of it:
// below it, else right or left of it, else above it, in the middle of that
// room; only where the screen has room on no side does it open centred over
// it. Started alone, it opens on the screen's centre. Without a window
// manager to keep it on top, it raises itself, and its boxes above it,
// once a second, but never over the box of a second updater that tells
// this window is open.
class WindowPlacement : public QObject
{
public:
    // owner: the frame of the trainer's window, as the trainer passes it
    // ("--over=x,y,width,height"); none when started alone. presence: where
    // this window's showing is marked for other updaters.
    WindowPlacement(QWidget *window, const QRect &owner, UpdaterPresence *presence);

    // The owner's frame given among the program's arguments; an empty
    // rectangle when none is given or it does not read.
    static QRect ownerFromArguments(const QStringList &arguments);

    // The top left corner of the inside of a window of inside size `size`
    // whose frame adds `frame`, placed by the rule above for the owner's
    // frame `owner` (none: the screen's centre) on the screen's free area
    // `screen`.
    static QPoint placed(const QRect &owner, const QSize &size, const QMargins &frame, const QRect &screen);

    // Shows the window where it belongs (placed only when it is not shown
    // yet) and keeps it above every other window. A window not shown yet
    // first takes the mark of the folder's updater window: false, and
    // nothing shows, when another updater's window has it.
    bool show();

    // Tests: whether the window raises itself above the others whatever
    // the platform; by default only where it gets no frame, that is
    // without a window manager (the test platform draws a frame of its own).
    static void setRaisesItself(bool always);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    // A window manager frames the window only once it shows: placed again,
    // once, with the frame it got.
    void placeAgainInItsFrame();
    // Moves the window where the rule puts it with that frame on that
    // screen.
    void moveTo(const QMargins &frame, const QScreen *screen);
    QMargins frameMargins() const;
    void keepOnTop();
    void raiseAboveOthers();

    QWidget *m_window;
    QRect m_owner;
    UpdaterPresence *m_presence;
    bool m_keepingOnTop = false;
    // Placed before it had a frame: the one a window manager gives it
    // comes once it shows.
    bool m_frameToCome = false;
};
