// bench_largestore [--in DIR | --make DIR] [HISTORY_ROWS [FIELD_MB [HOST_MB [RUNS]]]]
//                  (defaults 800000 40 40 3)
//
// The trainer's start against what years of use, or a damaged or hostile
// store, leave in its program folder, beside a new trainee's:
// - "new": a stored trainee with no history;
// - "history": the same trainee with HISTORY_ROWS training records spread
//   over every course, as after years of daily training;
// - "long row": a stored trainee whose row holds 16 fields of FIELD_MB MB
//   (its texts and its number and flag columns; account and password short);
// - "long host": the new trainee's folder, with a WEBSERVICE/Host of
//   HOST_MB MB in config.ini.
// Each folder is made once; the trainer then starts in each RUNS times,
// each run a child process on the offscreen platform, timed from the
// process start to its login window on screen, with the peak resident
// memory until then. The trainee of "new" and "history" is then logged in
// automatically: the time from the login window shown to the main window
// shown on its home page (with its counts of every course, less the
// login's 100 ms wait), and the peak memory by then; and from there the
// speed-reading page's first exercise window is opened on the course with
// the most records, timed until its history table is on show. The splash
// screen's fixed waits (2 s and 1 s) take no time here, as in
// bench_startup. Each run starts on the folder as the last one left it; the
// first run's time is printed beside the median, since a first start may do
// what later ones need not (make the history's index in an older store).
//
// Goal: the trainee with years of history starts as fast as the new one,
// and every other case within the same bounds, its long values refused.
//
// --in DIR keeps the four folders in DIR (DIR/new, DIR/history, DIR/longrow,
// DIR/longhost), and uses those that are there already instead of making
// them anew (the figures of the store they hold, whatever sizes are
// given); --make DIR only makes them, for a start of the real program by
// hand, for example
//   cp -a build/program/. DIR/history/ && cd DIR/history &&
//   xvfb-run -a /usr/bin/time -f '%M KB %e s' ./Redudade
#include "AppConst.h"
#include "BaseReadTrainWindow.h"
#include "DbConn.h"
#include "MainWindow.h"
#include "ResidentMemory.h"
#include "Startup.h"
#include "StartupRun.h"
#include "TextScrambler.h"
#include "TrainItem.h"
#include "TrainItemService.h"
#include "User.h"
#include "UserService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString traineeAccount = QStringLiteral("veteran");

// The course of the speed-reading page's first exercise with the most
// records of the trainee, and that exercise's window class; 0 when none.
int busiestFirstCourse(QString *windowClass)
{
    TrainItemService items;
    std::unique_ptr<TrainItem> kind(items.getByName(QStringLiteral("速读训练")));
    if (!kind)
        return 0;
    const QList<TrainItem *> exercises = items.getChildren(kind->id());
    int course = 0;
    if (!exercises.isEmpty()) {
        *windowClass = exercises.first()->windowClassName();
        const QList<TrainItem *> courses = items.getChildren(exercises.first()->id());
        if (!courses.isEmpty())
            course = courses.first()->id();
        qDeleteAll(courses);
    }
    qDeleteAll(exercises);
    return course;
}

