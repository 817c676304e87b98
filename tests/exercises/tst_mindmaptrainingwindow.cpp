/*
 * Drives the mind-map training window with Qt Test. Each test builds a fresh ExerciseFixture,
 * opens a Window subclass that makes the base window's protected widgets public, and then inspects
 * either the lesson page or the practice tab pages. The inspection goes through the web view's
 * JavaScript bridge. The js, displayOf, loaded and picturesLoaded helpers evaluate script in a
 * view's main frame, so page checks are wrapped in QTRY_ macros until the DOM and images exist.
 * clickElement turns a CSS selector into a real mouse click at the element's centre. init must run
 * before openWindow, and cleanup drops the window before the fixture.
 */
#include "BaseReadTrainWindow.h"
#include "ExerciseFixture.h"
#include "LocalWebView.h"
#include "MindMapPages.h"
#include "MindMapTrainingWindow.h"
#include "PageLayout.h"
#include "PushButton3.h"
#include "PushButton4.h"

#include <QGroupBox>
#include <QLCDNumber>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

#include <memory>

namespace {

// Using-declarations lift protected members of both base classes into public scope, so the tests
// can read the course index, buttons, boxes and page layout without friend access.
class Window : public MindMapTrainingWindow
{
public:
    using BaseReadTrainWindow::closeButton;
    using BaseReadTrainWindow::courseButtons;
    using BaseReadTrainWindow::courseIndex;
    using BaseReadTrainWindow::centralArea;
    using BaseReadTrainWindow::descriptionBox;
    using BaseReadTrainWindow::historyBox;
    using BaseReadTrainWindow::nextButton;
    using BaseReadTrainWindow::pauseButton;
    using BaseReadTrainWindow::previousButton;
    using BaseReadTrainWindow::remainDisplay;
    using BaseReadTrainWindow::startButton;
    using MindMapTrainingWindow::pageLayout;

    // The widget the page layout currently holds. The tests cast it to LocalWebView for course 0
    // and to QTabWidget after a later course is chosen.
    QWidget *page() const { return pageLayout->page(); }
};

QVariant js(QWebView *view, const QString &script)
{
    // Every page query ends here. Callers convert the returned QVariant with toString, toBool,
    // toInt or toList as the script's result needs.
    return view->page()->mainFrame()->evaluateJavaScript(script);
}

QString displayOf(QWebView *view, const QString &id)
{
    // Reads the computed style rather than the inline one, so the inline 'display:none' that
    // #answer starts with and any later change made by showAnswer are both seen.
    return js(view, QStringLiteral("window.getComputedStyle(document.getElementById('%1')).display").arg(id)).toString();
}

bool loaded(QWebView *view, const QString &id)
{
    // Only says the element exists. Pages fill in asynchronously after the view is shown, so
    // callers poll it with QTRY_VERIFY.
    return js(view, QStringLiteral("document.getElementById('%1') != null").arg(id)).toBool();
}

// Every picture of the page has arrived with a size.
bool picturesLoaded(QWebView *view)
{
    // Array.prototype.every returns true on an empty list, so a page with no images passes here;
    // practiceTabs checks the image count separately for that reason. naturalWidth > 0 rejects
    // images that finished loading without any data.
    return js(view, QStringLiteral("Array.prototype.every.call(document.images, function (i) {"
                                   "  return i.complete && i.naturalWidth > 0; })"))
        .toBool();
}

// Brings the element into view, then clicks its middle as the trainee would.
void clickElement(QWebView *view, const QString &selector, bool scroll = true)
{
    // A failing QVERIFY or QCOMPARE here returns from this helper only; the test is marked failed,
    // but the caller goes on.
    QWebElement element = view->page()->mainFrame()->findFirstElement(selector);
    QVERIFY2(!element.isNull(), qPrintable(selector));
    // Callers pass false when they later measure the page's scroll position, so this helper's own
    // scrolling does not mix into the result.
    if (scroll)
        element.evaluateJavaScript(QStringLiteral("this.scrollIntoView(false)"));
    // The box in the view's coordinates, from a fresh layout.
    const QVariantList box = element
                                 .evaluateJavaScript(QStringLiteral("var r = this.getBoundingClientRect();"
                                                                    "[r.left + r.width / 2, r.top + r.height / 2]"))
                                 .toList();
    // getBoundingClientRect is relative to the frame's viewport, which is the view's own
    // coordinate space. toInt truncates, so a box at left 100 and width 41 is clicked at x 120.
    QCOMPARE(box.size(), 2);
    const QPoint at(box.at(0).toInt(), box.at(1).toInt());
    // A point outside the view's rectangle would send the click elsewhere, so an element still off
    // screen fails here instead.
    QVERIFY2(view->rect().contains(at), qPrintable(selector));
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
}

} // namespace

