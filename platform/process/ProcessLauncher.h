#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starts the companion programs. Programs are named relative to the program
// folder (or absolute) and always run with the program folder as their
// working directory; no shell is involved.
class ProcessLauncher
{
public:
    // Starts the program in a session of its own and returns at once; false
    // when it could not start. Its exit status is collected when it ends.
    static bool startDetached(const QString &programDir, const QString &program,
                              const QStringList &arguments = QStringList(), qint64 *pid = nullptr);
    // Starts the program and waits until it ends, without processing events.
    // Returns its exit code, or -1 when it could not start or crashed.
    static int startAndWait(const QString &programDir, const QString &program,
                            const QStringList &arguments = QStringList());
    // Ends the calling process at once: no destructors, no event loop, no
    // code after the call runs.
    [[noreturn]] static void endProcessNow(int exitCode = 0);

    // Tests: startAndWait calls this instead of starting a process and
    // returns what it returns; an empty function restores the real start.
    using WaitingStart = std::function<int(const QString &programDir, const QString &program,
                                           const QStringList &arguments)>;
    static void setStartAndWaitOverride(WaitingStart start);

private:
    static WaitingStart s_startAndWaitOverride;
};
