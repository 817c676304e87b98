#pragma once

#include "ArticleFeedWindow.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>

class PushButton3;
class QGraphicsScene;
class QGraphicsView;
class QGridLayout;
class TextLabel;

// "视幅扩展": keeping the eyes on the centre while a square of dots (course
// 0) or a ring (1) grows and shrinks around it, digit and text Schulte grids
// (2, 3), and blocks of symbol lines (4) or article lines (5) whose lines
// grow longer and shorter.
class VisionRangeWindow : public ArticleFeedWindow
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit VisionRangeWindow(QWidget *parent);
    Q_INVOKABLE VisionRangeWindow();

public slots:
    void timerMainTimeout() override;
    void timerEyeJumpTimeout() override;
    void timerEyeStopTimeout() override;
    void clickCellBtn(QWidget *cellbtn);

protected:
    void beforeClose() override;
    void startTrain() override;
    void stopTrain() override;
    void selectCourse(int index) override;
    bool canStart() override;
    void afterStop() override;

    void setGridSize(int n);
    bool prepareTextBlock();
    QString symbolTextBlock();

    // Figures.
    QGraphicsScene *scene;
    QGraphicsView *view;
    const int dotRadius = 5;
    int stepUnit = 0;
    int stepLength = 0;
    int stepIndex = 0;
    int maxStepIndex = 2;
    bool shrinking = false;
    int ringRadius = 0;
    const int firstRingDelay = 30;
    bool soundPlayed = false;

    // Text blocks.
    TextLabel *hintLabel;
    TextLabel *lineLabel;
    QStringList symbolChars;
    int maxCharsPerLine = 0;
    int minCharsPerLine = 0;
    const QString backgroundColour;

    // Schulte grid.
    QWidget *gridWidget;
    QGridLayout *gridLayout;
    const int cellSize = 50;
    int gridSize = 2;
    const int maxGridSize = 10;
    int nextGridSize = 3;
    int gridTimeLimit = 4000;
    QList<QPointer<PushButton3>> cellButtons;
    bool challengeMode = false;
    QMap<int, QStringList> gridTexts;
    QMap<int, QString> gridHints;
    int clickCount = 0;
    int inTimeStreak = 0;
    int lastCompletedSize = 0;
    int hintSearchPos = 0;

private:
    void build();
    void drawDot(double x, double y);
    void clearFigure();
    void startFigure();
    void startSchulte();
    void startTextBlocks();
    void gridTimeUp();
    void removeCells();
    // The cells go and the count of grids in time starts again.
    void dropGrid();
    void endWithMinutes();
    void endWithGridScore();
    QString gridScore() const;
    bool isSchulte() const { return courseIndex == 2 || courseIndex == 3; }
    bool isText() const { return courseIndex == 4 || courseIndex == 5; }
};
