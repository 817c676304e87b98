#pragma once

#include <QColor>
#include <QPen>

class QGraphicsScene;
class QGraphicsView;

// The graphics drills' common parts: the view on the drill scene (no
// scroll bars, no input, antialiased, on the drill area's grey), the scene
// centred on the origin at the view's size, and the pen the drills draw
// their dots and lines with.
namespace DrillView {

QGraphicsView *create(QGraphicsScene *scene);
// x and y from minus the view's integer half width and height.
void centreScene(QGraphicsScene *scene, const QGraphicsView *view);
// Solid, square cap, bevel join.
QPen pen(const QColor &colour, double width = 1.0);

} // namespace DrillView
