/*
 * Drives exercise windows by clicking buttons found by object name, reporting each missing button
 * on stderr under the program's name. openExercise clicks a page's item button and takes a visible
 * exercise window from the top-level widgets; practise then picks a course and starts it.
 */
#include "ExerciseShots.h"

#include "BaseReadTrainWindow.h"
#include "ToolButton2.h"

#include <QAbstractButton>
#include <QApplication>
#include <QtTest/QTest>

#include <cstdio>

namespace {

bool click(const char *program, QWidget *window, const QString &name)
{
    auto *button = window ? window->findChild<QAbstractButton *>(name) : nullptr;
    if (!button) {
        std::fprintf(stderr, "%s: no %s\n", program, qPrintable(name));
        return false;
    }
    button->click();
    return true;
}

} // namespace

BaseReadTrainWindow *ExerciseShots::openExercise(const char *program, QWidget *page, int item)
{
    if (!click(program, page, QStringLiteral("itemButton%1").arg(item)))
        return nullptr;
    // The first visible BaseReadTrainWindow is taken, so one already open before the click would
    // be returned as well.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<BaseReadTrainWindow *>(widget);
        if (window && window->isVisible()) {
            // A window that is not exposed in time is still returned, only reported.
            if (!QTest::qWaitForWindowExposed(window))
                std::fprintf(stderr, "%s: window not exposed\n", program);
            return window;
        }
    }
    std::fprintf(stderr, "%s: item %d opened no window\n", program, item);
    return nullptr;
}

bool ExerciseShots::practise(const char *program, QWidget *window, int course)
{
    auto *pause = window ? window->findChild<QAbstractButton *>(QStringLiteral("pauseButton")) : nullptr;
    // The pause button counts only while it is visible.
    if (pause && pause->isVisible())
        pause->click();
    // Start is clicked only once the course button was found.
    return click(program, window, QStringLiteral("courseButton%1").arg(course))
        && click(program, window, QStringLiteral("startButton"));
}
