#include "LayoutCheck.h"

#include "ContrastRatio.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegion>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>
#include <QtMath>
#include <QWidget>

#include <algorithm>
#include <vector>
#include <cstdio>

namespace {

QString describe(const QWidget *widget)
{
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    else if (auto *box = qobject_cast<const QGroupBox *>(widget))
        text = box->title();
    else if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        text = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    text = text.simplified();
    if (text.size() > 20)
        text = text.left(20) + QStringLiteral("…");
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    return text.isEmpty() ? name : name + QStringLiteral(" \"") + text + QLatin1Char('"');
}

QString rectText(const QRect &rect)
{
    return QStringLiteral("%1x%2 at (%3,%4)").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

bool viewOfScrollArea(const QWidget *widget)
{
    auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    return area && area->viewport() == widget;
}

// Parts Qt builds inside its own controls (a spin box's edit, a scroll
// area's viewport and bars, a tab widget's pages) and parents that lay their
// children over each other on purpose.
bool partOfQtControl(const QWidget *widget)
{
    if (widget->objectName().startsWith(QLatin1String("qt_")))
        return true;
    const QWidget *parent = widget->parentWidget();
    return qobject_cast<const QAbstractScrollArea *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent)
        || qobject_cast<const QComboBox *>(parent) || qobject_cast<const QTabWidget *>(parent)
        || qobject_cast<const QTabBar *>(parent) || qobject_cast<const QStackedWidget *>(parent)
        || qobject_cast<const QSplitter *>(parent);
}

// A label QLabel draws as one block of plain text in one font.
bool plainLabel(const QLabel *label)
{
    if (label->wordWrap() || label->textFormat() == Qt::RichText || label->textFormat() == Qt::MarkdownText)
        return false;
    return label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text());
}

// Where a plain label draws its text, and where its characters' ink lands,
// both in its own coordinates. QLabel lays its lines out in its contents
// (less margin and indent) by its alignment and clips them there; the ink
// is found by drawing the same text unclipped, so that the leading and the
// room a line keeps under its characters count for nothing. A pixel counts
// as ink from half its coverage: a faint edge lost says nothing.
QRect labelInk(const QLabel *label, QRect *room)
{
    const QFontMetrics metrics(label->font());
    QRect inside = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const Qt::Alignment alignment = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = metrics.horizontalAdvance(QLatin1Char('x')) / 2 - label->margin();
    if (indent > 0) {
        if (alignment & Qt::AlignLeft)
            inside.setLeft(inside.left() + indent);
        if (alignment & Qt::AlignRight)
            inside.setRight(inside.right() - indent);
        if (alignment & Qt::AlignTop)
            inside.setTop(inside.top() + indent);
        if (alignment & Qt::AlignBottom)
            inside.setBottom(inside.bottom() - indent);
    }
    *room = inside;
    // A label with a buddy shows "&x" as an underlined x.
    const int flags = int(alignment) | (label->buddy() ? int(Qt::TextShowMnemonic) : 0);
    const QRect needed = metrics.boundingRect(inside, flags, label->text());
    const QRect canvas = (needed | inside).adjusted(-metrics.height(), -metrics.height(), metrics.height(), metrics.height());
    QImage ink(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    QPainter painter(&ink);
    painter.setFont(label->font());
    painter.setPen(Qt::black);
    painter.drawText(inside.translated(-canvas.topLeft()), flags | Qt::TextDontClip, label->text());
    painter.end();
    int left = ink.width();
    int right = -1;
    int top = ink.height();
    int bottom = -1;
    for (int y = 0; y < ink.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(ink.constScanLine(y));
        for (int x = 0; x < ink.width(); ++x) {
            if (qAlpha(row[x]) < 128)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    if (right < 0)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom)).translated(canvas.topLeft());
}

// The text a control shows needs more room than it has.
QString cutText(const QWidget *widget)
{
    const QSize size = widget->size();
    if (auto *label = qobject_cast<const QLabel *>(widget)) {
        if (label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull() || label->hasScaledContents())
            return QString();
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(size.width());
            if (needed > size.height())
                return QStringLiteral("needs %1 px high, has %2").arg(needed).arg(size.height());
            return QString();
        }
        const QSize hint = label->sizeHint();
        // A plain line's box holds its leading and descent as well: a label
        // narrower or lower than its hint may still show every character
        // whole.
        if (plainLabel(label)) {
            QRect room;
            const QRect ink = labelInk(label, &room);
            if (ink.isEmpty() || room.contains(ink))
                return QString();
            return QStringLiteral("its characters need %1x%2 at (%3,%4), has %5x%6 at (%7,%8)")
                .arg(ink.width())
                .arg(ink.height())
                .arg(ink.x())
                .arg(ink.y())
                .arg(room.width())
                .arg(room.height())
                .arg(room.x())
                .arg(room.y());
        }
        if (hint.width() > size.width() || hint.height() > size.height())
            return QStringLiteral("needs %1x%2, has %3x%4")
                .arg(hint.width())
                .arg(hint.height())
                .arg(size.width())
                .arg(size.height());
        return QString();
    }
    if (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget)) {
        const auto *button = static_cast<const QAbstractButton *>(widget);
        if (button->text().isEmpty())
            return QString();
        const QSize hint = button->sizeHint();
        if (hint.width() > size.width())
            return QStringLiteral("needs %1 px wide, has %2").arg(hint.width()).arg(size.width());
    }
    return QString();
}