// The start of the trainer: the login window, then (with "login") the
// automatic login, the home page and the first exercise window.
int runTrainer(int argc, char *argv[], bool login)
{
    WatchedStart start(argc, argv, QString::fromLocal8Bit(argv[2]));
    const ShowWatcher &watcher = start.watcher;
    if (!start.run() || watcher.loginShownMs < 0)
        return 1;
    if (!login) {
        std::printf("SHOWN %.1f %ld\n", watcher.loginShownMs, watcher.loginPeakKiB);
        std::fflush(stdout);
        return 0;
    }
    QElapsedTimer waited;
    waited.start();
    while (watcher.mainShownMs < 0 && waited.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (watcher.mainShownMs < 0)
        return 1;
    QCoreApplication::processEvents();
    const long mainPeak = statusKiB("VmHWM");

    // The speed-reading page's first exercise, as its button opens it.
    auto *main = qobject_cast<MainWindow *>(AppConst::mainWindow);
    if (!main)
        return 1;
    main->turnPage(QStringLiteral("5"));
    QCoreApplication::processEvents();
    auto *button = main->findChild<QAbstractButton *>(QStringLiteral("itemButton0"));
    if (!button)
        return 1;
    QElapsedTimer opened;
    opened.start();
    button->click();
    BaseReadTrainWindow *exercise = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<BaseReadTrainWindow *>(window))
            exercise = found;
    }
    if (!exercise)
        return 1;
    QCoreApplication::sendPostedEvents();
    exercise->repaint();
    const double exerciseMs = opened.nsecsElapsed() / 1e6;
    const auto *table = exercise->findChild<QTableWidget *>(QStringLiteral("historyTable"));
    std::printf("SHOWN %.1f %ld %.1f %ld %.1f %ld %d\n", watcher.loginShownMs, watcher.loginPeakKiB,
                watcher.mainShownMs - watcher.loginShownMs - 100, mainPeak, exerciseMs, statusKiB("VmHWM"),
                table ? table->rowCount() : -1);
    std::fflush(stdout);
    // The window goes with the program: closed, it would ask whether to
    // end the training.
    return 0;
}

bool openStore(const QString &dir)
{
    Startup::prepareProgramFolder(dir);
    DbConn::open();
    return DbConn::problem().isEmpty();
}

// The trainee of every folder, chosen for the automatic login.
int storeTrainee()
{
    UserService users;
    User fresh;
    fresh.setAccount(traineeAccount);
    fresh.setPassword(QStringLiteral("123456"));
    fresh.setLevel(12);
    fresh.setRememberPwd(true);
    fresh.setAutoLogin(true);
    fresh.setLastLogin(true);
    return users.addUser(&fresh);
}

// Every course of both training kinds, as the catalogue stores them.
QList<int> allCourses()
{
    QList<int> courses;
    TrainItemService items;
    for (const char *kindName : {"速读训练", "记忆训练"}) {
        std::unique_ptr<TrainItem> kind(items.getByName(QString::fromUtf8(kindName)));
        if (!kind)
            continue;
        const QList<TrainItem *> exercises = items.getChildren(kind->id());
        for (const TrainItem *exercise : exercises) {
            const QList<TrainItem *> children = items.getChildren(exercise->id());
            for (const TrainItem *course : children)
                courses << course->id();
            qDeleteAll(children);
        }
        qDeleteAll(exercises);
    }
    return courses;
}

