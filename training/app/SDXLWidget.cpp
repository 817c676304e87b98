#include "SDXLWidget.h"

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
    // Each speed-reading window is registered here, in this order, once it
    // is built: ReadExamWindow, EliminatePronunciationWindow,
    // HolisticPerceptionWindow, VisionRangeWindow, FocusMoveWindow,
    // ReadCombatWindow. Until then its button opens nothing.
}
