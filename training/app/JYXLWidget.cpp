/*
 * Gives the memory page its category name and registers its four exercise window classes, so the
 * page can create them by class name through ClassRegistry.
 */
#include "JYXLWidget.h"

#include "ClassRegistry.h"
#include "CodePositionWindow.h"
#include "MemoryBasicWindow.h"
#include "MindMapTrainingWindow.h"
#include "PokeTrainingWindow.h"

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
    // In the order of the page.
    ClassRegistry::registerClass<MemoryBasicWindow>();
    ClassRegistry::registerClass<CodePositionWindow>();
    ClassRegistry::registerClass<PokeTrainingWindow>();
    ClassRegistry::registerClass<MindMapTrainingWindow>();
}
