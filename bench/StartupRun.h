#pragma once

#include "Clock.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Startup;

// What the start-up benchmarks (bench_startup, bench_largestore) share: the
// trainer started in a child process of the benchmark, in a program folder
// furnished as the delivered one, and timed to the windows it shows.

// The splash screen's fixed waits (2000 ms and 1000 ms, required) take one
// pass of the event loop each, so that no figure counts them.
class NoWaitClock : public Clock
{
public:
    void waitProcessingEvents(int) override;
};

// Notes when the login window and the main window are first shown, and the
// peak resident memory when the login window is; times count from its
// construction.
class ShowWatcher : public QObject
{
public:
    ShowWatcher();

    QElapsedTimer sinceStart;
    double loginShownMs = -1;
    double mainShownMs = -1;
    long loginPeakKiB = -1;

    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The trainer's start in this process, as Redudade runs it on a program
// folder, the splash's waits taking no time, its windows watched from
// before the application object is made.
class WatchedStart
{
public:
    WatchedStart(int &argc, char **argv, const QString &programDir);
    ~WatchedStart();

    // Startup::run(): false when the trainer did not start.
    bool run();

    ShowWatcher watcher;

private:
    QApplication m_app;
    NoWaitClock m_clock;
    std::unique_ptr<Startup> m_startup;
};

// The font file (whose family the trainer reads) and an updater that ends
// at once, as in the delivered folder: the real one would ask the update
// server. The folder is made where missing.
bool furnishProgramFolder(const QString &dir);

// Starts a program on the offscreen platform and waits for the first line
// it writes: the time from its start to that line, and the line's words.
// False when no line came within the bound; the program is then ended.
struct ChildLine
{
    double ms = 0;
    QList<QByteArray> words;
};
bool firstLineOf(const QString &program, const QStringList &arguments, ChildLine *line, int timeoutMs = 30000);

double median(std::vector<double> values);
