/*
 * Runs the level test's answer sheet in two tabs. The first tab lists the test article's stored
 * questions; the second flashes pieces of the same article in groups and asks questions built from
 * each flash. Answer signals from each ArticleQuestionWidget raise the right and answered counters
 * that the score label and group title show. Finishing one part sends the trainee to the other or,
 * with both done, offers a hand-in, which records both percentages once through the parent
 * ReadExamWindow. Closing only hides the sheet; retire ends it, and any wait returns early after
 * that.
 */
#include "ReadExamQuestionWindow.h"

#include "AppConst.h"
#include "Article.h"
#include "ArticleQuestionWidget.h"
#include "ArticleService.h"
#include "BaseReadTrainWindow.h"
#include "BlinkTestRules.h"
#include "Clock.h"
#include "HandlerWait.h"
#include "Prompter.h"
#include "PushButton3.h"
#include "Question.h"
#include "ReadExamWindow.h"
#include "TextLabel.h"
#include "TrainScoreText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>


namespace {

const QString promptTitle = QStringLiteral("温馨提示");
const QString handInQuestion = QStringLiteral("本次水平测试的全部题目均已完成！\n\n您要现在就交卷并记录本次测试成绩吗？");

// Sets the object name and returns the same pointer, so creating and naming fit in one expression;
// stylesheet ID selectors such as QWidget#articlePage match these names.
template<typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

// Every bottom-bar button shares the same PushButton3 size, font size, icon size and text colour;
// only the icon, text and name differ.
PushButton3 *sheetButton(const QString &icon, const QString &text, const char *name, QWidget *parent)
{
    return named(new PushButton3(QSize(95, 30), icon, text, 10, QSize(25, 25), QStringLiteral("black"), parent),
                 name);
}

// The bottom-bar labels, in white at size 10.
TextLabel *whiteLabel(const QString &text, const char *name, QWidget *parent)
{
    return named(new TextLabel(text, 10, QStringLiteral("#FFFFFF"), 50, parent), name);
}

} // namespace

