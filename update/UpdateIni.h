#pragma once

#include <QString>

class TextScrambler;

// The updater's own settings from "update.ini", deciphered.
struct UpdateSettings
{
    QString checkFileUrl;
    QString tempDir;
    QString appName;
    QString processName;
};

// "update.ini": an INI file in GBK whose values are stored enciphered with
// the keyed codec. The updater only reads it.
class UpdateIni
{
public:
    // A missing or unreadable file, or anything but a regular file (a FIFO,
    // a socket, a folder), gives empty values and the default download
    // folder.
    static UpdateSettings read(const QString &path, const TextScrambler &scrambler);

    // The download folder is removed whole when the window closes, so it
    // must be one plain folder name below the program folder that names
    // nothing the programs keep there (ProgramNames::ownNames(),
    // "config.ini" and its lock, by their local or Windows names); anything
    // else (empty, ".", "..", a path, control characters) becomes "temp".
    // read() also turns into "temp" the trainer's process name it reads, and
    // a name that exists already and is not a download folder the updater
    // made.
    static QString downloadFolder(const QString &deciphered);

    static const QString defaultTempDir;
};
