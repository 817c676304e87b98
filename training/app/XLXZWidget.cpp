#include "XLXZWidget.h"

XLXZWidget::XLXZWidget(QWidget *parent)
    : ContentWidget(parent)
{
    // The page key; the navigation and the tests find the page by it.
    setObjectName(QStringLiteral("xlxz"));
}

void XLXZWidget::createCenterWidget()
{
}
