#pragma once

#include <QString>

class PushButton3;
class QWidget;

// The layout the calm-breathing, web-site and forum pages share: an
// illustration beside a column of banner and texts, and under them one big
// button that carries the illustration as its icon.
struct InfoPage
{
    QString infoPicture;
    QString bannerPicture;
    QString middleText;
    // Only the calm-breathing page has one; it also opens its column with
    // the banner where the other two centre it.
    QString bottomText;
    QString buttonText;

    // Lays the page out on `center` and returns the button.
    PushButton3 *build(QWidget *center) const;
};