// Each slot opens its own window through openWindow, or builds one itself, on top of the fixture
// that init created.
class TestMindMapTrainingWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answerPageIsJoinedAsGiven();
    void opensOnTheLesson();
    void lessonContentsJumpToTheSections();
    void practiceTabs_data();
    void practiceTabs();
    void practicePagesFitTheScreen_data();
    void practicePagesFitTheScreen();
    void laterCourseReplacesTheTabs();
    void answerLinksPerTab();
    void closingAsksAndRecordsNothing();

private:
    std::unique_ptr<ExerciseFixture> fixture;
    std::unique_ptr<Window> window;
    void openWindow();
    // qobject_cast gives null while the page is still the lesson view, so QVERIFY(tabs()) checks
    // that a course switch actually installed a tab widget.
    QTabWidget *tabs() const { return qobject_cast<QTabWidget *>(window->page()); }
};

void TestMindMapTrainingWindow::init()
{
    // A new fixture per test, so the prompter messages and history counts checked later start from
    // nothing.
    fixture = std::make_unique<ExerciseFixture>();
    QVERIFY(fixture->ok());
    // Web settings are applied before any view is built, so every LocalWebView in the test shares
    // them.
    LocalWebView::applyGlobalSettings();
}

void TestMindMapTrainingWindow::cleanup()
{
    // The window goes first, so it is destroyed while the fixture it was built on still exists.
    window.reset();
    fixture.reset();
}

void TestMindMapTrainingWindow::openWindow()
{
    window = std::make_unique<Window>();
    // A fixed 1280x800 size gives the lesson and tab pages the same geometry on every run.
    window->resize(1280, 800);
    window->show();
    // Clicks and geometry checks need a mapped window; before exposure the web views have no real
    // size.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestMindMapTrainingWindow::answerPageIsJoinedAsGiven()
{
    // Pins the exact markup: question, an empty paragraph, a #button div whose link calls
    // showAnswer(true), a hidden #answer div holding a hide link and the answer, and the
    // showAnswer script that swaps the two divs' display.
    QCOMPARE(MindMapTrainingWindow::makeAnswerPage(QStringLiteral("<p>问</p>"), QStringLiteral("<p>答</p>")),
             QStringLiteral("<p>问</p><p></p><div id='button'><p><a style='text-decoration:none;' "
                            "href='javascript:showAnswer(true);'>查看参考答案</a></p></div><div id='answer' "
                            "style='display:none;'><p><a style='text-decoration:none;' "
                            "href='javascript:showAnswer(false);'>隐藏参考答案</a></p><p>答</p></div><script>function "
                            "showAnswer(b){if(b){document.getElementById('answer').style.display = "
                            "'block';document.getElementById('button').style.display = "
                            "'none';}else{document.getElementById('answer').style.display = "
                            "'none';document.getElementById('button').style.display = 'block';}}</script>"));
}

void TestMindMapTrainingWindow::opensOnTheLesson()
{
    openWindow();
    // A new window starts on course 0, the lesson page, not in a timed run, and with only its own
    // course button disabled.
    QCOMPARE(window->courseIndex, 0);
    auto *lesson = qobject_cast<LocalWebView *>(window->page());
    QVERIFY(lesson);
    QVERIFY(lesson->isVisible());
    QVERIFY(!window->descriptionBox->isVisible());
    QVERIFY(!window->historyBox->isVisible());
    QVERIFY(!window->running);
    // The chosen course cannot be chosen again; the others can.
    QVERIFY(!window->courseButtons.at(0)->isEnabled());
    QVERIFY(window->courseButtons.at(1)->isEnabled() && window->courseButtons.at(2)->isEnabled());
    QVERIFY(window->closeButton->isEnabled());
    // None of the timing or paging controls apply to this window, so all five stay hidden.
    for (QWidget *hidden : QList<QWidget *>{window->remainDisplay, window->nextButton, window->previousButton,
                                            window->startButton, window->pauseButton})
        QVERIFY(!hidden->isVisible());
    // The lesson fills in asynchronously: first its #leftfloat contents panel, then every picture,
    // then exactly eight images whose src begins with 'xljt/'.
    QTRY_VERIFY(loaded(lesson, QStringLiteral("leftfloat")));
    QTRY_VERIFY(picturesLoaded(lesson));
    QCOMPARE(js(lesson, QStringLiteral("document.querySelectorAll(\"img[src^='xljt/']\").length")).toInt(), 8);
}

void TestMindMapTrainingWindow::lessonContentsJumpToTheSections()
{
    openWindow();
    auto *lesson = qobject_cast<LocalWebView *>(window->page());
    QTRY_VERIFY(loaded(lesson, QStringLiteral("leftfloat")));
    // The contents panel must hold five links pointing to #a1 through #a5, titled in order by
    // MindMapPages::lessonSectionTitles.
    const QWebElementCollection links = lesson->page()->mainFrame()->findAllElements(QStringLiteral("#leftfloat a"));
    QCOMPARE(links.count(), 5);
    const QStringList titles = MindMapPages::lessonSectionTitles();
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(links.at(i).attribute(QStringLiteral("href")), QStringLiteral("#a%1").arg(i + 1));
        QCOMPARE(links.at(i).toPlainText(), titles.at(i));
    }
    // The third entry brings the third section's heading to the top.
    clickElement(lesson, QStringLiteral("#leftimage img"), false);
    // Clicking the #leftimage picture without scrolling opens the contents panel; its computed
    // display turns to block.
    QTRY_COMPARE(displayOf(lesson, QStringLiteral("leftfloat")), QStringLiteral("block"));
    clickElement(lesson, QStringLiteral("#leftfloat a[href='#a3']"), false);
    const QWebElement anchor = lesson->page()->mainFrame()->findFirstElement(QStringLiteral("a[name='a3']"));
    // The jump is done once the frame has scrolled at all. It must land within 60 pixels of the a3
    // anchor; an anchor at 1200 accepts any scroll from 1141 to 1259.
    QTRY_VERIFY(lesson->page()->mainFrame()->scrollPosition().y() > 0);
    QVERIFY(qAbs(lesson->page()->mainFrame()->scrollPosition().y() - anchor.geometry().top()) < 60);
}

