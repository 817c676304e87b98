/*
 * Runs the trainer's start in this process and watches it, and supports benchmarks that time child
 * processes. WatchedStart builds the application and puts the ShowWatcher on it as an
 * application-wide event filter. It then prepares the program folder and installs the no-wait
 * clock before making the Startup, and takes the Startup down before uninstalling the clock.
 */
#include "StartupRun.h"

#include "ProgramNames.h"
#include "ResidentMemory.h"
#include "Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>

void NoWaitClock::waitProcessingEvents(int)
{
    QCoreApplication::processEvents();
}

ShowWatcher::ShowWatcher()
{
    sinceStart.start();
}

bool ShowWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        // Only the first show of each window counts; VmHWM is the peak resident set since start or
        // since the last resetPeakMemory().
        if (loginShownMs < 0 && watched->inherits("LoginWindow")) {
            loginShownMs = sinceStart.nsecsElapsed() / 1e6;
            loginPeakKiB = statusKiB("VmHWM");
        }
        if (mainShownMs < 0 && watched->inherits("MainWindow"))
            mainShownMs = sinceStart.nsecsElapsed() / 1e6;
    }
    // Returning false lets every event go on to its receiver.
    return false;
}

WatchedStart::WatchedStart(int &argc, char **argv, const QString &programDir)
    : m_app(argc, argv)
{
    m_app.installEventFilter(&watcher);
    Startup::prepareProgramFolder(programDir);
    Clock::install(&m_clock);
    m_startup = std::make_unique<Startup>();
}

WatchedStart::~WatchedStart()
{
    // The Startup goes first, so it never outlives the clock it was made under.
    m_startup.reset();
    Clock::install(nullptr);
}

bool WatchedStart::run()
{
    return m_startup->run();
}

bool furnishProgramFolder(const QString &dir)
{
    QDir().mkpath(dir);
    const QString font = QDir(dir).filePath(ProgramNames::fontFile);
    const QString updater = QDir(dir).filePath(ProgramNames::updater);
    // Files already in the folder are kept; the updater is a symbolic link to /bin/true.
    return (QFile::exists(font) || QFile::copy(QStringLiteral(FONT_FILE), font))
           && (QFile::exists(updater) || QFile::link(QStringLiteral("/bin/true"), updater));
}

bool firstLineOf(const QString &program, const QStringList &arguments, ChildLine *line, int timeoutMs)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    child.start(program, arguments);
    QByteArray output;
    // The bound applies to each wait for output, not to the whole wait, so a child writing slowly
    // can take longer in all.
    while (!output.contains('\n')) {
        if (!child.waitForReadyRead(timeoutMs)) {
            child.kill();
            child.waitForFinished();
            return false;
        }
        output += child.readAllStandardOutput();
    }
    // The time runs to the read that brought the newline, which may come later than the line was
    // written.
    line->ms = timer.nsecsElapsed() / 1e6;
    line->words = output.left(output.indexOf('\n')).split(' ');
    child.waitForFinished(timeoutMs);
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // For an even count this takes the upper middle: {1,2,3,4} gives index 2, so 3; no values give
    // -1.
    return values.empty() ? -1 : values.at(values.size() / 2);
}
