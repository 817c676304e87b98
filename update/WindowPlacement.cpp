#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

bool s_raisesItself = false;

} // namespace

WindowPlacement::WindowPlacement(QWidget *window, const QRect &owner)
    : m_window(window)
    , m_owner(owner)
{
    // Without a window manager nothing keeps a window that asks to stay on
    // top above the trainer's, and a click raises nothing: the updater
    // raises itself, and its boxes above it.
    m_keepOnTop.setInterval(1000);
    connect(&m_keepOnTop, &QTimer::timeout, this, &WindowPlacement::raiseAboveOthers);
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

void WindowPlacement::show()
{
    if (!m_window->isVisible())
        place();
    m_window->showNormal();
    m_window->activateWindow();
    m_keepOnTop.start();
}

void WindowPlacement::place()
{
    // Centred on the trainer's window, or on the screen when started
    // alone, and whole on that screen.
    QScreen *screen = m_owner.isValid() ? QGuiApplication::screenAt(m_owner.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect placed(QPoint(0, 0), m_window->frameGeometry().size());
    placed.moveCenter(m_owner.isValid() ? m_owner.center() : area.center());
    placed.moveLeft(qMax(area.left(), qMin(placed.left(), area.right() + 1 - placed.width())));
    placed.moveTop(qMax(area.top(), qMin(placed.top(), area.bottom() + 1 - placed.height())));
    m_window->move(placed.topLeft());
}

void WindowPlacement::raiseAboveOthers()
{
    if (!m_window->isVisible()) {
        m_keepOnTop.stop();
        return;
    }
    // A window manager (it draws a frame) keeps the window on top itself,
    // and may take a raise asked every second as a call for attention;
    // without one, another window shown later covers it, focused or not.
    QWindow *handle = m_window->windowHandle();
    const bool windowManager = handle && !handle->frameMargins().isNull();
    if (windowManager && !s_raisesItself)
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
