#include "JXTXWidget.h"

JXTXWidget::JXTXWidget(QWidget *parent)
    : ContentWidget(parent)
{
    // The page key; the navigation and the tests find the page by it.
    setObjectName(QStringLiteral("jxtx"));
}

void JXTXWidget::createCenterWidget()
{
}
