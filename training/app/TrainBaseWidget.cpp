#include "TrainBaseWidget.h"

#include "LocalWebView.h"
#include "TrainItem.h"
#include "TrainItemService.h"

TrainBaseWidget::TrainBaseWidget(const char *pageKey, QWidget *parent)
    : ContentWidget(parent)
    , itemService(std::make_unique<TrainItemService>())
    , pageKey(pageKey)
{
}

TrainBaseWidget::~TrainBaseWidget()
{
    qDeleteAll(items);
}

void TrainBaseWidget::createCenterWidget() {}
void TrainBaseWidget::itemButtonsMouseEnter(int) {}
void TrainBaseWidget::itemButtonsClicked(int) {}
