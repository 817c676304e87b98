#include "UpDownDataWidget.h"

UpDownDataWidget::UpDownDataWidget(QWidget *parent)
    : ContentWidget(parent)
{
    // The page key; the navigation and the tests find the page by it.
    setObjectName(QStringLiteral("scgx"));
}

void UpDownDataWidget::createCenterWidget()
{
}
