#pragma once

#include <QString>
#include <QStringList>

// The one place that maps the Windows file names of the programs to the
// names they have here.
class ProgramNames
{
public:
    static const QString updater;        // "Update.exe"
    static const QString waitingUpdater; // "Update.exe0", a newer updater not yet swapped in
    static const QString breathing;      // "resource/Doder.exe"
    static const QString updateScript;   // "update.bat", run with /bin/sh
    static const QString trainer;        // "Redudade.exe"
    // The trainer's single-instance mutex; the updater finds the trainer's
    // PID through it.
    static const QString trainerMutex;
    static const QString breathingMutex; // Doder's
    static const QString updaterMutex;   // the updater's: one at a time
    // Held by the updater while its window shows, and by a second updater
    // while its box saying so is up.
    static const QString updaterWindowMutex;
    static const QString updaterBoxMutex;
    static const QString fontFile;       // the trainer's font, beside it
    static const QString updateSettings; // "update.ini", the updater's settings
    static const QString updateList;     // "update.xml", the installed files' stamps

    // Every name the programs keep directly in the program folder (the
    // settings file "config.ini" aside, which platform/config names):
    // programs, scripts, lock files, the font, the "resource" folder. The
    // updater's download folder must be none of them.
    static QStringList ownNames();

    // The local name of a Windows name; names without a mapping pass through.
    static QString local(const QString &windowsName);
};
