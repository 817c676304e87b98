#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QShowEvent>
#include <QSize>

class QWidget;

// Where a box opens: centred on the whole window it belongs to, title bar
// and border included. Qt's own placement centres a dialog on its parent's
// inside and then moves it 10 px left and 40 px up to allow for a frame it
// guesses, with or without a window manager; under one the box then stood
// over its parent's title.
class DialogPlacement
{
public:
    // The top left corner of the inside of a box of inside size `size`
    // whose frame adds `frame`, centred on `parentFrame` and kept within
    // `screen` (the screen's free area) as far as it fits.
    static QPoint centred(const QRect &parentFrame, const QSize &size, const QMargins &frame, const QRect &screen);

    // Moves `box`, sized as it will show, to the centre of its parent's
    // window. The box's own frame is not known before it is shown; the
    // parent's, drawn by the same window manager, stands for it. Without a
    // parent the box goes to the centre of its screen's free area.
    static void centre(QWidget *box);
};

// A dialog class that opens where DialogPlacement::centre puts it, once it
// has taken the size it shows at (a message box sizes itself to its text
// only as it is shown).
template<typename Dialog>
class CentredDialog : public Dialog
{
public:
    using Dialog::Dialog;

protected:
    void showEvent(QShowEvent *event) override
    {
        Dialog::showEvent(event);
        // The window system's own show, once mapped, places nothing.
        if (!event->spontaneous())
            DialogPlacement::centre(this);
    }
};
