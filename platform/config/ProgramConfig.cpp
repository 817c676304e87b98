#include "ProgramConfig.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                         | QFileDevice::ReadUser | QFileDevice::WriteUser;

} // namespace

const char *const ProgramConfig::fileName = "config.ini";
QString ProgramConfig::s_path;

bool ProgramConfig::load(const QString &programDir)
{
    s_path = QDir(programDir).absoluteFilePath(QString::fromLatin1(fileName));
    if (QFile::exists(s_path)) {
        // It holds the database password: a copy left readable by others
        // (made by hand, or by an older version) is narrowed by whichever
        // program loads it first.
        if ((QFile::permissions(s_path) & ~ownerOnly) != 0 && !QFile::setPermissions(s_path, ownerOnly))
            qWarning("%s: cannot make it readable by its owner only", fileName);
        return true;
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
    const ConfigRow *row = ConfigTable::find(key);
    if (row && row->type == ConfigRow::NonEmptyText && value.toString().isEmpty()) {
        qWarning("%s: an empty %s is refused; the stored value stays", fileName, row->key);
        return;
    }
    QSettings settings(s_path, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    QFile::setPermissions(s_path, ownerOnly);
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