// Copies the test article's fields into an Article the sheet owns, and turns its stored questions
// into QuestionItem values. A null testArticle leaves an empty article and no article questions.
// The widgets are then built top down, and the article questions are added last.
ReadExamQuestionWindow::ReadExamQuestionWindow(const Article *testArticle, int rows, int cols, int flashMs,
                                               QWidget *parent)
    : BaseSimpleWindow(parent, true)
    , articleService(std::make_unique<ArticleService>())
    , rows(rows)
    , cols(cols)
    , flashMs(flashMs)
    , article(std::make_unique<Article>())
{
    // Closing hides the sheet: the level-test window opens it again and
    // reads handedIn after it was closed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    closeMode = 1;
    maximizeAllowed = false;

    if (testArticle) {
        article->setId(testArticle->id());
        article->setOriginalId(testArticle->originalId());
        article->setUid(testArticle->uid());
        article->setCategory(testArticle->category());
        article->setTitle(testArticle->title());
        article->setContent(testArticle->content());
        article->setUsedCount(testArticle->usedCount());
        article->setBookmarkPosition(testArticle->bookmarkPosition());

        // The returned objects are owned here: each one is copied into a value, and all are
        // deleted right after.
        const QList<Question *> questions = articleService->getQuestions(testArticle->id());
        for (const Question *question : questions)
            questionItems.append(QuestionItem::fromQuestion(*question));
        qDeleteAll(questions);
    }

    setTitleText(AppConst::applicationName() + QStringLiteral(" — ") + tr("anwser the readexam questions"));
    showCloseButtonOnly();

    // Built from the window down, each widget made in its place before
    // anything is put into it: a widget made alone and then put into the
    // window is styled twice, and with everything in it.
    tabWidget = named(new QTabWidget(this), "tabWidget");
    tabWidget->setDocumentMode(true);
    tabWidget->tabBar()->setProperty("north", true);

    articleScrollArea = named(new QScrollArea, "articleScrollArea");
    tabWidget->addTab(articleScrollArea, tr("article questions"));
    articlePage = named(new QWidget, "articlePage");
    articleScrollArea->setWidget(articlePage);
    // With a resizable widget the page takes the viewport's width, and a scroll bar appears only
    // when the questions are taller than the view.
    articleScrollArea->setWidgetResizable(true);
    articleScrollArea->setStyleSheet(QStringLiteral("border:0px;"));
    articlePage->setStyleSheet(QStringLiteral("QWidget#articlePage{background:white;}"));
    // Stays empty until initArticleQuestions runs at the end of the constructor.
    articleLayout = new QVBoxLayout(articlePage);

    blinkPage = named(new QWidget, "blinkPage");
    tabWidget->addTab(blinkPage, tr("blink questions"));
    // The page alone: its group box and the questions in it keep their own
    // background, not a white box each.
    blinkPage->setStyleSheet(QStringLiteral("QWidget#blinkPage{background:white;}"));
    // Must run before blinkLayout adds blinkPanel. It builds the panel and sets lineHeight from
    // rows and cols, which the initializer list has already set.
    initBlinkPanel();
    blinkGroupBox = named(new QGroupBox(BlinkTestRules::initialGroupTitle(blinkGroupCount), blinkPage),
                          "blinkGroupBox");
    // The plain style measures the title in a bold face it then does not
    // paint, and cuts the text's end ("正确率 33％") off. A title rule makes
    // measure and paint use the box's own font, with a little room beside.
    blinkGroupBox->setStyleSheet(QStringLiteral("QGroupBox::title{padding:0px 3px;}"));
    blinkGroupLayout = new QHBoxLayout(blinkGroupBox);
    const double scale = AppConst::dpiScale();
    // Example: scale 1.25 gives int(1.15 × 150) = 172, and any scale up to 1.1 gives 150. The
    // measured height of a full question wins when it is larger.
    const int designHeight = scale - 0.1 >= 1 ? int((scale - 0.1) * 150) : 150;
    blinkGroupBox->setFixedHeight(qMax(designHeight, groupHeightNeeded()));

    auto *blinkLayout = new QVBoxLayout(blinkPage);
    blinkLayout->setSpacing(0);
    blinkLayout->setContentsMargins(0, 0, 0, 0);
    // The two stretches centre the panel in the room above the group box, which sits at the
    // bottom.
    blinkLayout->addStretch();
    blinkLayout->addWidget(blinkPanel, 0, Qt::AlignCenter);
    blinkLayout->addStretch();
    blinkLayout->addWidget(blinkGroupBox, 0, Qt::AlignBottom);

    auto *tabLayout = new QVBoxLayout;
    tabLayout->setContentsMargins(0, 5, 0, 0);
    tabLayout->addWidget(tabWidget);
    connect(tabWidget, &QTabWidget::currentChanged, this, &ReadExamQuestionWindow::tabChanged);
    contentLayout->addLayout(tabLayout);

    handInButton = sheetButton(QStringLiteral(":/sdxl/gou"), QStringLiteral("交  卷"), "handInButton", this);
    // Only offerHandIn enables it, once a part finishes while the other part is already done.
    handInButton->setEnabled(false);
    connect(handInButton, &QPushButton::clicked, this, &ReadExamQuestionWindow::clickOk);
    closeSheetButton = sheetButton(QStringLiteral(":/sdxl/cha"), QStringLiteral("关  闭"), "closeSheetButton", this);
    connect(closeSheetButton, &QPushButton::clicked, this, &ReadExamQuestionWindow::closeWindow);
    startButton = sheetButton(QStringLiteral(":/sdxl/start"), QStringLiteral("开始测试"), "startButton", this);
    connect(startButton, &QPushButton::clicked, this, &ReadExamQuestionWindow::startBlinkTest);

    // Placeholder text; initArticleQuestions replaces it with the real counts.
    articleScoreLabel = whiteLabel(QStringLiteral("共10题，已答0题，答对0题。正确率0％。"), "articleScoreLabel", this);
    autoTestCheckBox = named(new QCheckBox(QStringLiteral("自动测试"), this), "autoTestCheckBox");
    autoTestCheckBox->setStyleSheet(QStringLiteral("color:white;"));
    connect(autoTestCheckBox, &QCheckBox::toggled, this, &ReadExamQuestionWindow::autoTestChkToggled);
    waitLabelBefore = whiteLabel(QStringLiteral("（每组测试完毕等待"), "waitLabelBefore", this);
    waitLabelAfter = whiteLabel(QStringLiteral("以便查看答题情况。）"), "waitLabelAfter", this);
    waitSpinBox = named(new QSpinBox(this), "waitSpinBox");
    waitSpinBox->setSuffix(QStringLiteral("秒"));
    // Seconds an automatic test waits between groups; the wait loop reads the value again at every
    // step.
    waitSpinBox->setRange(1, 20);
    waitSpinBox->setValue(5);

    bottomBar = new QHBoxLayout;
    bottomBar->setSpacing(10);
    bottomBar->setContentsMargins(5, 5, 5, 5);
    for (QWidget *widget : std::initializer_list<QWidget *>{articleScoreLabel, startButton, autoTestCheckBox,
                                                           waitLabelBefore, waitSpinBox, waitLabelAfter})
        bottomBar->addWidget(widget, 0, Qt::AlignLeft);
    bottomBar->addStretch();
    bottomBar->addWidget(handInButton, 0, Qt::AlignRight);
    bottomBar->addWidget(closeSheetButton, 0, Qt::AlignRight);
    // Tab 0 is current at the start, so the blink-test controls stay hidden until tabChanged shows
    // them.
    for (QWidget *widget : std::initializer_list<QWidget *>{autoTestCheckBox, waitLabelBefore, waitSpinBox,
                                                           waitLabelAfter, startButton})
        widget->hide();

    contentLayout->addLayout(bottomBar);
    contentLayout->setContentsMargins(2, 0, 2, 2);
    setFixedSizeWithinScreen(800, 600);

    // Runs last, because updateArticleScore writes to articleScoreLabel.
    initArticleQuestions();
}