QStyleOptionGroupBox groupBoxOption(const QGroupBox *box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame;
    if (!box->title().isEmpty())
        option.subControls |= QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (box->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    return option;
}

QRect groupBoxTitle(const QGroupBox *box)
{
    const QStyleOptionGroupBox option = groupBoxOption(box);
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
}

// The title is drawn from its place onwards, clipped only by the box: its
// place may be narrower than the text (a style sheet's is), which cuts
// nothing as long as the box is wide enough.
QString cutTitle(const QGroupBox *box)
{
    if (box->title().isEmpty())
        return QString();
    const QRect title = groupBoxTitle(box);
    const int needed = qMax(box->fontMetrics().size(Qt::TextShowMnemonic, box->title()).width(), title.width());
    const int room = box->width() - qMax(title.left(), 0);
    if (needed > room)
        return QStringLiteral("needs %1 px for its title, has %2").arg(needed).arg(qMax(room, 0));
    return QString();
}

// Whether the rows top..bottom-1 of widget hold one colour only in the
// window's picture. The picture of the whole window is read, never a grab
// of the strip alone: a text view handed a paint of a region it clips away
// entirely paints all its lines instead.
bool stripIsBlank(const QWidget *widget, int top, int bottom, const QImage &image, qreal ratio)
{
    if (top >= bottom)
        return true;
    const QRect strip(widget->mapTo(widget->window(), QPoint(0, top)), QSize(widget->width(), bottom - top));
    const QRect pixels = QRect(qRound(strip.x() * ratio), qRound(strip.y() * ratio), qRound(strip.width() * ratio),
                               qRound(strip.height() * ratio))
                         & image.rect();
    if (pixels.isEmpty())
        return true;
    const QRgb ground = image.pixel(pixels.topLeft());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (image.pixel(x, y) != ground)
                return false;
    return true;
}

// How far down the ink of a line reaches, in pixels from the top of its
// box; -1 when it draws nothing. A line's box holds its leading and descent
// as well: an edge that cuts only those cuts nothing the eye misses.
int inkBottom(const QTextLine &line)
{
    const QRectF box = line.naturalTextRect();
    const int height = qCeil(line.height()) + 2;
    QImage ink(qMax(1, qCeil(box.right()) + 2), height, QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    QPainter painter(&ink);
    painter.setPen(Qt::black);
    line.draw(&painter, QPointF(0, -line.y()));
    painter.end();
    for (int y = height - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(ink.constScanLine(y));
        for (int x = 0; x < ink.width(); ++x)
            if (qAlpha(row[x]) != 0)
                return y;
    }
    return -1;
}

// A text area whose text runs past its bottom edge while no scroll bar is
// there to reach the rest. Each line is placed where the area shows it, so
// the document's margin, the spacing between paragraphs and a line height
// above the font's own all count as they are laid out.
template<typename Edit>
QString cutLastLine(const Edit *edit, const QImage &image, qreal ratio)
{
    const QTextDocument *document = edit->document();
    if (document->isEmpty() || edit->verticalScrollBar()->isVisible())
        return QString();
    // A read-only view that keeps its scroll bar off shows its text page by
    // page itself (the reading drills turn to the next page); lines below
    // its last whole one are the pages to come. A half-drawn line is a fault
    // in any view.
    const bool paged = edit->isReadOnly() && edit->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
    const QString hidden =
        paged ? QString() : QStringLiteral("hides the text below its last line and cannot scroll to it");
    const int bottom = edit->viewport()->height();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!block.isVisible() || !layout)
            continue;
        // A plain text area lays out only what it has come to show.
        if (layout->lineCount() == 0 && !block.text().trimmed().isEmpty())
            return hidden;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (block.text().mid(line.textStart(), line.textLength()).trimmed().isEmpty())
                continue;
            QTextCursor start(const_cast<QTextDocument *>(document));
            start.setPosition(block.position() + line.textStart());
            const int top = edit->cursorRect(start).top();
            if (top >= bottom)
                return hidden;
            if (top + qCeil(line.height()) <= bottom)
                continue;
            // A view that pages its text itself paints only the lines that
            // fit whole and turns to the rest: what counts is what is drawn
            // where the cut line is.
            if (stripIsBlank(edit->viewport(), qMax(top, 0), bottom, image, ratio))
                return QString();
            const int ink = inkBottom(line);
            if (ink >= 0 && top + ink >= bottom)
                return QStringLiteral("shows a partial last line (%1 of %2 px) and cannot scroll to the rest")
                    .arg(bottom - top)
                    .arg(ink + 1);
        }
    }
    return QString();
}

