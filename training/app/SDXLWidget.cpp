#include "SDXLWidget.h"

SDXLWidget::SDXLWidget(QWidget *parent)
    : TrainBaseWidget("sdxl", parent)
{
}

void SDXLWidget::initCategoryName()
{
    categoryName = QStringLiteral("速读训练");
}

void SDXLWidget::registerTrainWindows() {}
