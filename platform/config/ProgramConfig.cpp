#include "ProgramConfig.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

const char defaultDatabasePassword[] =
    "IPgK7qsWeOUgsPhrFiLs71JdjWK5kPYkvz47zLdoyV07TBLBEvC8gU1YitCXi6dIeR0fXKWQzUeaakP2Sd0ek7Jb"
    "XZ1l0hIcYOU9LBJeyeYheHrQp9P2D6WKFV65hfccwPvxa8gDxaoJfQpPdCh9Q4K5pTJf0KfNMWAPSiJJqJMI08Fg"
    "uFLpq2LSSuw2pBnUQiOcMJ2BoLfgcXXYeT1yjsPd3C2D5mswFRuEAEfCKDXbJuWFSW1ED438aghbY0Jd";

const char keyDatabasePassword[] = "DATABASE/Password";
const char keyScramblerKey[] = "SCRAMBLER/Key";
const char keyScramblerByte[] = "SCRAMBLER/Byte";

const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                         | QFileDevice::ReadUser | QFileDevice::WriteUser;

} // namespace

const char *const ProgramConfig::fileName = "config.ini";
QString ProgramConfig::s_path;

bool ProgramConfig::load(const QString &programDir)
{
    s_path = QDir(programDir).absoluteFilePath(QString::fromLatin1(fileName));
    if (QFile::exists(s_path))
        return true;

    // Create the file empty and owner-only first, so the secrets never sit in
    // a file that others can read, not even for a moment.
    QFile file(s_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(ownerOnly);
    file.close();

    QSettings settings(s_path, QSettings::IniFormat);
    settings.setValue(QString::fromLatin1(keyDatabasePassword), QString::fromLatin1(defaultDatabasePassword));
    settings.setValue(QString::fromLatin1(keyScramblerKey), QStringLiteral("TgMe19970318"));
    settings.setValue(QString::fromLatin1(keyScramblerByte), 0x0E);
    settings.sync();
    QFile::setPermissions(s_path, ownerOnly);
    return settings.status() == QSettings::NoError;
}

QString ProgramConfig::filePath()
{
    return s_path;
}

QVariant ProgramConfig::value(const QString &key)
{
    if (s_path.isEmpty())
        return {};
    QSettings settings(s_path, QSettings::IniFormat);
    return settings.value(key);
}

void ProgramConfig::setValue(const QString &key, const QVariant &value)
{
    if (s_path.isEmpty())
        return;
    QSettings settings(s_path, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    QFile::setPermissions(s_path, ownerOnly);
}

QString ProgramConfig::databasePassword()
{
    const QVariant v = value(QString::fromLatin1(keyDatabasePassword));
    return v.isValid() ? v.toString() : QString::fromLatin1(defaultDatabasePassword);
}

QString ProgramConfig::scramblerKey()
{
    const QVariant v = value(QString::fromLatin1(keyScramblerKey));
    return v.isValid() && !v.toString().isEmpty() ? v.toString() : QStringLiteral("TgMe19970318");
}

int ProgramConfig::scramblerByte()
{
    const QVariant v = value(QString::fromLatin1(keyScramblerByte));
    bool ok = false;
    const int byte = v.toString().toInt(&ok, 0);
    return ok ? (byte & 0xFF) : 0x0E;
}
