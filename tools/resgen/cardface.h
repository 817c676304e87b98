#pragma once

class QPainter;
class QSize;
class QString;

// Draws one playing card into a picture of `size` (designed for 105 x 150).
// `name` is a card name, the suit digit ("1" spades, "2" hearts, "3" clubs,
// "4" diamonds) followed by the rank ("1" ace, "2" … "9", "0" ten, "J", "Q",
// "K"), or "blank" (an empty card frame) or "select" (a face asking for a
// suit and a rank). Returns false for any other name.
bool drawCardFace(QPainter &p, const QSize &size, const QString &name, const QString &family);
