/*
 * Photographs the "整体感知" drill. It finds the page button by its tooltip, clicks it and takes the
 * newly appearing holistic window. It then drives two runs by hand: course 3 for the idle,
 * countdown, flash and question pictures, and after a close and reopen, course 1 for the shape
 * flash and a set of answers. While the runs go, a CountdownClock replaces the installed Clock, so
 * waits take no time and the countdown is photographed inside the first one-second wait. The
 * drill's timers are stopped and its slots invoked by name, so each frame is reached on purpose.
 * The function returns the number of failed pictures, or 1 when the button or window is missing.
 */
#include "HolisticShots.h"

#include "BaseReadTrainWindow.h"
#include "Clock.h"
#include "ScreenshotSession.h"
#include "ToolButton2.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>
#include <functional>

namespace {

// Waits take no time, as in the session's own clock; the first wait of a
// second (the countdown showing "3") is photographed.
class CountdownClock : public Clock
{
public:
    std::function<void()> atCountdown;

    // Instead of sleeping, it only processes events. The action is moved out and cleared before it
    // runs, so a later 1000 ms wait, even one reached from inside the action, does not photograph
    // again.
    void waitProcessingEvents(int ms) override
    {
        QCoreApplication::processEvents();
        if (ms == 1000 && atCountdown) {
            const auto action = std::move(atCountdown);
            atCountdown = nullptr;
            action();
        }
    }
};

// Looks the timer up by object name and gives null if there is none; callers stop the result
// directly, so each name used must exist.
QTimer *timer(QWidget *window, const char *name)
{
    return window->findChild<QTimer *>(QLatin1String(name));
}

// The option buttons of the question on the stage.
QList<QRadioButton *> options(QWidget *window)
{
    // The question's widgets sit in the scene through proxies; every radio button named
    // "answerOption" inside each proxied widget is collected. With no scene, the list is empty.
    auto *scene = window->findChild<QGraphicsScene *>(QStringLiteral("scene"));
    QList<QRadioButton *> found;
    if (scene)
        for (QGraphicsItem *item : scene->items())
            if (auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item))
                found << proxy->widget()->findChildren<QRadioButton *>(QStringLiteral("answerOption"));
    return found;
}

// Clicks the first option in group row whose text matches its "rightValue" property (right) or
// differs from it (wrong), then returns. For example, answerRow(w, 1, false) clicks the first
// wrong option of group 1; if none fits, nothing is clicked.
void answerRow(QWidget *window, int row, bool right)
{
    for (QRadioButton *button : options(window)) {
        const bool isRight = button->text() == button->property("rightValue").toString();
        if (button->property("groupIndex").toInt() == row && isRight == right) {
            button->click();
            return;
        }
    }
}

// One turn up to its question, driven by hand: the drill's own timers are
// stopped where they would run on by themselves.
void flash(QWidget *window)
{
    // The jump timer is stopped before its slot runs by hand, so it cannot fire again. The stop
    // timer is stopped after the slot, so any start it got there is undone and the flash stays
    // until ask().
    timer(window, "eyeJumpTimer")->stop();
    QMetaObject::invokeMethod(window, "timerEyeJumpTimeout");
    timer(window, "eyeStopTimer")->stop();
    QTest::qWait(300);
}

void ask(QWidget *window)
{
    QMetaObject::invokeMethod(window, "timerEyeStopTimeout");
    QTest::qWait(300);
}

} // namespace

int shootHolistic(ScreenshotSession &session, QWidget *page)
{
    // When several buttons carry the tooltip, the last one found is used.
    ToolButton2 *item = nullptr;
    for (ToolButton2 *button : page->findChildren<ToolButton2 *>())
        if (button->toolTip() == QStringLiteral("整体感知"))
            item = button;
    if (!item) {
        std::fprintf(stderr, "screenshots: no button \"整体感知\" on the page\n");
        return 1;
    }
    // The snapshot taken before the click tells the new window apart from any holistic window
    // already open; the QPointer turns null if that window is deleted.
    const QWidgetList before = QApplication::topLevelWidgets();
    item->click();
    QPointer<BaseReadTrainWindow> window;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (!before.contains(widget) && widget->inherits("HolisticPerceptionWindow"))
            window = static_cast<BaseReadTrainWindow *>(widget);
    if (!window) {
        std::fprintf(stderr, "screenshots: \"整体感知\" opened no window\n");
        return 1;
    }
    if (!QTest::qWaitForWindowExposed(window))
        std::fprintf(stderr, "screenshots: the holistic window was never exposed\n");
    QTest::qWait(800);
    int failures = session.save(window, QStringLiteral("holistic-idle.png")) ? 0 : 1;

    // The clock goes in before the start button is pressed, so the countdown's waits pass through
    // it; the lambda captures session, window and failures by reference, and all of them outlive
    // the clock.
    Clock *previous = Clock::current();
    CountdownClock clock;
    Clock::install(&clock);
    clock.atCountdown = [&] {
        QTest::qWait(200);
        failures += session.save(window, QStringLiteral("holistic-countdown.png")) ? 0 : 1;
    };

    QMetaObject::invokeMethod(window, "clickBriefButton", Q_ARG(int, 3));
    QTest::qWait(300);
    window->findChild<QPushButton *>(QStringLiteral("startButton"))->click();
    flash(window);
    failures += session.save(window, QStringLiteral("holistic-flash.png")) ? 0 : 1;
    ask(window);
    failures += session.save(window, QStringLiteral("holistic-question.png")) ? 0 : 1;

    // The shape mix: three questions, two answered right and one wrong.
    window->closing = true;
    window->close();
    QTest::qWait(200);
    item->click();
    // On reopening, the window is taken as the visible holistic window, with no before-and-after
    // comparison.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->inherits("HolisticPerceptionWindow") && widget->isVisible())
            window = static_cast<BaseReadTrainWindow *>(widget);
    if (window) {
        if (!QTest::qWaitForWindowExposed(window))
            std::fprintf(stderr, "screenshots: the reopened holistic window was never exposed\n");
        QTest::qWait(500);
        QMetaObject::invokeMethod(window, "clickBriefButton", Q_ARG(int, 1));
        window->findChild<QPushButton *>(QStringLiteral("startButton"))->click();
        flash(window);
        failures += session.save(window, QStringLiteral("holistic-shapes-flash.png")) ? 0 : 1;
        ask(window);
        // Rows 0 and 2 are answered right and row 1 wrong; then the jump timer is stopped so the
        // drill does not move on before the picture.
        answerRow(window, 0, true);
        answerRow(window, 1, false);
        answerRow(window, 2, true);
        timer(window, "eyeJumpTimer")->stop();
        QTest::qWait(300);
        failures += session.save(window, QStringLiteral("holistic-shapes-answered.png")) ? 0 : 1;
        window->closing = true;
        window->close();
        QTest::qWait(200);
    } else {
        ++failures;
    }
    // The previous clock comes back before the local CountdownClock is destroyed.
    Clock::install(previous);
    return failures;
}