QString cutTextArea(const QWidget *widget, const QImage &image, qreal ratio)
{
    if (auto *edit = qobject_cast<const QTextEdit *>(widget))
        return cutLastLine(edit, image, ratio);
    if (auto *edit = qobject_cast<const QPlainTextEdit *>(widget))
        return cutLastLine(edit, image, ratio);
    return QString();
}

// Where a control draws its text, in its own coordinates; empty where it
// draws none.
QRect textRect(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget)) {
        if (label->text().trimmed().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull())
            return QRect();
        return label->contentsRect();
    }
    if (auto *box = qobject_cast<const QGroupBox *>(widget))
        return box->title().isEmpty() ? QRect() : groupBoxTitle(box) & box->rect();
    if (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget)) {
        const auto *button = static_cast<const QAbstractButton *>(widget);
        if (button->text().isEmpty())
            return QRect();
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool check = qobject_cast<const QCheckBox *>(widget);
        return button->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
                                               &option, button);
    }
    if (auto *button = qobject_cast<const QPushButton *>(widget)) {
        if (button->text().isEmpty())
            return QRect();
        QRect inside = button->rect().adjusted(4, 4, -4, -4);
        // The icon stands before the text, the two centred together: its
        // colours are no text's.
        if (!button->icon().isNull()) {
            const int icon = button->iconSize().width() + 4;
            const int text = button->fontMetrics().horizontalAdvance(button->text());
            inside.setLeft(qMin(inside.right(), inside.left() + qMax(0, (inside.width() - icon - text) / 2) + icon));
        }
        return inside;
    }
    if (auto *edit = qobject_cast<const QLineEdit *>(widget)) {
        if (edit->text().isEmpty() && edit->placeholderText().isEmpty())
            return QRect();
        if (edit->echoMode() != QLineEdit::Normal && !edit->text().isEmpty())
            return QRect();
        return edit->rect().adjusted(3, 3, -3, -3);
    }
    if (auto *edit = qobject_cast<const QTextEdit *>(widget))
        return edit->document()->isEmpty() ? QRect() : edit->viewport()->geometry();
    if (auto *edit = qobject_cast<const QPlainTextEdit *>(widget))
        return edit->document()->isEmpty() ? QRect() : edit->viewport()->geometry();
    return QRect();
}

