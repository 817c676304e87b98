/*
 * Drives the level-test answer sheet through Qt Test: building its two tabs, scoring the article
 * questions, running the timed blink groups on the fixture's manual clock, handing in, the close
 * paths and parts of its layout. Each test gets a new ExerciseFixture and a fixed random sequence
 * from init, stores an article with addTestArticle, opens a sheet with openSheet and answers it
 * through SheetAnswers. A reply to any question the sheet asks is queued on the fixture's prompter
 * before the action that raises it. cleanup deletes every window registered in m_windows, flushes
 * deferred deletes and checks that no queued reply was left over. SheetProbe and ExamProbe only
 * widen access to protected members, so tests can read counters and widgets directly.
 */
#include "AppConst.h"
#include "Article.h"
#include "ArticleQuestionWidget.h"
#include "BlinkTestRules.h"
#include "ArticleService.h"
#include "ExerciseFixture.h"
#include "PushButton3.h"
#include "Question.h"
#include "QuestionDao.h"
#include "RandomSource.h"
#include "ReadExamQuestionWindow.h"
#include "ReadExamWindow.h"
#include "SheetAnswers.h"
#include "TextLabel.h"
#include "TrainHistory.h"
#include "TrainHistoryService.h"
#include "TrainItem.h"
#include "User.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTranslator>
#include <QStyleOptionGroupBox>
#include <QtTest>

#include <memory>

namespace {

// Category under which addTestArticle stores every test article.
const QString testCategory = QStringLiteral("测试类");

// The sheet with its counters and steps in reach.
class SheetProbe : public ReadExamQuestionWindow
{
public:
    // Passes every argument straight to the sheet. The tests always pass a flash time of 400 ms,
    // and that 400 is the flash part of every clock total checked below, such as 3400 = 3 x 1000 +
    // 400.
    SheetProbe(const Article *article, int rows, int cols, int flashMs, QWidget *parent)
        : ReadExamQuestionWindow(article, rows, cols, flashMs, parent)
    {
    }

    using ReadExamQuestionWindow::articleAnswered;
    using ReadExamQuestionWindow::articleFinished;
    using ReadExamQuestionWindow::articleRight;
    using ReadExamQuestionWindow::blinkAnswered;
    using ReadExamQuestionWindow::blinkFinished;
    using ReadExamQuestionWindow::blinkGroup;
    using ReadExamQuestionWindow::blinkGroupBox;
    using ReadExamQuestionWindow::blinkPage;
    using ReadExamQuestionWindow::blinkPanel;
    using ReadExamQuestionWindow::blinkRight;
    using ReadExamQuestionWindow::blinkText;
    using ReadExamQuestionWindow::lineHeight;
    using ReadExamQuestionWindow::panelPadding;
    using ReadExamQuestionWindow::rows;
    using ReadExamQuestionWindow::startButton;
};

// A level-test window whose course index and history are in reach.
class ExamProbe : public ReadExamWindow
{
public:
    // Built with no parent of its own. Most tests keep one on the stack as the sheet's parent;
    // retiredSheetStopsItsWaits creates one on the heap and registers it in m_windows so that
    // cleanup deletes it.
    ExamProbe()
        : ReadExamWindow(nullptr)
    {
    }

    using BaseReadTrainWindow::courseItems;
    using BaseReadTrainWindow::historyBox;
};

// Distinct characters, so that a piece of one stretch never occurs in
// another.
QString distinctText(int n)
{
    // For example, distinctText(3) holds the three consecutive code points from 0x4E00 on. Because
    // no character repeats, a substring of the result occurs at one place only, which
    // blinkGroupOptions relies on when it checks which options the shown text contains.
    QString text;
    for (int i = 0; i < n; ++i)
        text.append(QChar(0x4E00 + i));
    return text;
}

// findChild searches all descendants. It returns null when no child of type T has that name.
template<typename T>
T *child(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

using SheetAnswers::articleQuestions;
using SheetAnswers::blinkQuestions;
using SheetAnswers::optionTexts;

// The buttons of one question in the widget's order. Tests click first() and last() of this list
// as two different answers to the same question.
QList<QAbstractButton *> options(ArticleQuestionWidget *question)
{
    return question->optionButtons();
}

// On failure QVERIFY returns only from this helper, not from the calling test. The failure is
// still recorded, but the caller goes on running.
void answer(ArticleQuestionWidget *question, bool right)
{
    QVERIFY(SheetAnswers::answer(question, right));
}

} // namespace

// Each private slot is one test case, run between init and cleanup. A slot with a _data twin runs
// once for each row the twin adds.
class TestReadExamSheet : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once for the whole class; init and cleanup run around every test slot.
    void initTestCase();
    void init();
    void cleanup();

    void built();
    void scoreLineCountsRightAndAnswered();
    void questionWithoutAThirdOptionOffersTwo();
    void articlePartFirstMovesToBlinkTab();
    void bottomBarFollowsTheTab_data();
    void bottomBarFollowsTheTab();
    void handInRecordsBothPercentages();
    void closePaths_data();
    void closePaths();
    void directCloseOnlyHides_data();
    void directCloseOnlyHides();
    void noQuestionsNeverHandsIn();
    void otherParentRecordsNothing();
    void keepsItsOwnArticleCopy();

    // The slots from here on exercise the blink part on the second tab.
    void blinkGroupOptions_data();
    void blinkGroupOptions();
    void blinkNumberingRunsOnToThirty();
    void shortTextsCompleteTheGroup_data();
    void shortTextsCompleteTheGroup();
    void automaticModeWaitsThenStarts();
    void manualModeEnablesStart();
    void countdownIgnoresTheWallClock_data();
    void countdownIgnoresTheWallClock();
    void tooShortPageLowersRows();
    void blinkQuestionsShowWholeOnTheBox();
    void blinkTitleFits_data();
    void blinkTitleFits();
    void retiredSheetStopsItsWaits();

private:
    // A stored test article of the trainee with `questions` questions of
    // one right option each.
    int addTestArticle(const QString &content, int questions);
    // Loads the stored article by id. The caller owns the result, and it is freed when the
    // unique_ptr goes out of scope.
    std::unique_ptr<Article> article(int id) const;
    // A shown sheet for the article, child of `parent`.
    SheetProbe *openSheet(int articleId, int rows, int cols, QWidget *parent);
    // Runs one blink group (its countdown and flash on the manual clock)
    // and answers its questions: the first `right` of them right.
    void runBlinkGroup(SheetProbe *sheet, int right);

