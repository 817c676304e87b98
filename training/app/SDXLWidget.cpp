/*
 * Fills in the speed-reading category of the shared training page. The base class gets the key
 * "sdxl" and a category title. Six training windows are handed to the class registry through their
 * meta-objects, one call each, in a fixed sequence.
 */
#include "SDXLWidget.h"

#include "ClassRegistry.h"
#include "EliminatePronunciationWindow.h"
#include "FocusMoveWindow.h"
#include "HolisticPerceptionWindow.h"
#include "ReadCombatWindow.h"
#include "ReadExamWindow.h"
#include "VisionRangeWindow.h"

#include <QString>

SDXLWidget::SDXLWidget(QWidget *parent)
    : TrainBaseWidget("sdxl", parent)
{
}

void SDXLWidget::initCategoryName()
{
    categoryName = QStringLiteral("速读训练");
}

void SDXLWidget::registerTrainWindows()
{
    // The level test first, then the others in the catalogue's order.
    ClassRegistry::registerClass(&ReadExamWindow::staticMetaObject);
    ClassRegistry::registerClass(&EliminatePronunciationWindow::staticMetaObject);
    ClassRegistry::registerClass(&HolisticPerceptionWindow::staticMetaObject);
    ClassRegistry::registerClass(&VisionRangeWindow::staticMetaObject);
    ClassRegistry::registerClass(&FocusMoveWindow::staticMetaObject);
    ClassRegistry::registerClass(&ReadCombatWindow::staticMetaObject);
}
