/*
 * Qt Test suite for the reading-level exam window, driven through a subclass that exposes its
 * protected members. Each test gets a fresh ExerciseFixture in init: every existing article in the
 * test category is marked used five times, and one new article with two questions is added. The
 * helpers then tick the eye timers by hand to reach the end of the article, and fill the answer
 * sheet through SheetAnswers with replies queued on the fixture's scripted prompter. The tests
 * cover the built layout, the missing time limit, history written only at hand-in, the flash
 * panel's size and timing, the restart and close guards, course switching and the life of the
 * prepared sheet. cleanup flushes deferred deletes and fails if any queued prompt answer was never
 * asked for.
 */
#include "AppConst.h"
#include "Article.h"
#include "ArticleQuestionWidget.h"
#include "ArticleService.h"
#include "CheckBox.h"
#include "ExerciseFixture.h"
#include "PushButton3.h"
#include "PushButton4.h"
#include "RandomSource.h"
#include "ReadExamQuestionWindow.h"
#include "ReadExamWindow.h"
#include "SheetAnswers.h"
#include "TextContentBrowser.h"
#include "TextLabel.h"
#include "TrainItem.h"
#include "User.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLCDNumber>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Category whose existing articles init marks as used and to which init adds the test article;
// noTestArticle empties it.
const QString testCategory = QStringLiteral("测试类");

// Parentless exam window whose using-declarations lift protected members of the base train window
// to public, so tests can read and drive them directly; canStart is lifted from ReadExamWindow
// itself.
class ExamProbe : public ReadExamWindow
{
public:
    ExamProbe()
        : ReadExamWindow(nullptr)
    {
    }

    using BaseReadTrainWindow::centralArea;
    using BaseReadTrainWindow::closing;
    using BaseReadTrainWindow::courseButtons;
    using BaseReadTrainWindow::courseIndex;
    using BaseReadTrainWindow::courseItems;
    using BaseReadTrainWindow::descriptionBox;
    using BaseReadTrainWindow::eyeJumpTimer;
    using BaseReadTrainWindow::eyeStopTime;
    using BaseReadTrainWindow::eyeStopTimer;
    using BaseReadTrainWindow::historyBox;
    using BaseReadTrainWindow::historyTable;
    using BaseReadTrainWindow::charsPerLineSpin;
    using BaseReadTrainWindow::leftColumn;
    using BaseReadTrainWindow::lineCountSpin;
    using BaseReadTrainWindow::mainTimer;
    using BaseReadTrainWindow::remainDisplay;
    using BaseReadTrainWindow::rightColumn;
    using BaseReadTrainWindow::titleLabel;
    using ReadExamWindow::canStart;
};

// Tick by tick to the end of the article: the eye timers are driven by hand.
// False when the sheet did not come.
bool readToTheEnd(ExamProbe &window, int limit = 500)
{
    // The limit turns a window that never stops running into a failed check instead of a hang;
    // each pass runs both timeouts and stops the other timer at once, so only this loop moves the
    // reading on.
    for (int tick = 0; tick < limit && window.running; ++tick) {
        window.timerEyeJumpTimeout();
        window.eyeStopTimer->stop();
        // The run can end on the jump step; checking here keeps the stop timeout from running on a
        // finished reading.
        if (!window.running)
            break;
        window.timerEyeStopTimeout();
        window.eyeJumpTimer->stop();
    }
    // Success needs both: running cleared and a question window present, so a run that stopped
    // without issuing a sheet yields false.
    return !window.running && window.questionWindow;
}

// A failing QVERIFY returns from this helper only; the caller goes on, with the failure already
// recorded.
void answerAllRight(const QList<ArticleQuestionWidget *> &questions)
{
    for (ArticleQuestionWidget *question : questions)
        QVERIFY(SheetAnswers::answer(question, true));
}