    // Replaced in every init, so each test starts with a new fixture, prompter and clock.
    std::unique_ptr<ExerciseFixture> m_fixture;
    // Kept as a member for the whole run, because QCoreApplication only holds a pointer to an
    // installed translator and does not copy it.
    QTranslator m_translator;
    // QPointer reads null once its window has been deleted, for instance together with a parent,
    // so cleanup's delete of it does nothing.
    QList<QPointer<QWidget>> m_windows;
};

void TestReadExamSheet::initTestCase()
{
    // Sheets are hidden and closed during the tests. Without this, closing the last visible window
    // could end the application's event loop in the middle of the run.
    QApplication::setQuitOnLastWindowClosed(false);
    // Fixes the scale at 1.0 so that pixel sizes such as the 800 x 600 checked in built do not
    // depend on the screen.
    AppConst::setDpiScaleOverride(1.0);
    // A failure in initTestCase skips every test, so a missing translation resource stops the run
    // here.
    QVERIFY(m_translator.load(QStringLiteral(":/qm/Training_zh")));
    QCoreApplication::installTranslator(&m_translator);
}

void TestReadExamSheet::init()
{
    m_fixture = std::make_unique<ExerciseFixture>();
    // Checked before anything uses the fixture; a failed check ends init and skips the test.
    QVERIFY(m_fixture->ok());
    // Makes whatever the sheet draws from RandomSource repeat on every run. cleanup releases it
    // again.
    RandomSource::fix({7, 3, 11, 5, 19, 2, 13, 17, 23, 1, 29, 31, 37, 41, 43, 47});
}

void TestReadExamSheet::cleanup()
{
    // Windows are deleted first, then deferred deletions are flushed, so nothing created by a test
    // outlives the fixture that is reset below.
    for (const QPointer<QWidget> &window : qAsConst(m_windows))
        delete window.data();
    m_windows.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RandomSource::release();
    // A reply queued but never asked for is left pending, so a test that expects a prompt which
    // never comes fails here.
    if (m_fixture)
        QCOMPARE(m_fixture->prompter.pendingAnswers(), 0);
    m_fixture.reset();
}

int TestReadExamSheet::addTestArticle(const QString &content, int questions)
{
    // The article is stored for the fixture's trainee. Each question gets the same 900 that
    // questionWithoutAThirdOptionOffersTwo sets as its article original id, and its title is
    // numbered from 1, which built sees as "1、问题1".
    const int id = TrainingFixture::addArticle(m_fixture->training.userId(), testCategory, content, 0, 900);
    for (int i = 0; i < questions; ++i)
        TrainingFixture::addQuestion(id, 900, QStringLiteral("问题%1").arg(i + 1), 1);
    return id;
}

std::unique_ptr<Article> TestReadExamSheet::article(int id) const
{
    // The service returns a raw pointer, which is wrapped at once so that the caller owns and
    // frees it.
    return std::unique_ptr<Article>(ArticleService().getArticleById(id));
}

SheetProbe *TestReadExamSheet::openSheet(int articleId, int rows, int cols, QWidget *parent)
{
    // stored is freed when openSheet returns, right after the sheet is built, so the sheet must
    // not depend on this Article afterwards; keepsItsOwnArticleCopy checks that directly.
    std::unique_ptr<Article> stored = article(articleId);
    auto *sheet = new SheetProbe(stored.get(), rows, cols, 400, parent);
    // Registered before open so that cleanup deletes the sheet whatever happens later in the test.
    m_windows << sheet;
    sheet->open();
    return sheet;
}

void TestReadExamSheet::runBlinkGroup(SheetProbe *sheet, int right)
{
    const int before = sheet->blinkGroup;
    // The click runs the whole countdown and flash on the manual clock before it returns, so the
    // group counter has already moved on by one.
    sheet->startButton->click();
    QCOMPARE(sheet->blinkGroup, before + 1);
    const QList<ArticleQuestionWidget *> questions = blinkQuestions(sheet);
    QVERIFY(!questions.isEmpty());
    // For example, right = 2 with three questions answers right, right, wrong.
    for (int i = 0; i < questions.size(); ++i)
        answer(questions.at(i), i < right);
}

void TestReadExamSheet::built()
{
    // 300 distinct characters and three questions, one right option each.
    const int id = addTestArticle(distinctText(300), 3);
    SheetProbe *sheet = openSheet(id, 2, 10, nullptr);
    QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("titleLabel"))->text(),
             AppConst::applicationName() + QStringLiteral(" — 水平测试答题卡"));
    auto *tabs = child<QTabWidget>(sheet, "tabWidget");
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("第一部分 文章测试题"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("第二部分 闪读测试题"));
    // The sheet opens on the article tab.
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(articleQuestions(sheet).size(), 3);
    // Before the first group the title uses its initial wording, with every counter at zero.
    QCOMPARE(sheet->blinkGroupBox->title(),
             QStringLiteral("闪读测试 — 共10组测试，当前第0组。已完成0道测试题，共答对0道，正确率0％。"));
    // Hand-in stays disabled until both parts are finished.
    QVERIFY(!child<QPushButton>(sheet, "handInButton")->isEnabled());
    QVERIFY(!sheet->handedIn);
    // Without delete-on-close, closing only hides the sheet, which is why the close tests can
    // reopen it with its answers intact.
    QVERIFY(!sheet->testAttribute(Qt::WA_DeleteOnClose));
    // An exact size, which holds because of the scale override set in initTestCase.
    QCOMPARE(sheet->size(), QSize(800, 600));
    // The numbering is the sheet's.
    bool numbered = false;
    // Any label of the first question may carry the number; the check only asks that one of them
    // reads "1、问题1".
    for (QLabel *label : articleQuestions(sheet).first()->findChildren<QLabel *>())
        numbered = numbered || label->text() == QStringLiteral("1、问题1");
    QVERIFY(numbered);
}

