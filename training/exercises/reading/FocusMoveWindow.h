#pragma once

#include "ArticleFeedWindow.h"
#include "FocusMovePath.h"

#include <QPoint>
#include <QVector>

class QGraphicsEllipseItem;
class QGraphicsScene;
class QGraphicsView;
class TextLabel;

// "焦点移动": the eyes follow a dot along a circle, a horizontal or vertical
// wave or the crossing lines of a square (courses 0 to 3), or a block of
// article text that jumps between ten stops, row by row or column by
// column (4, 5).
class FocusMoveWindow : public ArticleFeedWindow
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit FocusMoveWindow(QWidget *parent);
    Q_INVOKABLE FocusMoveWindow();

public slots:
    void timerMainTimeout() override;
    void timerEyeJumpTimeout() override;
    void timerEyeStopTimeout() override;

protected:
    void beforeClose() override;
    void startTrain() override;
    void stopTrain() override;
    void selectCourse(int index) override;
    bool canStart() override;
    void afterStop() override;

    bool prepareTextBlock();
    void computeTextStops();

    QGraphicsScene *scene;
    QGraphicsView *view;
    TextLabel *textBlock;
    const int dotRadius = 10;
    const int dotInterval = 10;
    FocusMovePath path;
    QGraphicsEllipseItem *dotItem = nullptr;
    QVector<QPoint> stopPositions;
    int stopIndex = -1;
    const QString blockColour;

private:
    void placeDot();
    void endWithMinutes();
    bool isText() const { return courseIndex == 4 || courseIndex == 5; }
};