ReadExamQuestionWindow::~ReadExamQuestionWindow() = default;

void ReadExamQuestionWindow::layOutAhead()
{
    BaseReadTrainWindow::layOutAhead(this);
}

// ---------------------------------------------------------------- part one

void ReadExamQuestionWindow::initArticleQuestions()
{
    // Each widget gets a numbered copy (title "1、…") and questionItems stays as stored. The
    // right-answer signal counts articleRight, and the finish signal counts articleAnswered.
    for (int n = 0; n < questionItems.size(); ++n) {
        QuestionItem numbered = questionItems.at(n);
        numbered.title = QString::number(n + 1) + QStringLiteral("、") + numbered.title;
        auto *widget = new ArticleQuestionWidget(numbered, articlePage);
        widget->setObjectName(QStringLiteral("articleQuestion%1").arg(n + 1));
        articleLayout->addWidget(widget);
        connect(widget, &ArticleQuestionWidget::anwserIsRight, this,
                &ReadExamQuestionWindow::articleTestQuestionIsRight);
        connect(widget, &ArticleQuestionWidget::finishAnwser, this,
                &ReadExamQuestionWindow::finishOneArticleTestQuestion);
    }
    // The stretch keeps the questions packed at the top of the page.
    articleLayout->addStretch();
    updateArticleScore();
}

void ReadExamQuestionWindow::updateArticleScore()
{
    // Example: 10 questions, 4 answered and 3 right give 共 10 题，已答 4 题，答对 3 题 with percentOf(3,
    // 4).
    articleScoreLabel->setText(QStringLiteral("共 %1 题，已答 %2 题，答对 %3 题。正确率 %4％ 。")
                                   .arg(questionItems.size())
                                   .arg(articleAnswered)
                                   .arg(articleRight)
                                   .arg(TrainScoreText::percentOf(articleRight, articleAnswered)));
}

void ReadExamQuestionWindow::articleTestQuestionIsRight()
{
    ++articleRight;
    updateArticleScore();
}