// Both parts of the sheet done, every answer right; the hand-in question
// answered with `handIn`.
void completeSheet(ReadExamQuestionWindow *sheet, ScriptedPrompter &prompter, const QString &handIn)
{
    // The articles first: the information that the blink test follows.
    prompter.answer(QStringLiteral("确定"));
    // Every article question is answered right before any blink group is started.
    answerAllRight(SheetAnswers::articleQuestions(sheet));
    // Found by object name, so the sheet's start button must keep the name startButton.
    auto *start = sheet->findChild<QPushButton *>(QStringLiteral("startButton"));
    // Ten blink groups; the hand-in reply is queued only before the tenth start, so earlier groups
    // raise no prompt that would take it.
    for (int group = 0; group < 10; ++group) {
        if (group == 9)
            prompter.answer(handIn);
        start->click();
        answerAllRight(SheetAnswers::blinkQuestions(sheet));
    }
}

} // namespace

// Each slot runs between init and cleanup, so each gets its own fixture, test article and window.
class TestReadExamWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void built();
    void noTimeLimit();
    void wholeTestRecordsOneRow();
    void sheetFlashesTheGlanceSizeForTheEyeStopTime();
    void viewArticleShowsTheWholeText();
    void guards_data();
    void guards();
    void returnButtonRefusedKeepsTheTest();
    void noTestArticle();
    void courseSwitchRestoresButtons();
    void newTestRetiresTheOldSheet();
    void sheetPreparedWhileTheArticleIsRead();
    void sheetFollowsAFlashTimeChangedWhileReading();
    void tipFollowsTheColumn();

private:
    // A shown window, its own test article the only one left to pick: a
    // short text with a one-option and a two-option question.
    std::unique_ptr<ExamProbe> window();
    // Starts the test and reads it to the end; the sheet is then open.
    ReadExamQuestionWindow *runTest(ExamProbe &exam);

    // Rebuilt in init and reset in cleanup, so no database state carries over between tests.
    std::unique_ptr<ExerciseFixture> m_fixture;
    // Loaded once for the whole run; the Chinese texts the tests compare assume it is installed.
    QTranslator m_translator;
    // Id of the article init adds; noTestArticle deletes it by this id.
    int m_articleId = 0;
    // Three paragraphs joined by \r\n; viewArticleShowsTheWholeText compares it with those pairs
    // removed, and noTimeLimit expects it unchanged as testArticleText.
    const QString m_text = QStringLiteral(
        "山间的小路弯弯曲曲，一直通到云雾里。清早，挑水的老人沿着小路走下山来，水桶里映着一片蓝天。\r\n"
        "路边的野花开得正好，红的像火，白的像雪，黄的像金子。几只小鸟在树枝上跳来跳去，唱着谁也听不懂的歌。\r\n"
        "老人停下脚步，擦了擦额头上的汗，抬头望着远处的山峰。太阳慢慢升起来了，云雾一点一点散开，"
        "山下的村庄露出了屋顶和炊烟。");
};

void TestReadExamWindow::initTestCase()
{
    // Keeps the application alive when a test hides or closes its last visible window, as
    // returnButtonRefusedKeepsTheTest does with the exam.
    QApplication::setQuitOnLastWindowClosed(false);
    // A fixed scale of 1.0 keeps the measured sizes and positions in built and the flash-panel
    // test independent of the screen.
    AppConst::setDpiScaleOverride(1.0);
    // A missing translation aborts the run here rather than failing every text comparison later.
    QVERIFY(m_translator.load(QStringLiteral(":/qm/Training_zh")));
    QCoreApplication::installTranslator(&m_translator);
}

void TestReadExamWindow::init()
{
    // The fixture must report ok before any article is touched.
    m_fixture = std::make_unique<ExerciseFixture>();
    QVERIFY(m_fixture->ok());
    ArticleService service;
    // Every article already in the category gets a used count of 5, before the test article is
    // added.
    for (int id : m_fixture->training.articleIds(testCategory)) {
        std::unique_ptr<Article> used(service.getArticleById(id));
        used->setUsedCount(5);
        QVERIFY(service.updateArticle(used.get()));
    }
    // Added after the loop, so the article just made is not among those marked used.
    m_articleId = TrainingFixture::addArticle(m_fixture->training.userId(), testCategory, m_text, 0, 700);
    TrainingFixture::addQuestion(m_articleId, 700, QStringLiteral("小路通到哪里？"), 1);
    TrainingFixture::addQuestion(m_articleId, 700, QStringLiteral("哪两样在文中？"), 2);
}

