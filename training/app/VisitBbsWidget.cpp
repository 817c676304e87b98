#include "VisitBbsWidget.h"

VisitBbsWidget::VisitBbsWidget(QWidget *parent)
    : ContentWidget(parent)
{
    // The page key; the navigation and the tests find the page by it.
    setObjectName(QStringLiteral("jllt"));
}

void VisitBbsWidget::createCenterWidget()
{
}