// The part finishes when answered reaches the question count. If the blink part is not done, the
// trainee is told and sent to tab 1; otherwise a hand-in is offered.
void ReadExamQuestionWindow::finishOneArticleTestQuestion()
{
    ++articleAnswered;
    updateArticleScore();
    if (articleAnswered < questionItems.size())
        return;
    articleFinished = true;
    const QString message = QStringLiteral("第一部分 文章测试题 已完成！");
    if (!blinkFinished) {
        // The QPointer turns null if the window is deleted while the prompt is open, and then the
        // tab is left alone.
        const QPointer<ReadExamQuestionWindow> self(this);
        Prompter::information(this, promptTitle,
                              message + QStringLiteral("\n\n“闪读测试”未完成，即将进入“第二部分 闪读测试”。"));
        if (self)
            tabWidget->setCurrentIndex(1);
        return;
    }
    offerHandIn(message);
}

// Returns false only when the window was deleted during the prompt. Yes (button 0) hands in once.
// The hand-in button is enabled either way, so a no can be reversed later.
bool ReadExamQuestionWindow::offerHandIn(const QString &message)
{
    const QPointer<ReadExamQuestionWindow> self(this);
    const int answer = Prompter::ask(this, Prompter::Question, promptTitle,
                                     message + QStringLiteral("\n\n") + handInQuestion,
                                     {Prompter::yesText, Prompter::noText}, 1);
    if (!self)
        return false;
    if (answer == 0 && !handedIn)
        handIn();
    // Hidden after a hand-in; shown for a later one otherwise.
    handInButton->setEnabled(true);
    return true;
}

// ---------------------------------------------------------------- the sheet

void ReadExamQuestionWindow::tabChanged(int index)
{
    // Tab 1 swaps the article score for the blink controls; the wait controls also need the
    // automatic-test box ticked.
    const bool blinkTab = index == 1;
    articleScoreLabel->setVisible(!blinkTab);
    autoTestCheckBox->setVisible(blinkTab);
    startButton->setVisible(blinkTab);
    const bool waitShown = blinkTab && autoTestCheckBox->isChecked();
    waitLabelBefore->setVisible(waitShown);
    waitSpinBox->setVisible(waitShown);
    waitLabelAfter->setVisible(waitShown);
}

void ReadExamQuestionWindow::autoTestChkToggled(bool checked)
{
    // The check box is visible only on tab 1, so the wait controls follow it directly.
    waitLabelBefore->setVisible(checked);
    waitSpinBox->setVisible(checked);
    waitLabelAfter->setVisible(checked);
}

void ReadExamQuestionWindow::clickOk()
{
    const QPointer<ReadExamQuestionWindow> self(this);
    const int answer = Prompter::ask(this, Prompter::Question, promptTitle, handInQuestion,
                                     {Prompter::yesText, Prompter::noText}, 1);
    // handedIn keeps a second yes from recording the result twice.
    if (self && answer == 0 && !handedIn)
        handIn();
}

void ReadExamQuestionWindow::handIn()
{
    // The flag is set before recording. Without a ReadExamWindow parent nothing is recorded, yet
    // the sheet still counts as handed in.
    handInButton->hide();
    handedIn = true;
    if (auto *exam = qobject_cast<ReadExamWindow *>(parentWidget())) {
        exam->recordTrainHistory(TrainScoreText::levelTest(TrainScoreText::percentOf(articleRight, articleAnswered),
                                                           TrainScoreText::percentOf(blinkRight, blinkAnswered)));
    }
}