void TestReadExamWindow::cleanup()
{
    // Windows scheduled with deleteLater are destroyed while the fixture they use still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An answer queued but never asked for means an expected prompt did not appear, so the test
    // fails.
    if (m_fixture)
        QCOMPARE(m_fixture->prompter.pendingAnswers(), 0);
    m_fixture.reset();
}

std::unique_ptr<ExamProbe> TestReadExamWindow::window()
{
    auto exam = std::make_unique<ExamProbe>();
    // Shown at a fixed size so visibility checks hold and the layout positions in built are
    // measured on a real geometry.
    exam->resize(1400, 900);
    exam->show();
    return exam;
}

ReadExamQuestionWindow *TestReadExamWindow::runTest(ExamProbe &exam)
{
    // nullptr when start is refused or the reading never reaches a sheet; callers QVERIFY the
    // result.
    if (!exam.start())
        return nullptr;
    // Stops the timer start set running, so no real timeout interleaves with the hand-driven
    // ticks.
    exam.eyeJumpTimer->stop();
    if (!readToTheEnd(exam))
        return nullptr;
    return exam.questionWindow;
}

void TestReadExamWindow::built()
{
    auto exam = window();
    QCOMPARE(exam->titleLabel->text(), QStringLiteral("水平测试"));
    QCOMPARE(exam->courseButtons.size(), 2);
    QCOMPARE(exam->courseButtons.at(0)->text(), QStringLiteral("1、横向测试"));
    // One flag per course, and the window offers two courses, so both lists hold two entries, all
    // false before any test runs.
    QCOMPARE(exam->sheetClosedFlags, (QList<bool>{false, false}));
    QCOMPARE(exam->sheetIssuedFlags, (QList<bool>{false, false}));
    QCOMPARE(exam->answerCardButton->text(), QStringLiteral(" 答题卡  "));
    QCOMPARE(exam->viewArticleButton->text(), QStringLiteral("查看原文"));
    QCOMPARE(exam->answerCardButton->objectName(), QStringLiteral("answerCardButton"));
    QCOMPARE(exam->viewArticleButton->objectName(), QStringLiteral("viewArticleButton"));
    // View-article button at index 3 of the right column, the answer card right after it at 4.
    QCOMPARE(exam->rightColumn->indexOf(exam->viewArticleButton), 3);
    QCOMPARE(exam->rightColumn->indexOf(exam->answerCardButton), 4);
    QVERIFY(!exam->answerCardButton->isEnabled());
    QVERIFY(!exam->viewArticleButton->isEnabled());
    QVERIFY(!exam->highlightCheck->isHidden());
    // Page-down is allowed in normal reading; viewing the article turns it off.
    QVERIFY(exam->pageDownAllowed);
    QVERIFY(exam->tipLabel->text().startsWith(QStringLiteral("小提示：\n测试时，")));
    QVERIFY(exam->leftColumn->indexOf(exam->tipLabel) > 0);
    QVERIFY(exam->tipLabel->isVisible());
    // Right under the last course button, not down the empty column.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QPushButton *last = exam->courseButtons.last();
    const int buttonsEnd = last->mapTo(exam.get(), QPoint(0, last->height())).y();
    const int tipTop = exam->tipLabel->mapTo(exam.get(), QPoint(0, 0)).y();
    // The tip must start at the bottom edge of the last course button or at most 10 pixels below
    // it.
    QVERIFY2(tipTop >= buttonsEnd && tipTop <= buttonsEnd + 10, qPrintable(QStringLiteral("buttons end at %1, the tip starts at %2").arg(buttonsEnd).arg(tipTop)));
    // The count of 2 comes from the history the fixture already holds for the first course.
    QCOMPARE(exam->historyBox->title(), QStringLiteral("测试1、横向测试  | 已测试 2 次 |"));
}

