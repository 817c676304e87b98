#pragma once

#include <QtGlobal>

// The bounds of the updater's requests and downloads (ReplyGuard and the
// download budget), and the free space of the disk as a test sets it. Tests
// shorten them; 0 (or a negative figure where 0 means something) restores
// the default.
class UpdateLimits
{
public:
    // How long a request may go without a byte (60 s).
    static int silenceTimeout();
    // How long one request may take in all: the list (5 min), a file (20 min).
    static int listCallTimeout();
    static int fileCallTimeout();
    // The largest update list (4 MB), the largest file (256 MB) and the
    // most all files of one update may take together (1 GB).
    static qint64 listSize();
    static qint64 fileSize();
    static qint64 updateSize();
    // What an update leaves free on the disk of the download folder (64 MB).
    static qint64 diskReserve();
    // What the disk of the download folder is taken to have free; 0 asks
    // the disk.
    static qint64 diskFree();

    static void setSilenceTimeout(int milliseconds);
    static void setCallTimeouts(int listMilliseconds, int fileMilliseconds);
    static void setSizeLimits(qint64 listBytes, qint64 fileBytes, qint64 updateBytes);
    static void setDiskReserve(qint64 bytes);
    static void setDiskFree(qint64 bytes);
};
