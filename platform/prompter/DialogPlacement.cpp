#include "DialogPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QPoint DialogPlacement::centred(const QRect &parentFrame, const QSize &size, const QMargins &frame, const QRect &screen)
{
    const QSize outer = size.grownBy(frame);
    // Halves taken of the sums, so that an odd difference splits the same
    // way whichever side is larger.
    QPoint corner((2 * parentFrame.x() + parentFrame.width() - outer.width()) / 2,
                  (2 * parentFrame.y() + parentFrame.height() - outer.height()) / 2);
    if (!screen.isEmpty()) {
        // The far edges first: a box larger than the screen keeps its top
        // left corner, and with it the title bar, in view.
        corner.setX(qMax(qMin(corner.x(), screen.right() + 1 - outer.width()), screen.left()));
        corner.setY(qMax(qMin(corner.y(), screen.bottom() + 1 - outer.height()), screen.top()));
    }
    return corner + QPoint(frame.left(), frame.top());
}

void DialogPlacement::centre(QWidget *box)
{
    const QWidget *parent = box->parentWidget() ? box->parentWidget()->window() : nullptr;
    QScreen *screen = parent ? parent->screen() : box->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    QRect around = room;
    QMargins frame;
    if (parent && parent->isVisible()) {
        around = parent->frameGeometry();
        const QRect inside = parent->geometry();
        frame = QMargins(inside.left() - around.left(), inside.top() - around.top(), around.right() - inside.right(),
                         around.bottom() - inside.bottom());
    }
    if (around.isEmpty())
        return;
    // move() takes the frame's corner, less the frame Qt knows of now (none
    // before a window manager has framed the box): the inside lands where
    // it is meant to either way. A window manager honours a move, where it
    // may place a box by its own rules after a setGeometry().
    const QPoint inside = centred(around, box->size(), frame, room);
    box->move(inside - (box->geometry().topLeft() - box->pos()));
}
