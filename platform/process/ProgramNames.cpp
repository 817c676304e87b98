/*
 * Defines the names the programs use here and derives two things from them. ownNames lists the
 * entries kept in the program folder, turning each mutex name into the lock file SingleInstance
 * makes for it. local maps a Windows name to its name here.
 */
#include "ProgramNames.h"

#include "SingleInstance.h"

#include <QHash>

const QString ProgramNames::updater = QStringLiteral("Update");
const QString ProgramNames::waitingUpdater = QStringLiteral("Update0");
const QString ProgramNames::breathing = QStringLiteral("resource/Doder");
const QString ProgramNames::updateScript = QStringLiteral("update.sh");
const QString ProgramNames::trainer = QStringLiteral("Redudade");
const QString ProgramNames::trainerMutex = QStringLiteral("TrainingAppMutex");
const QString ProgramNames::breathingMutex = QStringLiteral("rarez");
const QString ProgramNames::updaterMutex = QStringLiteral("UpdateMutex");
const QString ProgramNames::updaterWindowMutex = QStringLiteral("UpdateWindow");
const QString ProgramNames::updaterBoxMutex = QStringLiteral("UpdateBox");
const QString ProgramNames::fontFile = QStringLiteral("vemodft.dll");
const QString ProgramNames::updateSettings = QStringLiteral("update.ini");
const QString ProgramNames::updateList = QStringLiteral("update.xml");

QStringList ProgramNames::ownNames()
{
    // For example, trainerMutex becomes "TrainingAppMutex.lock", and the first section of
    // breathing is "resource".
    return {trainer,
            updater,
            waitingUpdater,
            updateScript,
            // The folder of Doder, the database and the media.
            breathing.section(QLatin1Char('/'), 0, 0),
            SingleInstance::lockFileName(trainerMutex),
            SingleInstance::lockFileName(breathingMutex),
            SingleInstance::lockFileName(updaterMutex),
            SingleInstance::lockFileName(updaterWindowMutex),
            SingleInstance::lockFileName(updaterBoxMutex),
            fontFile,
            updateSettings,
            updateList};
}

QString ProgramNames::local(const QString &windowsName)
{
    // Built on the first call and shared by every later one.
    static const QHash<QString, QString> names{
        {QStringLiteral("Update.exe"), updater},
        {QStringLiteral("Update.exe0"), waitingUpdater},
        {QStringLiteral("resource/Doder.exe"), breathing},
        {QStringLiteral("update.bat"), updateScript},
    };
    // The lookup is exact and case-sensitive, so "config.ini" or "UPDATE.EXE" comes back
    // unchanged.
    return names.value(windowsName, windowsName);
}
