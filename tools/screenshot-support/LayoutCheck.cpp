#include "LayoutCheck.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QWidget>

#include <cstdio>

namespace {

QString describe(const QWidget *widget)
{
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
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

bool scrolledContent(const QWidget *widget)
{
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(up->parentWidget()))
            if (area->viewport() == up)
                return true;
    }
    return false;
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

} // namespace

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
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (const QWidget *widget : children) {
        if (!widget->isVisible() || widget->isWindow() || widget->size().isEmpty() || scrolledContent(widget))
            continue;
        const QWidget *parent = widget->parentWidget();
        if (qobject_cast<const QSplitter *>(parent))
            continue;
        if (!parent->rect().contains(widget->geometry()))
            found << QStringLiteral("%1 %2 sticks out of its %3x%4 parent %5")
                         .arg(describe(widget), rectText(widget->geometry()))
                         .arg(parent->width())
                         .arg(parent->height())
                         .arg(describe(parent));
        const QString cut = cutText(widget);
        if (!cut.isEmpty())
            found << describe(widget) + QStringLiteral(" cuts its text: ") + cut;
    }
    return found;
}

int LayoutCheck::report(const QWidget *window, const QString &name)
{
    const QStringList found = problems(window);
    for (const QString &problem : found)
        std::fprintf(stderr, "layout: %s: %s\n", qPrintable(name), qPrintable(problem));
    return found.size();
}
