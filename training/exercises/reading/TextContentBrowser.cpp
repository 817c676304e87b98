/*
 * Makes a read-only reading area for paced exercises. Mouse presses and keys are ignored so that
 * they reach the parent, the wheel works only when allowed, and a double click is emitted as a
 * signal. After showWholeLines, two mechanisms work together: painting is clipped to
 * wholeLinesHeight, and every scroll-bar value is moved to the nearest line top by snapToLine.
 * Both measure lines through forEachLine in document coordinates, which line up with scroll values
 * because the document margin is zero.
 */
#include "TextContentBrowser.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWheelEvent>
#include <QtMath>

TextContentBrowser::TextContentBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    // Every scroll change, whether from the wheel or from code, goes through snapToLine.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TextContentBrowser::snapToLine);
}

bool TextContentBrowser::isWheelEnabled() const
{
    return wheelEnabled;
}

void TextContentBrowser::setWheelEnabled(bool enabled)
{
    wheelEnabled = enabled;
}

// Three one-line paragraphs are laid out in a margin-less sample document with the default font.
// The pitch is half the distance from the first top to the third, and it is never below 1.
qreal TextContentBrowser::linePitch() const
{
    QTextDocument sample;
    sample.setDefaultFont(document()->defaultFont());
    sample.setDocumentMargin(0);
    sample.setPlainText(QStringLiteral("测\n测\n测"));
    QAbstractTextDocumentLayout *layout = sample.documentLayout();
    const qreal first = layout->blockBoundingRect(sample.firstBlock()).top();
    const qreal third = layout->blockBoundingRect(sample.lastBlock()).top();
    return qMax(1.0, (third - first) / 2);
}

void TextContentBrowser::showWholeLines(int top, int side)
{
    wholeLinesOnly = true;
    document()->setDocumentMargin(0);
    setViewportMargins(side, top, side, 0);
    viewport()->update();
}

template<typename Visit>
void TextContentBrowser::forEachLine(Visit visit) const
{
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QRectF blockRect = layout->blockBoundingRect(block);
        const QTextLayout *lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QRectF line = lines->lineAt(i).rect();
            if (!visit(blockRect.top() + line.top(), blockRect.top() + line.bottom()))
                return;
        }
    }
}

int TextContentBrowser::wholeLinesHeight() const
{
    const int room = viewport()->height();
    if (!wholeLinesOnly)
        return room;
    const int offset = verticalScrollBar()->value();
    int shown = room;
    qreal lastWhole = -1;
    forEachLine([&](qreal top, qreal bottom) {
        // Example: a view 90 high at offset 0 with 20-pixel lines. The bottoms 20 to 80 fit; the
        // next line has top 80 and bottom 100, so shown = ceil(80 − 0.01) = 80. If even the first
        // line does not fit, its top (at least 0) is used.
        if (bottom - offset <= room + 0.01) {
            lastWhole = bottom - offset;
            return true;
        }
        // Line boxes may overlap by a fraction of a pixel; the last whole
        // line keeps its own.
        if (top - offset < room)
            shown = lastWhole >= 0 ? qMin(room, qCeil(lastWhole - 0.01)) : qMax(0, qFloor(top - offset));
        return false;
    });
    return shown;
}

// Runs on every scroll. A re-entrant call from its own setValue is skipped through `snapping`.
void TextContentBrowser::snapToLine(int value)
{
    if (!wholeLinesOnly || snapping)
        return;
    // The first line shown starts at the top of the view: the scroll goes
    // to the line whose top is nearest.
    qreal nearest = value;
    qreal distance = -1;
    forEachLine([&](qreal top, qreal) {
        // Line tops increase, so the search stops once the distance grows. Example: tops 0, 20, 40
        // and value 27 give 20, because 40 is 13 away. The result is capped at the scroll maximum.
        if (distance >= 0 && qAbs(top - value) > distance)
            return false;
        nearest = top;
        distance = qAbs(top - value);
        return true;
    });
    const int snapped = qMin(qRound(nearest), verticalScrollBar()->maximum());
    if (snapped == value)
        return;
    const QScopedValueRollback<bool> guard(snapping, true);
    verticalScrollBar()->setValue(snapped);
}

void TextContentBrowser::paintEvent(QPaintEvent *event)
{
    if (!wholeLinesOnly) {
        QTextBrowser::paintEvent(event);
        return;
    }
    // Measured as the text is laid out at this paint: a new page, width or
    // colour may have moved the lines since the last one. The edit clips
    // its painting to the event's rectangle.
    QPaintEvent clipped(event->region().intersected(QRect(0, 0, viewport()->width(), wholeLinesHeight())));
    QTextBrowser::paintEvent(&clipped);
}

void TextContentBrowser::mousePressEvent(QMouseEvent *event)
{
    // The press is ignored, so no caret or selection is set and the parent gets the event.
    event->ignore();
}

void TextContentBrowser::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    emit doubleClickSignal();
}

void TextContentBrowser::wheelEvent(QWheelEvent *event)
{
    if (wheelEnabled)
        QTextBrowser::wheelEvent(event);
    else
        event->ignore();
}

void TextContentBrowser::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}
