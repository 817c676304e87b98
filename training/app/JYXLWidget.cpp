#include "JYXLWidget.h"

#include "ClassRegistry.h"

#include <QString>

// As on the speed-reading page: each memory window is registered once its
// header exists; until then its button opens nothing.
#if __has_include("MemoryBasicWindow.h")
#include "MemoryBasicWindow.h"
#define HAS_MEMORY_BASIC_WINDOW
#endif
#if __has_include("CodePositionWindow.h")
#include "CodePositionWindow.h"
#define HAS_CODE_POSITION_WINDOW
#endif
#if __has_include("PokeTrainingWindow.h")
#include "PokeTrainingWindow.h"
#define HAS_POKE_TRAINING_WINDOW
#endif
#if __has_include("MindMapTrainingWindow.h")
#include "MindMapTrainingWindow.h"
#define HAS_MIND_MAP_TRAINING_WINDOW
#endif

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
#ifdef HAS_MEMORY_BASIC_WINDOW
    ClassRegistry::registerClass<MemoryBasicWindow>();
#endif
#ifdef HAS_CODE_POSITION_WINDOW
    ClassRegistry::registerClass<CodePositionWindow>();
#endif
#ifdef HAS_POKE_TRAINING_WINDOW
    ClassRegistry::registerClass<PokeTrainingWindow>();
#endif
#ifdef HAS_MIND_MAP_TRAINING_WINDOW
    ClassRegistry::registerClass<MindMapTrainingWindow>();
#endif
}
