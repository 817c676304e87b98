#pragma once

class QPainter;
class QRectF;
class QSize;
class QString;

// The larger drawings of resgen.cpp, also drawn small inside the pictures
// of the exercises.
void drawScene(QPainter &p, const QSize &size, const QString &seed);
void drawBodyFigure(QPainter &p, const QSize &size, bool marks, const QString &family);
void drawMindMap(QPainter &p, const QSize &size, const QString &outline, const QString &family);
// The mind map as drawn on a 420-wide canvas, shrunk into `area`, so its
// words keep their proportions in a small picture.
void drawMindMapIn(QPainter &p, const QRectF &area, const QString &outline, const QString &family);
