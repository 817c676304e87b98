#pragma once

#include <QString>
#include <QStringList>

// The material of the text Schulte grids: for each side n from 2 to 10 the
// n² characters of its grid and its hint (rich text: the punctuated words
// with "<br>" between lines, then the attribution).
class SchulteMaterial
{
public:
    static constexpr int minSide = 2;
    static constexpr int maxSide = 10;

    // The characters of the grid of side n; empty outside 2..10 or when the
    // text is missing from the resources.
    static QStringList gridText(int n);
    static QString hint(int n);
    // The digits "1" to n².
    static QStringList digits(int n);
};