void TestReadExamSheet::scoreLineCountsRightAndAnswered()
{
    const int id = addTestArticle(distinctText(300), 5);
    SheetProbe *sheet = openSheet(id, 2, 10, nullptr);
    auto *score = child<TextLabel>(sheet, "articleScoreLabel");
    // With nothing answered the rate is 0, not a division by zero.
    QCOMPARE(score->text(), QStringLiteral("共 5 题，已答 0 题，答对 0 题。正确率 0％ 。"));

    const QList<ArticleQuestionWidget *> questions = articleQuestions(sheet);
    // Three answered and two right: 2 * 100 / 3 = 66.
    answer(questions.at(0), true);
    answer(questions.at(1), false);
    answer(questions.at(2), true);
    // 66, not 67: the division truncates.
    QCOMPARE(score->text(), QStringLiteral("共 5 题，已答 3 题，答对 2 题。正确率 66％ 。"));
    // A judged question counts once, whatever is clicked after.
    options(questions.at(0)).last()->click();
    options(questions.at(0)).first()->click();
    QCOMPARE(score->text(), QStringLiteral("共 5 题，已答 3 题，答对 2 题。正确率 66％ 。"));
    // Two of the five questions are still open, so part one is not finished.
    QVERIFY(!sheet->articleFinished);
}

void TestReadExamSheet::questionWithoutAThirdOptionOffersTwo()
{
    const int id = addTestArticle(distinctText(300), 1);
    // A second question is inserted directly, with options 1, 2 and 4 set and option 3 empty.
    Question twoOptions;
    twoOptions.setAId(id);
    twoOptions.setArticleOriginalId(900);
    twoOptions.setType(1);
    twoOptions.setTitle(QStringLiteral("两个选项"));
    twoOptions.setOption1(QStringLiteral("对的"));
    twoOptions.setOption2(QStringLiteral("错的"));
    // A fourth option behind an empty third is a leftover, not an option.
    twoOptions.setOption4(QStringLiteral("剩下的"));
    // The insert returns a positive value on success.
    QVERIFY(QuestionDao().insert(&twoOptions) > 0);

    SheetProbe *sheet = openSheet(id, 2, 10, nullptr);
    const QList<ArticleQuestionWidget *> questions = articleQuestions(sheet);
    // The question from addTestArticle plus the hand-made one.
    QCOMPARE(questions.size(), 2);
    // The generated question keeps four options, so the reduction below belongs to the hand-made
    // question alone.
    QCOMPARE(options(questions.at(0)).size(), 4);
    ArticleQuestionWidget *two = questions.at(1);
    // Only options 1 and 2 become buttons.
    QCOMPARE(options(two).size(), 2);
    QCOMPARE(optionTexts(two, true), QStringList{QStringLiteral("对的")});
    QCOMPARE(optionTexts(two, false), QStringList{QStringLiteral("错的")});
    answer(two, true);
    // Answering the two-option question right raises the article's right count to 1.
    QCOMPARE(sheet->articleRight, 1);
}

void TestReadExamSheet::articlePartFirstMovesToBlinkTab()
{
    const int id = addTestArticle(distinctText(300), 2);
    SheetProbe *sheet = openSheet(id, 2, 10, nullptr);
    // Both questions answered finishes part one while the blink part has not started.
    for (ArticleQuestionWidget *question : articleQuestions(sheet))
        answer(question, true);
    QVERIFY(sheet->articleFinished);
    // Exactly one prompt: the notice that moves on to part two.
    QCOMPARE(m_fixture->prompter.texts().size(), 1);
    QCOMPARE(m_fixture->prompter.texts().first(),
             QStringLiteral("第一部分 文章测试题 已完成！\n\n“闪读测试”未完成，即将进入“第二部分 闪读测试”。"));
    QCOMPARE(m_fixture->prompter.titles().first(), QStringLiteral("温馨提示"));
    // The sheet switches itself to the blink tab.
    QCOMPARE(child<QTabWidget>(sheet, "tabWidget")->currentIndex(), 1);
    // Still disabled, since the blink part has not been run.
    QVERIFY(!child<QPushButton>(sheet, "handInButton")->isEnabled());
}

void TestReadExamSheet::bottomBarFollowsTheTab_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("scoreShown");
    QTest::addColumn<bool>("blinkControlsShown");
    QTest::addColumn<bool>("waitShown");

    // Tab -1 means the blink tab is never visited. Rows with tab 0 visit the blink tab first and
    // then return to the articles.
    QTest::newRow("at first") << -1 << false << true << false << false;
    QTest::newRow("at first, automatic") << -1 << true << true << false << false;
    QTest::newRow("blink tab") << 1 << false << false << true << false;
    QTest::newRow("blink tab, automatic") << 1 << true << false << true << true;
    QTest::newRow("back to articles, automatic") << 0 << true << true << false << false;
}

void TestReadExamSheet::bottomBarFollowsTheTab()
{
    QFETCH(int, tab);
    QFETCH(bool, automatic);
    QFETCH(bool, scoreShown);
    QFETCH(bool, blinkControlsShown);
    QFETCH(bool, waitShown);

    const int id = addTestArticle(distinctText(300), 2);
    SheetProbe *sheet = openSheet(id, 2, 10, nullptr);
    auto *tabs = child<QTabWidget>(sheet, "tabWidget");
    auto *automaticBox = child<QCheckBox>(sheet, "autoTestCheckBox");
    if (tab >= 0) {
        // For tab 0 the blink tab is visited first, so the check box is ticked while it is shown
        // and the return to tab 0 is what is tested.
        tabs->setCurrentIndex(tab == 0 ? 1 : tab);
        automaticBox->setChecked(automatic);
        tabs->setCurrentIndex(tab);
    } else {
        // Not shown before the blink tab was visited, even when ticked.
        automaticBox->blockSignals(true);
        automaticBox->setChecked(automatic);
        automaticBox->blockSignals(false);
    }
    QCOMPARE(!child<QWidget>(sheet, "articleScoreLabel")->isHidden(), scoreShown);
    QCOMPARE(!automaticBox->isHidden(), blinkControlsShown);
    QCOMPARE(!child<QWidget>(sheet, "startButton")->isHidden(), blinkControlsShown);
    // The three widgets of the automatic wait are shown or hidden together.
    for (const char *name : {"waitLabelBefore", "waitSpinBox", "waitLabelAfter"})
        QCOMPARE(!child<QWidget>(sheet, name)->isHidden(), waitShown);
    // The hand-in and close buttons stay visible on either tab.
    QVERIFY(!child<QWidget>(sheet, "handInButton")->isHidden());
    QVERIFY(!child<QWidget>(sheet, "closeSheetButton")->isHidden());
}

