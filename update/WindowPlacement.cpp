#include "WindowPlacement.h"

#include "Clock.h"
#include "DialogPlacement.h"
#include "UpdaterPresence.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

bool s_raisesItself = false;

} // namespace

WindowPlacement::WindowPlacement(QWidget *window, const QRect &owner, UpdaterPresence *presence)
    : m_window(window)
    , m_owner(owner)
    , m_presence(presence)
{
    m_window->installEventFilter(this);
}

void WindowPlacement::setRaisesItself(bool always)
{
    s_raisesItself = always;
}

QRect WindowPlacement::ownerFromArguments(const QStringList &arguments)
{
    const QString prefix = QStringLiteral("--over=");
    for (const QString &argument : arguments) {
        if (!argument.startsWith(prefix))
            continue;
        const QStringList parts = argument.mid(prefix.size()).split(QLatin1Char(','));
        if (parts.size() != 4)
            return QRect();
        int numbers[4];
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            numbers[i] = parts.at(i).toInt(&ok);
            if (!ok)
                return QRect();
        }
        const QRect rect(numbers[0], numbers[1], numbers[2], numbers[3]);
        return rect.width() > 0 && rect.height() > 0 ? rect : QRect();
    }
    return QRect();
}

QPoint WindowPlacement::placed(const QRect &owner, const QSize &size, const QMargins &frame, const QRect &screen)
{
    if (!owner.isValid())
        return DialogPlacement::centred(screen, size, frame, screen);
    const QSize outer = size.grownBy(frame);
    // The room on each side of the owner within the screen, as wide (or as
    // high) as the owner: the window is centred in the first it fits in
    // whole. Below first: the eye goes on down from the form.
    const int roomBelow = screen.bottom() - owner.bottom();
    const int roomRight = screen.right() - owner.right();
    const int roomLeft = owner.left() - screen.left();
    const int roomAbove = owner.top() - screen.top();
    const QRect sides[] = {
        QRect(owner.left(), owner.bottom() + 1, owner.width(), roomBelow),
        QRect(owner.right() + 1, owner.top(), roomRight, owner.height()),
        QRect(screen.left(), owner.top(), roomLeft, owner.height()),
        QRect(owner.left(), screen.top(), owner.width(), roomAbove),
    };
    for (int side = 0; side < 4; ++side) {
        const bool across = side == 1 || side == 2;
        const bool fits = across ? outer.width() <= sides[side].width() : outer.height() <= sides[side].height();
        if (fits && outer.width() <= screen.width() && outer.height() <= screen.height())
            return DialogPlacement::centred(sides[side], size, frame, screen);
    }
    // No room beside it: the window the updater was opened from lies
    // under it, as a box lies over its window.
    return DialogPlacement::centred(owner, size, frame, screen);
}

bool WindowPlacement::show()
{
    if (!m_window->isVisible()) {
        if (!m_presence->takeWindow())
            return false;
        place();
    }
    m_window->showNormal();
    m_window->activateWindow();
    keepOnTop();
    return true;
}

void WindowPlacement::keepOnTop()
{
    // Without a window manager nothing keeps a window that asks to stay on
    // top above the trainer's, and a click raises nothing: the updater
    // raises itself, and its boxes above it, once a second while it shows.
    if (m_keepingOnTop)
        return;
    m_keepingOnTop = true;
    Clock::current()->singleShot(1000, this, [this] {
        m_keepingOnTop = false;
        if (!m_window->isVisible())
            return;
        raiseAboveOthers();
        keepOnTop();
    });
}

QMargins WindowPlacement::frameMargins() const
{
    const QWindow *handle = m_window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

void WindowPlacement::place()
{
    QScreen *screen = m_owner.isValid() ? QGuiApplication::screenAt(m_owner.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The platform's window made now, so that a frame it knows before the
    // window shows (the test platform's) is counted from the start.
    m_window->winId();
    const QMargins frame = frameMargins();
    m_frameToCome = frame.isNull();
    moveTo(frame, screen);
}

void WindowPlacement::placeAgainInItsFrame()
{
    if (!m_frameToCome || !m_window->isVisible())
        return;
    const QMargins frame = frameMargins();
    if (frame.isNull())
        return;
    m_frameToCome = false;
    // Placed by the same rule, now with its own frame: a window manager
    // put the frame's corner where the inside's was asked for, and the
    // window stood half a title bar low.
    QScreen *screen = m_window->screen();
    if (!screen)
        return;
    moveTo(frame, screen);
}

void WindowPlacement::moveTo(const QMargins &frame, const QScreen *screen)
{
    const QPoint inside = placed(m_owner, m_window->size(), frame, screen->availableGeometry());
    // move() takes the frame's corner, less the frame Qt knows of now.
    m_window->move(inside - (m_window->geometry().topLeft() - m_window->pos()));
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Hide:
            m_presence->leaveWindow();
            break;
        case QEvent::Move:
            placeAgainInItsFrame();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacement::raiseAboveOthers()
{
    placeAgainInItsFrame();
    // A window manager (it draws a frame) keeps the window on top itself,
    // and may take a raise asked every second as a call for attention;
    // without one, another window shown later covers it, focused or not.
    const bool windowManager = !frameMargins().isNull();
    if (windowManager && !s_raisesItself)
        return;
    // A second updater's box says that this window is open: it stays seen
    // until it is answered.
    if (m_presence->otherBoxShown())
        return;
    // Painted again too: on a plain X server the part a raise uncovers is
    // not always repainted on its own.
    m_window->raise();
    m_window->update();
    for (QWidget *box : m_window->findChildren<QWidget *>()) {
        if (box->isWindow() && box->isVisible()) {
            box->raise();
            box->update();
        }
    }
}
