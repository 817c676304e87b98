#include "JYXLWidget.h"

JYXLWidget::JYXLWidget(QWidget *parent)
    : TrainBaseWidget("jyxl", parent)
{
}

void JYXLWidget::initCategoryName()
{
    categoryName = QStringLiteral("记忆训练");
}

void JYXLWidget::registerTrainWindows() {}
