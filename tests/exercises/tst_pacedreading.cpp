/*
 * Exercises the paced-reading drill. HoriVertReadBaseWindow lights one glance group of text at a
 * time on a TextContentBrowser, and ReadCombatWindow is the practice window built on it. ReadProbe
 * and CombatProbe expose their protected members, and ReadProbe replaces the time-over and
 * article-end rules with a flag and a counter. Timers are never left to fire: jump and fixate call
 * the eye-jump and eye-stop slots directly and stop the timer each slot started, so every tick
 * happens in test order, and begin starts a run the same way. The fixture supplies stored
 * articles, a scripted prompter, a clock and recorded sounds.
 */
#include "AppConst.h"
#include "Article.h"
#include "ArticleService.h"
#include "CheckBox.h"
#include "ExerciseFixture.h"
#include "HoriVertReadBaseWindow.h"
#include <QTextLayout>
#include "ReadCombatWindow.h"
#include "SpeedLevelTable.h"
#include "SpeedLevels.h"
#include "TextContentBrowser.h"
#include "TrainHistory.h"
#include "TrainHistoryService.h"
#include "TrainItem.h"
#include "User.h"
#include "UserService.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Category names passed to the fixture's articleIds. The drill's material comes from the last two;
// own articles come from the first.
const QString ownCategory = QStringLiteral("自选类");
const QString readingCategory = QStringLiteral("阅读类");
const QString shortCategory = QStringLiteral("短篇类");

// The paced reading base with the end rules a test sets; the frame's
// members public.
class ReadProbe : public HoriVertReadBaseWindow
{
public:
    // Defaults allow the double-click page-down and leave articles unused; the courses are set up
    // at construction.
    explicit ReadProbe(bool pageDown = true, bool useArticles = false)
        : HoriVertReadBaseWindow(nullptr, pageDown, useArticles)
    {
        initCourses(QStringLiteral("速读实战"));
    }

    // Time is up only when a test sets the flag, so a run never ends on the clock by accident.
    bool checkTrainTimeOver() override { return timeOver; }
    // Counts article ends and reports them handled, so reaching the end of the text is observable
    // without loading another article.
    bool handleArticleEnd() override
    {
        ++articleEnds;
        return true;
    }

    bool timeOver = false;
    int articleEnds = 0;

    using BaseReadTrainWindow::centralArea;
    using BaseReadTrainWindow::charsPerLineSpin;
    using BaseReadTrainWindow::eyeJumpTime;
    using BaseReadTrainWindow::eyeJumpTimer;
    using BaseReadTrainWindow::eyeStopTime;
    using BaseReadTrainWindow::eyeStopTimer;
    using BaseReadTrainWindow::fontSizeChoice;
    using BaseReadTrainWindow::lineCountSpin;
    using BaseReadTrainWindow::mainTimer;
    using BaseReadTrainWindow::promptSoundOption;
    using BaseReadTrainWindow::rhythmSoundOption;
    using BaseReadTrainWindow::rightColumn;
    using BaseReadTrainWindow::selfArticleOption;
    using HoriVertReadBaseWindow::layoutArticleText;
    using HoriVertReadBaseWindow::showNewText;
};

class CombatProbe : public ReadCombatWindow
{
public:
    CombatProbe()
        : ReadCombatWindow(nullptr)
    {
    }

    using BaseReadTrainWindow::centralArea;
    using BaseReadTrainWindow::charsPerLineSpin;
    using BaseReadTrainWindow::clickBriefButton;
    using BaseReadTrainWindow::courseItems;
    using BaseReadTrainWindow::currentArticle;
    using BaseReadTrainWindow::currentSelfArticle;
    using BaseReadTrainWindow::eyeJumpTime;
    using BaseReadTrainWindow::eyeJumpTimer;
    using BaseReadTrainWindow::eyeStopTime;
    using BaseReadTrainWindow::eyeStopTimer;
    using BaseReadTrainWindow::fontSizeChoice;
    using BaseReadTrainWindow::lineCountSpin;
    using BaseReadTrainWindow::mainTimer;
    using BaseReadTrainWindow::selfArticleIndex;
    using BaseReadTrainWindow::selfArticleList;
    using BaseReadTrainWindow::selfArticleOption;
};

QString lit(const QTextCursor &cursor)
{
    // selectedText marks line breaks as U+2029, which is removed so a lit group compares as plain
    // characters.
    return cursor.selectedText().remove(QChar::ParagraphSeparator);
}

// Lines of a lit vertical group: the line breaks it holds.
int litLines(const QTextCursor &cursor)
{
    // Counts the U+2029 breaks inside the selection; verticalGroups expects that count to equal
    // the lines of each group.
    return cursor.selectedText().count(QChar::ParagraphSeparator);
}

QString foreground(QTextDocument *document, int position)
{
    // A cursor's charFormat describes the character before it, so the cursor is placed one past
    // position to read that character's colour, upper-cased to match "#0000FF".
    QTextCursor cursor(document);
    cursor.setPosition(position + 1);
    return cursor.charFormat().foreground().color().name(QColor::HexRgb).toUpper();
}

std::unique_ptr<Article> storedArticle(int id)
{
    // The service returns a raw pointer; wrapping it makes each caller own and free the article.
    return std::unique_ptr<Article>(ArticleService().getArticleById(id));
}

// n characters of running Chinese text in lines of 30.
QString chineseText(int n)
{
    // Every 31st character (i % 31 == 30) is a line break, giving 30 characters per line: n = 62
    // gives characters 0 to 29, a break, characters 31 to 60 and a final break. The word cycle
    // skips the characters that breaks replace.
    const QString words = QStringLiteral("小河边的柳树发芽了孩子们站在石桥上看水里的鱼游来游去老渔夫划着船慢慢往上游去");
    QString text;
    text.reserve(n);
    for (int i = 0; text.size() < n; ++i)
        text.append((i % 31 == 30) ? QChar(u'\n') : words.at(i % words.size()));
    return text;
}

// One eye-jump tick called directly; the eye-stop timer it started is
// stopped, so that no real timer runs a tick meanwhile. Whether it had
// started.
template<typename W>
bool jump(W &window)
{
    // Called directly on the slot. The eye-stop timer it may start is stopped again, and whether
    // it started tells the caller if the run went on.
    window.timerEyeJumpTimeout();
    const bool started = window.eyeStopTimer->isActive();
    window.eyeStopTimer->stop();
    return started;
}

