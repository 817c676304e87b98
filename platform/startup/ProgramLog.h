#pragma once

#include <QString>

// The message handler every program installs at its start.
//
// Progress lines (qDebug, qInfo) go to the program's log file only; with
// TRAINER_DEBUG=1 in the environment they are shown on the terminal too.
// Warnings and errors go to the log file and to the terminal, each text once
// a run: without a sound device Qt Multimedia says so for every sound it is
// asked to play. The log file keeps every progress line.
//
// The log file is opened for appending; one that has grown past maxLogBytes is
// moved aside to "<name>.1" (replacing the one before, or a link in its
// place) and a new one started; where nothing can be put in that place (a
// folder stands there) the log starts empty instead, so it never grows past
// the bound. The log is the owner's alone (0600), one found readable by
// others is narrowed. A log file that cannot be written, or is a symbolic
// link, a file of more than one hard link or no regular file, is left alone
// (it could lead to a file anywhere): the terminal says so once, the
// progress lines are then dropped and the warnings still shown.
namespace ProgramLog {

constexpr qint64 maxLogBytes = 1024 * 1024;
constexpr const char *terminalVariable = "TRAINER_DEBUG";

// logFile empty: the process has no log file of its own (its standard error
// is its log, as for the web service): every line goes to the terminal, the
// progress lines too, and repeated warnings are still shown once.
void install(const QString &logFile);

// Restores the handler that was installed before and closes the log file.
void uninstall();

} // namespace ProgramLog
