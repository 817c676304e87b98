#include "AppConst.h"
#include "Clock.h"
#include "DeviceSoundEffects.h"
#include "LoginWindow.h"
#include "MainWindow.h"
#include "ProgramConfig.h"
#include "ProgramNames.h"
#include "ScriptedMusicBackend.h"
#include "ScriptedPrompter.h"
#include "SingleInstance.h"
#include "StandIn.h"
#include "Startup.h"
#include "TempProgramFolder.h"
#include "TestFiles.h"
#include "TrainItem.h"
#include "TrainItemService.h"
#include "TrainingFixture.h"
#include "User.h"
#include "UserService.h"
#include "Workers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QLabel>
#include <QMediaPlayer>
#include <QProcess>
#include <QSplashScreen>
#include <QSettings>
#include <QTextStream>
#include <QWebSettings>
#include <QTabWidget>
#include <QWebView>
#include <QWindow>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

// Busy waits take no time: they process the pending events once and note
// how long they were asked to wait.
class ImmediateClock : public Clock
{
public:
    void waitProcessingEvents(int ms) override
    {
        waits << ms;
        QCoreApplication::processEvents();
    }

    // Timers are held until the test lets them run, so that the state
    // before them can be checked however slow the machine is.
    void singleShot(int ms, QObject *context, std::function<void()> action) override
    {
        heldDelays << ms;
        held.append({context, std::move(action)});
    }

    void runHeld()
    {
        const auto actions = std::exchange(held, {});
        for (const auto &timer : actions) {
            if (timer.first)
                timer.second();
        }
    }

    QList<int> waits;
    QList<int> heldDelays;
    QList<QPair<QPointer<QObject>, std::function<void()>>> held;
};