// One eye-stop tick, likewise.
template<typename W>
bool fixate(W &window)
{
    // The mirror of jump: whether the eye-jump timer restarted shows the run is still reading.
    window.timerEyeStopTimeout();
    const bool started = window.eyeJumpTimer->isActive();
    window.eyeJumpTimer->stop();
    return started;
}

// Starts a run whose eye timer is then driven by hand.
template<typename W>
bool begin(W &window)
{
    // start arms the eye-jump timer; stopping it hands every tick to the test.
    const bool started = window.start();
    window.eyeJumpTimer->stop();
    return started;
}

} // namespace

class TestPacedReading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void built();
    void glanceGroups_data();
    void glanceGroups();
    void verticalGroups_data();
    void verticalGroups();
    void feedAndTopUp();
    void layoutFromSettings();
    void onlyWholeLinesShow_data();
    void onlyWholeLinesShow();
    void scrollStopsAtALine();
    void highlightOption();
    void pageDown_data();
    void pageDown();
    void browserSwallowsInput();

    void spinValuesPerCourseAndLevel_data();
    void spinValuesPerCourseAndLevel();
    void timeUpMidPageRecordsAtPageEnd();
    void timeUpAtTextEnd();
    void canStart_data();
    void canStart();
    void nextArticleAtTextEnd();
    void noReadingTextLeft();

    void ownArticleStoppedHalfway();
    void ownArticleReadToTheEnd();
    void emptyOwnArticleSkipped();
    void noOwnTextAtAll();
    void testArticleLeavesOwnBookmarkAlone();
    void stopDuringBlankSkipping();

private:
    // A shown probe with a wide reading area holding `text`, running.
    std::unique_ptr<ReadProbe> readyProbe(const QString &text, bool horizontal, int charsPerLine);
    // A shown practice window whose own list was filled.
    std::unique_ptr<CombatProbe> combatWindow();
    // Ticks until the run ends or the limit; returns the ticks made.
    int tickUntilStopped(CombatProbe *window, int limit);

    // Gives every article the drill draws from this text.
    bool setEveryDrillText(const QString &text);

    // Recreated in init for every test; cleanup checks it after deferred deletions have run.
    std::unique_ptr<ExerciseFixture> m_fixture;
};

bool TestPacedReading::setEveryDrillText(const QString &text)
{
    // Overwrites every reading and short article. It stops at the first failed update and reports
    // false.
    ArticleService service;
    for (int id : m_fixture->training.articleIds(readingCategory) + m_fixture->training.articleIds(shortCategory)) {
        auto article = storedArticle(id);
        article->setContent(text);
        if (!service.updateArticle(article.get()))
            return false;
    }
    return true;
}

void TestPacedReading::initTestCase()
{
    // Test windows are closed and destroyed mid-run; this keeps that from ending the application.
    QApplication::setQuitOnLastWindowClosed(false);
    // Fixing the scale at 1.0 makes the pixel sizes and margins checked below the same on any
    // display.
    AppConst::setDpiScaleOverride(1.0);
}

void TestPacedReading::init()
{
    m_fixture = std::make_unique<ExerciseFixture>();
    QVERIFY(m_fixture->ok());
}

void TestPacedReading::cleanup()
{
    // Runs pending deleteLater deletions while the fixture still exists, then requires every
    // answer scripted into the prompter to have been used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (m_fixture)
        QCOMPARE(m_fixture->prompter.pendingAnswers(), 0);
    m_fixture.reset();
}

std::unique_ptr<ReadProbe> TestPacedReading::readyProbe(const QString &text, bool horizontal, int charsPerLine)
{
    // Sets the run state by hand instead of calling start. With a fixed 1000x600 area and 20-pixel
    // lines the glance geometry is predictable; showNewText loads the text.
    auto probe = std::make_unique<ReadProbe>();
    probe->resize(1400, 900);
    probe->show();
    probe->centralArea->show();
    probe->running = true;
    probe->horizontal = horizontal;
    probe->charsPerLine = charsPerLine;
    probe->readingArea->setFixedSize(1000, 600);
    probe->lineHeight = 20;
    probe->showNewText(text);
    QCoreApplication::processEvents();
    return probe;
}

std::unique_ptr<CombatProbe> TestPacedReading::combatWindow()
{
    auto window = std::make_unique<CombatProbe>();
    window->resize(1400, 900);
    window->show();
    // Advances the fixture clock before any run starts.
    m_fixture->clock.advance(10);
    return window;
}

int TestPacedReading::tickUntilStopped(CombatProbe *window, int limit)
{
    // A tick may end the run or destroy the window; the QPointer stops the loop instead of
    // touching a deleted object. Only complete jump-and-fixate pairs are counted.
    QPointer<CombatProbe> alive(window);
    int ticks = 0;
    while (alive && alive->running && ticks < limit) {
        jump(*alive);
        if (!alive || !alive->running)
            break;
        fixate(*alive);
        ++ticks;
    }
    return ticks;
}

void TestPacedReading::built()
{
    // false turns off page-down. The checks pin the construction defaults: horizontal, empty text,
    // grey dim and blue highlight colours, the hidden highlight box at index 3 of the right
    // column, and the layout spins hidden.
    ReadProbe probe(false);
    QVERIFY(probe.horizontal);
    QVERIFY(probe.articleText.isEmpty());
    QVERIFY(!probe.pageDownAllowed);
    QCOMPARE(probe.dimColour, QStringLiteral("#DFDFDF"));
    QCOMPARE(probe.highlightColour, QStringLiteral("#0000FF"));
    QCOMPARE(probe.readingArea->parentWidget(), probe.centralArea);
    QVERIFY(!probe.readingArea->isWheelEnabled());
    QCOMPARE(probe.highlightCheck->text(), QStringLiteral("醒目显示文章"));
    QVERIFY(probe.highlightCheck->isHidden());
    QCOMPARE(probe.highlightCheck->objectName(), QStringLiteral("highlightCheck"));
    QCOMPARE(probe.rightColumn->indexOf(probe.highlightCheck), 3);
    QVERIFY(!probe.promptSoundOption->isHidden());
    QVERIFY(!probe.rhythmSoundOption->isHidden());
    QVERIFY(!probe.fontSizeChoice->isHidden());
    QVERIFY(probe.lineCountSpin->isHidden() && probe.charsPerLineSpin->isHidden());
    QVERIFY(!probe.testArticle);
}