void ReadExamQuestionWindow::closeWindow()
{
    const QPointer<ReadExamQuestionWindow> self(this);
    // With both parts done: an already handed-in sheet closes at once. Otherwise yes hands in and
    // closes, no closes without recording, and the third button keeps the sheet open.
    if (articleFinished && blinkFinished) {
        if (handedIn) {
            hideDone();
            return;
        }
        const int answer = Prompter::ask(this, Prompter::Warning, promptTitle,
                                         QStringLiteral("本次“水平测试答题卡”还没有交卷！\n\n您要交卷并记录本次测试成绩吗？"),
                                         {Prompter::yesText, Prompter::noText, QStringLiteral("取消")}, 2, 2);
        if (!self)
            return;
        if (answer == 0) {
            handIn();
            hideDone();
        } else if (answer == 1) {
            hideDone();
        }
        return;
    }
    // With a part unfinished, yes closes through the base class without reportClosedDone, so the
    // test stays as it was and the sheet can be opened again.
    const int answer = Prompter::ask(
        this, Prompter::Question, promptTitle,
        QStringLiteral("您没有做完“水平测试”所要求的全部测试题，请检查！\n\n"
                       "每次“水平测试”包括两部分：“第一部分 文章测试题”和“第二部分 闪读测试题”，"
                       "完成上述两部分的所有题目后，您的成绩有效并且可以查看原文，否则本次测试成绩无效！\n\n"
                       "您确定退出本次测试吗？\n\n"
                       "点击[是]将退出本次测试，退出后可点击[答题卡]再次进行未完成的测试题；点击[否]将继续进行测试。"),
        {Prompter::yesText, Prompter::noText}, 1);
    if (self && answer == 0)
        BaseSimpleWindow::closeWindow();
}

void ReadExamQuestionWindow::closeEvent(QCloseEvent *event)
{
    // A retired sheet closes without asking.
    if (retired) {
        event->accept();
        return;
    }
    const QPointer<ReadExamQuestionWindow> self(this);
    const int answer = Prompter::ask(this, Prompter::Question, promptTitle, QStringLiteral("您确定要关闭窗口吗？"),
                                     {Prompter::yesText, Prompter::noText}, 1);
    if (!self)
        return;
    // No (button 1) refuses the close. Any other answer closes, and reports to the parent only
    // when both parts are done.
    if (answer == 1) {
        event->ignore();
        return;
    }
    event->accept();
    if (articleFinished && blinkFinished)
        reportClosedDone();
}

// Closes through the base class, then tells the parent that a finished sheet has closed.
void ReadExamQuestionWindow::hideDone()
{
    BaseSimpleWindow::closeWindow();
    reportClosedDone();
}

void ReadExamQuestionWindow::reportClosedDone()
{
    // Only a sheet that closes with both parts done opens "查看原文"; a
    // cancelled close leaves the test as it was.
    if (auto *exam = qobject_cast<ReadExamWindow *>(parentWidget())) {
        exam->markSheetClosed();
        exam->loadTrainHistory();
    }
}

bool ReadExamQuestionWindow::waitOn(int ms)
{
    // False when the wait itself fails or when the sheet was retired meanwhile. Each caller
    // returns at once on false, so no blink step runs on a retired sheet.
    return HandlerWait::wait(this, ms) && !retired;
}

void ReadExamQuestionWindow::retire()
{
    // retired is set first so that closeEvent and any running waitOn see it; deleteLater deletes
    // the sheet only after control returns to the event loop.
    retired = true;
    hide();
    deleteLater();
}

// ---------------------------------------------------------------- blink test

void ReadExamQuestionWindow::initBlinkPanel()
{
    blinkPanel = named(new QWidget(blinkPage), "blinkPanel");
    blinkPanel->setStyleSheet(QStringLiteral("background-color : #C9C9C9;border: 0px solid black;"));

    blinkText = named(new QTextBrowser(blinkPanel), "blinkText");
    blinkText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    blinkText->setContextMenuPolicy(Qt::NoContextMenu);
    // Breaks at any character, with none of the punctuation rules, so the flashed rows follow the
    // panel width alone.
    blinkText->setWordWrapMode(QTextOption::WrapAnywhere);
    // A disabled browser takes no mouse or key input, so the flashed text cannot be selected or
    // scrolled.
    blinkText->setEnabled(false);
    blinkText->setStyleSheet(QStringLiteral("QTextBrowser{color:black;background:transparent;border: 0px solid black;}"));
    QFont font(AppConst::fontFamily());
    // The point size shrinks with the DPI scale, so 1.5 gives 8, and it never drops below 1.
    font.setPointSize(qMax(1, int(12 / AppConst::dpiScale())));
    blinkText->setCurrentFont(font);
    blinkText->setFont(font);

    countdownLabel = named(new TextLabel(QStringLiteral("10"), 14, QStringLiteral("#FF0000"), 50, blinkPanel), "countdownLabel");

    // An unparented label used only for measuring, destroyed when the function returns. Its
    // two-character width becomes the tab stop and its height becomes lineHeight (at least 1); a
    // row of cols + 1 characters sets the panel width.
    TextLabel sample(QStringLiteral("两字"), 12, QStringLiteral("#000000"), 50);
    blinkText->setTabStopDistance(sample.sizeHint().width());
    lineHeight = qMax(1, sample.sizeHint().height());
    sample.setText(QString(cols + 1, QChar(0x6D4B)));
    blinkPanel->setFixedWidth(sample.sizeHint().width());
    // Example: 5 rows of 20-pixel lines make the panel 100 pixels plus panelPadding high.
    blinkPanel->setFixedHeight(rows * lineHeight + panelPadding);

    blinkText->clear();
    blinkText->setFixedSize(blinkPanel->size());

    auto *layout = new QVBoxLayout(blinkPanel);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(blinkText, 0, Qt::AlignCenter);
    layout->addWidget(countdownLabel, 0, Qt::AlignCenter);
    // Both stay hidden until startBlinkTest shows the panel and the countdown.
    countdownLabel->hide();
    blinkPanel->hide();
}