// An updater stand-in that notes each start with its arguments.
void writeUpdater(const QString &dir)
{
    QFile script(QDir(dir).filePath(QStringLiteral("Update")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"start $*\" >> updater-starts.txt\n");
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

// The start of the updater at start-up: told where the login window opens.
QString startedAtStartUp()
{
    const QRect frame = LoginWindow::openingFrame();
    return QStringLiteral("start check --over=%1,%2,%3,%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

QStringList updaterStarts(const QString &dir)
{
    return QString::fromUtf8(readFile(QDir(dir).filePath(QStringLiteral("updater-starts.txt"))))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A child trainer's process on the program folder argv[2]: the scripted
// music, busy waits that take no time, and boxes answered by the test.
struct ChildTrainer
{
    ChildTrainer(int &argc, char *argv[])
        : app(argc, argv)
        , dir(QString::fromLocal8Bit(argv[2]))
    {
        Startup::prepareProgramFolder(dir);
        ScriptedMusicBackend::install();
        Clock::install(&clock);
    }

    QApplication app;
    const QString dir;
    ImmediateClock clock;
    ScriptedPrompter prompter;
};

// The trainer's start-up in a process of its own, on the program folder
// `dir`: prints "READY" once the login window is shown and then runs the
// event loop, or prints the messages it showed when it was refused.
int runInstance(int argc, char *argv[])
{
    ChildTrainer child(argc, argv);
    ImmediateClock &clock = child.clock;
    ScriptedPrompter &prompter = child.prompter;
    prompter.answer(QStringLiteral("确定"));

    Startup startup;
    const bool running = startup.run();
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    QStringList waits;
    for (int ms : clock.waits)
        waits << QString::number(ms);
    out << "WAITS|" << waits.join(QLatin1Char(',')) << '\n';
    if (!running) {
        for (const Prompter::Message &message : prompter.messages()) {
            out << "MESSAGE|" << message.title << '|' << message.text << '|'
                << (message.parent ? message.parent->metaObject()->className() : "none") << '|'
                << message.buttons.join(QLatin1Char(',')) << '|'
                << (message.aboveOtherPrograms ? "above other programs" : "plain") << '\n';
        }
        return 0;
    }
    for (const Prompter::Message &message : prompter.messages())
        out << "MESSAGE|" << message.title << '|' << message.text << '\n';
    out << "READY\n";
    out.flush();
    return child.app.exec();
}

// Closes the login window the moment start-up schedules its automatic
// login, right after the show and before start-up has ended (the splash
// still up); "queued" leaves the close to the next round of events.
class LoginClosingClock : public Clock
{
public:
    explicit LoginClosingClock(bool queued)
        : m_queued(queued)
    {
    }

    void waitProcessingEvents(int) override { QCoreApplication::processEvents(); }

    void singleShot(int, QObject *context, std::function<void()>) override
    {
        auto *window = qobject_cast<QWidget *>(context);
        if (!window || window != AppConst::loginWindow)
            return;
        if (m_queued)
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
        else
            window->close();
    }

private:
    bool m_queued;
};

// The trainer's start and event loop as the program runs them, on the
// program folder argv[2], with the login window closed during start-up.
int runClosingLogin(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Startup::prepareProgramFolder(QString::fromLocal8Bit(argv[2]));
    ScriptedMusicBackend::install();
    LoginClosingClock clock(qstrcmp(argv[3], "queued") == 0);
    Clock::install(&clock);
    Startup startup;
    return startup.exec();
}

// The trainer's start and event loop on the program folder argv[2], quit
// while a worker still runs, as one storing a courseware would: the worker
// says whether the single-instance lock was still there when it was asked
// to stop, or that it saw the lock go first.
int runQuitWhileWorking(int argc, char *argv[])
{
    ChildTrainer child(argc, argv);
    const QString lock = QDir(child.dir).filePath(SingleInstance::lockFileName(ProgramNames::trainerMutex));
    QFuture<void> working;
    {
        Startup startup;
        QTimer::singleShot(0, &child.app, [&] {
            if (!startup.run())
                return;
            working = Workers::run([lock] {
                // Long enough that the quit comes while it works; it is
                // not asked to stop, and ends of itself.
                for (int step = 0; step < 300; ++step) {
                    if (!QFile::exists(lock)) {
                        std::printf("LOCK GONE WHILE WORKING\n");
                        return;
                    }
                    if (Workers::stopping()) {
                        std::printf("ASKED TO STOP\n");
                        return;
                    }
                    QThread::msleep(1);
                }
                std::printf("WORK DONE|%s\n", QFile::exists(lock) ? "lock held" : "lock gone");
            });
            QCoreApplication::quit();
        });
        child.app.exec();
    }
    std::printf("ENDED|worker %s\n", working.isFinished() ? "done" : "still running");
    return 0;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void applicationPointSize_data();
    void applicationPointSize();
    void startupLogsStoredUserInAutomatically();
    void unusableStoreIsSaidOnceThenLogin_data();
    void unusableStoreIsSaidOnceThenLogin();
    void secondInstanceIsRefused_data();
    void secondInstanceIsRefused();
    void filesThatAreNoFilesNeverHoldUpTheStart_data();
    void filesThatAreNoFilesNeverHoldUpTheStart();
    void closingLoginDuringStartupEndsProgram_data();
    void closingLoginDuringStartupEndsProgram();
    void quitReleasesTheLockAfterTheWorkers();
};

void TestStartup::initTestCase()
{
    ScriptedMusicBackend::install();
}

void TestStartup::applicationPointSize_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("points");

    QTest::newRow("96 dpi") << 1.0 << 10;
    QTest::newRow("120 dpi") << 1.25 << 8;
    QTest::newRow("144 dpi: truncated, not rounded") << 1.5 << 6;
    QTest::newRow("192 dpi") << 2.0 << 5;
    QTest::newRow("72 dpi") << 0.75 << 13;
}

void TestStartup::applicationPointSize()
{
    QFETCH(double, scale);
    QFETCH(int, points);
    QCOMPARE(Startup::applicationPointSize(scale), points);
}

void TestStartup::startupLogsStoredUserInAutomatically()
{
    TempProgramFolder folder;
    QVERIFY(folder.openDatabase());
    const int id = TrainingFixture::addUser(QStringLiteral("trainee"), QStringLiteral("pw"));
    {
        UserService service;
        std::unique_ptr<User> user(service.getUserById(id));
        user->setAutoLogin(true);
        user->setSkinIndex(4);
        QVERIFY(service.updateUser(user.get()));
    }
    folder.closeDatabase();
    writeUpdater(folder.path());

    ImmediateClock clock;
    Clock::install(&clock);
    ScriptedPrompter prompter;
    {
        Startup startup;
        QVERIFY(startup.run());
        QCOMPARE(clock.waits, (QList<int>{2000, 1000}));

        auto *login = qobject_cast<LoginWindow *>(AppConst::loginWindow);
        auto *main = qobject_cast<MainWindow *>(AppConst::mainWindow);
        QVERIFY(login && main);
        QVERIFY(login->isVisible());
        // Where the updater started before it was told it would open.
        QCOMPARE(login->frameGeometry(), LoginWindow::openingFrame());
        // Built under skin 0, whatever the stored user chose.
        QVERIFY(!main->isVisible());
        QCOMPARE(AppConst::skinImage(), QStringLiteral(":/skin/blue"));
        QCOMPARE(AppConst::applicationName(), QStringLiteral("慧眸达速读记忆训练系统"));
        // The splash names the version beside the drawn mark and name.
        QSplashScreen *splash = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            splash = splash ? splash : qobject_cast<QSplashScreen *>(widget);
        QVERIFY(splash);
        QCOMPARE(splash->message(), QStringLiteral("版本：") + AppConst::version());
        QCOMPARE(splash->pixmap().size(), QSize(500, 300));
        QCOMPARE(QApplication::font().pointSize(), Startup::applicationPointSize(AppConst::dpiScale()));
        QCOMPARE(AppConst::speedLevels.size(), 63);
        std::unique_ptr<TrainItem> root(TrainItemService().getByName(QStringLiteral("速读训练")));
        QVERIFY(root);

        // Nothing the login window does without: no page of the main
        // window built, so no web view, and no music player yet.
        QVERIFY(main->findChildren<QWebView *>().isEmpty());
        QVERIFY(!main->findChild<QLabel *>(QStringLiteral("welcomeLabel")));
        QVERIFY(AppConst::musicPlayer.isNull());
        QVERIFY(!dynamic_cast<DeviceSoundEffects *>(SoundEffects::current()));
        // The splash has made way for the login window.
        QVERIFY(login->windowHandle()->isExposed());
        QVERIFY(!splash->isVisible());

        // The automatic login runs 100 ms after the show.
        QCOMPARE(clock.heldDelays, QList<int>{100});
        clock.runHeld();
        QTRY_VERIFY(main->isVisible());
        // The exercises open from the main window: their sounds are ready.
        QVERIFY(dynamic_cast<DeviceSoundEffects *>(SoundEffects::current()));
        // The home page is built as the main window shows; its web view,
        // and the web engine with it, only once its statistics tab opens,
        // under the trainer's web settings.
        QVERIFY(main->findChild<QLabel *>(QStringLiteral("welcomeLabel")));
        QVERIFY(main->findChildren<QWebView *>().isEmpty());
        auto *homeTabs = main->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        QVERIFY(homeTabs);
        homeTabs->setCurrentIndex(1);
        QVERIFY(main->findChild<QWebView *>(QStringLiteral("statisticWebView")));
        QWebSettings *web = QWebSettings::globalSettings();
        QVERIFY(web->testAttribute(QWebSettings::JavascriptEnabled));
        QVERIFY(!web->testAttribute(QWebSettings::PluginsEnabled));
        QVERIFY(!web->testAttribute(QWebSettings::DeveloperExtrasEnabled));
        QVERIFY(!login->isVisible());
        QVERIFY(AppConst::currentUser);
        QCOMPARE(AppConst::currentUser->id(), id);
        QCOMPARE(AppConst::skinImage(), QStringLiteral(":/skin/red"));
        QVERIFY(prompter.messages().isEmpty());
        QTRY_COMPARE(updaterStarts(folder.path()), QStringList{startedAtStartUp()});

        // What the windows below the shell reach it through.
        QVERIFY(AppConst::musicPlayer);
        QCOMPARE(AppConst::musicPlayer.data(), main->musicPlayer());
        auto *accountLabel = main->findChild<QLabel *>(QStringLiteral("accountLabel"));
        QVERIFY(accountLabel);
        accountLabel->clear();
        AppConst::refreshAccountInfo();
        QVERIFY(accountLabel->text().contains(QStringLiteral("trainee")));

        delete login;
        delete main;
        QVERIFY(AppConst::loginWindow.isNull());
        QVERIFY(AppConst::mainWindow.isNull());
        QVERIFY(AppConst::musicPlayer.isNull());
        AppConst::refreshAccountInfo();
        AppConst::setAccountRefreshHandler(nullptr);
    }
    Clock::install(nullptr);
}

void TestStartup::unusableStoreIsSaidOnceThenLogin_data()
{
    QTest::addColumn<QByteArray>("damage");
    QTest::addColumn<QString>("problem");
    QTest::newRow("zero length") << QByteArray("empty") << QStringLiteral("数据库文件 resource/data 是空的");
    QTest::newRow("bits flipped mid-file") << QByteArray("flip") << QStringLiteral("数据库文件 resource/data 已损坏");
    QTest::newRow("empty password") << QByteArray("nopassword")
                                    << QStringLiteral("配置文件中的数据库密码（DATABASE/Password）为空");
}

void TestStartup::unusableStoreIsSaidOnceThenLogin()
{
    QFETCH(QByteArray, damage);
    QFETCH(QString, problem);
    TempProgramFolder folder;
    QVERIFY(folder.openDatabase());
    QVERIFY(TrainingFixture().build());
    folder.closeDatabase();
    const QString path = folder.filePath(QStringLiteral("resource/data"));
    QByteArray bytes = readFile(path);
    if (damage == "empty") {
        bytes.clear();
    } else if (damage == "flip") {
        bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x10);
    } else {
        // Emptied by hand: the settings themselves never write it.
        QSettings(ProgramConfig::filePath(), QSettings::IniFormat)
            .setValue(QStringLiteral("DATABASE/Password"), QString());
    }
    QVERIFY(writeFile(path, bytes));
    writeUpdater(folder.path());

    ImmediateClock clock;
    Clock::install(&clock);
    ScriptedPrompter prompter;
    prompter.answer(QStringLiteral("确定"));
    {
        Startup startup;
        QVERIFY(startup.run());
        QCOMPARE(prompter.messages().size(), 1);
        const Prompter::Message message = prompter.messages().first();
        QCOMPARE(message.title, QStringLiteral("温馨提示"));
        QVERIFY2(message.text.contains(problem), qPrintable(message.text));
        QVERIFY(message.text.contains(QStringLiteral("保持原样")));
        QVERIFY(message.text.contains(QStringLiteral("不会被保存")));
        QCOMPARE(message.buttons, QStringList{QStringLiteral("确定")});

        // Then the login window, as on every start.
        auto *login = qobject_cast<LoginWindow *>(AppConst::loginWindow);
        QVERIFY(login && login->isVisible());
        clock.runHeld();
        QCoreApplication::processEvents();
        QCOMPARE(prompter.messages().size(), 1);
        QCOMPARE(readFile(path), bytes);
    }
    // The windows start-up built end with it.
    QVERIFY(AppConst::loginWindow.isNull());
    QVERIFY(AppConst::mainWindow.isNull());
    Clock::install(nullptr);
    QCOMPARE(readFile(path), bytes);
}

void TestStartup::secondInstanceIsRefused_data()
{
    QTest::addColumn<bool>("otherFolder");
    QTest::newRow("same folder") << false;
    // The trainer of another program folder runs, and this folder's lock
    // file names it (a PID used again, a copied folder): it holds nothing
    // here, and this folder's trainer starts.
    QTest::newRow("another folder's trainer named in this folder's lock") << true;
}

void TestStartup::secondInstanceIsRefused()
{
    QFETCH(bool, otherFolder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeUpdater(dir.path());
    const QStringList arguments{QStringLiteral("--instance"), dir.path()};

    QProcess first;
    first.start(QCoreApplication::applicationFilePath(), arguments);
    QVERIFY(first.waitForStarted());
    QByteArray firstOutput;
    QTRY_VERIFY_WITH_TIMEOUT((firstOutput += first.readAllStandardOutput()).contains("READY\n"), 30000);
    QTRY_COMPARE(updaterStarts(dir.path()), QStringList{startedAtStartUp()});

    QProcess second;
    if (otherFolder) {
        QTemporaryDir secondDir;
        writeUpdater(secondDir.path());
        const QString lock = SingleInstance::lockFileName(ProgramNames::trainerMutex);
        QVERIFY(QFile::copy(dir.filePath(lock), secondDir.filePath(lock)));
        second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--instance"), secondDir.path()});
        QVERIFY(second.waitForStarted());
        QByteArray secondOutput;
        QTRY_VERIFY_WITH_TIMEOUT((secondOutput += second.readAllStandardOutput()).contains("READY\n"), 30000);
        QVERIFY2(!secondOutput.contains("MESSAGE|"), secondOutput.constData());
        QCOMPARE(SingleInstance::holderPid(secondDir.path(), ProgramNames::trainerMutex), second.processId());
        QCOMPARE(SingleInstance::holderPid(dir.path(), ProgramNames::trainerMutex), first.processId());
        for (QProcess *trainer : {&first, &second}) {
            trainer->terminate();
            QVERIFY(trainer->waitForFinished(30000));
        }
        return;
    }
    second.start(QCoreApplication::applicationFilePath(), arguments);
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(second.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The message sits over the splash, shown after the first wait, and
    // stays above the windows the first trainer shows after it; no later
    // step ran.
    QCOMPARE(lines, (QStringList{QStringLiteral("WAITS|2000"),
                                 QStringLiteral("MESSAGE|温馨提示|您已经启动了一个训练软件，不能重复启动！|QSplashScreen|确定|"
                                                "above other programs")}));

    first.terminate();
    QVERIFY(first.waitForFinished(30000));
    // Only the first instance started the updater.
    QCOMPARE(updaterStarts(dir.path()), QStringList{startedAtStartUp()});
}

void TestStartup::filesThatAreNoFilesNeverHoldUpTheStart_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("standIn");
    QTest::addColumn<QString>("message");
    const QString lock = SingleInstance::lockFileName(ProgramNames::trainerMutex);
    for (const StandIn kind : {StandIn::Fifo, StandIn::LinkToFifo, StandIn::Socket})
        QTest::addRow("%s: %s", qPrintable(lock), standInName(kind)) << lock << int(kind) << QString();
    for (const StandIn kind : {StandIn::Fifo, StandIn::LinkToFifo, StandIn::Socket, StandIn::Folder, StandIn::LinkOutside})
        QTest::addRow("config.ini: %s", standInName(kind)) << QStringLiteral("config.ini") << int(kind) << QString();
    // The font file is read before the login window; its family falls back.
    for (const StandIn kind : {StandIn::Fifo, StandIn::LinkToFifo, StandIn::Socket})
        QTest::addRow("vemodft.dll: %s", standInName(kind)) << QStringLiteral("vemodft.dll") << int(kind) << QString();
    for (const StandIn kind : {StandIn::Fifo, StandIn::LinkToFifo, StandIn::Socket})
        QTest::addRow("resource/data: %s", standInName(kind))
            << QStringLiteral("resource/data") << int(kind) << QStringLiteral("数据库文件 resource/data 不是普通文件");
}

void TestStartup::filesThatAreNoFilesNeverHoldUpTheStart()
{
    QFETCH(QString, file);
    QFETCH(int, standIn);
    QFETCH(QString, message);
    const StandIn kind = StandIn(standIn);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    writeUpdater(dir.path());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("resource")));
    const QString path = dir.filePath(file);
    QVERIFY(putStandIn(path, kind, elsewhere.path()));
    const QString target = standInTarget(path, elsewhere.path());
    const QFileDevice::Permissions mode = QFile::permissions(kind == StandIn::LinkOutside ? target : path);

    QProcess trainer;
    trainer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--instance"), dir.path()});
    QVERIFY(trainer.waitForStarted());
    // Bounded: a FIFO opened at start would keep the splash up for ever.
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (!output.contains("READY\n") && trainer.state() == QProcess::Running && waited.elapsed() < 20000) {
        trainer.waitForReadyRead(500);
        output += trainer.readAllStandardOutput();
    }
    output += trainer.readAllStandardOutput();
    QVERIFY2(output.contains("READY\n"), output.constData());
    const QStringList messages = QString::fromUtf8(output).split(QLatin1Char('\n')).filter(QStringLiteral("MESSAGE|"));
    if (message.isEmpty())
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    else
        QVERIFY2(messages.size() == 1 && messages.first().contains(message), qPrintable(messages.join(QLatin1Char('\n'))));

    if (file == SingleInstance::lockFileName(ProgramNames::trainerMutex)) {
        // A lock of its own took the place of what was there.
        QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        QCOMPARE(SingleInstance::ownerPid(dir.path(), ProgramNames::trainerMutex), trainer.processId());
    } else if (kind == StandIn::Folder || kind == StandIn::LinkOutside) {
        QCOMPARE(QFile::permissions(kind == StandIn::LinkOutside ? target : path), mode);
    }
    trainer.terminate();
    QVERIFY(trainer.waitForFinished(30000));
}

void TestStartup::closingLoginDuringStartupEndsProgram_data()
{
    QTest::addColumn<QString>("moment");
    QTest::newRow("as it shows, splash still up") << QStringLiteral("now");
    QTest::newRow("with the next events") << QStringLiteral("queued");
}

void TestStartup::closingLoginDuringStartupEndsProgram()
{
    QFETCH(QString, moment);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeUpdater(dir.path());
    const QString lock = QDir(dir.path()).filePath(SingleInstance::lockFileName(ProgramNames::trainerMutex));

    QProcess trainer;
    trainer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--close-login"), dir.path(), moment});
    QVERIFY(trainer.waitForStarted());
    const bool ended = trainer.waitForFinished(30000);
    if (!ended) {
        trainer.kill();
        trainer.waitForFinished();
    }
    QVERIFY2(ended, "the trainer ran on without a window");
    QCOMPARE(trainer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(trainer.exitCode(), 0);
    // It took the lock and gave it back: the next start is not refused.
    QTRY_COMPARE(updaterStarts(dir.path()), QStringList{startedAtStartUp()});
    QVERIFY(!QFile::exists(lock));
    SingleInstance next(dir.path(), ProgramNames::trainerMutex);
    QVERIFY(next.tryAcquire());
}

void TestStartup::quitReleasesTheLockAfterTheWorkers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeUpdater(dir.path());
    QProcess trainer;
    trainer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--quit-while-working"), dir.path()});
    QVERIFY(trainer.waitForStarted());
    const bool ended = trainer.waitForFinished(60000);
    if (!ended) {
        trainer.kill();
        trainer.waitForFinished();
    }
    QVERIFY2(ended, "the trainer did not end");
    QCOMPARE(trainer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(trainer.exitCode(), 0);
    // Let finish while the lock was held, and joined before the program's
    // own end: a second trainer could not have started beside it, and the
    // work was kept, not cut short.
    QCOMPARE(QString::fromUtf8(trainer.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("WORK DONE|lock held"), QStringLiteral("ENDED|worker done")}));
    QVERIFY(!QFile::exists(QDir(dir.path()).filePath(SingleInstance::lockFileName(ProgramNames::trainerMutex))));
}

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "--quit-while-working") == 0)
        return runQuitWhileWorking(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--instance") == 0)
        return runInstance(argc, argv);
    if (argc >= 4 && qstrcmp(argv[1], "--close-login") == 0)
        return runClosingLogin(argc, argv);
    QApplication app(argc, argv);
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
