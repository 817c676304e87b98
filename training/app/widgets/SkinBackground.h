#pragma once

class QWidget;

// The current skin drawn across a window. The picture is decoded once for
// the application (SharedPictures) and stretched over the window straight
// from there by the paint event's painter, which touches only the exposed
// part: a scaled copy for each window cost a new window's first paint a
// window's worth of fresh memory and a scaling of the whole picture, more
// than all its widgets together, while stretching an exposed part costs
// little more than copying it.
class SkinBackground
{
public:
    // From the window's paintEvent().
    static void paint(QWidget *window);
};