// The colours of `area` of the picture and how often each comes, and the
// commonest of them where it fills 40% or more: the plain colour behind
// what is drawn there. Empty over a picture or a gradient.
QHash<QRgb, int> coloursOf(const QImage &image, const QRect &area, QRgb *background)
{
    const QRect inside = area & image.rect();
    if (inside.width() < 4 || inside.height() < 4)
        return {};
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[line[x] | 0xff000000u];
    }
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            *background = it.key();
        }
    }
    if (most * 10 < inside.width() * inside.height() * 4)
        return {};
    return counts;
}

// The contrast of the text in `area` of the window's picture with the plain
// colour behind it: the commonest colour is the background, the text the
// colour of its ink. A glyph's edge blends the ink into the background, so
// every blend lies between the two and the ink is the colour that stands
// out most; the few pixels farthest out must make up a handful together, so
// that one stray pixel does not pass for it. Nothing is said over a picture
// or a gradient.
QString lowContrast(const QImage &image, const QRect &area, double needed)
{
    QRgb background = 0;
    const QHash<QRgb, int> counts = coloursOf(image, area, &background);
    if (counts.isEmpty())
        return QString();
    struct Shade
    {
        double ratio;
        QRgb colour;
        int count;
    };
    std::vector<Shade> shades;
    shades.reserve(size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.key() != background)
            shades.push_back({LayoutCheck::contrast(QColor(it.key()), QColor(background)), it.key(), it.value()});
    }
    std::sort(shades.begin(), shades.end(), [](const Shade &a, const Shade &b) { return a.ratio > b.ratio; });
    const int handful = 3;
    int taken = 0;
    const Shade *ink = nullptr;
    for (const Shade &shade : shades) {
        taken += shade.count;
        if (taken >= handful) {
            ink = &shade;
            break;
        }
    }
    // Not a handful of pixels stand out: nothing is written there.
    if (!ink || ink->ratio >= needed)
        return QString();
    return QStringLiteral("text contrast %1:1 (%2 on %3), under %4:1")
        .arg(ink->ratio, 0, 'f', 1)
        .arg(QColor(ink->colour).name(), QColor(background).name())
        .arg(needed, 0, 'g', 2);
}

// The part of widget its window shows, in the window's coordinates: what
// its parents leave of it.
QRect shownPart(const QWidget *widget, const QWidget *window)
{
    QRect part(widget->mapTo(window, QPoint()), widget->size());
    for (const QWidget *up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        part &= QRect(up->mapTo(window, QPoint()), up->size());
    return part & window->rect();
}

// A disabled control is greyed on purpose: a command that is not available
// now, a setting that does not apply. Its text is still read where the
// control keeps a choice on show: the options of an answered question, a
// radio button or check box whose set (its button group, or the
// auto-exclusive radio buttons beside it) holds the one chosen.
bool readWhileDisabled(const QWidget *widget)
{
    if (!qobject_cast<const QRadioButton *>(widget) && !qobject_cast<const QCheckBox *>(widget))
        return false;
    const auto *option = static_cast<const QAbstractButton *>(widget);
    QList<QAbstractButton *> set;
    if (QButtonGroup *group = option->group()) {
        set = group->buttons();
    } else if (qobject_cast<const QRadioButton *>(widget) && option->autoExclusive() && widget->parentWidget()) {
        const auto siblings =
            widget->parentWidget()->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly);
        for (QRadioButton *sibling : siblings)
            if (sibling->autoExclusive() && !sibling->group())
                set << sibling;
    }
    return std::any_of(set.cbegin(), set.cend(), [](const QAbstractButton *button) { return button->isChecked(); });
}

// The contrast a control's text must have, 0 where it is not judged.
// Text that is read, 4.5:1. A greyed command button, 3:1: it must stay lighter than
// the buttons one can press, so that its state shows, yet the trainee still
// reads which command waits there (the start button during a run, the
// pause button before it); 3:1 is the least that large text and the parts
// of a control one must make out are given. Other greyed controls (a
// setting that does not apply) are not judged.
double contrastNeeded(const QWidget *widget)
{
    if (widget->isEnabled() || readWhileDisabled(widget))
        return 4.5;
    if (qobject_cast<const QPushButton *>(widget))
        return 3.0;
    return 0;
}