void TestReadExamWindow::noTimeLimit()
{
    auto exam = window();
    QVERIFY(exam->start());
    QVERIFY(exam->running);
    // No main timer runs and no remaining time is shown, since the exam has no time limit.
    QVERIFY(!exam->mainTimer->isActive());
    QVERIFY(exam->remainDisplay->isHidden());
    QVERIFY(exam->horizontal);
    QCOMPARE(exam->testArticleText, m_text);
    // Past the run length, the reading goes on.
    m_fixture->clock.advance(200000);
    exam->timerMainTimeout();
    QVERIFY(exam->running);
    // Stops the jump timer start set running before the reading is driven by hand.
    exam->eyeJumpTimer->stop();
    QVERIFY(readToTheEnd(*exam));
}

void TestReadExamWindow::wholeTestRecordsOneRow()
{
    auto exam = window();
    const int courseId = exam->courseItems.at(0)->id();
    const int before = m_fixture->historyCount(courseId);
    QPointer<ReadExamQuestionWindow> sheet = runTest(*exam);
    QVERIFY(sheet);
    QVERIFY(sheet->isVisible());
    // The sheet is window-modal and parented to the exam window.
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    QCOMPARE(sheet->parentWidget(), exam.get());
    QVERIFY(exam->answerCardButton->isEnabled());
    QVERIFY(!exam->viewArticleButton->isEnabled());
    // Only the first course's sheet is marked as issued.
    QCOMPARE(exam->sheetIssuedFlags, (QList<bool>{true, false}));
    // Nothing stored at the end of the reading.
    QCOMPARE(m_fixture->historyCount(courseId), before);

    // Replying 是 to the final question hands the sheet in.
    completeSheet(sheet, m_fixture->prompter, QStringLiteral("是"));
    QVERIFY(sheet->handedIn);
    // Exactly one history row is written, at hand-in.
    QCOMPARE(m_fixture->historyCount(courseId), before + 1);
    // Column 2 of the newest row shows both scores; with every answer right both read 100%.
    QCOMPARE(exam->historyTable->item(0, 2)->text(), QStringLiteral("100% | 100%"));
    QCOMPARE(exam->historyBox->title(), QStringLiteral("测试1、横向测试  | 已测试 %1 次 |").arg(before + 1));

    // Closing hides the sheet without deleting it, so the QPointer still holds it.
    sheet->closeWindow();
    QVERIFY(sheet);
    QVERIFY(!sheet->isVisible());
    // View-article opens only once the sheet is closed, and the first course's closed flag is set.
    QVERIFY(exam->viewArticleButton->isEnabled());
    QCOMPARE(exam->sheetClosedFlags, (QList<bool>{true, false}));
    QCOMPARE(m_fixture->historyCount(courseId), before + 1);

    // The answer card opens the same sheet again, unchanged.
    exam->answerCardButton->click();
    // Reopened with its hand-in state kept, not rebuilt.
    QVERIFY(sheet->isVisible());
    QVERIFY(sheet->handedIn);
}

