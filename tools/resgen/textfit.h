#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

// Gives `font` (its family and weight as set) the largest pixel size from
// maxPixels down to minPixels at which `text`, wrapped at word and
// character boundaries, fits inside `box`. Returns false when even the
// smallest does not fit: a picture that cuts its own words is not written.
bool fitFont(QFont &font, const QString &text, const QSizeF &box, int maxPixels, int minPixels);

// True when `text` set in `font` fits inside `box` when wrapped.
bool textFits(const QFont &font, const QString &text, const QSizeF &box);