void TestMindMapTrainingWindow::practiceTabs_data()
{
    QTest::addColumn<int>("course");
    QTest::addColumn<QStringList>("titles");

    // Course 1 yields three tabs and course 2 ten, titled in the order MindMapPages::pagesOfCourse
    // returns their pages.
    QTest::newRow("basic") << 1
                           << QStringList{"《思维导图作笔记的好处》", "《高效速读记忆的重要性》", "《快速阅读的生理基础》"};
    QTest::newRow("practice") << 2
                              << QStringList{"《洪水中的神父》", "《领导的影响力来自哪里》", "《新道路交通安全法解读》",
                                             "《林肯轿车将十岁女童拖出3000米致死》", "《老年人的合理营养》",
                                             "《安利如何打造自己的品牌》", "《甲申年的中国外交》",
                                             "《2005，中国走进和谐社会》", "《把木梳卖给和尚》",
                                             "《四龄童家门口被绑走》"};
}

void TestMindMapTrainingWindow::practiceTabs()
{
    QFETCH(int, course);
    QFETCH(QStringList, titles);

    openWindow();
    // The clicked course becomes current and its button is disabled, while the lesson's button
    // becomes usable again.
    window->courseButtons.at(course)->click();
    QCOMPARE(window->courseIndex, course);
    QVERIFY(!window->courseButtons.at(course)->isEnabled());
    QVERIFY(window->courseButtons.at(0)->isEnabled());
    QVERIFY(tabs());
    // The tabs sit at the bottom in document mode, and the tab bar carries a true "code" property.
    QCOMPARE(tabs()->tabPosition(), QTabWidget::South);
    QVERIFY(tabs()->documentMode());
    QCOMPARE(tabs()->tabBar()->property("code").toBool(), true);
    QCOMPARE(tabs()->count(), titles.size());
    const QList<MindMapPage> pages = MindMapPages::pagesOfCourse(course);
    for (int i = 0; i < titles.size(); ++i) {
        // Tab captions are padded with two spaces on each side of the title.
        QCOMPARE(tabs()->tabText(i), QStringLiteral("  %1  ").arg(titles.at(i)));
        auto *view = qobject_cast<LocalWebView *>(tabs()->widget(i));
        QVERIFY(view);
        // Each tab's view holds the shared style frame followed by makeAnswerPage of the matching
        // page, so the order of tabs follows pagesOfCourse.
        QCOMPARE(view->document(), LocalWebView::styleFrame()
                                       + MindMapTrainingWindow::makeAnswerPage(pages.at(i).questionHtml,
                                                                               pages.at(i).answerHtml));
    }
    // Every picture of every page arrives, the hidden reference map too.
    for (int i = 0; i < tabs()->count(); ++i) {
        // Each tab is made current before its page and pictures are awaited. The length check
        // below catches a page with no images, which picturesLoaded alone would pass.
        tabs()->setCurrentIndex(i);
        auto *view = qobject_cast<LocalWebView *>(tabs()->widget(i));
        QTRY_VERIFY(loaded(view, QStringLiteral("answer")));
        QTRY_VERIFY2(picturesLoaded(view), qPrintable(titles.at(i)));
        QVERIFY(js(view, QStringLiteral("document.images.length")).toInt() >= 1);
    }
}

