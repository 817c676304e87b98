#pragma once

#include "BaseReadTrainWindow.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QVector>

#include <functional>

class QTimer;

// A drill of 17 dots in a row; one is lit and the light jumps one dot
// further at each step, redrawing the row. It stands for the exercises'
// drills in tests, the benchmark and the screenshots.
class DotRowWidget : public QWidget
{
public:
    explicit DotRowWidget(QWidget *parent = nullptr);

    static constexpr int dotCount = 17;
    int litDot() const;
    void step();
    int paintCount() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_lit = 0;
    int m_paints = 0;
};

// An exercise window on the frame for tests, benchmarks and screenshots.
// Its drill runs the way the timed exercises do: startTrain starts
// mainTimer with sessionLength and the eye timers in turn (stop, then
// jump), each jump moving the lit dot; the run ends with the minutes of the
// run as its score. It records every virtual call of the frame, lets a test
// put in its own start check, stop step and drill, and logs how late every
// eye-timer timeout and every clap came.
//
// The frame's protected members and operations are public here.
class TestExerciseWindow : public BaseReadTrainWindow
{
    Q_OBJECT

public:
    explicit TestExerciseWindow(const QString &catalogueName = QStringLiteral("消除音读"), bool useArticles = false,
                                QWidget *parent = nullptr);

    // What the frame called, in order: "beforeClose", "startTrain",
    // "stopTrain", "selectCourse 2", "loadTrainHistory", "canStart",
    // "afterStop", "timerMainTimeout", "recordTrainHistory 2分钟", ...
    QStringList calls;
    int callCount(const QString &call) const;

    // Instead of the frame's yes, when set.
    std::function<bool()> canStartHook;
    // Run inside afterStop.
    std::function<void()> afterStopHook;
    // Run by startTrain instead of the dot drill, when set.
    std::function<void()> startTrainHook;
    // Run by timerEliminatePronunciationTimeOut before the frame's wait.
    std::function<void()> rhythmTickHook;

    DotRowWidget *dotRow() const;
    // Milliseconds by which each timeout came after its due time (fire time
    // - start time - interval).
    QVector<double> eyeLateness;
    QVector<double> clapLateness;

    using BaseReadTrainWindow::articleService;
    using BaseReadTrainWindow::articleThread;
    using BaseReadTrainWindow::centralArea;
    using BaseReadTrainWindow::centralAreaSizeWhenRunning;
    using BaseReadTrainWindow::charsPerLineSpin;
    using BaseReadTrainWindow::closeButton;
    using BaseReadTrainWindow::courseButtonArea;
    using BaseReadTrainWindow::courseButtons;
    using BaseReadTrainWindow::courseIndex;
    using BaseReadTrainWindow::courseItems;
    using BaseReadTrainWindow::currentArticle;
    using BaseReadTrainWindow::currentArticleText;
    using BaseReadTrainWindow::currentSelfArticle;
    using BaseReadTrainWindow::descriptionBox;
    using BaseReadTrainWindow::descriptionView;
    using BaseReadTrainWindow::eyeJumpTime;
    using BaseReadTrainWindow::eyeJumpTimer;
    using BaseReadTrainWindow::eyeStopTime;
    using BaseReadTrainWindow::eyeStopTimer;
    using BaseReadTrainWindow::finishRun;
    using BaseReadTrainWindow::fontSizeChoice;
    using BaseReadTrainWindow::hideArrow;
    using BaseReadTrainWindow::historyBox;
    using BaseReadTrainWindow::historyTable;
    using BaseReadTrainWindow::isEdgeColumnCollapsed;
    using BaseReadTrainWindow::keepSelfArticleProgress;
    using BaseReadTrainWindow::leftColumn;
    using BaseReadTrainWindow::lineCountSpin;
    using BaseReadTrainWindow::loadArticle;
    using BaseReadTrainWindow::mainTimer;
    using BaseReadTrainWindow::followSelfArticleEntry;
    using BaseReadTrainWindow::musicOption;
    using BaseReadTrainWindow::needNextArticle;
    using BaseReadTrainWindow::nextButton;
    using BaseReadTrainWindow::pauseButton;
    using BaseReadTrainWindow::playPromptSound;
    using BaseReadTrainWindow::previousButton;
    using BaseReadTrainWindow::promptSoundOption;
    using BaseReadTrainWindow::readCountThread;
    using BaseReadTrainWindow::remainDisplay;
    using BaseReadTrainWindow::remainTimer;
    using BaseReadTrainWindow::requestNextArticle;
    using BaseReadTrainWindow::rhythmSoundOption;
    using BaseReadTrainWindow::rhythmTimer;
    using BaseReadTrainWindow::rightColumn;
    using BaseReadTrainWindow::selfArticleChangeArmed;
    using BaseReadTrainWindow::selfArticles;
    using BaseReadTrainWindow::selfArticleInUse;
    using BaseReadTrainWindow::selfArticleIndex;
    using BaseReadTrainWindow::selfArticleListFilled;
    using BaseReadTrainWindow::selfArticleList;
    using BaseReadTrainWindow::selfArticleOption;
    using BaseReadTrainWindow::selfArticleState;
    using BaseReadTrainWindow::sessionLength;
    using BaseReadTrainWindow::setTrainingState;
    using BaseReadTrainWindow::settingsWidget;
    using BaseReadTrainWindow::showArrow;
    using BaseReadTrainWindow::showSelfArticleChoice;
    using BaseReadTrainWindow::startButton;
    using BaseReadTrainWindow::stopForMissingMaterial;
    using BaseReadTrainWindow::stopRun;
    using BaseReadTrainWindow::takeLoadedArticle;
    using BaseReadTrainWindow::takeNextArticle;
    using BaseReadTrainWindow::textPosition;
    using BaseReadTrainWindow::titleLabel;
    using BaseReadTrainWindow::waitInRun;
    using BaseReadTrainWindow::waitProcessingEvents;

    void recordTrainHistory(const QString &score) override;

public slots:
    void timerMainTimeout() override;
    void timerEyeJumpTimeout() override;
    void timerEyeStopTimeout() override;
    void timerEliminatePronunciationTimeOut() override;

protected:
    void beforeClose() override;
    void startTrain() override;
    void stopTrain() override;
    void selectCourse(int index) override;
    void loadTrainHistory() override;
    bool canStart() override;
    void afterStop() override;

private:
    void startEyeTimer(QTimer *timer, int interval);
    void noteClapRestart();

    DotRowWidget *m_dots;
    QElapsedTimer m_clock;
    qint64 m_eyeStartNs = 0;
    int m_eyeInterval = 0;
    qint64 m_clapStartNs = -1;
    int m_clapInterval = 0;
};
