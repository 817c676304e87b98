#pragma once

class QPainter;
class QRectF;
class QSize;
class QString;

// The system's mark: a seeing eye on a rounded tile, in the square `box`.
void drawBrandMark(QPainter &p, const QRectF &box);

// A companion program's icon: the mark, with the pictogram `badge` (see
// drawIcon) on a white disc over its lower right corner, so that the
// program is known as the system's own and told apart from the trainer.
// Returns false for a badge drawIcon does not know.
bool drawProgramIcon(QPainter &p, const QSize &size, const QString &badge);

// The mark beside the system's name (below it when the picture is taller
// than wide). Returns false when the name cannot be set in its room.
bool drawLogo(QPainter &p, const QSize &size, const QString &name, const QString &family);

// The start-up picture: the mark and the name on a calm ground, the bottom
// strip left free for the version that the program writes at run time.
// Returns false when the name cannot be set in its room.
bool drawSplash(QPainter &p, const QSize &size, const QString &name, const QString &family);