void TestReadExamWindow::sheetFlashesTheGlanceSizeForTheEyeStopTime()
{
    auto exam = window();
    // Glance size of 3 lines by 7 characters, with an eye-stop time of 650 ms.
    exam->lineCountSpin->setValue(3);
    exam->charsPerLineSpin->setValue(7);
    exam->eyeStopTime = 650;
    QPointer<ReadExamQuestionWindow> sheet = runTest(*exam);
    QVERIFY(sheet);

    // The flash panel: "行数：" lines high, "字/行：" characters (and one
    // spare) wide, as the sheet measures a line at 12 points.
    TextLabel sample(QStringLiteral("两字"), 12, QStringLiteral("#000000"), 50);
    // One line's height for a 12-point label, the measure the sheet uses.
    const int lineHeight = sample.sizeHint().height();
    // Eight characters: the 7 per line plus the spare one, giving the panel width.
    sample.setText(QString(8, QChar(0x6D4B)));
    auto *panel = sheet->findChild<QWidget *>(QStringLiteral("blinkPanel"));
    QVERIFY(panel);
    QCOMPARE(panel->width(), sample.sizeHint().width());
    // Three lines plus 4 pixels: at a line height h the panel is 3h + 4 high.
    QCOMPARE(panel->height(), 3 * lineHeight + 4);

    // Tab 1 holds the blink part of the sheet.
    sheet->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(1);
    const int waitsBefore = m_fixture->clock.waits().size();
    sheet->findChild<QPushButton *>(QStringLiteral("startButton"))->click();
    // The countdown's three seconds, then the flash for the eye-stop time.
    QCOMPARE(m_fixture->clock.waits().mid(waitsBefore), (QList<int>{1000, 1000, 1000, 650}));
    // The flash shows lines times characters: 3 × 7 = 21 characters.
    QCOMPARE(sheet->findChild<QTextBrowser *>(QStringLiteral("blinkText"))->toPlainText().size(), 3 * 7);
    // This group's blink questions are answered right after the flash.
    for (ArticleQuestionWidget *question : SheetAnswers::blinkQuestions(sheet))
        QVERIFY(SheetAnswers::answer(question, true));
}

void TestReadExamWindow::viewArticleShowsTheWholeText()
{
    auto exam = window();
    QPointer<ReadExamQuestionWindow> sheet = runTest(*exam);
    QVERIFY(sheet);
    completeSheet(sheet, m_fixture->prompter, QStringLiteral("是"));
    sheet->closeWindow();
    // Highlighting is turned off first, so the viewed text must come out all black.
    exam->highlightCheck->setChecked(false);

    exam->viewArticleButton->click();
    QVERIFY(exam->descriptionBox->isHidden());
    QVERIFY(exam->historyBox->isHidden());
    QVERIFY(exam->centralArea->isVisible());
    QVERIFY(exam->readingArea->isVisible());
    // The reading area's own line breaks are removed and compared against the text with its \r\n
    // pairs removed.
    QCOMPARE(exam->readingArea->toPlainText().remove(QLatin1Char('\n')), QString(m_text).remove(QStringLiteral("\r\n")));
    QTextDocument *document = exam->readingArea->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            QCOMPARE(it.fragment().charFormat().foreground().color(), QColor(Qt::black));
    }
    // The cursor starts at the top of the text.
    QCOMPARE(exam->readingArea->textCursor().position(), 0);
    QVERIFY(exam->readingArea->isWheelEnabled());
    QCOMPARE(exam->readingArea->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // In view mode page-down is off, and a double click sets no page-down request.
    QVERIFY(!exam->pageDownAllowed);
    emit exam->readingArea->doubleClickSignal();
    QVERIFY(!exam->pageDownRequested);
}

void TestReadExamWindow::guards_data()
{
    // state is one of none, open, closed or handedIn; an empty question means no prompt is
    // expected.
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("closing");
    QTest::addColumn<QString>("question");
    // The guard runs with course 1 selected, the sheet being course 0's.
    QTest::addColumn<bool>("otherCourse");

    // The open and unsent prefixes get a start or a close ending depending on the action guarded.
    const QString open = QStringLiteral("您本次训练还有未完成的水平测试题目。");
    const QString unsent = QStringLiteral("您本次训练的答题卡成绩还未提交，");
    QTest::newRow("no test, start") << "none" << false << QString() << false;
    QTest::newRow("no test, close") << "none" << true << QString() << false;
    QTest::newRow("sheet open, start")
        << "open" << false
        << open + QStringLiteral("重新开始训练，本次测试成绩将无效！<br><br>确定放弃本次答题，重新开始训练吗？") << false;
    QTest::newRow("sheet open, close")
        << "open" << true << open + QStringLiteral("返回后，本次测试成绩将无效！<br><br>确定放弃本次答题吗？") << false;
    QTest::newRow("closed unsent, start")
        << "closed" << false
        << unsent + QStringLiteral("重新开始训练，本次测试成绩将无效！<br><br>确定放弃本次测试成绩，重新开始训练吗？") << false;
    QTest::newRow("closed unsent, close")
        << "closed" << true << unsent + QStringLiteral("返回后，本次测试成绩将无效！<br><br>确定放弃本次测试成绩吗？") << false;
    QTest::newRow("handed in, start") << "handedIn" << false << QString() << false;
    QTest::newRow("handed in, close") << "handedIn" << true << QString() << false;
    QTest::newRow("sheet open, other course, start")
        << "open" << false
        << open + QStringLiteral("重新开始训练，本次测试成绩将无效！<br><br>确定放弃本次答题，重新开始训练吗？") << true;
    QTest::newRow("sheet open, other course, close")
        << "open" << true << open + QStringLiteral("返回后，本次测试成绩将无效！<br><br>确定放弃本次答题吗？") << true;
    QTest::newRow("closed unsent, other course, start")
        << "closed" << false
        << unsent + QStringLiteral("重新开始训练，本次测试成绩将无效！<br><br>确定放弃本次测试成绩，重新开始训练吗？")
        << true;
    QTest::newRow("closed unsent, other course, close")
        << "closed" << true << unsent + QStringLiteral("返回后，本次测试成绩将无效！<br><br>确定放弃本次测试成绩吗？")
        << true;
    QTest::newRow("handed in, other course, start") << "handedIn" << false << QString() << true;
}

