#pragma once

class QPainter;
class QSize;
class QString;

// The larger drawings of resgen.cpp, also drawn small inside the pictures
// of the exercises.
void drawScene(QPainter &p, const QSize &size, const QString &seed);
void drawBodyFigure(QPainter &p, const QSize &size, bool marks, const QString &family);
void drawMindMap(QPainter &p, const QSize &size, const QString &outline, const QString &family);
