#include "UpdateIni.h"

#include "ConfigFileLock.h"
#include "DownloadFolder.h"
#include "ProgramConfig.h"
#include "ProgramNames.h"
#include "RegularFile.h"
#include "TextScrambler.h"

#include <QFileInfo>
#include <QSettings>

const QString UpdateIni::defaultTempDir = QStringLiteral("temp");

UpdateSettings UpdateIni::read(const QString &path, const TextScrambler &scrambler)
{
    // QSettings opens by path, and a FIFO there would keep the updater
    // waiting for ever: anything but a regular file reads as a missing one.
    if (RegularFile::kind(path) == RegularFile::Other) {
        UpdateSettings missing;
        missing.tempDir = defaultTempDir;
        return missing;
    }
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("GBK");
    const auto deciphered = [&](const char *key) {
        return scrambler.decodeWithKey(ini.value(QString::fromLatin1(key)).toString());
    };
    UpdateSettings settings;
    settings.checkFileUrl = deciphered("UPDATEINFO/CheckFileUrl");
    const QString tempDirKey = QStringLiteral("UPDATEINFO/TempDir");
    settings.tempDir = ini.contains(tempDirKey) ? downloadFolder(deciphered("UPDATEINFO/TempDir")) : defaultTempDir;
    // The folder is removed when the window closes: a name that already
    // stands for something the updater did not make (the "resource" folder,
    // a file, a link) is never taken for it.
    const QFileInfo existing(settings.tempDir);
    if ((existing.exists() || existing.isSymLink()) && !DownloadFolder::isOurs(settings.tempDir))
        settings.tempDir = defaultTempDir;
    settings.appName = deciphered("APPLICATION/Name");
    settings.processName = deciphered("APPLICATION/ProcessName");
    if (!settings.processName.isEmpty() && settings.tempDir == ProgramNames::local(settings.processName))
        settings.tempDir = defaultTempDir;
    return settings;
}

QString UpdateIni::downloadFolder(const QString &deciphered)
{
    if (deciphered.isEmpty() || deciphered == QLatin1String(".") || deciphered == QLatin1String("..")
        || deciphered.contains(QLatin1Char('/')) || deciphered.contains(QLatin1Char('\\')))
        return defaultTempDir;
    // Never a name the programs use: a download folder left after the
    // hand-over would stand in its place (a folder named like the trainer's
    // lock file let two trainers run on one database).
    QStringList ownNames = ProgramNames::ownNames();
    ownNames << QString::fromLatin1(ProgramConfig::fileName)
             << ConfigFileLock::lockFileName(QString::fromLatin1(ProgramConfig::fileName));
    if (ownNames.contains(deciphered) || ownNames.contains(ProgramNames::local(deciphered)))
        return defaultTempDir;
    for (const QChar ch : deciphered) {
        if (ch.category() == QChar::Other_Control)
            return defaultTempDir;
    }
    return deciphered;
}
