#include "ServerText.h"

QString ServerText::forBox(const QString &text)
{
    int end = qMin(text.size(), maximumLength);
    int lines = 1;
    for (int i = 0; i < end; ++i) {
        if (text.at(i) == QLatin1Char('\n') && ++lines > maximumLines) {
            end = i;
            break;
        }
    }
    if (end == text.size())
        return text;
    // Never half of a character outside the basic plane.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + QChar(0x2026);
}