void TestPacedReading::glanceGroups_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QList<int>>("usedLines");

    // Five characters per line. A closing mark right after a full group is pulled into it, so the
    // first row lights seven characters.
    const QString five = QStringLiteral("一二三四五");
    QTest::newRow("”， at 6-7") << five + QStringLiteral("”，七八九")
                               << QStringList{five + QStringLiteral("”，"), QStringLiteral("七八九")} << QList<int>{1, 2};
    QTest::newRow("。 at 6") << five + QStringLiteral("。六七")
                            << QStringList{five + QStringLiteral("。"), QStringLiteral("六七")} << QList<int>{1, 2};
    QTest::newRow("no mark") << five + QStringLiteral("六七") << QStringList{five, QStringLiteral("六七")}
                             << QList<int>{1, 2};
    // A group stops at a line break, and a long line is cut at five. usedLines is compared after
    // each jump: 2, 2, then 3.
    QTest::newRow("cut at the line end")
        << QStringLiteral("一二三\n四五六七八九")
        << QStringList{QStringLiteral("一二三"), QStringLiteral("四五六七八"), QStringLiteral("九")} << QList<int>{2, 2, 3};
    // Marks that start the next line are not pulled back; they form their own group.
    QTest::newRow("mark past the line end")
        << QStringLiteral("一二三四五\n”，")
        << QStringList{five, QStringLiteral("”，")} << QList<int>{1, 3};
    // Blanks are never lit, and skipped line breaks still count: two empty lines take usedLines
    // from 1 to 4.
    QTest::newRow("blanks never lit") << five + QStringLiteral("  \t六七") << QStringList{five, QStringLiteral("六七")}
                                      << QList<int>{1, 2};
    QTest::newRow("line breaks counted") << five + QStringLiteral("\n\n六七") << QStringList{five, QStringLiteral("六七")}
                                         << QList<int>{1, 4};
}

void TestPacedReading::glanceGroups()
{
    QFETCH(QString, text);
    QFETCH(QStringList, groups);
    QFETCH(QList<int>, usedLines);

    // Each jump lights the next group in the highlight colour.
    auto probe = readyProbe(text, true, 5);
    QStringList seen;
    QList<int> lines;
    for (int i = 0; i < groups.size(); ++i) {
        jump(*probe);
        seen << lit(probe->readCursor);
        lines << probe->usedLines;
        QCOMPARE(foreground(probe->readingArea->document(), probe->readCursor.selectionStart()),
                 QStringLiteral("#0000FF"));
    }
    QCOMPARE(seen, groups);
    QCOMPARE(lines, usedLines);
    // The last group reached the end of the text.
    QCOMPARE(probe->readCursor.position(), probe->guardCursor.position());
    // At the guard position the next eye stop reports the article's end exactly once.
    fixate(*probe);
    QCOMPARE(probe->articleEnds, 1);
}

void TestPacedReading::verticalGroups_data()
{
    QTest::addColumn<int>("linesFit");
    QTest::addColumn<QList<int>>("groupLines");

    // Three lines per glance: 10 lines give groupsPerPage (10 + 2) / 3 = 4 with a last group of 10
    // % 3 = 1, so groups of 3, 3, 3, 1. Nine lines give three full groups and no partial one.
    QTest::newRow("10 lines at 3") << 10 << QList<int>{3, 3, 3, 1};
    QTest::newRow("9 lines at 3") << 9 << QList<int>{3, 3, 3};
}

void TestPacedReading::verticalGroups()
{
    QFETCH(int, linesFit);
    QFETCH(QList<int>, groupLines);

    QStringList lines;
    // Each line is three characters plus a break, so a page of linesFit lines spans 4 × linesFit
    // characters.
    for (int i = 0; i < 30; ++i)
        lines << QStringLiteral("行%1").arg(i, 2, 10, QLatin1Char('0'));
    auto probe = readyProbe(lines.join(QLatin1Char('\n')), false, 10);
    // The layout's numbers for an area of linesFit lines.
    probe->linesPerGlance = 3;
    // These fields stand in for what layoutArticleText would derive. The area is given linesFit
    // lines of 20 pixels plus the 4-pixel bottom margin.
    probe->lineHeight = 20;
    probe->bottomMargin = 4;
    probe->groupsPerPage = (linesFit + 2) / 3;
    probe->lastGroupLines = linesFit % 3;
    probe->glanceIndex = 0;
    probe->readingArea->setFixedHeight(linesFit * 20 + 4);
    // The main timer runs for a minute, as during a real run.
    probe->mainTimer->start(60000);

    QList<int> seen;
    for (int i = 0; i < groupLines.size(); ++i) {
        jump(*probe);
        seen << litLines(probe->readCursor);
        const bool lastOfPage = i == groupLines.size() - 1;
        // Only the last group of the page fills it, and every eye stop must restart the eye jump,
        // including the one that turns the page.
        QCOMPARE(probe->pageFull(), lastOfPage);
        QVERIFY(fixate(*probe));
    }
    QCOMPARE(seen, groupLines);
    // The page turned: the unread text starts at the top.
    QCOMPARE(probe->readCursor.position(), 0);
    // After the turn the area begins with line linesFit, and both the read position and page
    // offset equal 4 × linesFit; with 10 lines that is 40.
    QCOMPARE(probe->usedLines, 0);
    QVERIFY(probe->readingArea->toPlainText().startsWith(QStringLiteral("行%1").arg(linesFit, 2, 10, QLatin1Char('0'))));
    QCOMPARE(probe->readPosition, linesFit * 4);
    QCOMPARE(probe->pageOffset, linesFit * 4);
}

