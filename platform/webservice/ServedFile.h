#pragma once

#include <QString>

#include <sys/stat.h>

// How the service finds and opens a file it serves (pictures, pages, the
// updater's files and the records of its list), in one place for the
// event loop and the worker that hashes the update folder.
//
// Only a regular file is ever served. It is opened without waiting on it
// (a FIFO opened for reading waits for a writer, for good if none comes)
// and judged by its descriptor, not by its name, so that a name swapped
// for a FIFO, a socket or a device between a look and the open is refused
// too.
namespace ServedFile {

// What stands at a name a client asked for.
enum class Kind {
    Regular,
    Missing, // nothing there, a folder, or nothing that could be opened
    Other,   // a FIFO, a socket or a device: never served
};

// The canonical path of the file under folder that the decoded relative
// path names, or an empty text when the path leaves the folder or names
// nothing there.
QString under(const QString &folder, const QString &relative);

// Opens path (canonical: a link in its last step is refused) for reading,
// never waiting on it. Returns the descriptor of a regular file, which the
// caller closes, with what fstat says of it in info; or -1, kind saying
// why.
int open(const QString &path, struct stat *info, Kind *kind);

} // namespace ServedFile
