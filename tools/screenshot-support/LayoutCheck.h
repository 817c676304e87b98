#pragma once

#include <QHash>
#include <QRect>
#include <QStringList>

class QColor;
class QWidget;

// What a screenshot cannot be trusted to show by eye at every screen size:
// a window reaching past the screen's edge, a shown control sticking out of
// its parent, a label, check box or button too small for its text, a group
// box too narrow for its title, a text area whose last shown line is cut
// (its characters, not its line box: margins and line spacing cut nothing)
// or whose further lines are hidden with no way to scroll to them (but a
// read-only view with its scroll bar off turns its pages itself), content
// that must be scrolled across to be read (a scroll area's or a web
// page's, wider than its view; a page is read by scrolling down only) or
// that runs past the bottom with no scroll bar to reach it, a tab bar
// cutting a tab with no scroll buttons, siblings lying over each other (a
// control crossing a group box's frame among them), text whose contrast
// with what is drawn behind it is under 4.5:1 (its colour read from the
// glyphs' ink, not their blended edges), and a control that moves between
// two looks at the same state.
// Disabled controls are greyed on purpose: a greyed command button's text needs
// 3:1 (its command must still be read), other greyed controls are not
// judged, except the options of an answered question: a disabled radio
// button or check box whose set holds the checked one still shows the
// answer, at 4.5:1.
// Controls inside scroll areas and the panels a graphics view shows are
// looked at like any other, their contrast where the window shows them,
// and so is the text a graphics view draws itself;
// a dialog over the window is a window of its own.
class LayoutCheck
{
public:
    // Where each shown control sits in its window, by its path of object
    // names (class names and places among siblings where names are missing).
    using Positions = QHash<QString, QRect>;

    static QStringList problems(const QWidget *window);
    static Positions positions(const QWidget *window);
    // The controls found in both that sit elsewhere now than in `before`.
    static QStringList moved(const Positions &before, const QWidget *window);
    // The contrast ratio of two colours as WCAG defines it, 1 to 21.
    static double contrast(const QColor &a, const QColor &b);

    // Prints each problem as "layout: NAME: problem" on stderr; returns
    // how many there were. A window whose layout still had work pending is
    // looked at a second time once that work is done, and what moved is
    // reported too.
    static int report(const QWidget *window, const QString &name);
};