void TestReadExamSheet::handInRecordsBothPercentages()
{
    // The sheet is opened with this window as its parent, which is what lets a hand-in store
    // history under the window's first course.
    ExamProbe exam;
    const int courseId = exam.courseItems.first()->id();
    const int before = m_fixture->historyCount(courseId);
    TrainHistoryService history;
    const int levelTestsBefore = history.levelTestCount();

    // 600 characters and nine questions; seven answered right gives 7 * 100 / 9 = 77.
    const int id = addTestArticle(distinctText(600), 9);
    SheetProbe *sheet = openSheet(id, 2, 10, &exam);
    const QList<ArticleQuestionWidget *> questions = articleQuestions(sheet);
    for (int i = 0; i < questions.size(); ++i)
        answer(questions.at(i), i < 7);
    // Finishing part one first moves the sheet to the blink tab.
    QCOMPARE(child<QTabWidget>(sheet, "tabWidget")->currentIndex(), 1);

    // 10 groups of 3 questions, 2 of each right: 20 of 30.
    for (int group = 0; group < 10; ++group)
        runBlinkGroup(sheet, 2);
    QVERIFY(sheet->blinkFinished);
    QCOMPARE(sheet->blinkAnswered, 30);
    QCOMPARE(sheet->blinkRight, 20);
    // After the tenth group no further group can be started.
    QVERIFY(!sheet->startButton->isEnabled());

    // The scripted prompter answered the hand-in question with its default.
    QCOMPARE(m_fixture->prompter.texts().last(),
             QStringLiteral("第二部分 闪读测试题 已完成！\n\n本次水平测试的全部题目均已完成！\n\n您要现在就交卷并记录本次测试成绩吗？"));
    QCOMPARE(m_fixture->prompter.unexpectedCount(), 2);
    auto *handIn = child<QPushButton>(sheet, "handInButton");
    QVERIFY(handIn->isEnabled());
    // No history is stored before the hand-in button is used.
    QCOMPARE(m_fixture->historyCount(courseId), before);

    // The reply is queued before the click, because the click asks for confirmation.
    m_fixture->prompter.answer(QStringLiteral("是"));
    handIn->click();
    QVERIFY(sheet->handedIn);
    QVERIFY(handIn->isHidden());
    // Handing in leaves the sheet open and hides only its hand-in button.
    QVERIFY(sheet->isVisible());
    QCOMPARE(m_fixture->historyCount(courseId), before + 1);
    const QList<TrainHistory *> stored = history.getHistories(courseId);
    // The article rate comes first, then the blink rate: 77% from 7 of 9 and 66% from 20 of 30.
    QCOMPARE(stored.first()->trainScore(), QStringLiteral("77% | 66%"));
    // getHistories hands over the objects it returns, so the test deletes them.
    qDeleteAll(stored);
    QCOMPARE(history.levelTestCount(), levelTestsBefore + 1);
    QVERIFY(history.trainDataString().contains(QChar(0x1E) + QStringLiteral("71") + QChar(0x1E)));
    // The parent window's history box shows the new test count.
    QVERIFY(exam.historyBox->title().contains(QStringLiteral("已测试 %1 次").arg(before + 1)));
}

void TestReadExamSheet::closePaths_data()
{
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("visibleAfter");
    QTest::addColumn<bool>("recorded");

    // Each row gives whether both parts are done, the reply to the close question, whether the
    // sheet is still shown afterwards and whether history was recorded.
    QTest::newRow("incomplete, 否") << false << "否" << true << false;
    QTest::newRow("incomplete, 是") << false << "是" << false << false;
    QTest::newRow("complete, 取消") << true << "取消" << true << false;
    QTest::newRow("complete, 否") << true << "否" << false << false;
    QTest::newRow("complete, 是") << true << "是" << false << true;
}

void TestReadExamSheet::closePaths()
{
    QFETCH(bool, complete);
    QFETCH(QString, reply);
    QFETCH(bool, visibleAfter);
    QFETCH(bool, recorded);

    ExamProbe exam;
    const int courseId = exam.courseItems.first()->id();
    const int before = m_fixture->historyCount(courseId);
    const int id = addTestArticle(distinctText(300), 1);
    SheetProbe *sheet = openSheet(id, 2, 10, &exam);
    const QPointer<SheetProbe> alive(sheet);
    // Blink part first and article part last, with "否" queued, so the hand-in question asked when
    // the article part finishes is declined and the sheet stays complete but not handed in.
    if (complete) {
        // The article part last: its hand-in question is turned down.
        for (int group = 0; group < 10; ++group)
            runBlinkGroup(sheet, 1);
        m_fixture->prompter.answer(QStringLiteral("否"));
        answer(articleQuestions(sheet).first(), true);
        QVERIFY(sheet->articleFinished && sheet->blinkFinished);
    } else {
        answer(articleQuestions(sheet).first(), true);
    }
    // Prompts raised so far, so that exactly one more can be checked after the close.
    const int asked = m_fixture->prompter.texts().size();
    // Kept to show that reopening restores the same score line.
    const QString scoreBefore = child<QLabel>(sheet, "articleScoreLabel")->text();

    m_fixture->prompter.answer(reply);
    child<QPushButton>(sheet, "closeSheetButton")->click();
    // The close raises exactly one prompt.
    QCOMPARE(m_fixture->prompter.texts().size(), asked + 1);
    QVERIFY(m_fixture->prompter.texts().last().startsWith(
        complete ? QStringLiteral("本次“水平测试答题卡”还没有交卷！") : QStringLiteral("您没有做完“水平测试”")));
    // Every close path keeps the sheet alive.
    QVERIFY(alive);
    QCOMPARE(sheet->isVisible(), visibleAfter);
    QCOMPARE(sheet->handedIn, recorded);
    QCOMPARE(m_fixture->historyCount(courseId), before + (recorded ? 1 : 0));
    // "查看原文" opens only once the whole test is closed.
    QCOMPARE(exam.viewArticleButton->isEnabled(), complete && !visibleAfter);

    // Reopened: the same answers and counters.
    sheet->open();
    QCOMPARE(child<QLabel>(sheet, "articleScoreLabel")->text(), scoreBefore);
    QVERIFY(articleQuestions(sheet).first()->isAnswered());
    // Complete, declined and still open: a second close asks again, and "取消" keeps it shown.
    if (complete && !recorded) {
        // A later close asks again.
        m_fixture->prompter.answer(QStringLiteral("取消"));
        sheet->closeWindow();
        QCOMPARE(m_fixture->prompter.texts().size(), asked + 2);
        QVERIFY(sheet->isVisible());
    }
    // Once handed in, closing hides the sheet without a prompt and records nothing more.
    if (recorded) {
        // Handed in: a close asks nothing more.
        sheet->closeWindow();
        QCOMPARE(m_fixture->prompter.texts().size(), asked + 1);
        QVERIFY(!sheet->isVisible());
        QCOMPARE(m_fixture->historyCount(courseId), before + 1);
    }
}

