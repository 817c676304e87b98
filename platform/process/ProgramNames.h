#pragma once

#include <QString>

// The one place that maps the Windows file names of the programs to the
// names they have here.
class ProgramNames
{
public:
    static const QString updater;        // "Update.exe"
    static const QString waitingUpdater; // "Update.exe0", a newer updater not yet swapped in
    static const QString breathing;      // "resource/Doder.exe"
    static const QString updateScript;   // "update.bat", run with /bin/sh
    // The trainer's single-instance mutex; the updater finds the trainer's
    // PID through it.
    static const QString trainerMutex;

    // The local name of a Windows name; names without a mapping pass through.
    static QString local(const QString &windowsName);
};
