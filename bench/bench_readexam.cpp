// bench_readexam [SHEETS [RUNS]]
// The level test's answer sheet on the offscreen platform, in two parts.
//
// The sheet: a 3,000-character test article of our own Chinese text with
// 10 stored questions (one-option, two-option and several-right ones),
// SHEETS times (default 100), each a child of a level-test window as in the
// trainer. As the level-test window does, the sheet is built (the questions
// read from the database, both tabs, the blink panel measured) and laid out
// hidden at the start of the run, while its article is read; timed is what
// the trainee waits for at the end of the article: the sheet opened, laid
// out and painted until nothing is left to do (TrainerSetUp.h,
// showPending). Goal: p99 under 33 ms; with 100 sheets the p99 is the
// slowest, which is usually the first. The first sheet is also given on its
// own, and beside them what the preparation at the run's start costs.
//
// Warmed up before the timing, because the trainer has done the same before
// its first sheet and this process would otherwise charge it to the sheet:
// set up as the trainer is before its first window (TrainerSetUp.h: font
// file, skin style sheet and application font, the login and main windows'
// frame shown), and the level-test window built and shown (the sheet opens
// from it at the end of the test article; it decoded the skin's picture).
// What is left to the first sheet is its own: its widgets' first polish,
// its fonts and characters, its buttons' pictures, its window's memory.
//
// One blink group, built by the sheet without the countdown and flash
// waits (a clock that jumps over them): the previous group's questions
// taken out, the panel fitted above the group box, the flashed stretch
// chosen from the cleaned article and shown, the group's questions drawn
// and their widgets laid out and painted in the group box. 100 groups each
// at 1 x 20 and 42 x 40 characters (the sheet lowers 42 rows to those that
// fit its page), on 3,000 characters of our own test articles (varied
// prose, so fitting options are left) and on our repeating river text (at
// 42 x 40 every piece of the rest is also in the flash, so no wrong option
// fits); beside it the rules' share at the full 42 x 40. Goal: a group
// under 20 ms when the text leaves fitting options.
//
// The end of the article, first and on its own: RUNS level tests (second
// argument, default 20) in the level-test window, each started with the
// start button's step on the same 3,000-character article with 10
// questions and read glance by glance to its last group, the eye timers
// driven by hand. Timed is what the trainee waits for after the last
// glance: the eye-stop tick that finds the article ended (the run's stop,
// the prepared sheet's check and its opening), until nothing is left to
// lay out or paint. Goal: under 33 ms, the first of the process included,
// which is given on its own. The start of each of those tests is timed as
// well: the start button's step (the article laid out, the answer sheet
// prepared hidden, the first glance set) until nothing is left to lay out
// or paint. Goal: within two frames of a 60 Hz screen (33.3 ms), the first
// of the process included, which is given on its own.
//
// Every figure as median, 99th percentile and maximum.
#include "AppConst.h"
#include "Article.h"
#include "ArticleService.h"
#include "BlinkTestRules.h"
#include "Clock.h"
#include "Question.h"
#include "QuestionDao.h"
#include "ReadExamQuestionWindow.h"
#include "ReadExamWindow.h"
#include "ReadingText.h"
#include "RecordingSoundEffects.h"
#include "ScriptedPrompter.h"
#include "SpeedLevels.h"
#include "TempProgramFolder.h"
#include "TrainerSetUp.h"
#include "TrainingFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Waits take no time: they process the pending events once and move this
// clock on by the time asked for.
class JumpClock : public Clock
{
public:
    qint64 msecsSinceEpoch() const override { return m_now; }
    qint64 monotonicMsecs() const override { return m_now; }
    void waitProcessingEvents(int ms) override
    {
        QCoreApplication::processEvents();
        m_now += qMax(0, ms);
    }

private:
    qint64 m_now = 1700000000000;
};

class SheetProbe : public ReadExamQuestionWindow
{
public:
    using ReadExamQuestionWindow::ReadExamQuestionWindow;
    using ReadExamQuestionWindow::blinkGroup;
    using ReadExamQuestionWindow::rows;
    using ReadExamQuestionWindow::startBlinkTest;
};

class ExamRun : public ReadExamWindow
{
public:
    ExamRun()
        : ReadExamWindow(nullptr)
    {
    }
    using BaseReadTrainWindow::eyeJumpTimer;
    using BaseReadTrainWindow::eyeStopTimer;
};

