#include "VisitWebsiteWidget.h"

VisitWebsiteWidget::VisitWebsiteWidget(QWidget *parent)
    : ContentWidget(parent)
{
    // The page key; the navigation and the tests find the page by it.
    setObjectName(QStringLiteral("fwwz"));
}

void VisitWebsiteWidget::createCenterWidget()
{
}