// The trainee and ROWS records, written as the history service writes
// them (every column through the plain codec), in one transaction. The
// first course of the speed-reading page takes a tenth of them, the rest
// go round every course.
int storeHistory(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (!openStore(QString::fromLocal8Bit(argv[2])))
        return 1;
    const int rows = QByteArray(argv[3]).toInt();
    const int uid = storeTrainee();
    const QList<int> courses = allCourses();
    QString windowClass;
    const int busiest = busiestFirstCourse(&windowClass);
    if (uid < 1 || courses.isEmpty() || busiest < 1)
        return 1;
    if (rows == 0) {
        std::printf("STORED 0\n");
        return 0;
    }
    TextScrambler codec;
    const QString user = codec.encode(QString::number(uid));
    QStringList courseTexts;
    for (const int course : courses)
        courseTexts << codec.encode(QString::number(course));
    const QString busiestText = codec.encode(QString::number(busiest));
    const QStringList scores = {codec.encode(QStringLiteral("2分钟")), codec.encode(QStringLiteral("5×5")),
                                codec.encode(QStringLiteral("80% | 61%")), codec.encode(QStringLiteral("37"))};
    const QString uploaded = codec.encode(QStringLiteral("0"));
    QSqlDatabase db = DbConn::connectionForThread();
    if (!db.transaction())
        return 1;
    QSqlQuery insert(db);
    if (!insert.prepare(QStringLiteral("insert into table7(f1,f2,f3,f4,f5) values(?,?,?,?,?)")))
        return 1;
    const QDateTime first(QDate(2009, 1, 1), QTime(8, 0));
    for (int i = 0; i < rows; ++i) {
        insert.bindValue(0, user);
        insert.bindValue(1, i % 10 == 0 ? busiestText : courseTexts.at(i % courseTexts.size()));
        // Some 20 runs a day, over more than a hundred years at 800,000.
        insert.bindValue(2, codec.encode(first.addSecs(qint64(i) * 4320).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
        insert.bindValue(3, scores.at(i % scores.size()));
        insert.bindValue(4, uploaded);
        if (!insert.exec())
            return 1;
    }
    if (!db.commit())
        return 1;
    std::printf("STORED %d\n", rows);
    return 0;
}

// A trainee whose row holds 16 fields of MB MB each.
int storeLongRow(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (!openStore(QString::fromLocal8Bit(argv[2])))
        return 1;
    const int megabytes = QByteArray(argv[3]).toInt();
    const int uid = storeTrainee();
    if (uid < 1)
        return 1;
    // Letters and digits, which the codec carries as they are.
    const QString text = TextScrambler().encode(QString(megabytes * 1024 * 1024, QLatin1Char('7')));
    QSqlQuery query(DbConn::connectionForThread());
    query.prepare(QStringLiteral("update table8 set f5 = ?, f6 = ?, f7 = ?, f8 = ?, f9 = ?, f10 = ?, f11 = ?, "
                                 "f12 = ?, f13 = ?, f14 = ?, f15 = ?, f16 = ?, f17 = ?, f18 = ?, f19 = ?, "
                                 "f23 = ? where id = ?"));
    for (int i = 0; i < 16; ++i)
        query.addBindValue(text);
    query.addBindValue(uid);
    if (!query.exec())
        return 1;
    std::printf("STORED 16\n");
    return 0;
}

struct Sample
{
    double ms = 0;
    std::vector<double> fields;
};

// This program in a mode of its own; the line it writes when done.
bool runChild(const QStringList &arguments, Sample *sample)
{
    // Fifteen minutes: the slow cases this measures took minutes.
    ChildLine line;
    if (!firstLineOf(QCoreApplication::applicationFilePath(), arguments, &line, 900000))
        return false;
    sample->ms = line.ms;
    for (int i = 1; i < line.words.size(); ++i)
        sample->fields.push_back(line.words.at(i).toDouble());
    return line.words.first() == "SHOWN" || line.words.first() == "STORED";
}

bool makeFolders(const QString &root, int historyRows, int fieldMegabytes, int hostMegabytes)
{
    const QStringList names = {QStringLiteral("new"), QStringLiteral("history"), QStringLiteral("longrow"),
                               QStringLiteral("longhost")};
    for (const QString &name : names) {
        const QString dir = QDir(root).filePath(name);
        if (QFile::exists(QDir(dir).filePath(QStringLiteral("resource/data"))))
            continue;
        Sample made;
        // A first start makes the database and config.ini.
        if (!furnishProgramFolder(dir) || !runChild({QStringLiteral("--trainer"), dir}, &made))
            return false;
        std::fprintf(stderr, "bench_largestore: storing \"%s\"...\n", qPrintable(name));
        bool stored = true;
        if (name == QLatin1String("history"))
            stored = runChild({QStringLiteral("--history"), dir, QString::number(historyRows)}, &made);
        else if (name == QLatin1String("longrow"))
            stored = runChild({QStringLiteral("--longrow"), dir, QString::number(fieldMegabytes)}, &made);
        else
            stored = runChild({QStringLiteral("--history"), dir, QStringLiteral("0")}, &made);
        if (!stored)
            return false;
        if (name == QLatin1String("longhost")) {
            QSettings config(QDir(dir).filePath(QStringLiteral("config.ini")), QSettings::IniFormat);
            config.setValue(QStringLiteral("WEBSERVICE/Host"),
                            QString(hostMegabytes * 1024 * 1024, QLatin1Char('h')) + QStringLiteral(".example.com"));
            config.sync();
            if (config.status() != QSettings::NoError)
                return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "--trainer") == 0)
        return runTrainer(argc, argv, false);
    if (argc >= 3 && qstrcmp(argv[1], "--login") == 0)
        return runTrainer(argc, argv, true);
    if (argc >= 4 && qstrcmp(argv[1], "--history") == 0)
        return storeHistory(argc, argv);
    if (argc >= 4 && qstrcmp(argv[1], "--longrow") == 0)
        return storeLongRow(argc, argv);

    QCoreApplication app(argc, argv);
    const bool makeOnly = argc >= 3 && qstrcmp(argv[1], "--make") == 0;
    const bool kept = makeOnly || (argc >= 3 && qstrcmp(argv[1], "--in") == 0);
    const int first = kept ? 3 : 1;
    const auto number = [&](int index, int fallback) {
        return argc > first + index ? qMax(0, QByteArray(argv[first + index]).toInt()) : fallback;
    };
    const int historyRows = number(0, 800000);
    const int fieldMegabytes = number(1, 40);
    const int hostMegabytes = number(2, 40);
    const int runs = qMax(1, number(3, 3));

    QTemporaryDir temporary;
    const QString root = kept ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    if ((!kept && !temporary.isValid()) || !makeFolders(root, historyRows, fieldMegabytes, hostMegabytes)) {
        std::fprintf(stderr, "bench_largestore: the program folders could not be made\n");
        return 1;
    }
    if (makeOnly) {
        std::printf("made %s/new, history, longrow and longhost\n", qPrintable(root));
        return 0;
    }

    struct Case
    {
        const char *folder;
        const char *label;
    };
    const Case cases[] = {{"new", "new trainee"},
                          {"history", "history"},
                          {"longrow", "long row"},
                          {"longhost", "long host"}};
    std::printf("runs: %d each (median); the splash's fixed waits are left out\n", runs);
    std::printf("history: %d records; long row: 16 fields of %d MB; long host: %d MB\n", historyRows,
                fieldMegabytes, hostMegabytes);
    std::printf("%-14s %14s %14s %14s\n", "", "to login (ms)", "first (ms)", "peak (MB)");
    std::vector<double> loginMs[4];
    for (int c = 0; c < 4; ++c) {
        std::vector<double> peak;
        for (int i = 0; i < runs; ++i) {
            Sample sample;
            if (!runChild({QStringLiteral("--trainer"), QDir(root).filePath(QLatin1String(cases[c].folder))}, &sample)
                || sample.fields.size() < 2) {
                std::printf("%-14s the trainer did not reach its login window\n", cases[c].label);
                break;
            }
            loginMs[c].push_back(sample.ms);
            peak.push_back(sample.fields.at(1) / 1024);
        }
        if (!peak.empty())
            std::printf("%-14s %14.1f %14.1f %14.1f\n", cases[c].label, median(loginMs[c]), loginMs[c].front(),
                        median(peak));
    }
    if (!loginMs[0].empty() && !loginMs[1].empty())
        std::printf("goal, the history's start as fast as the new trainee's: %+.1f ms\n",
                    median(loginMs[1]) - median(loginMs[0]));

    std::printf("after the automatic login (median):\n");
    std::printf("%-14s %16s %10s %18s %10s %8s\n", "", "login to main", "peak (MB)", "exercise window",
                "peak (MB)", "rows");
    for (int c = 0; c < 2; ++c) {
        std::vector<double> toMain, mainPeak, toExercise, exercisePeak, rows;
        for (int i = 0; i < runs; ++i) {
            Sample sample;
            if (!runChild({QStringLiteral("--login"), QDir(root).filePath(QLatin1String(cases[c].folder))}, &sample)
                || sample.fields.size() < 7) {
                std::printf("%-14s the automatic login did not show the main window\n", cases[c].label);
                break;
            }
            toMain.push_back(sample.fields.at(2));
            mainPeak.push_back(sample.fields.at(3) / 1024);
            toExercise.push_back(sample.fields.at(4));
            exercisePeak.push_back(sample.fields.at(5) / 1024);
            rows.push_back(sample.fields.at(6));
        }
        if (!toMain.empty())
            std::printf("%-14s %13.1f ms %10.1f %15.1f ms %10.1f %8.0f\n", cases[c].label, median(toMain),
                        median(mainPeak), median(toExercise), median(exercisePeak), median(rows));
    }
    return 0;
}
