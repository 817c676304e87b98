#include "ProgramConfig.h"

#include "ConfigFileScan.h"
#include "ConfigFileWriter.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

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

// What a scan of the file found, for as long as the file stays as it was
// then. A sound file is read by QSettings itself, at every read, so that
// what another program writes is seen; one with lines longer than any
// sound one (ConfigFileScan) is read once without them, and those lines,
// whose values would cost their size several times over in memory, are
// never read at all.
struct FileScan
{
    QString path;
    ConfigFileStamp stamp;
    bool sound = true;
    QList<ConfigFileScan::LongLine> longLines;
    // The values of the rest of such a file.
    QMap<QString, QVariant> values;
};

QMutex scanMutex;
FileScan lastScan;

// QSettings reads only from a file: the lines worth reading go to a copy
// in a folder of the user's own, for as long as the read takes.
QMap<QString, QVariant> readSoundLines(const QByteArray &lines)
{
    QMap<QString, QVariant> values;
    QTemporaryDir folder;
    if (!folder.isValid())
        return values;
    const QString path = folder.filePath(QStringLiteral("config.ini"));
    QFile copy(path);
    if (!copy.open(QIODevice::WriteOnly) || !copy.setPermissions(ownerOnly) || copy.write(lines) != lines.size())
        return values;
    copy.close();
    const QSettings settings(path, QSettings::IniFormat);
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

// What a scan found past the bounds, once a kind however many lines it
// found: a file of millions of long lines is told in two lines.
void warnOfBounds(const ConfigFileScan &scan)
{
    if (scan.longLineCount == 1) {
        const ConfigFileScan::LongLine &line = scan.longLines.first();
        qWarning("%s: the line of %s is %lld bytes long, more than any sound setting (%lld); it is not read, its "
                 "default is used, and the file is left as it is",
                 ProgramConfig::fileName, line.key.isEmpty() ? "no key" : qUtf8Printable(line.key), line.bytes,
                 ConfigFileScan::longestLine);
    } else if (scan.longLineCount > 1) {
        QStringList keys;
        for (const ConfigFileScan::LongLine &line : scan.longLines) {
            const QString key = line.key.isEmpty() ? QStringLiteral("no key") : line.key;
            if (!keys.contains(key))
                keys << key;
        }
        qWarning("%s: %lld lines are longer than any sound setting (%lld), the longest %lld bytes; they are not "
                 "read, their defaults are used, and the file is left as it is. Their keys: %s%s",
                 ProgramConfig::fileName, scan.longLineCount, ConfigFileScan::longestLine, scan.longestLineBytes,
                 qUtf8Printable(keys.join(QStringLiteral(", "))),
                 scan.longLines.size() < scan.longLineCount ? ", and more" : "");
    }
    if (scan.pastFile) {
        qWarning("%s is longer than any sound file (%lld bytes); past that, only the programs' own keys are read "
                 "(%d of them), %lld other lines are not, and the file is left as it is",
                 ProgramConfig::fileName, ConfigFileScan::longestFile, int(scan.lateLines.size()), scan.droppedLines);
    }
}

// What a scan of the file of that stamp tells.
FileScan fileScan(const QString &path, const ConfigFileStamp &stamp, const ConfigFileScan &scan)
{
    FileScan result;
    result.path = path;
    result.stamp = stamp;
    result.sound = scan.isSound();
    result.longLines = scan.longLines;
    warnOfBounds(scan);
    if (!result.sound)
        result.values = readSoundLines(scan.soundLines);
    return result;
}

// The scan of the file as it stands; scanned again once another file
// stands there. Holds scanMutex.
const FileScan &currentScan(const QString &path)
{
    const ConfigFileStamp stamp = ConfigFileStamp::of(path);
    if (lastScan.path == path && lastScan.stamp == stamp)
        return lastScan;
    lastScan = FileScan();
    lastScan.path = path;
    lastScan.stamp = stamp;
    ConfigFileScan scan;
    if (!scan.read(path))
        return lastScan;
    lastScan = fileScan(path, stamp, scan);
    return lastScan;
}

// The characters of a value as read: a text, or a list where the value
// held commas.
int textLength(const QVariant &value)
{
    if (value.userType() != QMetaType::QStringList)
        return value.toString().size();
    int length = 0;
    for (const QString &item : value.toStringList())
        length += item.size() + 1;
    return length;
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

    // Made owner-only before its first byte: the secrets never sit in a
    // file that others can read, not even for a moment.
    ConfigFileWriter::Values values;
    for (const ConfigRow *row : ConfigTable::rows()) {
        if (row->writtenOnCreate)
            values.append({row->name(), row->defaultVariant()});
    }
    QString error;
    if (!ConfigFileWriter::create(s_path, values, &error)) {
        qWarning("%s cannot be made: %s", fileName, qUtf8Printable(error));
        return false;
    }
    return true;
}

QString ProgramConfig::filePath()
{
    return s_path;
}

QVariant ProgramConfig::value(const QString &key)
{
    if (s_path.isEmpty() || !isUsable(s_path))
        return {};
    QVariant stored;
    {
        QMutexLocker lock(&scanMutex);
        const FileScan &scan = currentScan(s_path);
        if (scan.sound) {
            stored = QSettings(s_path, QSettings::IniFormat).value(key);
        } else {
            for (const ConfigFileScan::LongLine &line : scan.longLines) {
                if (line.key == key)
                    return {};
            }
            stored = scan.values.value(key);
        }
    }
    const ConfigRow *row = ConfigTable::find(key);
    if (row && stored.isValid() && textLength(stored) > row->maxLength()) {
        qWarning("%s: %s holds %d characters, more than any sound value (%d); its default is used, and the file is "
                 "left as it is",
                 fileName, row->key, textLength(stored), row->maxLength());
        return {};
    }
    return stored;
}

void ProgramConfig::setValue(const QString &key, const QVariant &value)
{
    setValues({{key, value}});
}

bool ProgramConfig::setValues(const QList<QPair<QString, QVariant>> &values, QList<bool> *stored)
{
    if (stored) {
        stored->clear();
        for (int i = 0; i < values.size(); ++i)
            stored->append(false);
    }
    if (s_path.isEmpty())
        return false;
    for (const auto &value : values) {
        const ConfigRow *row = ConfigTable::find(value.first);
        if (row && row->type == ConfigRow::NonEmptyText && value.second.toString().isEmpty()) {
            qWarning("%s: an empty %s is refused; the stored value stays", fileName, row->key);
            return false;
        }
    }
    QString error;
    ConfigFileWriter::Outcome outcome;
    if (!ConfigFileWriter::write(s_path, values, &error, &outcome)) {
        QStringList keys;
        for (const auto &value : values)
            keys << value.first;
        qWarning("%s: %s not stored, as %s", fileName, qUtf8Printable(keys.join(QStringLiteral(", "))),
                 qUtf8Printable(error));
        return false;
    }
    makeOwnerOnly(s_path, s_dir);
    if (stored)
        *stored = outcome.stored;
    // The next read finds what the write left without reading the file
    // again: the scan made as it was written, here on the writer's thread
    // (a window's worker), for as long as that file stands.
    FileScan written = fileScan(s_path, outcome.stamp, outcome.scan);
    QMutexLocker lock(&scanMutex);
    lastScan = std::move(written);
    return true;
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
