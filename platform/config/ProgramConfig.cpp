#include "ProgramConfig.h"

#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                         | QFileDevice::ReadUser | QFileDevice::WriteUser;

// QSettings reads and writes by path: a FIFO there (or a link to one) would
// keep every read waiting for a writer, so only a regular file, or nothing
// yet, is ever handed to it.
bool isUsable(const QString &path)
{
    return RegularFile::kind(path) != RegularFile::Other;
}

// Narrows the mode of the file the settings live in. Where "config.ini" is
// a symbolic link, only a file inside the program folder is the programs'
// to change: the mode of one elsewhere is left as it is, and the link itself
// is never followed by the change.
void makeOwnerOnly(const QString &path, const QString &programDir)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    QString folder = QFileInfo(programDir).canonicalFilePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (target.isEmpty() || (QFile::permissions(target) & ~ownerOnly) == 0)
        return;
    if (!target.startsWith(folder)) {
        qWarning("%s: it leads outside the program folder; its permissions are left as they are",
                 ProgramConfig::fileName);
        return;
    }
    if (!QFile::setPermissions(target, ownerOnly))
        qWarning("%s: cannot make it readable by its owner only", ProgramConfig::fileName);
}

} // namespace

const char *const ProgramConfig::fileName = "config.ini";
QString ProgramConfig::s_path;
QString ProgramConfig::s_dir;

bool ProgramConfig::load(const QString &programDir)
{
    s_dir = programDir;
    s_path = QDir(programDir).absoluteFilePath(QString::fromLatin1(fileName));
    switch (RegularFile::kind(s_path)) {
    case RegularFile::Other:
        // What an unreadable file gives: the defaults. Nothing is written
        // there, and it is left as it is.
        qWarning("%s is not a regular file; the defaults are used", fileName);
        return false;
    case RegularFile::Regular:
        // It holds the database password: a copy left readable by others
        // (made by hand, or by an older version) is narrowed by whichever
        // program loads it first.
        makeOwnerOnly(s_path, s_dir);
        return true;
    case RegularFile::Absent:
        break;
    }

    // Create the file empty and owner-only first, so the secrets never sit in
    // a file that others can read, not even for a moment.
    QFile file(s_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(ownerOnly);
    file.close();

    QSettings settings(s_path, QSettings::IniFormat);
    for (const ConfigRow *row : ConfigTable::rows()) {
        if (row->writtenOnCreate)
            settings.setValue(row->name(), row->defaultVariant());
    }
    settings.sync();
    makeOwnerOnly(s_path, s_dir);
    return settings.status() == QSettings::NoError;
}

QString ProgramConfig::filePath()
{
    return s_path;
}

QVariant ProgramConfig::value(const QString &key)
{
    if (s_path.isEmpty() || !isUsable(s_path))
        return {};
    QSettings settings(s_path, QSettings::IniFormat);
    return settings.value(key);
}

void ProgramConfig::setValue(const QString &key, const QVariant &value)
{
    if (s_path.isEmpty())
        return;
    if (!isUsable(s_path)) {
        qWarning("%s is not a regular file; %s is not stored", fileName, qUtf8Printable(key));
        return;
    }
    const ConfigRow *row = ConfigTable::find(key);
    if (row && row->type == ConfigRow::NonEmptyText && value.toString().isEmpty()) {
        qWarning("%s: an empty %s is refused; the stored value stays", fileName, row->key);
        return;
    }
    QSettings settings(s_path, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    makeOwnerOnly(s_path, s_dir);
}

QVariant ProgramConfig::value(Config id)
{
    const ConfigRow &row = ConfigTable::row(id);
    const QVariant stored = value(row.name());
    if (!stored.isValid())
        return row.defaultVariant();
    const QString text = stored.toString();
    switch (row.type) {
    case ConfigRow::Text:
        return text;
    case ConfigRow::RequiredText:
        return text.isEmpty() ? row.defaultVariant() : text;
    case ConfigRow::NonEmptyText:
        return text;
    case ConfigRow::Host:
        return text.trimmed().isEmpty() ? row.defaultVariant() : text.trimmed();
    case ConfigRow::Integer: {
        bool ok = false;
        const int number = text.trimmed().toInt(&ok, 0);
        if (ok && (number < row.minimum || number > row.maximum)) {
            if (row.secret)
                qWarning("%s: %s is outside %d..%d; the default is used", fileName, row.key, row.minimum,
                         row.maximum);
            else
                qWarning("%s: %s is outside %d..%d (%d); the default is used", fileName, row.key, row.minimum,
                         row.maximum, number);
            return row.defaultVariant();
        }
        if (ok)
            return number;
        if (row.secret)
            qWarning("%s: %s is not a whole number; the default is used", fileName, row.key);
        else
            qWarning("%s: %s is not a whole number (\"%s\"); the default is used", fileName, row.key,
                     qUtf8Printable(text));
        return row.defaultVariant();
    }
    }
    return row.defaultVariant();
}

QString ProgramConfig::text(Config id)
{
    return value(id).toString();
}

int ProgramConfig::integer(Config id)
{
    return value(id).toInt();
}

void ProgramConfig::setValue(Config id, const QVariant &value)
{
    setValue(ConfigTable::row(id).name(), value);
}

QString ProgramConfig::databasePassword()
{
    return text(Config::DatabasePassword);
}

QString ProgramConfig::scramblerKey()
{
    return text(Config::ScramblerKey);
}

int ProgramConfig::scramblerByte()
{
    return integer(Config::ScramblerByte);
}
