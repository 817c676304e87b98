#pragma once

#include "BaseSimpleWindow.h"
#include "QuestionItem.h"

#include <QList>
#include <QString>

#include <memory>

class Article;
class ArticleService;
class PushButton3;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTextBrowser;
class QVBoxLayout;
class TextLabel;

// The level test's answer sheet "水平测试答题卡": on tab 0 the test
// article's own questions, on tab 1 the blink test, ten groups in which a
// stretch of the article is flashed and one to three questions ask which
// piece of text was in it. Handed in once both parts are done, it passes
// "A% | B%" to the level-test window that made it.
//
// Closing it only hides it, whichever way it is closed: the level-test
// window keeps it, opens it again from its answer-card button and reads
// handedIn. The sheet keeps its own copy of the article. Its waits
// (countdown, flash, the automatic wait, the option searches) go through
// the clock and end early once the sheet is retired or gone.
class ReadExamQuestionWindow : public BaseSimpleWindow
{
    Q_OBJECT

public:
    ReadExamQuestionWindow(const Article *article, int rows, int cols, int flashMs, QWidget *parent);
    ~ReadExamQuestionWindow() override;

    // While hidden: polishes the sheet and lays it out at the size it is
    // shown at, its texts measured, so that showing it only paints.
    void layOutAhead();
    // Made for these glance settings.
    bool madeFor(int glanceRows, int glanceCols, int glanceFlashMs) const
    {
        return rows == glanceRows && cols == glanceCols && flashMs == glanceFlashMs;
    }

    // Handed in: the score was passed on once.
    bool handedIn = false;

public slots:
    void closeWindow() override;

protected slots:
    void tabChanged(int index);
    void autoTestChkToggled(bool checked);
    void articleTestQuestionIsRight();
    void finishOneArticleTestQuestion();
    void startBlinkTest();
    void blinkTestQuestionIsRight();
    void finishOneBlinkTestQuestion();
    void clickOk();

protected:
    void closeEvent(QCloseEvent *event) override;

    std::unique_ptr<ArticleService> articleService;
    QTabWidget *tabWidget;
    QWidget *articlePage;
    QVBoxLayout *articleLayout;
    QScrollArea *articleScrollArea;
    QList<QuestionItem> questionItems;
    QHBoxLayout *bottomBar;
    PushButton3 *handInButton;
    PushButton3 *closeSheetButton;
    TextLabel *articleScoreLabel;
    int articleAnswered = 0;
    int articleRight = 0;
    QCheckBox *autoTestCheckBox;
    TextLabel *waitLabelBefore;
    QSpinBox *waitSpinBox;
    TextLabel *waitLabelAfter;
    PushButton3 *startButton;
    QTextBrowser *blinkText;
    QGroupBox *blinkGroupBox;
    QHBoxLayout *blinkGroupLayout;
    TextLabel *countdownLabel;
    QWidget *blinkPanel;
    QWidget *blinkPage;
    int lineHeight = 0;
    const int panelPadding = 4;
    int rows;
    int cols;
    int flashMs;
    const int blinkGroupCount = 10;
    int blinkGroup = 0;
    int blinkRemaining = 0;
    int blinkAnswered = 0;
    int blinkRight = 0;
    bool articleFinished = false;
    bool blinkFinished = false;
    // The sheet's own copy of the test article.
    std::unique_ptr<Article> article;
    // Retired by a new test: hidden, on its way out, its waits end.
    bool retired = false;

private:
    friend class ReadExamWindow;

    void initArticleQuestions();
    void updateArticleScore();
    void initBlinkPanel();
    void fitBlinkPanel();
    void flashText();
    void buildBlinkQuestions(const QString &shownText, const QString &restText);
    void updateBlinkTitle();
    // The height of the group box with a group of questions in it.
    int groupHeightNeeded();
    // Both parts done: the question whether to hand in now, then the
    // hand-in button enabled whatever the answer. False once the sheet is
    // gone.
    bool offerHandIn(const QString &message);
    void handIn();
    // Both parts done: hidden, and the level-test window told.
    void hideDone();
    void reportClosedDone();
    // Waits ms on the installed clock, processing events; false once the
    // sheet was retired meanwhile or it or the level-test window is closing
    // (their deletion waits until the handler has returned).
    bool waitOn(int ms);
    // Hidden, its waits ended, deleted later.
    void retire();
};
