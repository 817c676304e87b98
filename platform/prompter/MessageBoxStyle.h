#pragma once

#include <QString>

class QWidget;

// One look for the message boxes of the trainer, the updater and Doder:
// white, dark text, light blue buttons with a blue edge, in the program's
// application font. A box is a window of its own: it takes neither its
// parent's palette (Doder's black) nor the skin's colours, and without its
// own sheet it came out the plain grey of the desktop style.
class MessageBoxStyle
{
public:
    // The family of the trainer's font file. The updater and Doder make it
    // their application font, so that Latin letters and Chinese characters
    // of a box come from one face instead of two.
    static const QString fontFamily;

    // The rules for boxes of the class `box`: QMessageBox for the message
    // boxes, QDialog for a program's own small boxes (Doder's About box).
    static QString styleSheet(const QString &box = QStringLiteral("QMessageBox"));
    static void apply(QWidget *box);
    // Sets the application font of a companion program to fontFamily at the
    // size it has.
    static void useApplicationFont();
};
