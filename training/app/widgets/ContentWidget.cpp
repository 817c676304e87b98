#include "ContentWidget.h"

#include "BaseSimpleWindow.h"

#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>

ContentWidget::ContentWidget(QWidget *parent)
    : QWidget(parent)
    , centerWidget(new QWidget)
{
    QPalette white = palette();
    white.setBrush(QPalette::Window, QBrush(Qt::white, Qt::SolidPattern));
    setPalette(white);
    setAutoFillBackground(true);

    // Bound to this page: a page destroyed before the event loop turns never
    // builds its contents.
    QTimer::singleShot(0, this, &ContentWidget::createCenterWidget);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(centerWidget);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
}

void ContentWidget::clearLayout(QLayout *layout)
{
    BaseSimpleWindow::clearLayout(layout);
}
