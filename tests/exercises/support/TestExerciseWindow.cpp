/*
 * Provides a test drill window on top of BaseReadTrainWindow: a row of dots whose lit dot advances
 * on each eye jump, plus overrides that log their names to `calls` before passing on to the base
 * class. Optional hooks let a test replace starting, the start check and the after-stop step, or
 * react to each rhythm beat. Timer starts are stamped on m_clock, so each eye and rhythm timeout
 * records how many milliseconds late it came.
 */
#include "TestExerciseWindow.h"

#include "TextLabel.h"
#include "Timer1.h"
#include "TrainScoreText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

DotRowWidget::DotRowWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dotRow"));
    // Each dot gets a slot at least 24 pixels wide.
    setMinimumSize(dotCount * 24, 40);
}

int DotRowWidget::litDot() const
{
    return m_lit;
}

void DotRowWidget::step()
{
    // Wraps back to the first dot after the last.
    m_lit = (m_lit + 1) % dotCount;
    // Painted now, as a drill's jump is seen at once, not at the next turn
    // of the event loop.
    repaint();
}

int DotRowWidget::paintCount() const
{
    return m_paints;
}

void DotRowWidget::paintEvent(QPaintEvent *)
{
    // Counted so a test can tell whether step() painted.
    ++m_paints;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal step = qreal(width()) / dotCount;
    // E.g. a slot 24 wide in a row 40 high gives radius 7.2, with each dot centred in its slot.
    const qreal radius = qMin(step, qreal(height())) * 0.3;
    for (int i = 0; i < dotCount; ++i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(i == m_lit ? QColor(QStringLiteral("#0000FF")) : QColor(QStringLiteral("#DFDFDF")));
        painter.drawEllipse(QPointF(step * (i + 0.5), height() / 2.0), radius, radius);
    }
}

TestExerciseWindow::TestExerciseWindow(const QString &catalogueName, bool useArticles, QWidget *parent)
    : BaseReadTrainWindow(parent, useArticles)
    , m_dots(new DotRowWidget)
{
    m_clock.start();
    auto *drill = new QHBoxLayout(centralArea);
    drill->addWidget(m_dots);
    initCourses(catalogueName);
    titleLabel->setText(QStringLiteral("测试练习"));
    // Logged after the frame's own handling of the beat, which restarted
    // the rhythm with its next interval.
    connect(rhythmTimer, &QTimer::timeout, this, &TestExerciseWindow::noteClapRestart);
}

int TestExerciseWindow::callCount(const QString &call) const
{
    return calls.count(call);
}

DotRowWidget *TestExerciseWindow::dotRow() const
{
    return m_dots;
}

void TestExerciseWindow::startEyeTimer(QTimer *timer, int interval)
{
    // The start time and interval are kept so the next timeout can compute its lateness as elapsed
    // milliseconds minus the interval.
    m_eyeStartNs = m_clock.nsecsElapsed();
    m_eyeInterval = interval;
    timer->start(interval);
}

void TestExerciseWindow::timerMainTimeout()
{
    calls << QStringLiteral("timerMainTimeout");
    // Whole minutes by integer division: 120000 ms gives 2.
    finishRun(TrainScoreText::minutes(sessionLength / 60000));
}

void TestExerciseWindow::timerEyeJumpTimeout()
{
    eyeLateness.append((m_clock.nsecsElapsed() - m_eyeStartNs) / 1e6 - m_eyeInterval);
    m_dots->step();
    // The jump and stop timers alternate, each timeout starting the other.
    startEyeTimer(eyeStopTimer, eyeStopTime);
}

void TestExerciseWindow::timerEyeStopTimeout()
{
    eyeLateness.append((m_clock.nsecsElapsed() - m_eyeStartNs) / 1e6 - m_eyeInterval);
    startEyeTimer(eyeJumpTimer, eyeJumpTime);
}

void TestExerciseWindow::timerEliminatePronunciationTimeOut()
{
    // Measured only when noteClapRestart stamped a start; resetting to -1 keeps one restart from
    // being counted twice.
    if (m_clapStartNs >= 0)
        clapLateness.append((m_clock.nsecsElapsed() - m_clapStartNs) / 1e6 - m_clapInterval);
    m_clapStartNs = -1;
    if (rhythmTickHook)
        rhythmTickHook();
    BaseReadTrainWindow::timerEliminatePronunciationTimeOut();
}

void TestExerciseWindow::noteClapRestart()
{
    // Only a rhythm that the base handler restarted is stamped.
    if (rhythmTimer->isActive()) {
        m_clapStartNs = m_clock.nsecsElapsed();
        m_clapInterval = rhythmTimer->interval();
    }
}

void TestExerciseWindow::beforeClose()
{
    calls << QStringLiteral("beforeClose");
}

void TestExerciseWindow::startTrain()
{
    calls << QStringLiteral("startTrain");
    // Cleared so a beat from an earlier run is not measured.
    m_clapStartNs = -1;
    // A hook replaces the default start completely, so no timer is started.
    if (startTrainHook) {
        startTrainHook();
        return;
    }
    mainTimer->start(sessionLength);
    // The eye cycle begins with a stop, then a jump.
    startEyeTimer(eyeStopTimer, eyeStopTime);
}

void TestExerciseWindow::stopTrain()
{
    calls << QStringLiteral("stopTrain");
}

void TestExerciseWindow::selectCourse(int index)
{
    calls << QStringLiteral("selectCourse %1").arg(index);
    BaseReadTrainWindow::selectCourse(index);
}

void TestExerciseWindow::loadTrainHistory()
{
    calls << QStringLiteral("loadTrainHistory");
    BaseReadTrainWindow::loadTrainHistory();
}

void TestExerciseWindow::recordTrainHistory(const QString &score)
{
    calls << QStringLiteral("recordTrainHistory ") + score;
    BaseReadTrainWindow::recordTrainHistory(score);
}

bool TestExerciseWindow::canStart()
{
    calls << QStringLiteral("canStart");
    return canStartHook ? canStartHook() : BaseReadTrainWindow::canStart();
}

void TestExerciseWindow::afterStop()
{
    calls << QStringLiteral("afterStop");
    if (afterStopHook)
        afterStopHook();
}
