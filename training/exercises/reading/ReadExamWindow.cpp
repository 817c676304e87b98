/*
 * Runs the reading level test on top of the horizontal/vertical reading base window and manages
 * its answer sheet. startTrain resets the per-course flags, retires the previous sheet, keeps its
 * own copy of the article text and builds a hidden sheet ahead of time. handleArticleEnd then
 * takes that prepared sheet (or builds one if the glance settings changed), records which course
 * it belongs to and opens it. The sheet reports back through recordTrainHistory and
 * markSheetClosed, and the per-course flags decide which buttons selectCourse enables. canStart
 * and closeEvent ask abandonQuestion before a sheet that has not been handed in is given up.
 */
#include "ReadExamWindow.h"

#include "AppConst.h"
#include "ArticleService.h"
#include "CheckBox.h"
#include "Prompter.h"
#include "PushButton3.h"
#include "PushButton4.h"
#include "ReadExamQuestionWindow.h"
#include "TextContentBrowser.h"
#include "TextLabel.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLCDNumber>
#include <QPointer>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString promptTitle = QStringLiteral("温馨提示");

} // namespace

ReadExamWindow::ReadExamWindow(QWidget *parent)
    : HoriVertReadBaseWindow(parent, true, false)
{
    answerCardButton = new PushButton3(QSize(95, 30), QStringLiteral(" 答题卡  "), 10, QStringLiteral("black"));
    answerCardButton->setObjectName(QStringLiteral("answerCardButton"));
    viewArticleButton = new PushButton3(QSize(95, 30), QStringLiteral("查看原文"), 10, QStringLiteral("black"));
    viewArticleButton->setObjectName(QStringLiteral("viewArticleButton"));
    // Both buttons go in at index 3, so the second insert pushes the answer-card button down and
    // "查看原文" ends up above it. Both stay disabled until a sheet is issued or closed for the
    // selected course.
    rightColumn->insertWidget(3, answerCardButton);
    rightColumn->insertWidget(3, viewArticleButton);
    answerCardButton->setEnabled(false);
    viewArticleButton->setEnabled(false);
    connect(answerCardButton, &QPushButton::clicked, this, &ReadExamWindow::showQuestionWindow);
    connect(viewArticleButton, &QPushButton::clicked, this, &ReadExamWindow::showArticle);

    tipLabel = new TextLabel(QStringLiteral("小提示：\n测试时，若您的阅读速度超过测试速度，可以在训练区域的文字上双击鼠标，"
                                            "向后翻页阅读！\n请勾选右侧“醒目显示文章”以便于超前阅读。"),
                             11, QStringLiteral("#FFFFFF"), 50);
    tipLabel->setObjectName(QStringLiteral("tipLabel"));
    tipLabel->setTextFormat(Qt::PlainText);
    tipLabel->setWordWrap(true);
    tipLabel->setContentsMargins(5, 5, 5, 5);
    // Below the course buttons, above the column's stretch.
    leftColumn->insertWidget(leftColumn->indexOf(courseButtonArea) + 1, tipLabel);
    highlightCheck->show();

    titleLabel->setText(tr("read exam course"));
    // Course 0 is selected in here, while the flag lists are still empty.
    initCourses(QStringLiteral("水平测试"));
    // One pair of flags per course button, both false. They are filled only after initCourses, so
    // the course selection made inside it finds empty lists, which selectCourse guards against.
    for (int i = 0; i < courseButtons.size(); ++i) {
        sheetClosedFlags.append(false);
        sheetIssuedFlags.append(false);
    }
}

// Parentless form, delegating to the main constructor.
ReadExamWindow::ReadExamWindow()
    : ReadExamWindow(nullptr)
{
}

ReadExamWindow::~ReadExamWindow()
{
    // The sheet is a child and goes with the window; a blink wait running
    // in it must not go on meanwhile.
    retireSheet();
}

// ---------------------------------------------------------------- the test

void ReadExamWindow::startTrain()
{
    // Course 0 reads horizontally and every other course vertically.
    horizontal = courseIndex == 0;
    articleText.clear();
    useTestArticle = true;
    // Any earlier sheet is retired before the new run so that its waits end. The saved text is
    // cleared so that a start which fails leaves nothing for "查看原文".
    retireSheet();
    testArticleText.clear();

    // The base start may run event loops, for example its prompts. If the window is gone or no run
    // began afterwards, nothing more is set up.
    const QPointer<ReadExamWindow> self(this);
    HoriVertReadBaseWindow::startTrain();
    if (!self || !running)
        return;
    // Copied now because the base empties articleText at every stop.
    testArticleText = articleText;
    // No time limit: the test ends with the article.
    mainTimer->stop();
    remainDisplay->hide();

    answerCardButton->setEnabled(false);
    viewArticleButton->setEnabled(false);
    // Every course's flags are reset, not just the current one's, so after a new test no course
    // enables either button until its own sheet comes.
    for (int i = 0; i < sheetIssuedFlags.size(); ++i) {
        sheetClosedFlags[i] = false;
        sheetIssuedFlags[i] = false;
    }
    pageDownAllowed = true;
    // The article has just come up; its first glance is an eye jump away.
    prepareSheet();
}

