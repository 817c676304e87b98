#include "DownloadDisk.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

namespace {

DownloadDisk *s_installed = nullptr;

} // namespace

DownloadDisk::~DownloadDisk() = default;

DownloadDisk::Outcome DownloadDisk::write(QFile &file, const QByteArray &data)
{
    errno = 0;
    if (file.write(data) == data.size() && file.flush())
        return Written;
    if (errno == ENOSPC || errno == EDQUOT)
        return Full;
    // The error of the system may be gone by now; the disk tells the rest.
    const QStorageInfo storage(QFileInfo(file.fileName()).absolutePath());
    return storage.isValid() && storage.isReady() && storage.bytesAvailable() == 0 ? Full : Failed;
}

DownloadDisk &DownloadDisk::current()
{
    static DownloadDisk own;
    return s_installed ? *s_installed : own;
}

void DownloadDisk::install(DownloadDisk *disk)
{
    s_installed = disk;
}
