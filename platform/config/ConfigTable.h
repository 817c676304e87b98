#pragma once

#include <QList>

#include <limits>

#include <QString>
#include <QVariant>

// Every key of "config.ini", in one table: its type, its default (written
// here once) and whether it is secret. A new key is a new Config value and a
// new row; the README's list of settings names the same keys.
enum class Config {
    DatabasePassword,
    ScramblerKey,
    ScramblerByte,
    AdminCode,
    WebHost,
    ForumHost,
    ProxyEnable,
    ProxyHost,
    ProxyPort,
    ProxyUser,
    ProxyPassword,
    ServiceScheme,
    ServiceHost,
    ServicePort,
    ServiceNamespaceHost,
    DeveloperCode,
    DeveloperAccount,
    DeveloperPassword,
    DeveloperRenameDir,
    DeveloperImageSourceDir,
    DeveloperImageTargetDir,
    Count
};

struct ConfigRow
{
    enum Type {
        // Any text, read as stored ("" included).
        Text,
        // Text that must not be empty: blank reads as the default.
        RequiredText,
        // Text that must not be empty and has no harmless stand-in (the
        // database password: empty would turn encryption off). Empty reads
        // as empty, for its user to refuse, and is never written.
        NonEmptyText,
        // A host name (with an optional ":port"), trimmed; blank reads as the
        // default.
        Host,
        // A whole number, decimal or "0x" hexadecimal, within minimum and
        // maximum; anything else reads as the default.
        Integer,
    };

    Config id;
    const char *key;
    Type type;
    // As it stands in the file.
    const char *defaultValue;
    // Never logged nor shown; the value binds stored data, or grants access.
    bool secret;
    // Written into a new "config.ini", so that a later default cannot
    // change what the existing database and texts were made with.
    bool writtenOnCreate;
    // The range an Integer row accepts.
    int minimum = std::numeric_limits<int>::min();
    int maximum = std::numeric_limits<int>::max();

    QString name() const;
    // The default, typed: QString, or int for Integer.
    QVariant defaultVariant() const;
    // The longest value a sound file holds for the key, in characters: a
    // host name 253 with ":" and a port of five digits, anything else
    // (passwords, codes, folders) the 4,096 of the longest path. A longer
    // one is refused where it is read, and its default used.
    int maxLength() const;
};

class ConfigTable
{
public:
    static const ConfigRow &row(Config id);
    static QList<const ConfigRow *> rows();
    // The row of that key, or null for a key outside the table.
    static const ConfigRow *find(const QString &key);
};
