/*
 * Creates non-regular files at a path so tests can check how a program copes when it expects a
 * plain file there. putStandIn picks one of the StandIn kinds; for the two link kinds, the real
 * object goes into the other folder, named by standInTarget, and the link is placed at the path.
 * standInName supplies the matching row label for data-driven tests.
 */
#include "StandIn.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool makeFifo(const QString &path)
{
    // Fails if anything already exists at path, so a test must begin with the place empty.
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

bool makeSocket(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    // sun_path must keep room for a closing zero byte, which the zeroed address supplies; a path
    // of exactly sizeof(sun_path) bytes is refused.
    if (native.size() >= int(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // Binding creates the socket file on disk; closing the descriptor straight afterwards leaves
    // that file with no listener behind it.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

} // namespace

QString standInTarget(const QString &path, const QString &elsewhere)
{
    // Only the file name is kept, so "a/config.ini" with elsewhere "/tmp/x" gives
    // "/tmp/x/config.ini.target".
    return QDir(elsewhere).filePath(QFileInfo(path).fileName() + QStringLiteral(".target"));
}

bool putStandIn(const QString &path, StandIn kind, const QString &elsewhere)
{
    const QString target = standInTarget(path, elsewhere);
    switch (kind) {
    case StandIn::Fifo:
        return makeFifo(path);
    case StandIn::LinkToFifo:
        // The FIFO must exist before the link is made, and a failed mkfifo skips the link.
        return makeFifo(target) && QFile::link(target, path);
    case StandIn::Socket:
        return makeSocket(path);
    case StandIn::Folder:
        return QDir().mkpath(path);
    case StandIn::LinkOutside:
        // Each step runs only if the one before it succeeded, so a false result can leave the
        // target written without a link.
        return writeFile(target, "[PROXY]\nHost=outside.example\n")
               && QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ReadGroup | QFileDevice::ReadOther)
               && QFile::link(target, path);
    }
    // Reached only by a value outside the enumerators.
    return false;
}

const char *standInName(StandIn kind)
{
    switch (kind) {
    case StandIn::Fifo:
        return "FIFO";
    case StandIn::LinkToFifo:
        return "link to a FIFO";
    case StandIn::Socket:
        return "socket";
    case StandIn::Folder:
        return "folder";
    case StandIn::LinkOutside:
        return "link outside";
    }
    // Same fallback as in putStandIn, for a value outside the enumerators.
    return "?";
}