void TestReadExamSheet::directCloseOnlyHides_data()
{
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("visibleAfter");
    // A direct close() asks the same question whatever the sheet's state; "是" hides the sheet and
    // "否" keeps it shown.
    QTest::newRow("incomplete, 是") << false << "是" << false;
    QTest::newRow("incomplete, 否") << false << "否" << true;
    QTest::newRow("complete, 是") << true << "是" << false;
    QTest::newRow("complete, 否") << true << "否" << true;
}

void TestReadExamSheet::directCloseOnlyHides()
{
    QFETCH(bool, complete);
    QFETCH(QString, reply);
    QFETCH(bool, visibleAfter);
    ExamProbe exam;
    const int id = addTestArticle(distinctText(300), 2);
    SheetProbe *sheet = openSheet(id, 2, 10, &exam);
    const QPointer<SheetProbe> alive(sheet);
    answer(articleQuestions(sheet).first(), true);
    // Completed by running all groups and then answering the second article question wrong, with
    // the hand-in declined.
    if (complete) {
        for (int group = 0; group < 10; ++group)
            runBlinkGroup(sheet, 1);
        m_fixture->prompter.answer(QStringLiteral("否"));
        answer(articleQuestions(sheet).last(), false);
    }

    m_fixture->prompter.answer(reply);
    // Goes through the close event rather than the sheet's own close button.
    sheet->close();
    QCOMPARE(m_fixture->prompter.texts().last(), QStringLiteral("您确定要关闭窗口吗？"));
    // Flushes deferred deletions, so the alive check below shows that the close queued none.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive);
    QCOMPARE(sheet->isVisible(), visibleAfter);
    QCOMPARE(exam.viewArticleButton->isEnabled(), complete && !visibleAfter);
    // A direct close never hands in, even with "是".
    QVERIFY(!sheet->handedIn);
    sheet->open();
    // Complete means both article questions were answered: the first right and the last wrong, so
    // 2 answered and 1 right.
    QCOMPARE(sheet->articleAnswered, complete ? 2 : 1);
    QCOMPARE(sheet->articleRight, 1);
}

void TestReadExamSheet::noQuestionsNeverHandsIn()
{
    // An article with no questions: part one can never finish.
    const int id = addTestArticle(distinctText(300), 0);
    SheetProbe *sheet = openSheet(id, 2, 10, nullptr);
    // 0 of 0 shows a rate of 0.
    QCOMPARE(child<QLabel>(sheet, "articleScoreLabel")->text(),
             QStringLiteral("共 0 题，已答 0 题，答对 0 题。正确率 0％ 。"));
    QVERIFY(articleQuestions(sheet).isEmpty());
    // With zero right, every blink group is answered wrong.
    for (int group = 0; group < 10; ++group)
        runBlinkGroup(sheet, 0);
    QVERIFY(sheet->blinkFinished);
    QVERIFY(!sheet->articleFinished);
    // With part one unfinished the hand-in button stays disabled, even though the blink part is
    // done.
    QVERIFY(!child<QPushButton>(sheet, "handInButton")->isEnabled());
    m_fixture->prompter.answer(QStringLiteral("否"));
    sheet->closeWindow();
    // The close treats the sheet as unfinished and asks the incomplete-test question; "否" keeps it
    // shown.
    QVERIFY(m_fixture->prompter.texts().last().startsWith(QStringLiteral("您没有做完“水平测试”")));
    QVERIFY(sheet->isVisible());
}

void TestReadExamSheet::otherParentRecordsNothing()
{
    // A plain widget as parent instead of the level-test window.
    QWidget other;
    // History of the level-test course, counted before and after.
    const int before = m_fixture->historyCount(TrainingFixture::courseId(QStringLiteral("水平测试"), 0));
    const int id = addTestArticle(distinctText(300), 1);
    SheetProbe *sheet = openSheet(id, 2, 10, &other);
    for (int group = 0; group < 10; ++group)
        runBlinkGroup(sheet, 1);
    // "是" answers the hand-in question raised when the last article question completes the sheet.
    m_fixture->prompter.answer(QStringLiteral("是"));
    answer(articleQuestions(sheet).first(), true);
    QVERIFY(sheet->handedIn);
    QVERIFY(child<QWidget>(sheet, "handInButton")->isHidden());
    // The sheet counts as handed in, but nothing is stored under the course.
    QCOMPARE(m_fixture->historyCount(TrainingFixture::courseId(QStringLiteral("水平测试"), 0)), before);
    // Closing calls nothing on the other parent either.
    sheet->closeWindow();
    QVERIFY(!sheet->isVisible());
}

void TestReadExamSheet::keepsItsOwnArticleCopy()
{
    // Ten characters, which a 1 x 10 sheet shows in full.
    const int id = addTestArticle(QStringLiteral("甲乙丙丁戊己庚辛壬癸"), 1);
    auto stored = article(id);
    auto *sheet = new SheetProbe(stored.get(), 1, 10, 400, nullptr);
    m_windows << sheet;
    // The stored article is freed before the sheet is opened and its first group started.
    stored.reset();
    sheet->open();
    child<QTabWidget>(sheet, "tabWidget")->setCurrentIndex(1);
    sheet->startButton->click();
    // The whole text still appears, so the sheet keeps what it needs from the article it was
    // given.
    QCOMPARE(sheet->blinkText->toPlainText(), QStringLiteral("甲乙丙丁戊己庚辛壬癸"));
}

void TestReadExamSheet::blinkGroupOptions_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("optionLength");
    QTest::addColumn<int>("questions");

    // Each row gives the sheet size, then the length of every option and the number of questions
    // per group; for example 2 x 10 shows 20 characters and asks three questions with 4-character
    // options.
    QTest::newRow("2 x 10") << 2 << 10 << 4 << 3;
    QTest::newRow("1 x 8") << 1 << 8 << 3 << 2;
    QTest::newRow("1 x 4") << 1 << 4 << 2 << 1;
    QTest::newRow("1 x 10") << 1 << 10 << 3 << 2;
    QTest::newRow("1 x 11") << 1 << 11 << 3 << 3;
}