void TestMindMapTrainingWindow::practicePagesFitTheScreen_data()
{
    QTest::addColumn<int>("course");
    QTest::addColumn<QSize>("screen");
    // Three screen sizes times two courses make six rows, named for example "practice 1366x768".
    for (const QSize &screen : {QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)}) {
        const QByteArray size = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height());
        QTest::newRow("basic " + size) << 1 << screen;
        QTest::newRow("practice " + size) << 2 << screen;
    }
}

void TestMindMapTrainingWindow::practicePagesFitTheScreen()
{
    QFETCH(int, course);
    QFETCH(QSize, screen);
    // Built here instead of in openWindow, so the window takes the row's screen size instead of
    // 1280x800.
    window = std::make_unique<Window>();
    window->resize(screen);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->courseButtons.at(course)->click();
    QVERIFY(tabs());
    // Flushes the layout requests that the new tab widget queued, so the geometry measured below
    // is final.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    // The window must not have grown past the screen to fit its content's minimum size.
    QCOMPARE(window->size(), screen);

    // The page, its text and its tab bar lie inside the drill area: none
    // runs past its right or bottom edge.
    QWidget *area = window->centralArea;
    // Maps a widget's rectangle into central-area coordinates, so containment can be checked
    // against area->rect().
    const auto inArea = [area](QWidget *widget) {
        return QRect(widget->mapTo(area, QPoint(0, 0)), widget->size());
    };
    QVERIFY2(area->rect().contains(inArea(tabs())), qPrintable(QStringLiteral("%1 %2").arg(inArea(tabs()).width()).arg(area->width())));
    QVERIFY(area->rect().contains(inArea(tabs()->currentWidget())));
    QTabBar *bar = tabs()->tabBar();
    QVERIFY(area->rect().contains(inArea(bar)));
    // Each answer's mind map lies whole across its page, and one that fits
    // keeps its own size.
    for (int i = 0; i < tabs()->count(); ++i) {
        // The answer is revealed and scrolled to the top before its images are measured. Each
        // image reports its left, right, rendered width and natural width.
        tabs()->setCurrentIndex(i);
        auto *view = qobject_cast<QWebView *>(tabs()->currentWidget());
        QTRY_VERIFY(loaded(view, QStringLiteral("answer")));
        QTRY_VERIFY(picturesLoaded(view));
        js(view, QStringLiteral("showAnswer(true); document.getElementById('answer').scrollIntoView(true);"));
        const QVariantList pictures =
            js(view, QStringLiteral("Array.prototype.map.call(document.getElementById('answer')"
                                    ".getElementsByTagName('img'), function (i) { var r = i.getBoundingClientRect();"
                                    " return [r.left, r.right, i.width, i.naturalWidth]; })"))
                .toList();
        QVERIFY(!pictures.isEmpty());
        const int pageWidth = js(view, QStringLiteral("document.documentElement.clientWidth")).toInt();
        // clientWidth leaves out a vertical scroll bar, so it can be smaller than the view but
        // never larger.
        QVERIFY(pageWidth > 0 && pageWidth <= view->width());
        for (const QVariant &picture : pictures) {
            const QVariantList r = picture.toList();
            const QString where = QStringLiteral("tab %1: %2..%3 of %4").arg(i).arg(r.at(0).toDouble()).arg(r.at(1).toDouble()).arg(pageWidth);
            QVERIFY2(r.at(0).toDouble() >= 0 && r.at(1).toDouble() <= pageWidth, qPrintable(where));
            // A map that fits with room to spare must show at its natural width. With pageWidth
            // 1000, a 900-wide map gives 940 ≤ 984 and must stay at 900; a 950-wide one gives 990
            // > 984 and may be scaled down.
            if (r.at(3).toInt() + 40 <= pageWidth - 16)
                QCOMPARE(r.at(2).toInt(), r.at(3).toInt());
        }
    }
    // A tab the bar has no room for is reached with its arrows, never cut
    // off at the page's edge.
    const QRect lastTab = bar->tabRect(bar->count() - 1);
    // Only when the last tab runs past the bar's width must scroll arrows be in use, each visible
    // and wholly inside the bar.
    if (lastTab.right() >= bar->width()) {
        QVERIFY(bar->usesScrollButtons());
        const QList<QToolButton *> arrows = bar->findChildren<QToolButton *>();
        QVERIFY(!arrows.isEmpty());
        for (QToolButton *arrow : arrows)
            QVERIFY(arrow->isVisible() && bar->rect().contains(arrow->geometry()));
    }
}