void TestPacedReading::feedAndTopUp()
{
    // A 12,000-character article is fed 10,000 characters at a time; feedOffset marks where the
    // feed stopped.
    const QString article = chineseText(12000);
    auto probe = readyProbe(QString(), true, 5);
    probe->articleText = article;
    probe->showNewText(article);
    QCOMPARE(probe->readingArea->toPlainText().size(), 10000);
    QCOMPARE(probe->feedOffset, 10000);
    probe->mainTimer->start(60000);

    // A page that ends at 4000: 6000 left, no top-up.
    probe->readCursor.setPosition(3990);
    // The selection ends the page at 4000, and usedLines 1000 forces the page to count as full.
    // Dropping the read part leaves 6000 characters, and no more is added.
    probe->readCursor.setPosition(4000, QTextCursor::KeepAnchor);
    probe->guardCursor.setPosition(4100);
    probe->usedLines = 1000;
    fixate(*probe);
    QCOMPARE(probe->readingArea->toPlainText().size(), 6000);
    QCOMPARE(probe->feedOffset, 10000);
    QCOMPARE(probe->readPosition, 4000);
    QVERIFY(probe->readingArea->toPlainText() == article.mid(4000, 6000));

    // The next ends at 1500 (5500 into the article): 4500 left, and the
    // remaining 2000 of the article are appended.
    probe->eyeJumpTimer->stop();
    // The next page ends 1500 into the area, 5500 into the article. The area keeps its last 4500
    // characters and gains the article's remaining 2000, giving 6500.
    probe->readCursor.setPosition(1490);
    probe->readCursor.setPosition(1500, QTextCursor::KeepAnchor);
    probe->guardCursor.setPosition(1600);
    probe->usedLines = 1000;
    fixate(*probe);
    QCOMPARE(probe->readPosition, 5500);
    QCOMPARE(probe->pageOffset, 5500);
    QCOMPARE(probe->readingArea->toPlainText(), article.mid(5500));
    QCOMPARE(probe->readingArea->toPlainText().size(), 6500);
    QCOMPARE(probe->feedOffset, 15500);

    // Reading on counts from the article's start.
    probe->eyeJumpTimer->stop();
    // Positions stay absolute: readPosition is pageOffset plus the cursor's place on the page.
    jump(*probe);
    fixate(*probe);
    QCOMPARE(probe->readPosition, 5500 + probe->readCursor.position());
    QVERIFY(probe->readCursor.position() > 0);
}

void TestPacedReading::onlyWholeLinesShow_data()
{
    // 3 screens × 2 directions × 2 font sizes make 12 rows.
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("points");
    for (const QSize &screen : {QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)})
        for (bool horizontal : {true, false})
            for (int points : {12, 20}) {
                const QString name = QStringLiteral("%1x%2 %3 %4pt")
                                         .arg(screen.width())
                                         .arg(screen.height())
                                         .arg(horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical"))
                                         .arg(points);
                QTest::newRow(qPrintable(name)) << screen << horizontal << points;
            }
}

void TestPacedReading::onlyWholeLinesShow()
{
    QFETCH(QSize, screen);
    QFETCH(bool, horizontal);
    QFETCH(int, points);

    // Every drill article gets 8000 characters, so whichever one the run picks fills more than a
    // page.
    QVERIFY(setEveryDrillText(chineseText(8000)));
    // A run of the paced reading as the trainee starts it.
    auto window = combatWindow();
    // Resized and relaid out before the course and font are chosen, so the run's layout sees the
    // row's screen.
    window->resize(screen);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Course 0 reads horizontally and course 1 vertically, as the check after begin confirms.
    window->clickBriefButton(horizontal ? 0 : 1);
    window->fontSizeChoice->setCurrentIndex(window->fontSizeChoice->findData(points));
    QVERIFY(begin(*window));
    QCOMPARE(window->horizontal, horizontal);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();

    // Every line of the page lies wholly inside the part of the view that
    // shows text or wholly below it.
    TextContentBrowser *area = window->readingArea;
    // wholeLinesHeight is where the last whole line ends. It may not exceed the viewport; below it
    // the view must stay empty.
    QTextDocument *document = area->document();
    const int viewHeight = area->wholeLinesHeight();
    QVERIFY(viewHeight <= area->viewport()->height());
    int whole = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QRectF blockRect = document->documentLayout()->blockBoundingRect(block);
        QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QRectF line = layout->lineAt(i).rect().translated(blockRect.topLeft());
            // Line boxes of two paragraphs may overlap by a fraction of a
            // pixel, never by the ink of a character.
            QVERIFY2(line.bottom() <= viewHeight + 0.5 || line.top() >= viewHeight - 1,
                     qPrintable(QStringLiteral("a line from %1 to %2, the text shows down to %3")
                                    .arg(line.top()).arg(line.bottom()).arg(viewHeight)));
            // Lines are counted as whole with half a pixel of slack, matching the tolerance of the
            // check above. At least three must show.
            if (line.bottom() <= viewHeight + 0.5)
                ++whole;
        }
    }
    QVERIFY2(whole >= 3, qPrintable(QString::number(whole)));
    // And nothing of the next line is painted: below that the view shows
    // the stage's grey alone.
    QImage painted(area->viewport()->size(), QImage::Format_ARGB32);
    // The viewport is rendered onto a transparent image; any pixel below the whole-lines height
    // that is not fully transparent is ink from a cut line.
    painted.fill(Qt::transparent);
    area->viewport()->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int y = viewHeight; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            QVERIFY2(qAlpha(painted.pixel(x, y)) == 0, qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
    // The text keeps its margin from the stage's edges.
    const QRect view(area->viewport()->mapTo(window->centralArea, QPoint(0, 0)), area->viewport()->size());
    // The viewport keeps at least 8 pixels from the central area's left, top and right edges.
    QVERIFY(view.left() >= 8);
    QVERIFY(view.top() >= 8);
    QVERIFY(window->centralArea->width() - view.right() - 1 >= 8);
    // Ending the run by hand keeps the test from writing history.
    window->mainTimer->stop();
    window->running = false;
}

void TestPacedReading::scrollStopsAtALine()
{
    // The level test's reading page scrolls: wherever the trainee scrolls
    // to, the first line shown starts at the top, and the rest show whole.
    TextContentBrowser area;
    // A transparent, borderless 300x200 browser with whole-line display set up.
    area.setStyleSheet(QStringLiteral("QTextBrowser{background:transparent;border: 0px solid black;}"));
    area.setFixedSize(300, 200);
    area.setPlainText(chineseText(3000));
    area.showWholeLines(8, 8);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QTextDocument *document = area.document();
    QList<qreal> tops;
    // Collects the top of every laid-out line in document coordinates.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QRectF blockRect = document->documentLayout()->blockBoundingRect(block);
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            tops << blockRect.top() + block.layout()->lineAt(i).y();
    }
    QVERIFY(tops.size() > 20);
    for (int wanted : {37, 100, 251}) {
        // Any requested scroll value, here 37, 100 and 251, snaps to a line top within 21 pixels
        // of the request.
        area.verticalScrollBar()->setValue(wanted);
        const int value = area.verticalScrollBar()->value();
        const bool atALine = std::any_of(tops.cbegin(), tops.cend(), [value](qreal top) { return qAbs(top - value) < 1; });
        QVERIFY2(atALine, qPrintable(QStringLiteral("%1 scrolled to %2").arg(wanted).arg(value)));
        QVERIFY(qAbs(value - wanted) <= 21);
    }
}