void TestReadExamWindow::guards()
{
    // The four columns set up by guards_data.
    QFETCH(QString, state);
    QFETCH(bool, closing);
    QFETCH(QString, question);
    QFETCH(bool, otherCourse);

    auto exam = window();
    if (state != QLatin1String("none")) {
        QPointer<ReadExamQuestionWindow> sheet = runTest(*exam);
        QVERIFY(sheet);
        if (state == QLatin1String("closed") || state == QLatin1String("handedIn")) {
            // A closed sheet gives 否 to the hand-in question, a handed-in one 是.
            completeSheet(sheet, m_fixture->prompter, state == QLatin1String("handedIn") ? "是" : "否");
            if (state == QLatin1String("closed"))
                m_fixture->prompter.answer(QStringLiteral("否"));
            sheet->closeWindow();
            QVERIFY(exam->viewArticleButton->isEnabled());
            QCOMPARE(sheet->handedIn, state == QLatin1String("handedIn"));
        }
    }
    if (otherCourse) {
        // Switching to the second course disables the answer card.
        exam->courseButtons.at(1)->click();
        QCOMPARE(exam->courseIndex, 1);
        QVERIFY(!exam->answerCardButton->isEnabled());
    }
    // Detects a window deleted by the close event while the guard runs.
    QPointer<ExamProbe> alive(exam.get());

    // Both replies are tried in turn, 否 then 是; with no question expected the loop ends after the
    // first pass.
    for (const QString &reply : {QStringLiteral("否"), QStringLiteral("是")}) {
        const int asked = m_fixture->prompter.texts().size();
        if (!question.isEmpty())
            m_fixture->prompter.answer(reply);
        bool allowed;
        if (closing) {
            // The closing flag is set only around the close event and reset afterwards; the start
            // case calls canStart instead.
            exam->closing = true;
            QCloseEvent event;
            QApplication::sendEvent(exam.get(), &event);
            allowed = event.isAccepted();
            exam->closing = false;
        } else {
            allowed = exam->canStart();
        }
        if (question.isEmpty()) {
            QCOMPARE(m_fixture->prompter.texts().size(), asked);
            QVERIFY(allowed);
            break;
        }
        QCOMPARE(m_fixture->prompter.texts().size(), asked + 1);
        QCOMPARE(m_fixture->prompter.texts().last(), question);
        QCOMPARE(m_fixture->prompter.titles().last(), QStringLiteral("温馨提示"));
        // The prompt's default button is index 1.
        QCOMPARE(m_fixture->prompter.messages().last().defaultButton, 1);
        // The action goes ahead only on 是.
        QCOMPARE(allowed, reply == QStringLiteral("是"));
    }
    QVERIFY(alive);
    // With delete-on-close cleared, the unique_ptr stays the only owner when the test ends.
    exam->setAttribute(Qt::WA_DeleteOnClose, false);
}

