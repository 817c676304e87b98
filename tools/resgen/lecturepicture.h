#pragma once

class QPainter;
class QSize;
class QString;

// The picture of a lecture page or lesson: a small illustration of its
// topic on the white stage of the exercise pictures, with `caption` as a
// small title under it (beside it, stacked, in a box taller than wide).
// `topic` names the illustration (lecturepicture.cpp lists them). Returns
// false for an unknown topic, or when the caption cannot be set whole.
bool drawLecturePicture(QPainter &p, const QSize &size, const QString &topic, const QString &caption,
                        const QString &family);
