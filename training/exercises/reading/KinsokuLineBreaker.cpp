#include "KinsokuLineBreaker.h"

#include <QFontMetrics>
#include <QTextEdit>
#include <QTextLayout>

namespace {

const QString closing = QStringLiteral("，。、；：？！”’）》」』】〕〉〗］｝〙〛…‥・·．％,.;:?!)]}%");
const QString opening = QStringLiteral("“‘（《「『【〔〈〖［｛〘〚([{");

} // namespace

bool KinsokuLineBreaker::mayStartLine(QChar c)
{
    return !closing.contains(c);
}

bool KinsokuLineBreaker::mayEndLine(QChar c)
{
    return !opening.contains(c);
}

int KinsokuLineBreaker::adjustedBreak(const QString &text, int start, int end)
{
    if (end >= text.size())
        return text.size();
    const auto fits = [&text](int at) {
        return mayStartLine(text.at(at)) && mayEndLine(text.at(at - 1)) && !text.at(at).isLowSurrogate();
    };
    for (int at = end; at >= start + 1; --at)
        if (fits(at))
            return at;
    return end;
}

QTextOption KinsokuLineBreaker::textOption(const QTextOption &base)
{
    QTextOption option(base);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

void KinsokuLineBreaker::apply(QTextEdit *edit)
{
    // The edit keeps its own wrap mode and hands it to every document it
    // shows; set there, it holds.
    edit->setWordWrapMode(textOption().wrapMode());
}

QStringList KinsokuLineBreaker::lines(const QString &text, const QFont &font, qreal width)
{
    QStringList result;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            result << QString();
            continue;
        }
        int start = 0;
        while (start < paragraph.size()) {
            // The rest of the paragraph laid out; only its first line counts.
            const QString rest = paragraph.mid(start);
            QTextLayout layout(rest, font);
            layout.setTextOption(textOption());
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(width);
            layout.endLayout();
            const int length = qMax(1, line.textLength());
            const int end = adjustedBreak(paragraph, start, start + length);
            result << paragraph.mid(start, end - start);
            start = end;
        }
    }
    return result;
}

int KinsokuLineBreaker::stageMargin(const QFontMetrics &metrics)
{
    return qMax(8, metrics.horizontalAdvance(QChar(0x6D4B)) / 2);
}