// A bar takes the user to what its area cuts only when it shows and has
// somewhere to go.
bool reaches(const QScrollBar *bar, const QWidget *window)
{
    return bar->isVisible() && !shownPart(bar, window).isEmpty() && bar->maximum() > bar->minimum();
}

// A scroll area's content that runs past the part of the view its window
// shows: sideways at all (a page read by scrolling down must not need
// scrolling across as well, at any screen size), downwards where no shown
// scroll bar reaches the rest.
QString cutContent(const QWidget *widget, const QWidget *window)
{
    auto *area = qobject_cast<const QScrollArea *>(widget);
    if (!area || !area->widget() || !area->widget()->isVisible())
        return QString();
    const QWidget *viewport = area->viewport();
    const QRect view = shownPart(viewport, window).translated(-viewport->mapTo(window, QPoint()));
    const QRect content = area->widget()->geometry();
    QStringList sides;
    if (content.left() < view.left() || content.right() > view.right())
        sides << QStringLiteral("%1 px wide, shows %2%3")
                     .arg(content.width())
                     .arg(qMax(view.width(), 0))
                     .arg(reaches(area->horizontalScrollBar(), window) ? QStringLiteral(", to be scrolled across")
                                                                       : QStringLiteral(", no scroll bar"));
    if (!reaches(area->verticalScrollBar(), window) && (content.top() < view.top() || content.bottom() > view.bottom()))
        sides << QStringLiteral("%1 px high, shows %2, no scroll bar").arg(content.height()).arg(qMax(view.height(), 0));
    if (sides.isEmpty())
        return QString();
    return QStringLiteral("cuts its content (%1)").arg(sides.join(QStringLiteral("; ")));
}

// A web page wider than the view that shows it, read only by scrolling
// across. The page's main frame is asked through its properties, so that
// programs without web views need not link the web module.
QString widePage(const QWidget *widget)
{
    if (!widget->inherits("QWebView"))
        return QString();
    const QList<QObject *> objects = widget->findChildren<QObject *>();
    for (const QObject *object : objects) {
        if (!object->inherits("QWebFrame") || !object->parent() || !object->parent()->inherits("QWebPage"))
            continue;
        const QSize page = object->property("contentsSize").toSize();
        const int bar = page.height() > widget->height() ? widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
        const int room = widget->width() - bar;
        if (page.width() > room)
            return QStringLiteral("shows a page %1 px wide in %2 px, to be scrolled across").arg(page.width()).arg(room);
        return QString();
    }
    return QString();
}

// A tab bar that cannot show all its tabs and has no scroll buttons
// shown to bring the others in.
QString cutTabs(const QWidget *widget, const QWidget *window)
{
    auto *bar = qobject_cast<const QTabBar *>(widget);
    if (!bar || bar->count() == 0)
        return QString();
    const auto buttons = bar->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QToolButton *button : buttons)
        if (button->isVisible() && !shownPart(button, window).isEmpty())
            return QString();
    const QRect shown = shownPart(bar, window).translated(-bar->mapTo(window, QPoint()));
    QStringList cut;
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->isTabVisible(i) && !shown.contains(bar->tabRect(i)))
            cut << QStringLiteral("\"%1\"").arg(bar->tabText(i).simplified());
    }
    if (cut.isEmpty())
        return QString();
    const QTabBar::Shape shape = bar->shape();
    const bool vertical = shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast
                          || shape == QTabBar::TriangularWest || shape == QTabBar::TriangularEast;
    const QRect last = bar->tabRect(bar->count() - 1);
    return QStringLiteral("cuts its tab %1 (shows %2 px of %3) with no scroll buttons")
        .arg(cut.join(QStringLiteral(", ")))
        .arg(qMax(vertical ? shown.height() : shown.width(), 0))
        .arg(vertical ? last.bottom() + 1 : last.right() + 1);
}

