#include "UpdateIni.h"

#include "TextScrambler.h"

#include <QSettings>

const QString UpdateIni::defaultTempDir = QStringLiteral("temp");

UpdateSettings UpdateIni::read(const QString &path, const TextScrambler &scrambler)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("GBK");
    const auto deciphered = [&](const char *key) {
        return scrambler.decodeWithKey(ini.value(QString::fromLatin1(key)).toString());
    };
    UpdateSettings settings;
    settings.checkFileUrl = deciphered("UPDATEINFO/CheckFileUrl");
    const QString tempDirKey = QStringLiteral("UPDATEINFO/TempDir");
    settings.tempDir = ini.contains(tempDirKey) ? downloadFolder(deciphered("UPDATEINFO/TempDir")) : defaultTempDir;
    settings.appName = deciphered("APPLICATION/Name");
    settings.processName = deciphered("APPLICATION/ProcessName");
    return settings;
}

QString UpdateIni::downloadFolder(const QString &deciphered)
{
    if (deciphered.isEmpty() || deciphered == QLatin1String(".") || deciphered == QLatin1String("..")
        || deciphered.contains(QLatin1Char('/')) || deciphered.contains(QLatin1Char('\\')))
        return defaultTempDir;
    for (const QChar ch : deciphered) {
        if (ch.category() == QChar::Other_Control)
            return defaultTempDir;
    }
    return deciphered;
}