// Always false: with no time limit, the test ends only when the article ends.
bool ReadExamWindow::checkTrainTimeOver()
{
    return false;
}

bool ReadExamWindow::handleArticleEnd()
{
    // Before the stop, which lets a prepared sheet go.
    const int rows = lineCountSpin->value();
    const int cols = charsPerLineSpin->value();
    ReadExamQuestionWindow *sheet = takePreparedSheet(rows, cols, eyeStopTime);
    const QPointer<ReadExamWindow> self(this);
    stopRun();
    // stopRun may let the window be deleted; the QPointer catches that.
    if (!self)
        return true;

    // The sheet takes its own copy of the article: the base frees its test
    // article at the next load.
    if (!sheet)
        sheet = new ReadExamQuestionWindow(testArticle, rows, cols, eyeStopTime, this);
    sheet->setObjectName(QStringLiteral("questionWindow"));
    questionWindow = sheet;
    sheetCourse = courseIndex;
    answerCardButton->setEnabled(true);
    // Guarded so that an out-of-range course index writes no flag.
    if (courseIndex >= 0 && courseIndex < sheetIssuedFlags.size())
        sheetIssuedFlags[courseIndex] = true;
    sheet->open();
    return true;
}

void ReadExamWindow::afterStop()
{
    HoriVertReadBaseWindow::afterStop();
    dropPreparedSheet();
}

void ReadExamWindow::prepareSheet()
{
    // At most one prepared sheet exists at a time, and without a test article none is made.
    dropPreparedSheet();
    if (!testArticle)
        return;
    preparedSheet = new ReadExamQuestionWindow(testArticle, lineCountSpin->value(), charsPerLineSpin->value(),
                                               eyeStopTime, this);
    preparedSheet->layOutAhead();
}

void ReadExamWindow::dropPreparedSheet()
{
    if (preparedSheet)
        preparedSheet->retire();
    preparedSheet.clear();
}

ReadExamQuestionWindow *ReadExamWindow::takePreparedSheet(int rows, int cols, int flashMs)
{
    ReadExamQuestionWindow *sheet = preparedSheet;
    preparedSheet.clear();
    // A sheet made for other glance settings is unusable. For example, one prepared for 3 rows
    // when the spin box now says 4 is retired, and the caller gets null and builds anew.
    if (sheet && !sheet->madeFor(rows, cols, flashMs)) {
        sheet->retire();
        sheet = nullptr;
    }
    return sheet;
}

void ReadExamWindow::retireSheet()
{
    if (!questionWindow)
        return;
    // The member is cleared before retire runs, so it no longer names the sheet that is being
    // retired.
    ReadExamQuestionWindow *old = questionWindow;
    questionWindow.clear();
    old->retire();
}

void ReadExamWindow::showQuestionWindow()
{
    if (questionWindow)
        questionWindow->open();
}

void ReadExamWindow::markSheetClosed()
{
    // The flag is set for the currently selected course, not for sheetCourse.
    viewArticleButton->setEnabled(true);
    if (courseIndex >= 0 && courseIndex < sheetClosedFlags.size())
        sheetClosedFlags[courseIndex] = true;
}

void ReadExamWindow::recordTrainHistory(const QString &score)
{
    // Only forwards to the base, which records the sheet's score.
    HoriVertReadBaseWindow::recordTrainHistory(score);
}

void ReadExamWindow::showArticle()
{
    descriptionBox->hide();
    historyBox->hide();

    // Shows the test text saved at start, all in black, scrollable with the wheel. Paging down is
    // turned off so that the text stays as shown.
    readingArea->setPlainText(testArticleText);
    QTextCursor all(readingArea->document());
    all.select(QTextCursor::Document);
    QTextCharFormat black;
    black.setForeground(QBrush(QColor(QStringLiteral("#000000")), Qt::SolidPattern));
    all.mergeCharFormat(black);
    readingArea->moveCursor(QTextCursor::Start);
    readingArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    readingArea->setWheelEnabled(true);

    centralArea->show();
    readingArea->show();
    pageDownAllowed = false;
}