void TestMindMapTrainingWindow::laterCourseReplacesTheTabs()
{
    openWindow();
    // QPointer turns null when its widget is deleted, which is how the test tells deleted pages
    // from hidden ones.
    QPointer<QWidget> lesson = window->page();
    window->courseButtons.at(2)->click();
    QPointer<QTabWidget> practice = tabs();
    QCOMPARE(practice->count(), 10);
    window->courseButtons.at(1)->click();
    QCOMPARE(tabs()->count(), 3);
    // After two course switches the layout still holds exactly one page.
    QCOMPARE(window->pageLayout->count(), 1);
    // The old pages are gone, not merely hidden.
    QTRY_VERIFY(practice.isNull());
    // The tab widget is awaited with QTRY because its deletion may be deferred. By then the lesson
    // view must already be gone.
    QVERIFY(lesson.isNull());
}

void TestMindMapTrainingWindow::answerLinksPerTab()
{
    openWindow();
    window->courseButtons.at(2)->click();
    // Course 2's first two tabs are compared, to show that each page has its own answer state.
    auto *first = qobject_cast<LocalWebView *>(tabs()->widget(0));
    auto *second = qobject_cast<LocalWebView *>(tabs()->widget(1));
    QTRY_VERIFY(loaded(first, QStringLiteral("answer")));
    QCOMPARE(displayOf(first, QStringLiteral("answer")), QStringLiteral("none"));

    // The #button link reveals the answer: #answer turns to block, #button turns to none, and the
    // answer text appears.
    clickElement(first, QStringLiteral("#button a"));
    QTRY_COMPARE(displayOf(first, QStringLiteral("answer")), QStringLiteral("block"));
    QCOMPARE(displayOf(first, QStringLiteral("button")), QStringLiteral("none"));
    QVERIFY(first->page()->mainFrame()->findFirstElement(QStringLiteral("#answer")).toPlainText().contains(
        QStringLiteral("1、答案：")));

    // The other tab keeps its own state.
    tabs()->setCurrentIndex(1);
    // The second tab, never touched, still shows its button and hides its answer.
    QTRY_VERIFY(loaded(second, QStringLiteral("answer")));
    QCOMPARE(displayOf(second, QStringLiteral("answer")), QStringLiteral("none"));
    QCOMPARE(displayOf(second, QStringLiteral("button")), QStringLiteral("block"));

    tabs()->setCurrentIndex(0);
    // The first link inside #answer is the hide link; it restores the starting state.
    clickElement(first, QStringLiteral("#answer a"));
    QTRY_COMPARE(displayOf(first, QStringLiteral("answer")), QStringLiteral("none"));
    QCOMPARE(displayOf(first, QStringLiteral("button")), QStringLiteral("block"));
}

void TestMindMapTrainingWindow::closingAsksAndRecordsNothing()
{
    openWindow();
    // Two course switches and a close. No prompt is shown, no history is written for any of the
    // three course ids, and the shared running flag stays false.
    window->courseButtons.at(2)->click();
    window->courseButtons.at(1)->click();
    window->closeButton->click();
    QVERIFY(!window->isVisible());
    QCOMPARE(fixture->prompter.messages().size(), 0);
    for (int course = 0; course < 3; ++course)
        QCOMPARE(fixture->historyCount(TrainingFixture::courseId(QStringLiteral("思维导图训练"), course)), 0);
    QVERIFY(!BaseReadTrainWindow::trainingRunning);
}

QTEST_MAIN(TestMindMapTrainingWindow)
#include "tst_mindmaptrainingwindow.moc"
