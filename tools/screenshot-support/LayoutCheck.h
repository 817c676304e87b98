#pragma once

#include <QStringList>

class QWidget;

// What a screenshot cannot be trusted to show by eye at every screen size:
// a window reaching past the screen's edge, a shown control sticking out of
// its parent, and a label, check box or button too small for its text.
// Scrolled content is left alone: a scroll area is there to cut it.
class LayoutCheck
{
public:
    static QStringList problems(const QWidget *window);
    // Prints each problem as "layout: NAME: problem" on stderr; returns
    // how many there were.
    static int report(const QWidget *window, const QString &name);
};