void TestReadExamSheet::blinkGroupOptions()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(int, optionLength);
    QFETCH(int, questions);

    // 400 distinct characters, so the text shown and every option can be matched to one place
    // only.
    const int id = addTestArticle(distinctText(400), 1);
    SheetProbe *sheet = openSheet(id, rows, cols, nullptr);
    child<QTabWidget>(sheet, "tabWidget")->setCurrentIndex(1);
    for (int group = 0; group < 3; ++group) {
        sheet->startButton->click();
        const QString shown = sheet->blinkText->toPlainText();
        // Each group shows exactly rows * cols characters, one unbroken stretch of the article.
        QCOMPARE(shown.size(), rows * cols);
        QVERIFY(distinctText(400).contains(shown));
        const QList<ArticleQuestionWidget *> asked = blinkQuestions(sheet);
        QCOMPARE(asked.size(), questions);
        QStringList earlier;
        for (int q = 0; q < asked.size(); ++q) {
            const QStringList right = optionTexts(asked.at(q), true);
            const QStringList wrong = optionTexts(asked.at(q), false);
            QCOMPARE(right.size(), 1);
            QCOMPARE(wrong.size(), 3);
            // One right and three wrong options, offered as radio buttons.
            QVERIFY(qobject_cast<QRadioButton *>(options(asked.at(q)).first()));
            // The right option is a piece of the shown text.
            QVERIFY2(shown.contains(right.first()), qPrintable(right.first()));
            // earlier collects every option of the group's earlier questions, so no option repeats
            // within a group.
            QVERIFY(!earlier.contains(right.first()));
            for (const QString &option : right + wrong)
                QCOMPARE(option.size(), optionLength);
            for (const QString &option : wrong) {
                // A wrong option never occurs in the shown text.
                QVERIFY2(!shown.contains(option), qPrintable(option));
                QVERIFY(!earlier.contains(option));
            }
            // The three wrong options differ from each other.
            QCOMPARE(QSet<QString>(wrong.begin(), wrong.end()).size(), 3);
            earlier << right << wrong;
        }
        for (ArticleQuestionWidget *question : asked)
            answer(question, true);
        // The text shows again for review; the next group may start.
        QVERIFY(!sheet->blinkText->isHidden());
        QVERIFY(sheet->startButton->isEnabled());
    }
}

void TestReadExamSheet::blinkNumberingRunsOnToThirty()
{
    const int id = addTestArticle(distinctText(400), 1);
    SheetProbe *sheet = openSheet(id, 2, 10, nullptr);
    child<QTabWidget>(sheet, "tabWidget")->setCurrentIndex(1);
    QStringList titles;
    for (int group = 0; group < 10; ++group) {
        sheet->startButton->click();
        for (ArticleQuestionWidget *question : blinkQuestions(sheet)) {
            // Only the labels that start with "第" are the blink numbers.
            for (QLabel *label : question->findChildren<QLabel *>())
                if (label->text().startsWith(QStringLiteral("第")))
                    titles << label->text();
        }
        // The second group continues from 4, not from 1.
        if (group == 1)
            QCOMPARE(titles.mid(3), (QStringList{QStringLiteral("第4题"), QStringLiteral("第5题"), QStringLiteral("第6题")}));
        for (ArticleQuestionWidget *question : blinkQuestions(sheet))
            answer(question, question != blinkQuestions(sheet).first());
    }
    QCOMPARE(titles.size(), 30);
    QCOMPARE(titles.mid(27), (QStringList{QStringLiteral("第28题"), QStringLiteral("第29题"), QStringLiteral("第30题")}));
    // After a group has run the title uses a different wording from the initial one checked in
    // built.
    QCOMPARE(sheet->blinkGroupBox->title(),
             QStringLiteral("闪读测试 | 共 10 组测试，当前第 10 组 | 已完成 30 道测试题，共答对 20 道，正确率 66％"));
    // Part one still open: it is offered next, and the last group stays.
    QCOMPARE(m_fixture->prompter.texts().last(),
             QStringLiteral("第二部分 闪读测试题 已完成！\n\n“文章测试题”未完成，即将进入“第一部分 文章测试题”。"));
    // The sheet moves back to the article tab.
    QCOMPARE(child<QTabWidget>(sheet, "tabWidget")->currentIndex(), 0);
    // The last group's questions stay in place after all ten groups.
    QCOMPARE(blinkQuestions(sheet).size(), 3);
    QVERIFY(!sheet->startButton->isEnabled());
    QVERIFY(!child<QPushButton>(sheet, "handInButton")->isEnabled());
}

void TestReadExamSheet::shortTextsCompleteTheGroup_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("questions");

    // The first row has eight characters once its space, tab and line break are dropped. An empty
    // text is stored as one space, shows nothing and still asks one question.
    QTest::newRow("shorter than 2 x 10") << QStringLiteral("一 二\t三\r\n四五六七八") << 8 << 2;
    QTest::newRow("one character") << QStringLiteral("字") << 1 << 1;
    QTest::newRow("empty") << QString() << 0 << 1;
}

void TestReadExamSheet::shortTextsCompleteTheGroup()
{
    QFETCH(QString, content);
    QFETCH(int, shown);
    QFETCH(int, questions);

    // The empty row stores a single space instead of an empty content.
    const int id = addTestArticle(content.isEmpty() ? QStringLiteral(" ") : content, 1);
    SheetProbe *sheet = openSheet(id, 2, 10, nullptr);
    child<QTabWidget>(sheet, "tabWidget")->setCurrentIndex(1);
    sheet->startButton->click();
    QCOMPARE(sheet->blinkText->toPlainText().size(), shown);
    const QList<ArticleQuestionWidget *> asked = blinkQuestions(sheet);
    QCOMPARE(asked.size(), questions);
    for (ArticleQuestionWidget *question : asked) {
        // Even with so little text, each question keeps four options.
        QCOMPARE(options(question).size(), 4);
        answer(question, true);
    }
    QCOMPARE(sheet->blinkAnswered, questions);
    // A short group completes like any other and lets the next one start.
    QVERIFY(sheet->startButton->isEnabled());
}

