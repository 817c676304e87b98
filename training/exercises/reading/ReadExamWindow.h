#pragma once

#include "HoriVertReadBaseWindow.h"

#include <QList>
#include <QPointer>
#include <QString>

class PushButton3;
class ReadExamQuestionWindow;
class TextLabel;

// The reading level test "水平测试": one test article read glance by glance
// at the trainee's pace, horizontally in course 1 and vertically in course
// 2, with no time limit. At the end of the article the answer sheet opens;
// the sheet hands its score here when it is handed in. Per course the
// answer-card button opens once the sheet was issued and "查看原文" once it
// was closed with both parts done; leaving or restarting warns while a sheet
// is not handed in.
class ReadExamWindow : public HoriVertReadBaseWindow
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit ReadExamWindow(QWidget *parent);
    Q_INVOKABLE ReadExamWindow();
    ~ReadExamWindow() override;

    // The answer sheet's calls: the score of a handed-in sheet, and the
    // sheet closed with both parts done (then the history is reloaded).
    void recordTrainHistory(const QString &score) override;
    void markSheetClosed();
    void loadTrainHistory() override;

    PushButton3 *answerCardButton;
    PushButton3 *viewArticleButton;
    // One entry per course: the sheet was closed with both parts done, the
    // sheet was issued.
    QList<bool> sheetClosedFlags;
    QList<bool> sheetIssuedFlags;
    // The text of the test article read last. The base empties its own copy
    // at every stop; "查看原文" needs it after the test.
    QString testArticleText;
    // The latest test's sheet; a new test retires it.
    QPointer<ReadExamQuestionWindow> questionWindow;
    TextLabel *tipLabel;

public slots:
    void hideEdgeColumn() override;
    void showEdgeColumn() override;
    void showQuestionWindow();
    void showArticle();

protected:
    void startTrain() override;
    void selectCourse(int index) override;
    bool canStart() override;
    bool checkTrainTimeOver() override;
    bool handleArticleEnd() override;
    void afterStop() override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The question the guards ask before the open sheet is given up; empty
    // when there is none or it was handed in. `restart`: the start button's
    // wording, else the return's.
    QString abandonQuestion(bool restart) const;
    void retireSheet();
    // The answer sheet of the run under way is built, polished and laid out
    // hidden while its article is read, so that the end of the article
    // only shows it: built there, the first sheet of the process took the
    // trainee about two frames' worth of waiting, often more. Gone with the
    // run's stop when it did not reach the end.
    void prepareSheet();
    void dropPreparedSheet();
    // The prepared sheet when it was made for these settings, else null;
    // either way none is left prepared.
    ReadExamQuestionWindow *takePreparedSheet(int rows, int cols, int flashMs);

    // The course questionWindow was issued for.
    int sheetCourse = -1;
    QPointer<ReadExamQuestionWindow> preparedSheet;
};