QString pathOf(const QWidget *widget, const QWidget *window)
{
    QStringList parts;
    for (const QWidget *at = widget; at && at != window; at = at->parentWidget()) {
        QString part = at->objectName();
        if (part.isEmpty()) {
            const char *className = at->metaObject()->className();
            int index = 0;
            if (const QObject *parent = at->parent()) {
                for (const QObject *sibling : parent->children()) {
                    if (sibling == at)
                        break;
                    if (sibling->isWidgetType() && sibling->objectName().isEmpty()
                        && qstrcmp(sibling->metaObject()->className(), className) == 0)
                        ++index;
                }
            }
            part = QStringLiteral("%1[%2]").arg(QString::fromLatin1(className)).arg(index);
        }
        parts.prepend(part);
    }
    return parts.join(QLatin1Char('/'));
}

// A control of a dialog opened over the window is the dialog's, not drawn in
// the window's picture.
bool shown(const QWidget *widget, const QWidget *window)
{
    return widget->isVisible() && widget->window() == window && !widget->size().isEmpty();
}

// Siblings lying over each other. A control inside a group box's frame is
// enclosed by it, not lying on it; one that reaches over the frame or the
// title is.
QStringList overlaps(const QWidget *parent)
{
    QStringList found;
    QList<const QWidget *> siblings;
    for (const QObject *child : parent->children()) {
        if (!child->isWidgetType())
            continue;
        auto *widget = static_cast<const QWidget *>(child);
        // A size grip lies in its window's corner over whatever is there.
        if (shown(widget, widget->window()) && !widget->isWindow() && !partOfQtControl(widget)
            && !qobject_cast<const QSizeGrip *>(widget))
            siblings << widget;
    }
    for (int i = 0; i < siblings.size(); ++i) {
        for (int j = i + 1; j < siblings.size(); ++j) {
            const QWidget *a = siblings.at(i);
            const QWidget *b = siblings.at(j);
            const QRect common = a->geometry() & b->geometry();
            if (common.isEmpty())
                continue;
            auto *boxA = qobject_cast<const QGroupBox *>(a);
            auto *boxB = qobject_cast<const QGroupBox *>(b);
            if (boxA || boxB) {
                const QGroupBox *box = boxA ? boxA : boxB;
                const QWidget *other = boxA ? b : a;
                const QRect inner = box->contentsRect().translated(box->pos());
                if (!inner.contains(other->geometry()))
                    found << QStringLiteral("%1 %2 crosses the frame of %3 (inside %4)")
                                 .arg(describe(other), rectText(other->geometry()), describe(box), rectText(inner));
                continue;
            }
            found << QStringLiteral("%1 and %2 overlap in %3").arg(describe(a), describe(b), rectText(common));
        }
    }
    return found;
}

// The contrast finding of a control drawn at `at` in its window's picture,
// judged where `shown`, the part the window shows, holds its text's full
// height.
QStringList textContrast(const QWidget *widget, const QPoint &at, const QRect &shown, const QImage &image, qreal ratio)
{
    const double needed = contrastNeeded(widget);
    if (needed <= 0)
        return QStringList();
    const QRect text = textRect(widget);
    if (text.isEmpty())
        return QStringList();
    // Text scrolled partly out of its view above or below shows a sliver
    // that says nothing of its colours.
    const QRect whole = text.translated(at);
    const QRect inWindow = whole & shown;
    if (inWindow.height() < whole.height())
        return QStringList();
    const QRect pixels(qRound(inWindow.x() * ratio), qRound(inWindow.y() * ratio), qRound(inWindow.width() * ratio),
                       qRound(inWindow.height() * ratio));
    const QString low = lowContrast(image, pixels, needed);
    if (low.isEmpty())
        return QStringList();
    return QStringList{describe(widget) + QLatin1Char(' ') + low};
}

