#pragma once

class QPainter;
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
