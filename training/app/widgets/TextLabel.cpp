/*
 * Builds labels with their colour, weight and scaled point size set in one call, and fills
 * rich-text patterns with escaped outside values.
 */
#include "TextLabel.h"

#include "AppConst.h"

TextLabel::TextLabel(const QString &text, int pointSize, const QString &colour, int weight,
                     QWidget *parent)
    : QLabel(text, parent)
{
    setStyleSheet(QStringLiteral("color:") + colour);
    QFont textFont = font();
    textFont.setWeight(weight);
    // The point size is passed through AppConst::scaledPointSize before use.
    textFont.setPointSize(AppConst::scaledPointSize(pointSize));
    setFont(textFont);
}

void TextLabel::setTextWithValues(const QString &pattern, const QStringList &values)
{
    // An escaped value alone ("a &lt; b") would not look like rich text to
    // the automatic detection and would show its entities.
    setTextFormat(Qt::RichText);
    setText(withValues(pattern, values));
}

// Only a "%" followed by a digit starts a placeholder, and any other character is copied as it is.
QString TextLabel::withValues(const QString &pattern, const QStringList &values)
{
    QString result;
    result.reserve(pattern.size());
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern.at(i + 1).isDigit()) {
            int end = i + 1;
            int number = 0;
            // Digits are taken only while the number stays within the value count, which also
            // keeps it from overflowing: with three values "%12" takes %1 and leaves "2" as text,
            // while with twelve values it takes %12.
            while (end < pattern.size() && pattern.at(end).isDigit() && number * 10 + pattern.at(end).digitValue() <= values.size()) {
                number = number * 10 + pattern.at(end).digitValue();
                ++end;
            }
            // A number of 0, as in "%0", fails this test, so the "%" is copied and the digits
            // after it follow as ordinary characters.
            if (number >= 1 && number <= values.size()) {
                result += values.at(number - 1).toHtmlEscaped();
                i = end - 1;
                continue;
            }
        }
        result += c;
    }
    return result;
}
