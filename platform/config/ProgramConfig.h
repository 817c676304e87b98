#pragma once

#include "ConfigTable.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// "config.ini" in the program folder: proxy settings shared with the updater,
// and the values that would otherwise be built into the programs (database
// password, scrambler key, service addresses). Every key, with its type and
// default, is a row of ConfigTable, so a missing file or key behaves like the
// shipped configuration.
class ProgramConfig
{
public:
    static const char *const fileName;

    // Reads "config.ini" in programDir. A missing file is created with the
    // defaults, readable and writable by the owner only. Anything but a
    // regular file there (a FIFO, a socket, a folder, a link to one or to
    // nothing) is never opened: false, and the defaults are used.
    static bool load(const QString &programDir);
    static QString filePath();

    // Raw access; an absent key reads as an invalid QVariant.
    static QVariant value(const QString &key);
    static void setValue(const QString &key, const QVariant &value);
    // Stores the values in one write of the file, changing no other line of
    // it (ConfigFileWriter), at a cost that follows the values, not the
    // file, but for one pass over it: a window's thread leaves it to a
    // worker. False, with a warning, when none was stored: the file is not
    // a regular one, cannot be written, or an empty value of a key that
    // must not be empty was among them. Where stored is given, it tells for
    // each value whether the file now holds it, as the write found (a read
    // past the file's first megabyte knows only the table's keys).
    static bool setValues(const QList<QPair<QString, QVariant>> &values, QList<bool> *stored = nullptr);

    // A setting of the table, typed (QString, or int for an Integer row),
    // its default where the file has none or one its type cannot use. Such
    // an unusable value is reported by key, with the value only when the
    // row is not secret. Without a loaded file, the default.
    static QVariant value(Config id);
    static QString text(Config id);
    static int integer(Config id);
    static void setValue(Config id, const QVariant &value);

    static QString databasePassword();
    static QString scramblerKey();
    static int scramblerByte();

private:
    static QString s_path;
    static QString s_dir;
};
