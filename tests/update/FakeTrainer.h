#pragma once

#include <QProcess>
#include <QString>

// The test executable started again as the trainer: it takes the trainer's
// single-instance lock in a program folder and runs until it is stopped.
// Copied into the folder under the trainer's name, it is the process the
// updater should stop; started from where it is, it is some other program
// holding the lock.
class FakeTrainer
{
public:
    // First thing in main(): when this process was started as the trainer
    // it plays the trainer and never returns.
    static void playIfAsked(int argc, char *argv[]);

    // Copies the test executable to programDir/name; returns its path, or
    // nothing when the copy failed.
    static QString install(const QString &programDir, const QString &name);

    FakeTrainer() = default;
    ~FakeTrainer();

    FakeTrainer(const FakeTrainer &) = delete;
    FakeTrainer &operator=(const FakeTrainer &) = delete;

    // Starts program as the trainer of programDir, optionally ignoring
    // SIGTERM. Returns once it holds the lock (false if it never did).
    bool start(const QString &program, const QString &programDir, bool ignoreTerm = false);

    QProcess &process();
    bool isRunning() const;

private:
    QProcess m_process;
};