// Text a graphics view draws itself (a drill's words on its stage), judged
// like a label's where the view shows it whole and no panel lies over it.
QStringList sceneTextContrast(const QGraphicsItem *item, const QGraphicsView *view, const QPoint &origin,
                              const QRect &stage, const QRegion &covered, const QImage &image, qreal ratio)
{
    QString text;
    if (auto *simple = qgraphicsitem_cast<const QGraphicsSimpleTextItem *>(item))
        text = simple->text();
    else if (auto *rich = qgraphicsitem_cast<const QGraphicsTextItem *>(item))
        text = rich->toPlainText();
    if (text.trimmed().isEmpty() || !item->isVisible() || item->opacity() <= 0)
        return QStringList();
    const QRect place = view->mapFromScene(item->sceneBoundingRect()).boundingRect().translated(origin);
    if (!stage.contains(place) || covered.intersects(place))
        return QStringList();
    const QRect pixels(qRound(place.x() * ratio), qRound(place.y() * ratio), qRound(place.width() * ratio),
                       qRound(place.height() * ratio));
    // The item's own colour: its box may reach over other items (a drill's
    // dots), whose colours are no text's.
    QColor ink;
    if (auto *simple = qgraphicsitem_cast<const QGraphicsSimpleTextItem *>(item))
        ink = simple->brush().color();
    else
        ink = static_cast<const QGraphicsTextItem *>(item)->defaultTextColor();
    QRgb background = 0;
    if (coloursOf(image, pixels, &background).isEmpty())
        return QStringList();
    const double contrast = LayoutCheck::contrast(ink, QColor(background));
    if (contrast >= 4.5)
        return QStringList();
    const QString low = QStringLiteral("text contrast %1:1 (%2 on %3), under 4.5:1")
                            .arg(contrast, 0, 'f', 1)
                            .arg(ink.name(), QColor(background).name());
    text = text.simplified();
    if (text.size() > 20)
        text = text.left(20) + QStringLiteral("…");
    return QStringList{QStringLiteral("%1 \"%2\" %3").arg(QLatin1String(item->type() == QGraphicsSimpleTextItem::Type
                                                                                ? "QGraphicsSimpleTextItem"
                                                                                : "QGraphicsTextItem"),
                                                          text, low)};
}

} // namespace

double LayoutCheck::contrast(const QColor &a, const QColor &b)
{
    return ContrastRatio::between(a, b);
}