void TestReadExamSheet::automaticModeWaitsThenStarts()
{
    const int id = addTestArticle(distinctText(400), 1);
    SheetProbe *sheet = openSheet(id, 2, 10, nullptr);
    child<QTabWidget>(sheet, "tabWidget")->setCurrentIndex(1);
    child<QCheckBox>(sheet, "autoTestCheckBox")->setChecked(true);
    // A 5-second wait between groups in automatic mode.
    child<QSpinBox>(sheet, "waitSpinBox")->setValue(5);
    sheet->startButton->click();
    QCOMPARE(sheet->blinkGroup, 1);

    const QList<ArticleQuestionWidget *> first = blinkQuestions(sheet);
    // Every question but the first is answered now, so answering the first one completes the
    // group.
    for (ArticleQuestionWidget *question : first.mid(1))
        answer(question, true);
    const int waitsBefore = m_fixture->clock.waits().size();
    const qint64 before = m_fixture->clock.msecsSinceEpoch();
    // That last answer runs the wait, the countdown and the next flash before it returns.
    answer(first.first(), true);
    // 5 s, then the countdown (3 x 1 s) and the flash of 400 ms.
    QCOMPARE(sheet->blinkGroup, 2);
    // 5000 + 3000 + 400 = 8400 ms on the manual clock.
    QCOMPARE(m_fixture->clock.msecsSinceEpoch() - before, 5000 + 3000 + 400);
    const QList<int> waits = m_fixture->clock.waits().mid(waitsBefore);
    // The sheet waits 1 s three times and then 400 ms; the wait of 5 s comes before these.
    QCOMPARE(waits.mid(waits.size() - 4), (QList<int>{1000, 1000, 1000, 400}));
    QVERIFY(!sheet->startButton->isEnabled());
    // A new group with new questions.
    QVERIFY(blinkQuestions(sheet) != first);
}

void TestReadExamSheet::manualModeEnablesStart()
{
    const int id = addTestArticle(distinctText(400), 1);
    SheetProbe *sheet = openSheet(id, 2, 10, nullptr);
    child<QTabWidget>(sheet, "tabWidget")->setCurrentIndex(1);
    // The panel stays hidden until the first group starts.
    QVERIFY(sheet->blinkPanel->isHidden());
    QVERIFY(sheet->startButton->isEnabled());
    const qint64 before = m_fixture->clock.msecsSinceEpoch();
    sheet->startButton->click();
    // 3 x 1000 ms countdown plus the 400 ms flash.
    QCOMPARE(m_fixture->clock.msecsSinceEpoch() - before, 3400);
    QVERIFY(!sheet->blinkPanel->isHidden());
    // Flashed, then hidden until the group is answered.
    QVERIFY(sheet->blinkText->isHidden());
    QVERIFY(!sheet->startButton->isEnabled());
    QCOMPARE(sheet->blinkGroupBox->title(),
             QStringLiteral("闪读测试 | 共 10 组测试，当前第 1 组 | 已完成 0 道测试题，共答对 0 道，正确率 0％"));
    const QList<ArticleQuestionWidget *> asked = blinkQuestions(sheet);
    answer(asked.at(0), true);
    QVERIFY(sheet->blinkText->isHidden());
    QVERIFY(!sheet->startButton->isEnabled());
    answer(asked.at(1), false);
    answer(asked.at(2), true);
    // The text shows again only when the third and last answer completes the group.
    QVERIFY(!sheet->blinkText->isHidden());
    QVERIFY(sheet->startButton->isEnabled());
    // Answering takes no clock time in manual mode.
    QCOMPARE(m_fixture->clock.msecsSinceEpoch() - before, 3400);
    QCOMPARE(sheet->blinkGroupBox->title(),
             QStringLiteral("闪读测试 | 共 10 组测试，当前第 1 组 | 已完成 3 道测试题，共答对 2 道，正确率 66％"));
}

void TestReadExamSheet::countdownIgnoresTheWallClock_data()
{
    QTest::addColumn<qint64>("shift");
    // The wall clock jumps by a minute in either direction.
    QTest::newRow("set back a minute") << qint64(-60000);
    QTest::newRow("set forward a minute") << qint64(60000);
}

void TestReadExamSheet::countdownIgnoresTheWallClock()
{
    QFETCH(qint64, shift);
    const int id = addTestArticle(distinctText(400), 1);
    SheetProbe *sheet = openSheet(id, 2, 10, nullptr);
    child<QTabWidget>(sheet, "tabWidget")->setCurrentIndex(1);
    ManualClock &clock = m_fixture->clock;
    // The trainee (or a time service) changes the clock during the "3".
    clock.singleShot(500, sheet, [&clock, shift] { clock.setWallClock(clock.msecsSinceEpoch() + shift); });
    const qint64 before = clock.monotonicMsecs();
    sheet->startButton->click();
    // Measured on the monotonic clock, the countdown and flash still take 3400 ms, made up of
    // exactly the four waits.
    QCOMPARE(clock.monotonicMsecs() - before, 3400);
    QCOMPARE(clock.waits(), (QList<int>{1000, 1000, 1000, 400}));
    QCOMPARE(sheet->blinkGroup, 1);
}

void TestReadExamSheet::tooShortPageLowersRows()
{
    const int id = addTestArticle(distinctText(2000), 1);
    // 42 rows of 40 characters do not fit the page; 2000 characters are enough to fill 42 x 40 =
    // 1680.
    SheetProbe *sheet = openSheet(id, 42, 40, nullptr);
    child<QTabWidget>(sheet, "tabWidget")->setCurrentIndex(1);
    // QTRY_VERIFY runs the event loop until the group box is shown, or times out.
    QTRY_VERIFY(sheet->blinkGroupBox->isVisible());
    sheet->startButton->click();
    QVERIFY(sheet->rows >= 1);
    QVERIFY(sheet->rows < 42);
    // The panel height is its padding plus one line height per remaining row.
    QCOMPARE(sheet->blinkPanel->height(), sheet->panelPadding + sheet->rows * sheet->lineHeight);
    // The shown text is cut to the lowered row count.
    QCOMPARE(sheet->blinkText->toPlainText().size(), sheet->rows * 40);
    // Laid out again, the panel ends above the group box.
    const int rowsNow = sheet->rows;
    // The layout may only settle after further events, hence the retrying check.
    QTRY_VERIFY(sheet->blinkPanel->mapTo(sheet->blinkPage, QPoint(0, sheet->blinkPanel->height())).y()
                < sheet->blinkGroupBox->mapTo(sheet->blinkPage, QPoint(0, 0)).y());
    for (ArticleQuestionWidget *question : blinkQuestions(sheet))
        answer(question, true);
    // The next group keeps the lowered row count instead of starting again from 42.
    sheet->startButton->click();
    QCOMPARE(sheet->rows, rowsNow);
}

