#pragma once

#include "ConfigFileScan.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// Stores settings into an INI file as an editor would: the lines of the
// keys it sets are replaced (a key not yet there goes at the end of its
// section, or into a new section at the end of the file), and every other
// byte (comments, blank lines, keys of others, lines it does not
// understand) stays as it was. Each value is written as QSettings writes it
// into "config.ini" (no codec: Latin-1, with escapes beyond it), so the
// programs' reads give it back.
//
// The file is read and written in slices, so a write costs the same memory
// beside a line of any length. It is replaced whole: written beside it under
// another name, then renamed over it, so a reader sees the old file or the
// new one, never a part. The new file keeps the mode of the old one; a new
// file is readable and writable by its owner only. Where the path is a
// symbolic link to a regular file, that file is the one replaced, and the
// link stays. Anything but a regular file, or nothing, there is refused.
//
// Writers of one file, in this program or another, take turns
// (ConfigFileLock): each reads the file as the one before left it. One that
// cannot have its turn within a few seconds writes nothing.
class ConfigFileWriter
{
public:
    using Values = QList<QPair<QString, QVariant>>;

    // What a write did, told by the write itself: a reader of the file past
    // its first megabyte cannot tell every key (ConfigFileScan), and need
    // not read it again.
    struct Outcome
    {
        // For each value, in the order given, whether its line stands in
        // the new file; a value of the same key as a later one gives way
        // to it.
        QList<bool> stored;
        // The new file: which one it is, and its scan, made as it was
        // written. Where nothing was written (the write failed, or create
        // found a file), nothing is stored and the stamp's size is -1.
        ConfigFileStamp stamp;
        ConfigFileScan scan;
    };

    // False, with the reason in error, when the file is left as it was.
    static bool write(const QString &path, const Values &values, QString *error, Outcome *outcome = nullptr);
    // Writes a new file of the values. Where one stands there once it is
    // this writer's turn, made by another program meanwhile, that one is
    // left as it is, its keys the newer: true.
    static bool create(const QString &path, const Values &values, QString *error);

private:
    static bool store(const QString &path, const Values &values, bool onlyNew, QString *error, Outcome *outcome);
};
