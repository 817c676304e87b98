// Data-layer figures on the encrypted database, median of several runs:
// the training-data text and a course's history with 10,000 history rows of
// one user, and storing a courseware package of 300 articles with 1,500
// questions (articles of 1,000 and of 3,000 characters). Goal: each under
// 100 ms; for the history read and the training-data text of 10,000 rows on
// one level-test course, under 20 ms and within twice a plain select of the
// same rows through the same driver (every column of every row read as
// text, nothing decoded), printed beside them as the baseline. Last, both
// codecs there and back on a value of 2 M characters, as a stored user row
// may hold: goal under 1,000 ms (a codec that went over the text again for
// each character would take hours).
// Run by hand: build/bench/bench_data; with BENCH_CPU=1 in the environment
// every figure is the thread's processor time instead, which a loaded
// machine stretches less.
#include "Article.h"
#include "ArticleService.h"
#include "CurrentUser.h"
#include "DbConn.h"
#include "Question.h"
#include "TempProgramFolder.h"
#include "TextScrambler.h"
#include "TrainHistory.h"
#include "TrainHistoryDao.h"
#include "TrainHistoryService.h"
#include "TrainingFixture.h"
#include "User.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int historyRows = 10000;
constexpr int rounds = 7;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double fastest(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

template<typename F>
double timeMs(F &&f)
{
    if (qEnvironmentVariableIsSet("BENCH_CPU")) {
        timespec a, b;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        f();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
    }
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Rows spread over every speed-reading course (level tests included), or all
// on one course.
void addHistories(int uid, const QList<int> &courses)
{
    TrainHistoryDao dao;
    dao.beginTransaction();
    for (int i = 0; i < historyRows; ++i) {
        TrainHistory h;
        h.setUid(uid);
        h.setTrainItemId(courses.at(i % courses.size()));
        h.setTrainDateTime(QStringLiteral("2015-03-02 10:00:00"));
        h.setTrainScore(QStringLiteral("80% | 61%"));
        dao.insert(&h);
    }
    dao.endTransaction();
}

// The baseline: the rows getHistories reads, selected with the same
// statement through the same driver and each column read as text.
int plainSelect(int uid, int course)
{
    const TextScrambler scrambler;
    QSqlQuery query(DbConn::connectionForThread());
    query.prepare(QStringLiteral("select * from table7 where f1=? and f2=? order by id desc"));
    query.addBindValue(scrambler.encode(QString::number(uid)));
    query.addBindValue(scrambler.encode(QString::number(course)));
    if (!query.exec())
        return -1;
    // The columns are counted once: record() on a row copies the record
    // and reads every value of the row again.
    const int columns = query.record().count();
    int rows = 0;
    int characters = 0;
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            characters += query.value(c).toString().size();
        ++rows;
    }
    return characters > 0 ? rows : -1;
}

struct Package
{
    std::vector<std::unique_ptr<Article>> articles;
    std::vector<std::unique_ptr<Question>> ownedQuestions;
    QList<Article *> tests, reads, shorts;
    QList<Question *> questions;

    explicit Package(int characters)
    {
        const QString text = QString(QStringLiteral("速读训练的文章内容。")).repeated(characters / 10);
        for (int i = 0; i < 300; ++i) {
            articles.push_back(std::make_unique<Article>());
            Article *a = articles.back().get();
            a->setOriginalId(1000 + i);
            a->setContent(text);
            QList<Article *> &list = i < 100 ? tests : i < 200 ? reads : shorts;
            a->setCategory(i < 100 ? QStringLiteral("测试类") : i < 200 ? QStringLiteral("阅读类") : QStringLiteral("短篇类"));
            list << a;
            if (i < 100) {
                for (int q = 0; q < 15; ++q) {
                    ownedQuestions.push_back(std::make_unique<Question>());
                    Question *question = ownedQuestions.back().get();
                    question->setArticleOriginalId(1000 + i);
                    question->setType(1);
                    question->setTitle(QStringLiteral("第%1题").arg(q + 1));
                    question->setOption1(QStringLiteral("选项一"));
                    question->setOption2(QStringLiteral("选项二"));
                    question->setOption3(QStringLiteral("选项三"));
                    question->setOption4(QStringLiteral("选项四"));
                    questions << question;
                }
            }
        }
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TempProgramFolder folder;
    if (!folder.openDatabase()) {
        std::fprintf(stderr, "database did not open\n");
        return 1;
    }
    TrainingFixture fixture;
    if (!fixture.build()) {
        std::fprintf(stderr, "fixture failed\n");
        return 1;
    }

    QList<int> courses;
    for (const char *exercise : {"消除音读", "整体感知", "视幅扩展", "焦点移动", "速读实战", "水平测试"}) {
        for (int i = 0; int id = TrainingFixture::courseId(QString::fromUtf8(exercise), i); ++i)
            courses << id;
    }
    const int spreadUser = fixture.userId();
    addHistories(spreadUser, courses);

    TrainHistoryService histories;
    std::vector<double> dataString, spreadCourse;
    int textLength = 0;
    for (int r = 0; r < rounds; ++r) {
        dataString.push_back(timeMs([&] { textLength = histories.trainDataString().size(); }));
        spreadCourse.push_back(timeMs([&] { qDeleteAll(histories.getHistories(courses.last())); }));
    }

    // The worst case for one course: all 10,000 rows on the last level-test
    // course, whose records the text lists one by one.
    const int oneCourseUser = TrainingFixture::addUser(QStringLiteral("bench-one-course"));
    addHistories(oneCourseUser, {courses.last()});
    User *previous = fixture.user();
    std::unique_ptr<User> oneCourse(new User);
    oneCourse->setId(oneCourseUser);
    oneCourse->setAccount(QStringLiteral("bench-one-course"));
    CurrentUser::user = oneCourse.get();
    std::vector<double> fullCourse, fullDataString, baseline;
    int rows = 0;
    int baselineRows = 0;
    for (int r = 0; r < rounds; ++r) {
        baseline.push_back(timeMs([&] { baselineRows = plainSelect(oneCourseUser, courses.last()); }));
        fullCourse.push_back(timeMs([&] {
            const QList<TrainHistory *> list = histories.getHistories(courses.last());
            rows = list.size();
            qDeleteAll(list);
        }));
        fullDataString.push_back(timeMs([&] { histories.trainDataString(); }));
    }
    CurrentUser::user = previous;

    // Articles of 1,000 and of 3,000 characters; each round first deletes
    // the previous round's package (no used ids).
    ArticleService articles;
    bool stored = true;
    std::vector<double> store[2];
    const int lengths[2] = {1000, 3000};
    for (int size = 0; size < 2; ++size) {
        Package package(lengths[size]);
        for (int r = 0; r < rounds; ++r) {
            store[size].push_back(timeMs([&] {
                stored = articles.saveDownloadedArticles(fixture.user(), package.tests, package.reads,
                                                         package.shorts, package.questions, QString(), QString(),
                                                         QString())
                      && stored;
            }));
        }
    }

    std::printf("%-58s %8s %8s\n", "milliseconds, goal under 100 (of 7 runs)", "median", "fastest");
    std::printf("%-58s %8.2f %8.2f\n", "trainDataString, 10,000 rows over 29 courses", median(dataString), fastest(dataString));
    std::printf("%-58s %8.2f %8.2f\n", "getHistories, one course of those (345 rows)", median(spreadCourse), fastest(spreadCourse));
    std::printf("%-58s %8.2f %8.2f\n", "getHistories, 10,000 rows on one level-test course", median(fullCourse), fastest(fullCourse));
    std::printf("%-58s %8.2f %8.2f\n", "trainDataString, 10,000 rows on one level-test course", median(fullDataString), fastest(fullDataString));
    std::printf("%-58s %8.2f %8.2f\n", "  baseline: plain select of those rows, same driver", median(baseline), fastest(baseline));
    const double limit = std::min(20.0, 2 * median(baseline));
    std::printf("  goal for the two lines above: under 20 ms and within 2x the baseline, so under %.2f ms: %s, %s\n",
                limit, median(fullCourse) < limit ? "getHistories met" : "getHistories NOT met",
                median(fullDataString) < limit ? "trainDataString met" : "trainDataString NOT met");
    std::printf("%-58s %8.2f %8.2f\n", "saveDownloadedArticles, 300 x 1,000 chars + 1,500 questions", median(store[0]), fastest(store[0]));
    std::printf("%-58s %8.2f %8.2f\n", "saveDownloadedArticles, 300 x 3,000 chars + 1,500 questions", median(store[1]), fastest(store[1]));
    std::printf("(text length %d, rows read %d, package stored: %s)\n", textLength, rows, stored ? "yes" : "NO");

    bool roundTrips = true;
    std::vector<double> codecs;
    for (const QChar character : {QChar(u'a'), QChar(u'\u4e2d')}) {
        const QString value(2 * 1024 * 1024, character);
        const TextScrambler scrambler;
        for (int r = 0; r < 3; ++r) {
            codecs.push_back(timeMs([&] {
                roundTrips = scrambler.decode(scrambler.encode(value)) == value
                             && scrambler.decodeWithKey(scrambler.encodeWithKey(value)) == value && roundTrips;
            }));
        }
    }
    std::printf("%-58s %8.2f %8.2f  goal under 1000: %s\n", "both codecs there and back, 2 M characters (of 6 runs)",
                median(codecs), fastest(codecs), median(codecs) < 1000 ? "met" : "NOT met");
    return stored && roundTrips && rows == historyRows && baselineRows == historyRows ? 0 : 1;
}
