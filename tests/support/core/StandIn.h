#pragma once

#include <QString>

// Something other than a plain file in the place of one a program opens at
// start. A FIFO is the one that hangs: opening it waits for a writer.
enum class StandIn {
    Fifo,
    LinkToFifo,  // a symbolic link to a FIFO elsewhere
    Socket,      // a Unix socket nobody listens on any more
    Folder,
    LinkOutside, // a symbolic link to a regular file elsewhere, mode 0644
};

// Puts the stand-in at path; what a link leads to goes into elsewhere (a
// folder outside the program folder). Returns whether it is there.
bool putStandIn(const QString &path, StandIn kind, const QString &elsewhere);

// The file a LinkOutside at path leads to.
QString standInTarget(const QString &path, const QString &elsewhere);

// The row name of a stand-in, for data tables.
const char *standInName(StandIn kind);