void TestReadExamWindow::returnButtonRefusedKeepsTheTest()
{
    QWidget mainWindow;
    // The exam window shows this widget when it returns; the pointer is cleared before the local
    // widget goes out of scope.
    AppConst::mainWindow = &mainWindow;
    auto exam = window();
    // Kept alive after closing so its state can be checked after close2.
    exam->setAttribute(Qt::WA_DeleteOnClose, false);
    QPointer<ReadExamQuestionWindow> sheet = runTest(*exam);
    QVERIFY(sheet);
    sheet->hide();

    m_fixture->prompter.answer(QStringLiteral("否"));
    // Refusing keeps the exam window, leaves the main window hidden, clears the closing flag and
    // keeps the sheet.
    exam->close2();
    QVERIFY(exam->isVisible());
    QVERIFY(!mainWindow.isVisible());
    QVERIFY(!exam->closing);
    QVERIFY(sheet);

    m_fixture->prompter.answer(QStringLiteral("是"));
    // Accepting hides the exam window and brings back the main window.
    exam->close2();
    QVERIFY(!exam->isVisible());
    QVERIFY(mainWindow.isVisible());
    AppConst::mainWindow = nullptr;
}

void TestReadExamWindow::noTestArticle()
{
    ArticleService service;
    User *user = m_fixture->user();
    // A raw pointer from the service, deleted right after the delete call.
    Article *article = service.getArticleById(m_articleId);
    QVERIFY(service.deleteArticle(article));
    delete article;
    // Removes every other article in the category too, so none is left to pick.
    for (int id : m_fixture->training.articleIds(testCategory)) {
        std::unique_ptr<Article> other(service.getArticleById(id));
        QVERIFY(service.deleteArticle(other.get()));
    }
    QVERIFY(!service.hasArticles(user, testCategory));

    auto exam = window();
    QVERIFY(!exam->start());
    QVERIFY(!exam->running);
    // Exactly one prompt, the missing-article notice.
    QCOMPARE(m_fixture->prompter.texts(), QStringList{QStringLiteral("没有可用的测试文章")});
    QCOMPARE(m_fixture->prompter.titles(), QStringList{QStringLiteral("温馨提示")});
    QVERIFY(!exam->questionWindow);
    QVERIFY(!exam->answerCardButton->isEnabled());
}

void TestReadExamWindow::courseSwitchRestoresButtons()
{
    auto exam = window();
    QPointer<ReadExamQuestionWindow> sheet = runTest(*exam);
    QVERIFY(sheet);
    sheet->hide();
    QVERIFY(exam->answerCardButton->isEnabled());

    exam->courseButtons.at(1)->click();
    QCOMPARE(exam->courseIndex, 1);
    QVERIFY(!exam->answerCardButton->isEnabled());
    QVERIFY(!exam->viewArticleButton->isEnabled());
    // The second course has no tests recorded yet.
    QVERIFY(exam->historyBox->title().startsWith(QStringLiteral("测试2、纵向测试  | 已测试 0 次 |")));

    exam->courseButtons.at(0)->click();
    // Back on the first course the answer card returns, since that course's sheet was issued;
    // view-article stays off until the sheet is closed.
    QVERIFY(exam->answerCardButton->isEnabled());
    QVERIFY(!exam->viewArticleButton->isEnabled());
    QVERIFY(exam->descriptionBox->isVisible());
    QVERIFY(exam->historyBox->isVisible());
    QVERIFY(!exam->centralArea->isVisible());
}

