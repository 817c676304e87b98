/*
 * Lets the test executable double as the trainer. When it is started with FAKE_TRAINER_DIR set,
 * playIfAsked takes the trainer's single-instance lock in that folder and runs an event loop until
 * something ends the process. install copies the executable into a program folder under a chosen
 * name. start launches a program with that variable set, then polls the lock's owner PID until it
 * matches the child, so a test goes on only once the lock is really held. The destructor kills any
 * child still running and waits for it.
 */
#include "FakeTrainer.h"

#include "ProgramNames.h"
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdlib>

namespace {

const char dirVariable[] = "FAKE_TRAINER_DIR";
const char ignoreTermVariable[] = "FAKE_TRAINER_IGNORE_TERM";

} // namespace

void FakeTrainer::playIfAsked(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet(dirVariable))
        return;
    // SIGTERM is ignored before anything else runs, so a stopper's SIGTERM does nothing and only
    // SIGKILL can end this process.
    if (qEnvironmentVariableIsSet(ignoreTermVariable))
        std::signal(SIGTERM, SIG_IGN);
    QCoreApplication app(argc, argv);
    SingleInstance guard(qEnvironmentVariable(dirVariable), ProgramNames::trainerMutex);
    // Exit code 3 marks a lock held by someone else. start then sees the child finish and returns
    // false instead of waiting out its deadline.
    if (!guard.tryAcquire())
        std::exit(3);
    std::exit(app.exec());
}

QString FakeTrainer::install(const QString &programDir, const QString &name)
{
    const QString target = QDir(programDir).filePath(name);
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(target);
    if (!QFile::copy(QCoreApplication::applicationFilePath(), target))
        return QString();
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return target;
}

FakeTrainer::~FakeTrainer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool FakeTrainer::start(const QString &program, const QString &programDir, bool ignoreTerm)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(dirVariable), programDir);
    if (ignoreTerm)
        env.insert(QString::fromLatin1(ignoreTermVariable), QStringLiteral("1"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(program, QStringList());
    if (!m_process.waitForStarted(10000))
        return false;
    // Ready once the lock names it.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (SingleInstance::ownerPid(programDir, ProgramNames::trainerMutex) == m_process.processId())
            return true;
        // Each pass waits 20 ms. A child that has already ended, such as one that exited with 3,
        // ends the loop with false at once.
        if (m_process.waitForFinished(20))
            return false;
    }
    return false;
}

QProcess &FakeTrainer::process()
{
    return m_process;
}

bool FakeTrainer::isRunning() const
{
    return m_process.state() == QProcess::Running;
}