int ReadExamQuestionWindow::groupHeightNeeded()
{
    // The questions arrive only after each flash, and the page's rows are
    // fitted above the box before it: a stand-in question of the same shape
    // (a title over four options) is measured in the box now.
    QuestionItem shape;
    shape.type = 1;
    shape.title = BlinkTestRules::questionTitle(1);
    shape.options = QStringList{QStringLiteral("测"), QStringLiteral("测"), QStringLiteral("测"), QStringLiteral("测")};
    auto *standIn = new ArticleQuestionWidget(shape, blinkGroupBox, ArticleQuestionWidget::InGivenOrder);
    blinkGroupLayout->addWidget(standIn);
    const int needed = blinkGroupBox->sizeHint().height();
    blinkGroupLayout->removeWidget(standIn);
    delete standIn;
    return needed;
}

void ReadExamQuestionWindow::updateBlinkTitle()
{
    blinkGroupBox->setTitle(BlinkTestRules::groupTitle(blinkGroupCount, blinkGroup, blinkAnswered, blinkRight));
}

void ReadExamQuestionWindow::fitBlinkPanel()
{
    // A tab just switched to is laid out only at the next turn of the event
    // loop; the measure needs its final place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Both tops are taken in blinkPage coordinates, so fittedRows compares them in one frame.
    const int panelTop = blinkPanel->mapTo(blinkPage, QPoint(0, 0)).y();
    const int boxTop = blinkGroupBox->mapTo(blinkPage, QPoint(0, 0)).y();
    const int fitted = BlinkTestRules::fittedRows(rows, panelTop, blinkPanel->height(), boxTop, panelPadding, lineHeight);
    // When the fit differs, rows is replaced for this group and every later one, since flashText
    // passes rows on to chooseFlash.
    if (fitted == rows)
        return;
    rows = fitted;
    blinkPanel->setFixedHeight(panelPadding + rows * lineHeight);
    blinkText->setFixedSize(blinkPanel->size());
}

void ReadExamQuestionWindow::startBlinkTest()
{
    // Nothing happens once all groups have run.
    if (blinkGroup >= blinkGroupCount)
        return;
    fitBlinkPanel();
    blinkPanel->show();
    // Start stays disabled until the group's last answer, when finishOneBlinkTestQuestion enables
    // it again for a manual test.
    startButton->setEnabled(false);

    // The previous group's questions leave the box. They go only once the
    // slot that may still be reporting from one of them has returned.
    while (QLayoutItem *item = blinkGroupLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }

    blinkText->clear();
    blinkText->hide();
    countdownLabel->show();
    const qint64 start = Clock::current()->monotonicMsecs();
    // A three-second countdown. It ends once more than 2999 ms have passed, and each step waits
    // until the next whole second, so at 1250 ms it waits 750 ms.
    for (;;) {
        const qint64 elapsed = Clock::current()->monotonicMsecs() - start;
        if (elapsed > 2999)
            break;
        countdownLabel->setText(QString::number(BlinkTestRules::countdownDigit(elapsed)));
        // Up to the next change of the digit.
        if (!waitOn(int(1000 - elapsed % 1000)))
            return;
    }
    countdownLabel->hide();
    flashText();
}