void print(const char *name, QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&values](double fraction) {
        return values.at(std::min(int(values.size()) - 1, int(fraction * values.size())));
    };
    std::printf("  %-34s n=%4d  median %7.3f ms  p99 %7.3f ms  max %7.3f ms\n", name, int(values.size()), at(0.5),
                at(0.99), values.last());
}

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The seed's longer test articles, one after the other, cut to `length`.
QString testArticles(int length)
{
    QString text;
    for (const char *name : {"test-09", "test-10", "test-11", "test-12"}) {
        QFile file(QStringLiteral(SEED_ARTICLES "/%1.json").arg(QLatin1String(name)));
        if (file.open(QIODevice::ReadOnly))
            text += QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("content")).toString();
    }
    return text.left(length);
}

void addQuestion(int articleId, int number, int type, bool twoOptions)
{
    Question question;
    question.setAId(articleId);
    question.setArticleOriginalId(800);
    question.setType(type);
    question.setTitle(QStringLiteral("第%1个问题：文中的小河边发生了什么事情？").arg(number));
    question.setOption1(QStringLiteral("孩子们在石桥上看鱼"));
    question.setOption2(QStringLiteral("老渔夫划着船往上游去"));
    if (!twoOptions) {
        question.setOption3(QStringLiteral("柳树在冬天开了花"));
        question.setOption4(QStringLiteral("河水一夜之间干了"));
    }
    QuestionDao().insert(&question);
}

std::unique_ptr<Article> storedArticle(int uid, const QString &content, int questions)
{
    const int id = TrainingFixture::addArticle(uid, QStringLiteral("测试类"), content, 0, 800);
    for (int i = 0; i < questions; ++i)
        addQuestion(id, i + 1, i % 4 == 3 ? 2 : 1, i % 3 == 2);
    return std::unique_ptr<Article>(ArticleService().getArticleById(id));
}

