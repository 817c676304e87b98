#pragma once

#include "BaseReadTrainWindow.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class CheckBox;
class ImageLabel;
class QAbstractButton;
class QGraphicsItem;
class QGraphicsScene;
class QGraphicsView;
class QHBoxLayout;
class QVBoxLayout;
class TextLabel;

// "整体感知": each turn counts down 3 s on a white stage, flashes coloured
// shapes (courses 0 and 1), digit groups (2) or character groups (3) for the
// eye-stop time and asks how many there were, with four options a
// question; the main timer stands still while a question waits. Turns go
// on until the run time is used up; the share of right answers is the
// result.
class HolisticPerceptionWindow : public BaseReadTrainWindow
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit HolisticPerceptionWindow(QWidget *parent);
    Q_INVOKABLE HolisticPerceptionWindow();

public slots:
    void timerMainTimeout() override;
    void timerEyeJumpTimeout() override;
    void timerEyeStopTimeout() override;
    void checkAnwser(QAbstractButton *button, bool checked);
    void clickDiffcultyOptions(int chkIndex);

protected:
    void beforeClose() override;
    void startTrain() override;
    void stopTrain() override;

    QString randomTextGroup(int length) const;
    // A free place on the stage, or an empty rectangle when there is none;
    // nothing when the run stopped (or the window went) during the search:
    // the caller then returns at once.
    std::optional<QRectF> placeRandomRect(double width, double height);
    // The shapes drawn (hidden, also in flashItems), fewer than count when
    // the stage is full; nothing when the run stopped meanwhile.
    std::optional<QList<QGraphicsItem *>> addShapes(int kind, int count, const QColor &colour);
    QHBoxLayout *createAnswerRow(const QString &question, int rightValue, int groupIndex);

    QVBoxLayout *stageLayout;
    QGraphicsScene *scene;
    QGraphicsView *view;
    QList<QGraphicsItem *> flashItems;
    QRectF stageRect;
    int countLevel = 0;
    QList<QRectF> placedRects;
    QList<ImageLabel *> rightMarks;
    QList<ImageLabel *> wrongMarks;
    QList<TextLabel *> blankMarks;
    int turnQuestions = 1;
    int answeredCount = 0;
    int remainingTime = 0;
    int totalQuestions = 0;
    int rightAnswers = 0;
    QList<int> shapeCounts{0, 0, 0};
    const int groupLength = 2;
    QList<CheckBox *> difficultyBoxes;
    TextLabel *noteLabel;
    const QString passage;

private:
    // Empties the stage: scene, items, places and marks.
    void clearStage();
    // False when the run stopped during the countdown.
    bool countDown();
    // The items of one turn for the course; false when the run stopped.
    bool drawItems();
    bool drawShapeMix(int count);
    bool drawGroups(int count);
    void endRun();
};