void TestReadExamWindow::newTestRetiresTheOldSheet()
{
    auto exam = window();
    QPointer<ReadExamQuestionWindow> first = runTest(*exam);
    QVERIFY(first);
    first->hide();
    // The sheet is issued and unanswered: the restart asks first.
    m_fixture->prompter.answer(QStringLiteral("是"));
    // The test articles are used once each now; the fixture's come next.
    QVERIFY(exam->start());
    // A restart drops the sheet, disables the answer card and clears the issued flags.
    QVERIFY(!exam->questionWindow);
    QVERIFY(!exam->answerCardButton->isEnabled());
    QCOMPARE(exam->sheetIssuedFlags, (QList<bool>{false, false}));
    // The old sheet was scheduled with deleteLater and goes once deferred deletes are flushed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);

    // The second course reads vertically.
    m_fixture->prompter.answer(QStringLiteral("是"));
    exam->pause();
    exam->courseButtons.at(1)->click();
    QVERIFY(exam->start());
    QVERIFY(!exam->horizontal);
}

void TestReadExamWindow::sheetPreparedWhileTheArticleIsRead()
{
    auto exam = window();
    QVERIFY(exam->start());
    exam->eyeJumpTimer->stop();
    // Built and laid out, hidden, while the article is read.
    QList<ReadExamQuestionWindow *> sheets = exam->findChildren<ReadExamQuestionWindow *>();
    // Exactly one sheet exists, built as soon as the reading starts.
    QCOMPARE(sheets.size(), 1);
    QPointer<ReadExamQuestionWindow> prepared = sheets.first();
    QVERIFY(prepared->isHidden());
    auto *tabs = prepared->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QVERIFY(tabs);
    // Tabs wider than half the sheet show the layout was applied while the sheet was hidden.
    QVERIFY(tabs->width() > prepared->width() / 2);
    QVERIFY(!exam->questionWindow);
    QVERIFY(!exam->answerCardButton->isEnabled());
    // The end of the article opens that one.
    QVERIFY(readToTheEnd(*exam));
    // The sheet prepared at the start is the one opened, and no second one is built.
    QCOMPARE(exam->questionWindow.data(), prepared.data());
    QVERIFY(prepared->isVisible());
    QCOMPARE(exam->findChildren<ReadExamQuestionWindow *>().size(), 1);

    // A run stopped before its end lets its prepared sheet go.
    prepared->hide();
    m_fixture->prompter.answer(QStringLiteral("是"));
    QVERIFY(exam->start());
    exam->eyeJumpTimer->stop();
    // The restart retires the old prepared sheet and prepares a new one, so one still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!prepared);
    QCOMPARE(exam->findChildren<ReadExamQuestionWindow *>().size(), 1);
    // Pausing mid-run also asks first, then leaves no sheet at all.
    m_fixture->prompter.answer(QStringLiteral("是"));
    exam->pause();
    QVERIFY(!exam->running);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(exam->findChildren<ReadExamQuestionWindow *>().isEmpty());
    QVERIFY(!exam->questionWindow);
}

void TestReadExamWindow::sheetFollowsAFlashTimeChangedWhileReading()
{
    auto exam = window();
    QVERIFY(exam->start());
    exam->eyeJumpTimer->stop();
    QPointer<ReadExamQuestionWindow> prepared = exam->findChild<ReadExamQuestionWindow *>();
    QVERIFY(prepared);
    // Changed after the sheet was prepared, so the end of the reading builds a new sheet and
    // retires the prepared one.
    exam->eyeStopTime = 650;
    QVERIFY(readToTheEnd(*exam));
    ReadExamQuestionWindow *sheet = exam->questionWindow;
    QVERIFY(sheet);
    QVERIFY(sheet != prepared.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!prepared);

    // The sheet flashes for the eye-stop time the article ended with.
    sheet->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(1);
    const int waitsBefore = m_fixture->clock.waits().size();
    sheet->findChild<QPushButton *>(QStringLiteral("startButton"))->click();
    QCOMPARE(m_fixture->clock.waits().mid(waitsBefore), (QList<int>{1000, 1000, 1000, 650}));
}

void TestReadExamWindow::tipFollowsTheColumn()
{
    auto exam = window();
    // The tip hides and shows together with the edge column.
    exam->hideEdgeColumn();
    QVERIFY(exam->tipLabel->isHidden());
    exam->showEdgeColumn();
    QVERIFY(!exam->tipLabel->isHidden());
}

QTEST_MAIN(TestReadExamWindow)
#include "tst_readexamwindow.moc"
