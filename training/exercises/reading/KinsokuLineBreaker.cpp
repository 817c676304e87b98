/*
 * Applies the punctuation break rules listed in the header. Two character sets drive the start and
 * end tests. adjustedBreak walks a break cut by count backwards to the nearest allowed place.
 * apply gives a QTextEdit the WrapAtWordBoundaryOrAnywhere mode from textOption.
 */
#include "KinsokuLineBreaker.h"

#include <QFontMetrics>
#include <QTextEdit>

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
        // A break at `at` is also refused inside a surrogate pair, so a character outside the
        // basic plane is never split over two lines.
        return mayStartLine(text.at(at)) && mayEndLine(text.at(at - 1)) && !text.at(at).isLowSurrogate();
    };
    for (int at = end; at >= start + 1; --at)
        if (fits(at))
            return at;
    return end;
}

QTextOption KinsokuLineBreaker::textOption()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

void KinsokuLineBreaker::apply(QTextEdit *edit)
{
    // The edit keeps its own wrap mode and hands it to every document it
    // shows; set there, it holds.
    edit->setWordWrapMode(textOption().wrapMode());
}

int KinsokuLineBreaker::stageMargin(const QFontMetrics &metrics)
{
    return qMax(8, metrics.horizontalAdvance(QChar(0x6D4B)) / 2);
}