void TestPacedReading::layoutFromSettings()
{
    auto window = std::make_unique<ReadProbe>();
    window->resize(1400, 900);
    window->show();
    // The font, line-width and lines-per-glance controls must reach the fields that
    // layoutArticleText sets: 20 pt, 7 and 4, with a bottom margin of 6.
    window->fontSizeChoice->setCurrentIndex(window->fontSizeChoice->findData(20));
    window->charsPerLineSpin->setValue(7);
    window->lineCountSpin->setValue(4);
    window->articleText = QStringLiteral("河水慢慢流");
    window->readingArea->setPlainText(window->articleText);
    window->horizontal = false;
    window->centralArea->show();
    QCoreApplication::processEvents();
    window->layoutArticleText();

    QCOMPARE(window->fontSize, 20);
    QCOMPARE(window->charsPerLine, 7);
    QCOMPARE(window->linesPerGlance, 4);
    QCOMPARE(window->bottomMargin, 6);
    QVERIFY(window->lineHeight > 0);
    // groupsPerPage counts a partial last group, so the full groups are one fewer. Five groups
    // with a last group of 2 lines give 4 × 4 + 2 = 18 lines.
    const int linesFit = (window->groupsPerPage - (window->lastGroupLines > 0 ? 1 : 0)) * 4 + window->lastGroupLines;
    QVERIFY(linesFit >= 1);
    QVERIFY(window->readingArea->height() <= window->centralArea->height());
    {
        // Every line a page counts shows whole; one more would not fit the
        // area. Measured on the text area's own layout.
        const QString text = window->readingArea->toPlainText();
        QStringList lines;
        // linesFit + 5 single-character lines let the browser's own layout say where each counted
        // line ends.
        for (int i = 0; i < linesFit + 5; ++i)
            lines << QStringLiteral("河");
        window->readingArea->setPlainText(lines.join(QLatin1Char('\n')));
        QTextDocument *document = window->readingArea->document();
        const auto bottomOf = [document](int line) {
            return document->documentLayout()->blockBoundingRect(document->findBlockByNumber(line)).bottom();
        };
        const int shown = window->readingArea->wholeLinesHeight();
        QVERIFY2(bottomOf(linesFit - 1) <= shown + 0.5,
                 qPrintable(QStringLiteral("line %1 ends at %2, the area at %3")
                                .arg(linesFit).arg(bottomOf(linesFit - 1)).arg(shown)));
        // One line more, plus the bottom margin, would run past the central area, so linesFit is
        // the most that fit.
        QVERIFY(bottomOf(linesFit) + window->bottomMargin > window->centralArea->height());
        // Nothing of the line after them shows: the view ends where it begins.
        const qreal nextTop =
            document->documentLayout()->blockBoundingRect(document->findBlockByNumber(linesFit)).top();
        QVERIFY2(nextTop >= shown - 1,
                 qPrintable(QStringLiteral("line %1 starts at %2, the view ends at %3")
                                .arg(linesFit + 1).arg(nextTop).arg(shown)));
        // Puts the article back after the measuring text.
        window->readingArea->setPlainText(text);
    }
    // A column about eight characters wide.
    QVERIFY(window->readingArea->width() < window->centralArea->width());
    // Vertical reading uses a narrow column in the chosen font, dimmed by its style sheet, with
    // the text unchanged.
    QCOMPARE(window->readingArea->font().pointSize(), 20);
    // Broken at the Unicode rules' opportunities, which keep closing marks
    // off the start of a line; anywhere only inside a word longer than it.
    QCOMPARE(window->readingArea->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The dim colour comes from the style sheet, which the highlight option must leave alone.
    QVERIFY(window->readingArea->styleSheet().contains(QStringLiteral("color:#DFDFDF")));
    QCOMPARE(window->readingArea->toPlainText(), QStringLiteral("河水慢慢流"));

    window->horizontal = true;
    window->layoutArticleText();
    // Horizontal reading spans the whole central area.
    QCOMPARE(window->readingArea->width(), window->centralArea->width());
}

void TestPacedReading::highlightOption()
{
    auto probe = readyProbe(QStringLiteral("一二三四五六七八九十"), true, 5);
    // The first group covers characters 0 to 4, so character 7 is still dim.
    jump(*probe);
    QCOMPARE(foreground(probe->readingArea->document(), 7), QStringLiteral("#DFDFDF"));
    const QString sheet = probe->readingArea->styleSheet();
    // Ticking the option paints everything black without touching the style sheet.
    probe->highlightCheck->setChecked(true);
    for (int position : {0, 7})
        QCOMPARE(foreground(probe->readingArea->document(), position), QStringLiteral("#000000"));
    QCOMPARE(probe->readingArea->styleSheet(), sheet);
    // The next group goes back to black, not grey.
    jump(*probe);
    // With the option on, the group just read goes back to black instead of grey; turning the
    // option off dims unread text again.
    QCOMPARE(foreground(probe->readingArea->document(), 0), QStringLiteral("#000000"));
    probe->highlightCheck->setChecked(false);
    QCOMPARE(foreground(probe->readingArea->document(), 7), QStringLiteral("#DFDFDF"));
}

void TestPacedReading::pageDown_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::newRow("allowed") << true;
    QTest::newRow("not allowed") << false;
}

