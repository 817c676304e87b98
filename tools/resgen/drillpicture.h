#pragma once

class QPainter;
class QRectF;
class QSize;
class QString;

// The picture of one exercise or course: its drill as the trainee sees it,
// on a white stage in a frame of the exercise's colour. Where a rule class
// of the drills knows the figure (the dot paths, the square and ring of
// dots, the Schulte grids, the word colours, the card faces, the mind map)
// the picture is drawn from it. `seed` decides what varies between two
// pictures of one drill (the digits, the shuffles, the landscapes).
// Returns false for an unknown drill.
bool drawDrillPicture(QPainter &p, const QSize &size, const QString &drill, const QString &family, const QString &seed);

// The rounded frame in `hue` round a white stage that every picture of
// an exercise or a lecture stands on; returns the stage.
QRectF drawPictureFrame(QPainter &p, const QSize &size, int hue);

// The drill alone, drawn inside `area` (for pictures that show a drill as
// part of something larger). Returns false for an unknown drill.
bool drawDrillFigure(QPainter &p, const QRectF &area, const QString &drill, const QString &family, const QString &seed);
