#include "ProgramNames.h"

#include <QHash>

const QString ProgramNames::updater = QStringLiteral("Update");
const QString ProgramNames::waitingUpdater = QStringLiteral("Update0");
const QString ProgramNames::breathing = QStringLiteral("resource/Doder");
const QString ProgramNames::updateScript = QStringLiteral("update.sh");
const QString ProgramNames::trainerMutex = QStringLiteral("TrainingAppMutex");

QString ProgramNames::local(const QString &windowsName)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("Update.exe"), updater},
        {QStringLiteral("Update.exe0"), waitingUpdater},
        {QStringLiteral("resource/Doder.exe"), breathing},
        {QStringLiteral("update.bat"), updateScript},
    };
    return names.value(windowsName, windowsName);
}
