// screenshots-readexam OUTDIR
// The level test as a trainee sees it: starts the trainer the way the
// program does (splash waits skipped) in a throw-away program folder with
// one trainee (level 20) who has one test article with its ten questions
// (our own text from the local service's seed), logs in and opens the
// level test "水平测试". Saves OUTDIR/readexam-reading.png (a few seconds
// into the horizontal test with "醒目显示文章" ticked), then reads the
// article to its end, and saves readexam-answers.png (the answer sheet's
// article tab, all but the last question answered, some right, some wrong)
// and readexam-blink.png (the blink tab after the first group was
// answered, one right and the others wrong, its text shown again).
#include "AppConst.h"
#include "Article.h"
#include "ArticleQuestionWidget.h"
#include "ArticleService.h"
#include "CheckBox.h"
#include "Question.h"
#include "QuestionDao.h"
#include "ReadExamQuestionWindow.h"
#include "ReadExamWindow.h"
#include "ScreenshotSession.h"
#include "Trainees.h"
#include "SheetAnswers.h"
#include "User.h"
#include "UserService.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>

namespace {

class ShotExam : public ReadExamWindow
{
public:
    ShotExam()
        : ReadExamWindow(nullptr)
    {
    }
    using BaseReadTrainWindow::clickBriefButton;
    using BaseReadTrainWindow::eyeJumpTimer;
    using BaseReadTrainWindow::eyeStopTimer;
};

// The trainee "wangwu": level 20, last to log in, password remembered; one
// test article with its questions.
bool storeTrainee()
{
    const int uid = storeRememberedTrainee(QStringLiteral("wangwu"), 20, [](User &fresh) {
        fresh.setTipSound(false);
        fresh.setRhythmSound(false);
    });
    if (uid < 1)
        return false;

    QFile file(QStringLiteral(SEED_ARTICLE));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "screenshots-readexam: %s not found\n", SEED_ARTICLE);
        return false;
    }
    const QJsonObject seed = QJsonDocument::fromJson(file.readAll()).object();
    Article article;
    article.setUid(uid);
    article.setOriginalId(seed.value(QStringLiteral("id")).toInt());
    article.setCategory(QStringLiteral("测试类"));
    article.setTitle(seed.value(QStringLiteral("title")).toString());
    article.setContent(seed.value(QStringLiteral("content")).toString());
    const int articleId = ArticleService().addArticle(&article);
    if (articleId < 1)
        return false;

    const QJsonArray questions = seed.value(QStringLiteral("questions")).toArray();
    for (const QJsonValue &value : questions) {
        const QJsonObject stored = value.toObject();
        const QJsonArray options = stored.value(QStringLiteral("options")).toArray();
        Question question;
        question.setAId(articleId);
        question.setArticleOriginalId(article.originalId());
        question.setType(stored.value(QStringLiteral("type")).toInt());
        question.setTitle(stored.value(QStringLiteral("title")).toString());
        question.setOption1(options.at(0).toString());
        question.setOption2(options.at(1).toString());
        question.setOption3(options.at(2).toString());
        question.setOption4(options.at(3).toString());
        if (QuestionDao().insert(&question) < 1)
            return false;
    }
    return !questions.isEmpty();
}

// Glance by glance to the end of the article, the eye timers driven by
// hand; the answer sheet opens there.
ReadExamQuestionWindow *readToTheEnd(ShotExam *exam)
{
    exam->eyeJumpTimer->stop();
    for (int tick = 0; tick < 20000 && exam->running; ++tick) {
        exam->timerEyeJumpTimeout();
        exam->eyeStopTimer->stop();
        if (!exam->running)
            break;
        exam->timerEyeStopTimeout();
        exam->eyeJumpTimer->stop();
    }
    return exam->running ? nullptr : exam->questionWindow.data();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScreenshotSession session("screenshots-readexam", app.arguments(), false);
    if (!session.isValid())
        return 2;
    if (!session.logInBehindMainWindow(storeTrainee))
        return 1;

    auto *exam = new ShotExam;
    session.showSettled(exam);

    int failures = 0;
    exam->clickBriefButton(0);
    exam->highlightCheck->setChecked(true);
    if (!exam->start()) {
        std::fprintf(stderr, "screenshots-readexam: the test did not start\n");
        return 1;
    }
    QTest::qWait(5000);
    failures += session.save(exam, QStringLiteral("readexam-reading.png")) ? 0 : 1;

    ReadExamQuestionWindow *sheet = readToTheEnd(exam);
    if (!sheet) {
        std::fprintf(stderr, "screenshots-readexam: no answer sheet at the article's end\n");
        return 1;
    }
    if (!QTest::qWaitForWindowExposed(sheet))
        std::fprintf(stderr, "screenshots-readexam: sheet not exposed\n");

    // The last question stays open: answering it would end part one and
    // ask about the blink test.
    const QList<ArticleQuestionWidget *> questions = SheetAnswers::articleQuestions(sheet);
    for (int i = 0; i + 1 < questions.size(); ++i) {
        if (!SheetAnswers::answer(questions.at(i), i % 3 != 1))
            std::fprintf(stderr, "screenshots-readexam: question %d could not be answered\n", i + 1);
    }
    QTest::qWait(500);
    failures += session.save(sheet, QStringLiteral("readexam-answers.png")) ? 0 : 1;

    sheet->findChild<QTabWidget *>()->setCurrentIndex(1);
    QTest::qWait(300);
    sheet->findChild<QPushButton *>(QStringLiteral("startButton"))->click();
    const QList<ArticleQuestionWidget *> group = SheetAnswers::blinkQuestions(sheet);
    if (group.isEmpty())
        std::fprintf(stderr, "screenshots-readexam: no blink questions\n");
    for (int i = 0; i < group.size(); ++i)
        SheetAnswers::answer(group.at(i), i == 0);
    QTest::qWait(500);
    failures += session.save(sheet, QStringLiteral("readexam-blink.png")) ? 0 : 1;
    return failures == 0 ? 0 : 1;
}