// Never inlined, so that a profiler can collect the sheets alone
// (valgrind --tool=callgrind --toggle-collect='*benchSheet*').
Q_NEVER_INLINE void benchSheet(const Article *article, QWidget *exam, int sheets)
{
    std::printf("answer sheet: %d characters, 10 questions\n", int(article->content().size()));
    QVector<double> prepared;
    QVector<double> shown;
    for (int run = 0; run < sheets; ++run) {
        // At the start of the run, as ReadExamWindow does.
        QElapsedTimer preparation;
        preparation.start();
        auto sheet = std::make_unique<ReadExamQuestionWindow>(article, 2, 10, 300, exam);
        sheet->layOutAhead();
        prepared << msSince(preparation);
        // At the end of the article.
        QElapsedTimer timer;
        timer.start();
        sheet->open();
        showPending();
        shown << msSince(timer);
        sheet.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("  %-34s %7.3f ms\n", "the first sheet", shown.first());
    print("sheet on show (goal p99 < 33)", shown);
    print("sheet prepared at the run's start", prepared);
}

// The start button's step, until its page is laid out and painted; false,
// said, when the run did not start. Never inlined, so that a profiler can
// collect it alone (valgrind --tool=callgrind --toggle-collect='*startStep(*').
Q_NEVER_INLINE bool startStep(ExamRun &exam, int run, double *ms)
{
    QElapsedTimer timer;
    timer.start();
    const bool started = exam.start();
    showPending();
    *ms = msSince(timer);
    if (!started)
        std::fprintf(stderr, "bench_readexam: level test %d did not start\n", run + 1);
    return started;
}

// Reads one level test to its last glance, its start timed into `started`;
// false, said, when the run did not start or ended before it.
bool readToTheLastGlance(ExamRun &exam, ScriptedPrompter &prompter, int run, QVector<double> &started)
{
    // From the second run on, the sheet left open is given up.
    if (exam.questionWindow)
        prompter.answer(QStringLiteral("是"));
    double startMs = 0;
    if (!startStep(exam, run, &startMs))
        return false;
    started << startMs;
    exam.eyeJumpTimer->stop();
    for (int tick = 0; tick < 10000 && exam.running; ++tick) {
        exam.timerEyeJumpTimeout();
        exam.eyeStopTimer->stop();
        if (exam.readCursor.position() >= exam.guardCursor.position())
            return exam.running;
        exam.timerEyeStopTimeout();
        exam.eyeJumpTimer->stop();
    }
    std::fprintf(stderr, "bench_readexam: level test %d never reached its last glance\n", run + 1);
    return false;
}

// The eye-stop tick after the last glance, until its sheet is on show.
// Never inlined, so that a profiler can collect it alone
// (valgrind --tool=callgrind --toggle-collect='*articleEnd(*').
Q_NEVER_INLINE double articleEnd(ExamRun &exam)
{
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(exam.eyeStopTimer, "timeout");
    showPending();
    return msSince(timer);
}

bool benchArticleEnd(ExamRun &exam, ScriptedPrompter &prompter, int runs)
{
    QVector<double> ended;
    QVector<double> started;
    for (int run = 0; run < runs; ++run) {
        if (!readToTheLastGlance(exam, prompter, run, started))
            return false;
        // The last glance on show, as the trainee has it when its time is up.
        showPending();
        ended << articleEnd(exam);
        if (exam.running || !exam.questionWindow || !exam.questionWindow->isVisible()) {
            std::fprintf(stderr, "bench_readexam: level test %d ended without its sheet on show\n", run + 1);
            return false;
        }
    }
    std::printf("end of the article: %d level tests of %d characters, 10 questions\n", runs,
                int(exam.testArticleText.size()));
    std::printf("  %-34s %7.3f ms\n", "the first of the process", ended.first());
    print("article end to sheet on show (goal < 33)", ended);
    std::sort(ended.begin(), ended.end());
    std::printf("  goal: %s\n", ended.last() < 33 ? "met" : "NOT met");
    std::printf("  %-34s %7.3f ms\n", "the first start of the process", started.first());
    print("start step (goal < 33.3)", started);
    std::sort(started.begin(), started.end());
    std::printf("  goal: %s\n", started.last() < 33.3 ? "met" : "NOT met");
    return true;
}

void benchBlinkGroups(const Article *article, const char *name, int rows, int cols)
{
    SheetProbe sheet(article, rows, cols, 300, nullptr);
    sheet.show();
    sheet.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(1);
    QCoreApplication::processEvents();

    QVector<double> times;
    for (int run = 0; run < 100; ++run) {
        // Group after group, never the last: the tenth would end the part.
        sheet.blinkGroup = 0;
        QElapsedTimer timer;
        timer.start();
        sheet.startBlinkTest();
        sheet.repaint();
        times << msSince(timer);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const QByteArray label = QByteArray(name) + " (" + QByteArray::number(sheet.rows) + " rows)";
    print(label.constData(), times);

    // The rules' share at the full size: the stretch and the questions
    // without widgets.
    const QString cleaned = BlinkTestRules::cleanedText(article->content());
    QVector<double> rules;
    for (int run = 0; run < 100; ++run) {
        QElapsedTimer timer;
        timer.start();
        const BlinkFlash flash = BlinkTestRules::chooseFlash(cleaned, rows, cols);
        BlinkTestRules::buildQuestions(flash.shownText, flash.restText, 0);
        rules << msSince(timer);
    }
    print("  of which the rules, full size", rules);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TempProgramFolder folder;
    TrainingFixture training;
    if (!folder.isValid() || !folder.openDatabase() || !training.build()) {
        std::fprintf(stderr, "bench_readexam: cannot prepare the program folder\n");
        return 1;
    }
    const QString varied = testArticles(3000);
    if (varied.size() < 2000) {
        std::fprintf(stderr, "bench_readexam: the seed's test articles were not found\n");
        return 1;
    }
    AppConst::setDpiScaleOverride(1.0);
    if (!setUpAsTheTrainer(folder.path(), "bench_readexam"))
        return 1;
    initSpeedLevels();
    JumpClock clock;
    Clock::install(&clock);
    RecordingSoundEffects sounds;
    ScriptedPrompter prompter;

    const std::unique_ptr<Article> river = storedArticle(training.userId(), riverText(3000), 10);
    const std::unique_ptr<Article> prose = storedArticle(training.userId(), varied, 0);
    // The river article is the only test article left to pick.
    ArticleService articles;
    QList<int> others = training.articleIds(QStringLiteral("测试类"));
    others << prose->id();
    for (int id : qAsConst(others)) {
        if (id == river->id())
            continue;
        std::unique_ptr<Article> other(articles.getArticleById(id));
        other->setUsedCount(1000000);
        articles.updateArticle(other.get());
    }
    ExamRun exam;
    exam.show();
    QCoreApplication::processEvents();
    std::printf("%s; the level-test window shown\n", trainerSetUpDescription());
    const int sheets = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100;
    const int runs = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 20;
    // First, while the process has opened no sheet.
    if (!benchArticleEnd(exam, prompter, runs))
        return 1;
    if (exam.questionWindow)
        prompter.answer(QStringLiteral("是"));
    exam.pause();
    benchSheet(river.get(), &exam, sheets);

    std::printf("blink group: %d and %d cleaned characters\n",
                int(BlinkTestRules::cleanedText(prose->content()).size()),
                int(BlinkTestRules::cleanedText(river->content()).size()));
    benchBlinkGroups(prose.get(), "test articles, 1 x 20", 1, 20);
    benchBlinkGroups(prose.get(), "test articles, 42 x 40", 42, 40);
    benchBlinkGroups(river.get(), "river text, 1 x 20", 1, 20);
    benchBlinkGroups(river.get(), "river text, 42 x 40", 42, 40);
    Clock::install(nullptr);
    return 0;
}
