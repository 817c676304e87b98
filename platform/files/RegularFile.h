#pragma once

#include <QString>

class QFile;

// What stands at a path that a program opens at start (a lock, a settings
// file, the database). Only a regular file is opened: opening a FIFO waits
// until someone writes to it, which froze a program before its first
// window; a socket, a device or a folder is no file to read either.
class RegularFile
{
public:
    enum Kind {
        Absent,  // nothing there, not even a link
        Regular, // a regular file, or a symbolic link to one
        Other,   // a FIFO, socket, device or folder, a link to one, a link to nothing
    };

    // Looks without opening anything.
    static Kind kind(const QString &path);

    // Opens file (by its name) for reading when it is a regular file, never
    // waiting on what stands there; false, and nothing open, otherwise.
    static bool openForReading(QFile &file);
};