QStringList LayoutCheck::problems(const QWidget *window)
{
    QStringList found;
    if (const QScreen *screen = window->screen()) {
        const QRect frame = window->frameGeometry();
        if (!screen->geometry().contains(frame))
            found << QStringLiteral("window %1 outside the %2x%3 screen")
                         .arg(rectText(frame))
                         .arg(screen->geometry().width())
                         .arg(screen->geometry().height());
    }
    const QPixmap shot = const_cast<QWidget *>(window)->grab();
    const QImage image = shot.toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shot.devicePixelRatio();
    found << overlaps(window);
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (const QWidget *widget : children) {
        if (!shown(widget, window))
            continue;
        const QWidget *parent = widget->parentWidget();
        if (qobject_cast<const QSplitter *>(parent))
            continue;
        const QRect part = shownPart(widget, window);
        // A scroll area's content runs past its view by design; whether a
        // scroll bar reaches the rest is asked of the area.
        if (!viewOfScrollArea(parent) && !parent->rect().contains(widget->geometry()))
            found << QStringLiteral("%1 %2 sticks out of its %3x%4 parent %5")
                         .arg(describe(widget), rectText(widget->geometry()))
                         .arg(parent->width())
                         .arg(parent->height())
                         .arg(describe(parent));
        if (auto *box = qobject_cast<const QGroupBox *>(parent)) {
            if (!partOfQtControl(widget) && !box->contentsRect().contains(widget->geometry()))
                found << QStringLiteral("%1 %2 lies on the frame of its group box %3 (inside %4)")
                             .arg(describe(widget), rectText(widget->geometry()), describe(box),
                                  rectText(box->contentsRect()));
        }
        const QString cut = cutText(widget);
        if (!cut.isEmpty())
            found << describe(widget) + QStringLiteral(" cuts its text: ") + cut;
        if (auto *box = qobject_cast<const QGroupBox *>(widget)) {
            const QString title = cutTitle(box);
            if (!title.isEmpty())
                found << describe(widget) + QStringLiteral(" cuts its title: ") + title;
        }
        // A text area scrolled partly out of a scroll area's view shows
        // nothing to judge its last line by.
        if (part.size() == widget->size()) {
            const QString lastLine = cutTextArea(widget, image, ratio);
            if (!lastLine.isEmpty())
                found << describe(widget) + QLatin1Char(' ') + lastLine;
        }
        const QString content = cutContent(widget, window);
        if (!content.isEmpty())
            found << describe(widget) + QLatin1Char(' ') + content;
        const QString tabs = cutTabs(widget, window);
        if (!tabs.isEmpty())
            found << describe(widget) + QLatin1Char(' ') + tabs;
        const QString page = widePage(widget);
        if (!page.isEmpty())
            found << describe(widget) + QLatin1Char(' ') + page;
        if (!partOfQtControl(widget))
            found << overlaps(widget);
        found << textContrast(widget, widget->mapTo(window, QPoint()), part, image, ratio);
    }
    // Controls a graphics view shows through proxies (a drill's question
    // panel on its stage) are windows of their own to Qt, drawn where the
    // view places them.
    for (const QGraphicsView *view : window->findChildren<QGraphicsView *>()) {
        if (!shown(view, window) || !view->scene())
            continue;
        const QRect stage = shownPart(view->viewport(), window);
        const QPoint origin = view->viewport()->mapTo(window, QPoint());
        // Topmost first: what a panel above covers is not judged below it.
        QRegion covered;
        const QList<QGraphicsItem *> items = view->scene()->items(Qt::DescendingOrder);
        for (const QGraphicsItem *item : items) {
            found << sceneTextContrast(item, view, origin, stage, covered, image, ratio);
            auto *proxy = qgraphicsitem_cast<const QGraphicsProxyWidget *>(item);
            if (!proxy || !proxy->isVisible() || !proxy->widget())
                continue;
            const QRegion under = covered;
            covered += view->mapFromScene(proxy->sceneBoundingRect()).boundingRect().translated(origin);
            QWidget *panel = proxy->widget();
            QList<QWidget *> embedded = panel->findChildren<QWidget *>();
            embedded.prepend(panel);
            for (const QWidget *widget : embedded) {
                if (!widget->isVisible() || widget->size().isEmpty())
                    continue;
                const QPointF inScene = proxy->mapToScene(QPointF(widget->mapTo(panel, QPoint())));
                const QPoint at = view->viewport()->mapTo(window, view->mapFromScene(inScene));
                const QRect place(at, widget->size());
                if (under.intersects(place))
                    continue;
                const QString cut = cutText(widget);
                if (!cut.isEmpty())
                    found << describe(widget) + QStringLiteral(" cuts its text: ") + cut;
                found << textContrast(widget, at, place & stage, image, ratio);
            }
        }
    }
    return found;
}

LayoutCheck::Positions LayoutCheck::positions(const QWidget *window)
{
    Positions at;
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (const QWidget *widget : children) {
        if (shown(widget, window) && widget->isVisibleTo(window))
            at.insert(pathOf(widget, window), QRect(widget->mapTo(window, QPoint()), widget->size()));
    }
    return at;
}

QStringList LayoutCheck::moved(const Positions &before, const QWidget *window)
{
    QStringList found;
    const Positions now = positions(window);
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const auto was = before.constFind(it.key());
        if (was != before.cend() && was.value() != it.value())
            found << QStringLiteral("%1 moved from %2 to %3").arg(it.key(), rectText(was.value()), rectText(it.value()));
    }
    found.sort();
    return found;
}

int LayoutCheck::report(const QWidget *window, const QString &name)
{
    const Positions shot = positions(window);
    QStringList found = problems(window);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (const QString &move : moved(shot, window))
        found << move + QStringLiteral(" once its pending layout was done");
    for (const QString &problem : found)
        std::fprintf(stderr, "layout: %s: %s\n", qPrintable(name), qPrintable(problem));
    return found.size();
}