void TestPacedReading::pageDown()
{
    // The prompt sound plays once on each ordinary jump.
    QFETCH(bool, allowed);
    auto probe = readyProbe(chineseText(400), true, 5);
    probe->pageDownAllowed = allowed;
    probe->promptSoundOption->setChecked(true);
    probe->mainTimer->start(60000);
    jump(*probe);
    QCOMPARE(m_fixture->sounds.count(QStringLiteral(":/sounds/ta")), 1);
    fixate(*probe);

    // A double-click asks for page-down only when it is allowed.
    QTest::mouseDClick(probe->readingArea->viewport(), Qt::LeftButton);
    QCOMPARE(probe->pageDownRequested, allowed);
    jump(*probe);
    // While paging down, the next jump hides the area, sets the eye-stop interval to 0 and plays
    // no sound. When not allowed, the jump is ordinary and sounds a second time.
    QCOMPARE(probe->readingArea->isHidden(), allowed);
    QCOMPARE(probe->eyeStopTimer->interval(), allowed ? 0 : probe->eyeStopTime);
    QCOMPARE(m_fixture->sounds.count(QStringLiteral(":/sounds/ta")), allowed ? 1 : 2);
    if (!allowed)
        return;
    fixate(*probe);
    // The following stop also sets the eye-jump interval to 0, so paging runs through the groups
    // at once.
    QCOMPARE(probe->eyeJumpTimer->interval(), 0);
    // The page turn ends it; reading goes on visibly.
    probe->usedLines = 1000;
    fixate(*probe);
    // usedLines 1000 fills the page: the turn clears the request, shows the area again and
    // restores the normal jump time.
    QVERIFY(!probe->pageDownRequested);
    QVERIFY(!probe->readingArea->isHidden());
    QCOMPARE(probe->eyeJumpTimer->interval(), probe->eyeJumpTime);
}

