/*
 * Shows the mind-map material as reading pages inside the training frame. Choosing a course starts
 * it at once. startTrain() then replaces the page in pageLayout with either the lesson view or a
 * bottom tab bar of practice pages built by makeAnswerPage(). The timer, close and stop hooks are
 * left empty, as nothing here is timed or recorded.
 */
#include "MindMapTrainingWindow.h"

#include "LocalWebView.h"
#include "MindMapPages.h"
#include "PageLayout.h"
#include "PushButton3.h"
#include "PushButton4.h"
#include "TextLabel.h"
#include "Timer1.h"

#include <QComboBox>
#include <QLCDNumber>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QWebSettings>

MindMapTrainingWindow::MindMapTrainingWindow(QWidget *parent)
    : BaseReadTrainWindow(parent, false)
{
    construct();
}

MindMapTrainingWindow::MindMapTrainingWindow()
    : BaseReadTrainWindow(nullptr, false)
{
    construct();
}

MindMapTrainingWindow::~MindMapTrainingWindow() = default;

void MindMapTrainingWindow::construct()
{
    // Before initCourses: it selects course 0, which builds the page here.
    pageLayout = new PageLayout(centralArea);
    titleLabel->setText(QStringLiteral("思维导图训练"));
    initCourses(QStringLiteral("思维导图训练"));
}

void MindMapTrainingWindow::timerMainTimeout() {}
void MindMapTrainingWindow::timerEyeJumpTimeout() {}
void MindMapTrainingWindow::timerEyeStopTimeout() {}
void MindMapTrainingWindow::beforeClose() {}
void MindMapTrainingWindow::stopTrain() {}

// The page's script toggles the elements with ids "answer" and "button". getElementById takes the
// first match, and questionHtml comes before both blocks. So the question text must not use either
// id, or its own element would be shown and hidden instead.
QString MindMapTrainingWindow::makeAnswerPage(const QString &questionHtml, const QString &answerHtml)
{
    return questionHtml
           + QStringLiteral("<p></p><div id='button'><p><a style='text-decoration:none;' href='")
           + QStringLiteral("javascript:showAnswer(true);") + QStringLiteral("'>查看参考答案</a></p></div>")
           + QStringLiteral("<div id='answer' style='display:none;'><p><a style='text-decoration:none;' "
                            "href='javascript:showAnswer(false);'>隐藏参考答案</a></p>")
           + answerHtml
           + QStringLiteral("</div><script>function showAnswer(b){if(b){document.getElementById('answer')."
                            "style.display = 'block';document.getElementById('button').style.display = "
                            "'none';}else{document.getElementById('answer').style.display = 'none';"
                            "document.getElementById('button').style.display = 'block';}}</script>");
}

void MindMapTrainingWindow::selectCourse(int index)
{
    // The base handles the choice first, then start() runs the course straight away. The start,
    // pause, paging, font-size and remaining-time controls therefore have no use here and are
    // hidden. Only the chosen course's button is disabled, so any other course can be picked next.
    BaseReadTrainWindow::selectCourse(index);
    start();
    for (int i = 0; i < courseButtons.size(); ++i)
        courseButtons.at(i)->setEnabled(i != index);
    closeButton->setEnabled(true);
    remainDisplay->hide();
    fontSizeChoice->hide();
    nextButton->hide();
    previousButton->hide();
    startButton->hide();
    pauseButton->hide();
}

void MindMapTrainingWindow::startTrain()
{
    // Stops the rhythm timer and clears the old page before the new one is set, so a course switch
    // leaves nothing of the previous course behind.
    rhythmTimer->stop();
    pageLayout->clearPage();
    // Reading pages are no run: closing or Esc asks nothing.
    running = false;

    const QUrl base(QStringLiteral("qrc:/"));
    QWidget *page = nullptr;
    // Course 0 shows the lesson with its section titles as contents, and courses 1 and 2 get one
    // tab per page. Any other index leaves page null, so the layout stays empty.
    if (courseIndex == 0) {
        page = new LocalWebView(MindMapPages::lessonHtml(), MindMapPages::lessonSectionTitles(), base);
        page->setObjectName(QStringLiteral("lessonView"));
    } else if (courseIndex == 1 || courseIndex == 2) {
        auto *tabs = new QTabWidget;
        tabs->setObjectName(QStringLiteral("practiceTabs"));
        tabs->setDocumentMode(true);
        tabs->setTabPosition(QTabWidget::South);
        tabs->tabBar()->setProperty("code", true);
        const QList<MindMapPage> pages = MindMapPages::pagesOfCourse(courseIndex);
        // A mind map wider than the page is drawn at the page's width instead
        // of being cut at its right edge; narrower ones keep their size. The
        // room left beside it is a paragraph's indent or a float's margins.
        const QUrl pictureFit(QStringLiteral("data:text/css;charset=utf-8;base64,")
                              + QString::fromLatin1(
                                  QByteArrayLiteral("img{max-width:calc(100% - 40px);height:auto;}").toBase64()));
        for (const MindMapPage &practice : pages) {
            // Practice tabs get no contents list but share the "qrc:/" base, so relative picture
            // names resolve to resources. Tab titles are padded with two spaces on each side.
            auto *view = new LocalWebView(makeAnswerPage(practice.questionHtml, practice.answerHtml), QStringList(),
                                          base);
            view->settings()->setUserStyleSheetUrl(pictureFit);
            tabs->addTab(view, QStringLiteral("  %1  ").arg(practice.title));
        }
        page = tabs;
    }
    if (page)
        pageLayout->setPage(page);
}