void ReadExamQuestionWindow::flashText()
{
    // The flash is chosen from the article's cleaned content with the current rows and cols.
    // shownText stays on screen for flashMs, then both it and the unshown rest feed the questions.
    const BlinkFlash flash = BlinkTestRules::chooseFlash(BlinkTestRules::cleanedText(article->content()), rows, cols);
    blinkText->setPlainText(flash.shownText);
    blinkText->show();
    if (!waitOn(flashMs))
        return;
    blinkText->hide();
    buildBlinkQuestions(flash.shownText, flash.restText);
}

void ReadExamQuestionWindow::buildBlinkQuestions(const QString &shownText, const QString &restText)
{
    // Every fitting piece is weighed at once, so the group needs no bounded
    // search; a text that leaves none keeps a random piece.
    const QList<QuestionItem> items = BlinkTestRules::buildQuestions(shownText, restText, blinkAnswered);
    for (const QuestionItem &item : items) {
        auto *widget = new ArticleQuestionWidget(item, blinkGroupBox);
        widget->setObjectName(QStringLiteral("blinkQuestion%1").arg(item.id));
        blinkGroupLayout->addWidget(widget, 0, Qt::AlignCenter);
        // At once, not at the layout's next turn: the trainee answers now.
        widget->show();
        connect(widget, &ArticleQuestionWidget::anwserIsRight, this, &ReadExamQuestionWindow::blinkTestQuestionIsRight);
        connect(widget, &ArticleQuestionWidget::finishAnwser, this,
                &ReadExamQuestionWindow::finishOneBlinkTestQuestion);
    }
    // blinkGroup counts the groups flashed so far; blinkRemaining counts down this group's
    // unanswered questions in finishOneBlinkTestQuestion.
    ++blinkGroup;
    blinkRemaining = items.size();
    updateBlinkTitle();
}

void ReadExamQuestionWindow::blinkTestQuestionIsRight()
{
    ++blinkRight;
    updateBlinkTitle();
}

void ReadExamQuestionWindow::finishOneBlinkTestQuestion()
{
    ++blinkAnswered;
    updateBlinkTitle();
    // Only the group's last answer goes past here; the flashed text is then shown again so the
    // answers can be checked against it.
    if (--blinkRemaining > 0)
        return;
    blinkText->show();

    if (blinkGroup < blinkGroupCount) {
        // If groups remain, a manual test waits for the start button, while an automatic one waits
        // the spin box's seconds itself and then starts the next group.
        if (!autoTestCheckBox->isChecked()) {
            startButton->setEnabled(true);
            return;
        }
        const qint64 start = Clock::current()->monotonicMsecs();
        // The waiting time may change while it runs.
        for (;;) {
            // Example: with 5 seconds set and 4950 ms gone, left is 50 and the last step waits 50
            // ms. Steps last at most 100 ms, so a changed value takes effect almost at once.
            const qint64 left = waitSpinBox->value() * 1000LL - (Clock::current()->monotonicMsecs() - start);
            if (left <= 0)
                break;
            if (!waitOn(int(qMin<qint64>(left, 100))))
                return;
        }
        startBlinkTest();
        return;
    }

    // All groups done: this mirrors the article part, sending the trainee to tab 0 if that part is
    // unfinished, or offering a hand-in.
    blinkFinished = true;
    const QString message = QStringLiteral("第二部分 闪读测试题 已完成！");
    if (!articleFinished) {
        const QPointer<ReadExamQuestionWindow> self(this);
        Prompter::information(this, promptTitle,
                              message + QStringLiteral("\n\n“文章测试题”未完成，即将进入“第一部分 文章测试题”。"));
        if (self)
            tabWidget->setCurrentIndex(0);
        return;
    }
    offerHandIn(message);
}
