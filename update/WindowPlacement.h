#pragma once

#include <QObject>
#include <QRect>
#include <QStringList>
#include <QTimer>

class QWidget;

// Where the updater's window shows and how it stays above the others: over
// the trainer's window it belongs to, or the screen's centre when started
// alone; without a window manager to keep it on top, it raises itself, and
// its boxes above it, once a second.
class WindowPlacement : public QObject
{
public:
    // owner: the frame of the trainer's window, as the trainer passes it
    // ("--over=x,y,width,height"); none when started alone.
    WindowPlacement(QWidget *window, const QRect &owner);

    // The owner's frame given among the program's arguments; an empty
    // rectangle when none is given or it does not read.
    static QRect ownerFromArguments(const QStringList &arguments);

    // Shows the window where it belongs (placed only when it is not shown
    // yet) and keeps it above every other window.
    void show();

    // Tests: whether the window raises itself above the others whatever
    // the platform; by default only where it gets no frame, that is
    // without a window manager (the test platform draws a frame of its own).
    static void setRaisesItself(bool always);

private:
    void place();
    void raiseAboveOthers();

    QWidget *m_window;
    QRect m_owner;
    QTimer m_keepOnTop;
};
