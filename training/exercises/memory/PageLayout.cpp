#include "PageLayout.h"

#include "BaseReadTrainWindow.h"

#include <QList>
#include <QPointer>

PageLayout::PageLayout(QWidget *area)
    : QVBoxLayout(area)
{
    setObjectName(QStringLiteral("pageLayout"));
    setSpacing(0);
    setContentsMargins(0, 0, 0, 0);
}

void PageLayout::clearPage()
{
    QList<QPointer<QWidget>> pages;
    for (int i = 0; i < count(); ++i) {
        if (QWidget *widget = itemAt(i)->widget())
            pages.append(widget);
    }
    BaseReadTrainWindow::clearLayout(this);
    for (const QPointer<QWidget> &page : pages) {
        if (page)
            page->deleteLater();
    }
}

void PageLayout::setPage(QWidget *page, Qt::Alignment alignment)
{
    clearPage();
    addWidget(page, 0, alignment);
    // A widget added to a shown area would appear only after the next
    // round of events; the page is there at once.
    if (parentWidget() && parentWidget()->isVisible())
        page->show();
}

QWidget *PageLayout::page() const
{
    for (int i = 0; i < count(); ++i) {
        if (QWidget *widget = itemAt(i)->widget())
            return widget;
    }
    return nullptr;
}