// ---------------------------------------------------------------- courses

void ReadExamWindow::selectCourse(int index)
{
    HoriVertReadBaseWindow::selectCourse(index);
    answerCardButton->setEnabled(false);
    viewArticleButton->setEnabled(false);
    // The isEmpty check covers the call made during initCourses, before the flag lists are filled.
    // Otherwise the buttons mirror the selected course's flags.
    if (!sheetClosedFlags.isEmpty() && index >= 0 && index < sheetClosedFlags.size()) {
        viewArticleButton->setEnabled(sheetClosedFlags.at(index));
        answerCardButton->setEnabled(sheetIssuedFlags.at(index));
    }
    // Restores the course view and hides the reading area that showArticle may have shown.
    descriptionBox->show();
    historyBox->show();
    centralArea->hide();
}

void ReadExamWindow::loadTrainHistory()
{
    HoriVertReadBaseWindow::loadTrainHistory();
    // The title needs a valid course button, so a bad index leaves the base's title as it is.
    if (courseIndex < 0 || courseIndex >= courseButtons.size())
        return;
    // The base's table holds one row per record of the course.
    historyBox->setTitle(QStringLiteral("测试%1  | 已测试 %2 次 |")
                             .arg(courseButtons.at(courseIndex)->text())
                             .arg(historyTable->rowCount()));
}

void ReadExamWindow::hideEdgeColumn()
{
    HoriVertReadBaseWindow::hideEdgeColumn();
    tipLabel->hide();
}

void ReadExamWindow::showEdgeColumn()
{
    HoriVertReadBaseWindow::showEdgeColumn();
    tipLabel->show();
}

// ---------------------------------------------------------------- guards

QString ReadExamWindow::abandonQuestion(bool restart) const
{
    // The sheet may belong to a course other than the one now selected:
    // going elsewhere or starting again would still retire it.
    if (!questionWindow || questionWindow->handedIn)
        return QString();
    // QList::value gives false for an index out of range, such as sheetCourse -1. An unclosed
    // sheet gets the "unfinished questions" wording; a sheet closed but not handed in gets the
    // "score not submitted" wording.
    if (!sheetClosedFlags.value(sheetCourse)) {
        return restart ? QStringLiteral("您本次训练还有未完成的水平测试题目。重新开始训练，本次测试成绩将无效！<br><br>"
                                        "确定放弃本次答题，重新开始训练吗？")
                       : QStringLiteral("您本次训练还有未完成的水平测试题目。返回后，本次测试成绩将无效！<br><br>"
                                        "确定放弃本次答题吗？");
    }
    return restart ? QStringLiteral("您本次训练的答题卡成绩还未提交，重新开始训练，本次测试成绩将无效！<br><br>"
                                    "确定放弃本次测试成绩，重新开始训练吗？")
                   : QStringLiteral("您本次训练的答题卡成绩还未提交，返回后，本次测试成绩将无效！<br><br>"
                                    "确定放弃本次测试成绩吗？");
}

bool ReadExamWindow::canStart()
{
    // With no user or no test-class article, the warning is shown and nothing starts.
    User *user = AppConst::currentUser;
    if (!user || !articleService->hasArticles(user, QStringLiteral("测试类"))) {
        Prompter::warning(this, promptTitle, QStringLiteral("没有可用的测试文章"));
        return false;
    }
    const QString question = abandonQuestion(true);
    if (question.isEmpty())
        return true;
    // The run starts only when the first choice, yes, is picked.
    return Prompter::ask(this, Prompter::Question, promptTitle, question, {Prompter::yesText, Prompter::noText}, 1)
        == 0;
}

void ReadExamWindow::closeEvent(QCloseEvent *event)
{
    const QString question = abandonQuestion(false);
    if (!question.isEmpty()) {
        const QPointer<ReadExamWindow> self(this);
        const int answer = Prompter::ask(this, Prompter::Question, promptTitle, question,
                                         {Prompter::yesText, Prompter::noText}, 1);
        // The dialog processes events, so the window may have been deleted while it was open.
        if (!self)
            return;
        if (answer != 0) {
            event->ignore();
            // The return button showed the main window before it asked to
            // close; the test stays, so the main window goes again.
            if (closing) {
                closing = false;
                if (QWidget *main = AppConst::mainWindow)
                    main->hide();
            }
            return;
        }
    }
    // The sheet is retired only when the base actually accepted the close.
    HoriVertReadBaseWindow::closeEvent(event);
    if (event->isAccepted())
        retireSheet();
}
