#include "SDXLWidget.h"

#include "ClassRegistry.h"

#include <QString>

// The exercise windows join the trainer one by one; each is registered as
// soon as its header exists, so a page never names a class that is not
// there yet. Until then a click on its button opens nothing. (A build that
// gains one of these headers must recompile this file.)
#if __has_include("ReadExamWindow.h")
#include "ReadExamWindow.h"
#define HAS_READ_EXAM_WINDOW
#endif
#if __has_include("EliminatePronunciationWindow.h")
#include "EliminatePronunciationWindow.h"
#define HAS_ELIMINATE_PRONUNCIATION_WINDOW
#endif
#if __has_include("HolisticPerceptionWindow.h")
#include "HolisticPerceptionWindow.h"
#define HAS_HOLISTIC_PERCEPTION_WINDOW
#endif
#if __has_include("VisionRangeWindow.h")
#include "VisionRangeWindow.h"
#define HAS_VISION_RANGE_WINDOW
#endif
#if __has_include("FocusMoveWindow.h")
#include "FocusMoveWindow.h"
#define HAS_FOCUS_MOVE_WINDOW
#endif
#if __has_include("ReadCombatWindow.h")
#include "ReadCombatWindow.h"
#define HAS_READ_COMBAT_WINDOW
#endif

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
#ifdef HAS_READ_EXAM_WINDOW
    ClassRegistry::registerClass<ReadExamWindow>();
#endif
#ifdef HAS_ELIMINATE_PRONUNCIATION_WINDOW
    ClassRegistry::registerClass<EliminatePronunciationWindow>();
#endif
#ifdef HAS_HOLISTIC_PERCEPTION_WINDOW
    ClassRegistry::registerClass<HolisticPerceptionWindow>();
#endif
#ifdef HAS_VISION_RANGE_WINDOW
    ClassRegistry::registerClass<VisionRangeWindow>();
#endif
#ifdef HAS_FOCUS_MOVE_WINDOW
    ClassRegistry::registerClass<FocusMoveWindow>();
#endif
#ifdef HAS_READ_COMBAT_WINDOW
    ClassRegistry::registerClass<ReadCombatWindow>();
#endif
}
