#include "UpdateLimits.h"

namespace {

const int defaultSilenceTimeout = 60000;
// A list of 30,000 files (about 140 bytes a record) fits four times over in
// 4 MB; the whole list at 56 kbit/s in 5 minutes.
const qint64 defaultListSize = qint64(4) * 1024 * 1024;
const int defaultListCallTimeout = 5 * 60 * 1000;
// The list gives no file sizes: a fixed cap, four times the largest file
// the program folder holds (the trainer, about 55 MB with its debugging
// information), and the time of such a file at 0.5 Mbit/s.
const qint64 defaultFileSize = qint64(256) * 1024 * 1024;
const int defaultFileCallTimeout = 20 * 60 * 1000;
// The list may name any number of files: the whole update is bounded too.
// 1 GB holds the whole program folder (under 100 MB) ten times over, or four
// files at their own cap.
const qint64 defaultUpdateSize = qint64(1024) * 1024 * 1024;
// What the update leaves free on the disk of the download folder: the
// trainer writes its database there once it runs again.
const qint64 defaultDiskReserve = qint64(64) * 1024 * 1024;

int s_silenceTimeout = defaultSilenceTimeout;
int s_listCallTimeout = defaultListCallTimeout;
int s_fileCallTimeout = defaultFileCallTimeout;
qint64 s_listSize = defaultListSize;
qint64 s_fileSize = defaultFileSize;
qint64 s_updateSize = defaultUpdateSize;
qint64 s_diskReserve = defaultDiskReserve;
qint64 s_diskFree = 0;

} // namespace

int UpdateLimits::silenceTimeout()
{
    return s_silenceTimeout;
}

int UpdateLimits::listCallTimeout()
{
    return s_listCallTimeout;
}

int UpdateLimits::fileCallTimeout()
{
    return s_fileCallTimeout;
}

qint64 UpdateLimits::listSize()
{
    return s_listSize;
}

qint64 UpdateLimits::fileSize()
{
    return s_fileSize;
}

qint64 UpdateLimits::updateSize()
{
    return s_updateSize;
}

qint64 UpdateLimits::diskReserve()
{
    return s_diskReserve;
}

qint64 UpdateLimits::diskFree()
{
    return s_diskFree;
}

void UpdateLimits::setSilenceTimeout(int milliseconds)
{
    s_silenceTimeout = milliseconds > 0 ? milliseconds : defaultSilenceTimeout;
}

void UpdateLimits::setCallTimeouts(int listMilliseconds, int fileMilliseconds)
{
    s_listCallTimeout = listMilliseconds > 0 ? listMilliseconds : defaultListCallTimeout;
    s_fileCallTimeout = fileMilliseconds > 0 ? fileMilliseconds : defaultFileCallTimeout;
}

void UpdateLimits::setSizeLimits(qint64 listBytes, qint64 fileBytes, qint64 updateBytes)
{
    s_listSize = listBytes > 0 ? listBytes : defaultListSize;
    s_fileSize = fileBytes > 0 ? fileBytes : defaultFileSize;
    s_updateSize = updateBytes > 0 ? updateBytes : defaultUpdateSize;
}

void UpdateLimits::setDiskReserve(qint64 bytes)
{
    s_diskReserve = bytes > 0 ? bytes : defaultDiskReserve;
}

void UpdateLimits::setDiskFree(qint64 bytes)
{
    s_diskFree = qMax<qint64>(bytes, 0);
}
