#pragma once

#include "BaseReadTrainWindow.h"

#include <QString>

class PageLayout;

// The mind-map training ("思维导图训练"): a reading window without timing,
// score or record. Course 0 shows the lesson with its table of contents,
// course 1 three articles to summarise as a mind map on paper, course 2 ten
// articles with questions; every practice page hides its reference answer
// behind a link. A course is shown as soon as its button is chosen.
class MindMapTrainingWindow : public BaseReadTrainWindow
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit MindMapTrainingWindow(QWidget *parent);
    Q_INVOKABLE MindMapTrainingWindow();
    ~MindMapTrainingWindow() override;

    // The practice page: the question text, a link that shows the hidden
    // answer block (and hides itself), and the answer block opening with a
    // link that hides it again.
    static QString makeAnswerPage(const QString &questionHtml, const QString &answerHtml);

public slots:
    void timerMainTimeout() override;
    void timerEyeJumpTimeout() override;
    void timerEyeStopTimeout() override;

protected:
    void beforeClose() override;
    void startTrain() override;
    void stopTrain() override;
    void selectCourse(int index) override;

    PageLayout *pageLayout = nullptr;

private:
    void construct();
};
