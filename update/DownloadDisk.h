#pragma once

class QByteArray;
class QFile;

// Where the download's bytes go: the file on its disk. Tests put a disk of
// their own in its place, one that fills up when they say.
class DownloadDisk
{
public:
    enum Outcome { Written, Failed, Full };

    virtual ~DownloadDisk();

    // Writes and flushes one piece of the file. Full: the disk had no room
    // for it (what fitted may be written).
    virtual Outcome write(QFile &file, const QByteArray &data);

    // The disk in use: the file's own unless a test installed its own.
    static DownloadDisk &current();
    // Installs a disk (not owned); nullptr restores the file's own.
    static void install(DownloadDisk *disk);
};
