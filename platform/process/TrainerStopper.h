#pragma once

#include <QString>

// Stops the running trainer before the updater replaces its files, as
// "TASKKILL /F /IM name" does on Windows, but only the trainer of this
// program folder: its PID comes from the trainer's single-instance lock, and
// the process is signalled only while it holds that lock (as the kernel
// tells) and runs the file of that name in the program folder. SIGTERM
// first, SIGKILL after the grace period; the call blocks until the process
// is gone (a zombie counts as gone).
class TrainerStopper
{
public:
    enum Result {
        Stopped,      // it ran and has ended
        NotRunning,   // no lock, a lock nobody holds or a lock of another machine
        Refused,      // a bad name, or the PID is not the holder or runs some other program
        StillRunning, // it survived SIGKILL for the whole wait
    };

    explicit TrainerStopper(const QString &programDir);

    // How long a SIGTERM is given before SIGKILL follows.
    void setGracePeriod(int milliseconds);

    Result stop(const QString &processName) const;

    // One file name: not empty, no "/", "\" or "..".
    static bool isPlainProgramName(const QString &name);

private:
    QString m_programDir;
    int m_gracePeriod = 5000;
};
