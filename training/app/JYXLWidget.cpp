#include "JYXLWidget.h"

#include <QString>

JYXLWidget::JYXLWidget(QWidget *parent)
    : TrainBaseWidget("jyxl", parent)
{
}

void JYXLWidget::initCategoryName()
{
    categoryName = QStringLiteral("记忆训练");
}

void JYXLWidget::registerTrainWindows()
{
    // Each memory window is registered here, in this order, once it is
    // built: MemoryBasicWindow, CodePositionWindow, PokeTrainingWindow,
    // MindMapTrainingWindow. Until then its button opens nothing.
}
