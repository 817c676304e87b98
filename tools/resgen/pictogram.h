#pragma once

class QPainter;
class QRectF;
class QSize;
class QString;

// Small pictures as a desktop user knows them, drawn on a 16 x 16 grid
// scaled to the box: "door", "key", "shield", "person", "note", "document",
// "idcheck", "globe", "bubbles", "update", "info", "exit", "home", "book",
// "lotus", "eyebook", "bulb", "upload", "play", "stop", "next",
// "previous", "top". Returns false for any other name.
bool drawIcon(QPainter &p, const QRectF &box, const QString &name);

// The title bar's buttons: four frames side by side (normal, hover,
// pressed, disabled) of the glyph "menu", "skin", "min", "max" or "close".
// Close turns red under the pointer. Returns false for any other glyph.
bool drawSprite4(QPainter &p, const QSize &size, const QString &glyph);
