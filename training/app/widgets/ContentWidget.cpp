#include "ContentWidget.h"

#include "BaseSimpleWindow.h"

#include <QLayout>
#include <QVBoxLayout>

ContentWidget::ContentWidget(QWidget *parent)
    : QWidget(parent)
    , centerWidget(new QWidget)
{
    QPalette white = palette();
    white.setBrush(QPalette::Window, QBrush(Qt::white, Qt::SolidPattern));
    setPalette(white);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(centerWidget);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
}

void ContentWidget::showEvent(QShowEvent *event)
{
    // Built on the way to the screen, so the page is never seen empty; a
    // page already built (a test may build it directly) keeps its contents.
    if (!centerWidget->layout())
        createCenterWidget();
    QWidget::showEvent(event);
}

void ContentWidget::clearLayout(QLayout *layout)
{
    BaseSimpleWindow::clearLayout(layout);
}