void TestReadExamSheet::blinkQuestionsShowWholeOnTheBox()
{
    const int id = addTestArticle(distinctText(400), 1);
    SheetProbe *sheet = openSheet(id, 2, 10, nullptr);
    child<QTabWidget>(sheet, "tabWidget")->setCurrentIndex(1);
    QTRY_VERIFY(sheet->blinkGroupBox->isVisible());
    sheet->startButton->click();
    // Pending layout requests are delivered so that the geometry is final before it is measured
    // and grabbed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QList<ArticleQuestionWidget *> asked = blinkQuestions(sheet);
    QCOMPARE(asked.size(), 3);
    // One image of the box, compared pixel by pixel below.
    const QImage box = sheet->blinkGroupBox->grab().toImage();
    for (ArticleQuestionWidget *question : asked) {
        // Each title and option has the height its text needs.
        auto *title = question->findChild<QLabel *>(QStringLiteral("titleLabel"));
        QVERIFY(title);
        // A label shorter than heightForWidth would cut off its wrapped text.
        QVERIFY2(title->height() >= title->heightForWidth(title->width()),
                 qPrintable(QStringLiteral("title %1 high of %2").arg(title->height()).arg(title->heightForWidth(title->width()))));
        for (QAbstractButton *option : options(question))
            QVERIFY2(option->height() >= option->sizeHint().height(), qPrintable(option->text()));
        // Each question lies wholly inside the box.
        QVERIFY(sheet->blinkGroupBox->rect().contains(QRect(question->mapTo(sheet->blinkGroupBox, QPoint(0, 0)), question->size())));
        // The title stands on the box's own ground, not in a white box:
        // beside its text and just left of the question they are alike.
        const QPoint besideText = title->mapTo(sheet->blinkGroupBox, QPoint(title->width() - 2, title->height() / 2));
        const QPoint leftOfQuestion = question->mapTo(sheet->blinkGroupBox, QPoint(-2, title->y() + title->height() / 2));
        QCOMPARE(box.pixelColor(besideText), box.pixelColor(leftOfQuestion));
    }
}

void TestReadExamSheet::blinkTitleFits_data()
{
    QTest::addColumn<QString>("title");
    // The initial title, one after the first group with 1 of 3 right, and the one named the
    // widest, with ten groups and 30 of 30 right.
    QTest::newRow("before the first group") << BlinkTestRules::initialGroupTitle(10);
    QTest::newRow("a third right") << BlinkTestRules::groupTitle(10, 1, 3, 1);
    QTest::newRow("the widest") << BlinkTestRules::groupTitle(10, 10, 30, 30);
}

void TestReadExamSheet::blinkTitleFits()
{
    QFETCH(QString, title);
    const int id = addTestArticle(distinctText(400), 1);
    SheetProbe *sheet = openSheet(id, 2, 10, nullptr);
    child<QTabWidget>(sheet, "tabWidget")->setCurrentIndex(1);
    QTRY_VERIFY(sheet->blinkGroupBox->isVisible());
    // The title is set directly so that each row tests only the text it gives.
    sheet->blinkGroupBox->setTitle(title);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    // The room the style gives the title holds every pixel its text paints,
    // the last character's ink included, and lies inside the box.
    QGroupBox *box = sheet->blinkGroupBox;
    // The option is filled in the way a group box fills its own, so the style returns the label
    // rectangle it would use when painting.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.textAlignment = box->alignment();
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    const QFontMetrics metrics(box->font());
    // Some glyphs paint past their advance, so the larger of the advance and the right edge of the
    // bounding box is taken as the width of the ink.
    const int ink = qMax(metrics.horizontalAdvance(title), metrics.boundingRect(title).right() + 1);
    QVERIFY2(ink <= label.width(), qPrintable(QStringLiteral("%1 px of text in %2 px").arg(ink).arg(label.width())));
    // The label rectangle also lies inside the box.
    QVERIFY(box->rect().contains(label));
}

void TestReadExamSheet::retiredSheetStopsItsWaits()
{
    // A new test retires the sheet in the middle of its automatic wait: the
    // wait ends, no group starts, and the sheet goes.
    auto *exam = new ExamProbe;
    m_windows << exam;
    exam->resize(1400, 900);
    exam->show();
    const int id = addTestArticle(distinctText(400), 1);
    SheetProbe *sheet = openSheet(id, 2, 10, exam);
    // The window's questionWindow is set to this sheet, which start() then retires.
    exam->questionWindow = sheet;
    const QPointer<SheetProbe> alive(sheet);
    child<QTabWidget>(sheet, "tabWidget")->setCurrentIndex(1);
    // Automatic mode with the wait spin box left at its value, which the comment below gives as 5
    // s.
    child<QCheckBox>(sheet, "autoTestCheckBox")->setChecked(true);
    sheet->startButton->click();

    bool restarted = false;
    // The sheet is not handed in: the restart asks first.
    m_fixture->prompter.answer(QStringLiteral("是"));
    // Fires 1 s into the automatic wait and starts a new test from the window.
    m_fixture->clock.singleShot(1000, exam, [&] { restarted = exam->start(); });
    const qint64 before = m_fixture->clock.msecsSinceEpoch();
    // Answering all three questions completes the first group and begins the wait, during which
    // the shot above fires.
    const QList<ArticleQuestionWidget *> asked = blinkQuestions(sheet);
    for (ArticleQuestionWidget *question : asked)
        answer(question, true);
    QVERIFY(restarted);
    QVERIFY(!exam->questionWindow);
    QVERIFY(alive);
    QVERIFY(!sheet->isVisible());
    // No second group started after the retirement.
    QCOMPARE(sheet->blinkGroup, 1);
    // The wait ended with the retirement: neither the rest of the 5 s nor a
    // countdown ran after it.
    QVERIFY(m_fixture->clock.msecsSinceEpoch() - before < 2000);
    // The retired sheet is deleted only once deferred deletions are processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive);
}

QTEST_MAIN(TestReadExamSheet)
#include "tst_readexamsheet.moc"
