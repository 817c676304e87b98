#include "DialogPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// Half of a sum of coordinates, rounded down whatever its sign: C++'s
// division rounds towards zero, which is down only for a positive sum.
int halfRoundedDown(int sum)
{
    return sum >= 0 ? sum / 2 : -((1 - sum) / 2);
}

} // namespace

QPoint DialogPlacement::centred(const QRect &parentFrame, const QSize &size, const QMargins &frame, const QRect &screen)
{
    const QSize outer = size.grownBy(frame);
    // Halves taken of the sums and rounded down, so that an odd difference
    // leaves the spare pixel right of and below the box whichever side is
    // larger, and on every screen: one left of or above the primary has
    // negative coordinates, where a plain division would round the other
    // way.
    QPoint corner(halfRoundedDown(2 * parentFrame.x() + parentFrame.width() - outer.width()),
                  halfRoundedDown(2 * parentFrame.y() + parentFrame.height() - outer.height()));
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