void TestPacedReading::browserSwallowsInput()
{
    // The browser's input handling on its own: clicks select nothing, and a double-click only
    // emits the signal.
    QWidget parent;
    auto *browser = new TextContentBrowser(&parent);
    browser->setPlainText(chineseText(3000));
    browser->resize(300, 100);
    parent.show();
    QSignalSpy doubles(browser, &TextContentBrowser::doubleClickSignal);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(!browser->textCursor().hasSelection());
    QTest::mouseDClick(browser->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(doubles.count(), 1);
    QVERIFY(!browser->textCursor().hasSelection());

    // With the wheel disabled, a scroll notch leaves the bar at 0; enabling it lets the same event
    // scroll.
    QWheelEvent wheel(QPointF(20, 20), browser->mapToGlobal(QPoint(20, 20)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(browser->viewport(), &wheel);
    QCOMPARE(browser->verticalScrollBar()->value(), 0);
    browser->setWheelEnabled(true);
    QVERIFY(browser->isWheelEnabled());
    QWheelEvent again(QPointF(20, 20), browser->mapToGlobal(QPoint(20, 20)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(browser->viewport(), &again);
    QVERIFY(browser->verticalScrollBar()->value() > 0);

    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(browser, &key);
    // Escape is left unaccepted, so it reaches the window around the browser.
    QVERIFY(!key.isAccepted());
}

// ---------------------------------------------------------------- practice

void TestPacedReading::spinValuesPerCourseAndLevel_data()
{
    // Courses 0 to 3: even ones read horizontally, and courses 2 and 3 use a record one level up,
    // capped at 63. Level 30 gives 30 or 31, level 63 gives 63 for both, and level 70 is first cut
    // to 63.
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("course");
    QTest::addColumn<int>("recordLevel");
    QTest::addColumn<bool>("horizontal");

    for (int course = 0; course < 4; ++course) {
        const bool speedUp = course >= 2;
        const bool horizontal = course % 2 == 0;
        for (const auto &row : {std::pair<int, int>{0, 1}, {1, 1}, {30, 30}, {62, 62}, {63, 63}, {70, 63}}) {
            const int expected = speedUp ? qMin(row.second + 1, 63) : row.second;
            QTest::addRow("level %d course %d", row.first, course) << row.first << course << expected << horizontal;
        }
    }
}

void TestPacedReading::spinValuesPerCourseAndLevel()
{
    QFETCH(int, level);
    QFETCH(int, course);
    QFETCH(int, recordLevel);
    QFETCH(bool, horizontal);

    // The static glanceLevel computes the same level that the spins are filled from after start.
    QCOMPARE(ReadCombatWindow::glanceLevel(level, course), recordLevel);
    m_fixture->user()->setLevel(level);
    auto window = combatWindow();
    window->clickBriefButton(course);
    QVERIFY(window->start());
    const SpeedLevelTable *record = speedLevelRecord(recordLevel);
    QCOMPARE(window->charsPerLineSpin->value(), record->charsPerLine());
    QCOMPARE(window->lineCountSpin->value(), record->lineCount());
    QCOMPARE(window->horizontal, horizontal);
    // The pace stays the trainee's own.
    QCOMPARE(window->eyeJumpTime, speedLevelRecord(level)->eyeJumpTime());
    QVERIFY(window->mainTimer->isActive());
    // A run lasts 120,000 ms; the eye-jump timer runs at the eye-jump time.
    QCOMPARE(window->mainTimer->interval(), 120000);
    QVERIFY(window->eyeJumpTimer->isActive());
    QCOMPARE(window->eyeJumpTimer->interval(), window->eyeJumpTime);
    window->eyeJumpTimer->stop();
    window->running = false;
}

void TestPacedReading::timeUpMidPageRecordsAtPageEnd()
{
    QVERIFY(setEveryDrillText(chineseText(8000)));
    auto window = combatWindow();
    QVERIFY(begin(*window));
    const int itemId = window->courseItems.at(0)->id();
    jump(*window);
    fixate(*window);
    // With the main timer stopped the window treats the time as up, and the loop shows reading
    // continuing to the end of the page before the run ends.
    window->mainTimer->stop();

    // Time is up: reading goes on to the end of the page.
    int ticks = 0;
    // The 5000 limit only keeps a stuck run from looping forever. More than one tick proves the
    // page was finished after time was up.
    while (window->running && !window->pageFull() && ticks < 5000) {
        jump(*window);
        QVERIFY(window->running);
        fixate(*window);
        ++ticks;
    }
    QVERIFY(!window->running);
    QVERIFY(ticks > 1);
    // The run writes exactly one history row, with the score text for the full run, then clears
    // its text and the shared running flag.
    QCOMPARE(m_fixture->historyCount(itemId), 1);
    const QList<TrainHistory *> histories = TrainHistoryService().getHistories(itemId);
    QCOMPARE(histories.value(0)->trainScore(), QStringLiteral("2分钟"));
    qDeleteAll(histories);
    QVERIFY(!BaseReadTrainWindow::trainingRunning);
    QVERIFY(window->articleText.isEmpty());
}

void TestPacedReading::timeUpAtTextEnd()
{
    // One short sentence as every drill text, so the run reaches the end of its text within a few
    // ticks and ends there with one record.
    QVERIFY(setEveryDrillText(QStringLiteral("短短一句。")));
    auto window = combatWindow();
    QVERIFY(begin(*window));
    window->mainTimer->stop();
    QVERIFY(tickUntilStopped(window.get(), 10) >= 1);
    QVERIFY(!window->running);
    QCOMPARE(m_fixture->historyCount(window->courseItems.at(0)->id()), 1);
}

void TestPacedReading::canStart_data()
{
    QTest::addColumn<bool>("usedUp");
    QTest::addColumn<bool>("ownArticles");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("started");

    // Used-up material prompts, and answer 0 continues while 1 refuses. With own articles chosen
    // there is no prompt at all.
    QTest::newRow("material left") << false << false << -1 << false << true;
    QTest::newRow("used up, yes") << true << false << 0 << true << true;
    QTest::newRow("used up, no") << true << false << 1 << true << false;
    QTest::newRow("used up, own articles") << true << true << -1 << false << true;
}

void TestPacedReading::canStart()
{
    QFETCH(bool, usedUp);
    QFETCH(bool, ownArticles);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, started);

    if (usedUp) {
        ArticleService service;
        // Marking every reading article used once counts as used-up material.
        for (int id : m_fixture->training.articleIds(readingCategory)) {
            auto article = storedArticle(id);
            article->setUsedCount(1);
            QVERIFY(service.updateArticle(article.get()));
        }
    }
    m_fixture->user()->setSelfArticle(ownArticles);
    auto window = combatWindow();
    if (answer >= 0)
        m_fixture->prompter.answer(answer);
    QCOMPARE(window->start(), started);
    QCOMPARE(m_fixture->prompter.messages().size(), asked ? 1 : 0);
    if (asked) {
        QVERIFY(m_fixture->prompter.texts().value(0).startsWith(QStringLiteral("您在本训练项目中的训练材料")));
        QVERIFY(m_fixture->prompter.texts().value(0).endsWith(
            QStringLiteral("\n您还可以自行添加文章做为训练材料进行训练。\n\n继续本项目的训练吗？")));
        // The prompt's default button is 1.
        QCOMPARE(m_fixture->prompter.messages().value(0).defaultButton, 1);
    }
    window->running = false;
}

void TestPacedReading::nextArticleAtTextEnd()
{
    QVERIFY(setEveryDrillText(QStringLiteral("短短一句。")));
    auto window = combatWindow();
    QVERIFY(begin(*window));
    const int waitsBefore = m_fixture->clock.waits().size();
    bool goesOn = false;
    // Ticks until the fixture clock records a 100 wait after the run began.
    for (int i = 0; i < 10 && m_fixture->clock.waits().mid(waitsBefore).count(100) == 0; ++i) {
        jump(*window);
        goesOn = fixate(*window);
    }
    // The next article replaced the first; the run goes on.
    QVERIFY(window->running);
    QVERIFY(goesOn);
    QCOMPARE(m_fixture->clock.waits().mid(waitsBefore).count(100), 1);
    QCOMPARE(window->readingArea->toPlainText(), QStringLiteral("短短一句。"));
    QCOMPARE(window->readCursor.position(), 0);
    QCOMPARE(window->usedLines, 0);
    QVERIFY(!window->centralArea->isHidden());
}

void TestPacedReading::noReadingTextLeft()
{
    ArticleService service;
    auto user = m_fixture->user();
    // Deleting every reading and short article leaves nothing to read. start shows the message and
    // writes no history.
    for (int id : m_fixture->training.articleIds(readingCategory) + m_fixture->training.articleIds(shortCategory)) {
        auto article = storedArticle(id);
        QVERIFY(service.deleteArticle(article.get()));
    }
    Q_UNUSED(user);
    auto window = combatWindow();
    const int itemId = window->courseItems.at(0)->id();
    m_fixture->prompter.answer(0);
    window->start();
    QVERIFY(!window->running);
    QVERIFY(!window->mainTimer->isActive() && !window->eyeJumpTimer->isActive());
    QVERIFY(m_fixture->prompter.texts().contains(QStringLiteral("没有可用的训练文章")));
    QCOMPARE(m_fixture->historyCount(itemId), 0);
}

// ---------------------------------------------------------------- own articles

void TestPacedReading::ownArticleStoppedHalfway()
{
    // The user reads own articles; the list's current entry is one of them, and it gets 300
    // characters.
    m_fixture->user()->setSelfArticle(true);
    auto window = combatWindow();
    const int id = window->selfArticleList->currentData().toInt();
    QVERIFY(m_fixture->training.articleIds(ownCategory).contains(id));
    ArticleService service;
    auto article = storedArticle(id);
    article->setContent(chineseText(300));
    QVERIFY(service.updateArticle(article.get()));

    QVERIFY(begin(*window));
    for (int i = 0; i < 4; ++i) {
        jump(*window);
        fixate(*window);
    }
    const int position = window->readPosition;
    QVERIFY(position > 0);
    // Answer 0 to the pause prompt stops the run, saving the read position as the article's
    // bookmark and the article as the user's current one.
    m_fixture->prompter.answer(0);
    QVERIFY(window->pause());

    QCOMPARE(storedArticle(id)->bookmarkPosition(), position);
    std::unique_ptr<User> stored(UserService().getUserById(m_fixture->training.userId()));
    QCOMPARE(stored->currentSelfAricleId(), id);
    QVERIFY(window->articleText.isEmpty());

    // The next start reads on from there.
    QVERIFY(begin(*window));
    // The next start opens at the bookmark: the page holds the rest of the text and pageOffset
    // equals the bookmark.
    QCOMPARE(window->readingArea->toPlainText(), chineseText(300).mid(position));
    QCOMPARE(window->pageOffset, position);
    jump(*window);
    fixate(*window);
    QVERIFY(window->readPosition > position);
    window->running = false;
}

void TestPacedReading::ownArticleReadToTheEnd()
{
    ArticleService service;
    for (int id : m_fixture->training.articleIds(ownCategory)) {
        auto article = storedArticle(id);
        article->setContent(chineseText(60));
        QVERIFY(service.updateArticle(article.get()));
    }
    m_fixture->user()->setSelfArticle(true);
    auto window = combatWindow();
    // Every own article is 60 characters long, and reading starts from the second entry.
    const int firstId = window->selfArticleList->itemData(0).toInt();
    const int secondId = window->selfArticleList->itemData(1).toInt();
    window->selfArticleList->setCurrentIndex(1);
    QCOMPARE(window->selfArticleIndex, 1);
    QVERIFY(begin(*window));

    // A turn on the way: the position counts on across it.
    jump(*window);
    // usedLines 1000 forces a page turn, after which pageOffset and readPosition agree.
    window->usedLines = 1000;
    fixate(*window);
    QCOMPARE(window->pageOffset, window->readPosition);
    QVERIFY(window->pageOffset > 0);
    int ticks = 0;
    // Ticks until the list wraps to the first entry; the run must stay alive, and 100 ticks are
    // the limit.
    while (window->selfArticleIndex != 0) {
        jump(*window);
        fixate(*window);
        QVERIFY(window->running);
        QVERIFY(++ticks < 100);
    }
    // The second was read: the list wrapped to the first, which is read now.
    QCOMPARE(window->readingArea->toPlainText(), chineseText(60));
    auto second = storedArticle(secondId);
    // The finished article's bookmark is reset to 0 and it is counted used once.
    QCOMPARE(second->bookmarkPosition(), 0);
    QCOMPARE(second->usedCount(), 1);
    QCOMPARE(window->selfArticleList->currentIndex(), 0);
    QCOMPARE(window->currentSelfArticle()->id(), firstId);

    // Stopped with the first read to its end: it is booked as read.
    window->readPosition = 60;
    // A position equal to the text length counts as read to the end: stopping then books the
    // article, moves the list on and clears the user's current article.
    m_fixture->prompter.answer(0);
    QVERIFY(window->pause());
    auto first = storedArticle(firstId);
    QCOMPARE(first->bookmarkPosition(), 0);
    QCOMPARE(first->usedCount(), 1);
    QCOMPARE(window->selfArticleList->currentIndex(), 1);
    std::unique_ptr<User> stored(UserService().getUserById(m_fixture->training.userId()));
    QCOMPARE(stored->currentSelfAricleId(), 0);
}

void TestPacedReading::emptyOwnArticleSkipped()
{
    m_fixture->user()->setSelfArticle(true);
    auto window = combatWindow();
    QCOMPARE(window->selfArticleList->currentIndex(), 0);
    const int firstId = window->selfArticleList->itemData(0).toInt();
    const int secondId = window->selfArticleList->itemData(1).toInt();
    ArticleService service;
    auto first = storedArticle(firstId);
    // An empty first article is skipped and counted used, and reading starts with the second.
    first->setContent(QString());
    QVERIFY(service.updateArticle(first.get()));
    auto second = storedArticle(secondId);
    second->setContent(QStringLiteral("第二篇的内容。"));
    QVERIFY(service.updateArticle(second.get()));

    QVERIFY(begin(*window));
    QCOMPARE(window->readingArea->toPlainText(), QStringLiteral("第二篇的内容。"));
    QCOMPARE(window->selfArticleList->currentIndex(), 1);
    QCOMPARE(storedArticle(firstId)->usedCount(), 1);
    window->running = false;
}

void TestPacedReading::noOwnTextAtAll()
{
    const QList<int> own = m_fixture->training.articleIds(ownCategory);
    ArticleService service;
    // One emptied, one cut below its bookmark.
    auto first = storedArticle(own.at(0));
    first->setContent(QString());
    QVERIFY(service.updateArticle(first.get()));
    auto second = storedArticle(own.at(1));
    second->setContent(QStringLiteral("短"));
    // A bookmark of 5 on one-character text leaves nothing after it, so neither own article can be
    // read.
    second->setBookmarkPosition(5);
    QVERIFY(service.updateArticle(second.get()));
    m_fixture->user()->setSelfArticle(true);

    auto window = combatWindow();
    const int itemId = window->courseItems.at(0)->id();
    m_fixture->prompter.answer(0);
    // start refuses with the single message and writes no history. Each article is tried only
    // once, not in an endless round.
    window->start();
    QVERIFY(!window->running);
    QCOMPARE(m_fixture->prompter.texts(), QStringList{QStringLiteral("没有可用的训练文章")});
    QCOMPARE(m_fixture->historyCount(itemId), 0);
    // Once round the list, no more.
    QCOMPARE(storedArticle(own.at(0))->usedCount(), 1);
    QCOMPARE(storedArticle(own.at(1))->usedCount(), 1);
}

void TestPacedReading::testArticleLeavesOwnBookmarkAlone()
{
    const QList<int> own = m_fixture->training.articleIds(ownCategory);
    // The user's current own article is saved before the level test runs.
    m_fixture->user()->setCurrentSelfAricleId(own.at(1));
    QVERIFY(UserService().updateUser(m_fixture->user()));

    auto probe = std::make_unique<ReadProbe>(true, false);
    probe->resize(1400, 900);
    probe->show();
    // The level test's hidden option may be ticked.
    probe->selfArticleOption->blockSignals(true);
    // Signals are blocked so ticking the option does not run its handler. useTestArticle makes
    // start load an article of the test category instead.
    probe->selfArticleOption->setChecked(true);
    probe->selfArticleOption->blockSignals(false);
    probe->useTestArticle = true;
    QVERIFY(begin(*probe));
    QVERIFY(probe->testArticle);
    QCOMPARE(probe->testArticle->category(), QStringLiteral("测试类"));
    QCOMPARE(probe->articleText, probe->testArticle->content());
    jump(*probe);
    fixate(*probe);
    m_fixture->prompter.answer(0);
    // Pausing the test article leaves the user's current own article unchanged; only the test
    // article is booked, with bookmark 0 and used once.
    QVERIFY(probe->pause());

    std::unique_ptr<User> stored(UserService().getUserById(m_fixture->training.userId()));
    QCOMPARE(stored->currentSelfAricleId(), own.at(1));
    auto test = storedArticle(probe->testArticle->id());
    QCOMPARE(test->bookmarkPosition(), 0);
    QCOMPARE(test->usedCount(), 1);
}

void TestPacedReading::stopDuringBlankSkipping()
{
    // Fifty blanks follow the first group, so the second jump processes events while it skips
    // them.
    auto probe = readyProbe(QStringLiteral("一二三四五") + QString(50, QLatin1Char(' ')) + QStringLiteral("六七"), true, 5);
    jump(*probe);
    // A stop handled among the events of the skipping ends the tick.
    QTimer::singleShot(0, probe.get(), [&probe] { probe->running = false; });
    // The zero-delay stop runs during that skipping: the tick ends without starting the eye stop
    // and lights nothing.
    QVERIFY(!jump(*probe));
    QVERIFY(!probe->readCursor.hasSelection());
}

QTEST_MAIN(TestPacedReading)
#include "tst_pacedreading.moc"
