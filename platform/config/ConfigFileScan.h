#pragma once

#include "IniLine.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <sys/types.h>

// Which file stands at a path, and as it was written: a file put in its
// place (every write renames a new one over it) has another inode, even
// where its size and time are those of the old.
struct ConfigFileStamp
{
    qint64 size = -1;
    qint64 modifiedNs = 0;
    ino_t inode = 0;

    // Of the file the path leads to; size -1 where there is none.
    static ConfigFileStamp of(const QString &path);
    bool operator==(const ConfigFileStamp &other) const
    {
        return size == other.size && modifiedNs == other.modifiedNs && inode == other.inode;
    }
};

// One pass over "config.ini" in slices that keeps no more of it than a
// sound file holds: the lines longer than any sound line (where a value is
// written, as "SECTION/key", and how long each is, the value never kept),
// and the rest of the file without them. A sound file has no such line.
//
// Past the first longestFile bytes of a file, only the lines of keys the
// programs read (the rows of ConfigTable) are kept, the last of each, as
// QSettings takes the last; every other line there is counted and dropped.
class ConfigFileScan
{
public:
    // The longest line a sound file holds: a value of the longest any key
    // takes (ConfigRow::maxLength, 4,096 characters), every character
    // escaped as QSettings writes one beyond Latin-1 ("\xNNNN", six bytes),
    // is some 25 KB with its key.
    static constexpr qint64 longestLine = 64 * 1024;
    // The most a sound file holds in all: every key of the table at that
    // length, and room for more.
    static constexpr qint64 longestFile = 1024 * 1024;
    // Long lines named one by one; past that many only the lines of the
    // programs' keys are, so a file of long lines costs no more than a
    // sound one.
    static constexpr int namedLongLines = 64;

    struct LongLine
    {
        // Where QSettings would find its value ("WEBSERVICE/Host"; a key
        // of [General] without the section), or empty where the line names
        // no key within its first bytes.
        QString key;
        qint64 bytes = 0;
    };

    // False when the file cannot be read.
    bool read(const QString &path);
    // The same pass over bytes given a piece at a time, of any size, as a
    // writer writes them: feed each in turn, then finish.
    void feed(const char *data, qint64 size);
    void finish();

    // Told of each read of a file, on the thread that reads it; tests
    // count them. Null: none.
    using ReadWatch = void (*)(const QString &path);
    static void setReadWatch(ReadWatch watch);

    // True where the file needs more than QSettings reading it whole: it
    // has long lines, or lines past longestFile.
    bool isSound() const { return longLineCount == 0 && !pastFile; }

    QList<LongLine> longLines;
    qint64 longLineCount = 0;
    qint64 longestLineBytes = 0;
    // The file is longer than longestFile.
    bool pastFile = false;
    // Lines past longestFile that name no key of the programs.
    qint64 droppedLines = 0;
    // The programs' keys past longestFile: the line of each, with its
    // section's header.
    QMap<QString, QByteArray> lateLines;
    // The file without its long lines, and past longestFile only the lines
    // of lateLines; filled only where the file is not sound.
    QByteArray soundLines;

private:
    void endLine();
    bool namesLongLine(const QString &key) const;

    QByteArray m_line;
    qint64 m_lineBytes = 0;
    IniLineEnd m_lineEnd;
    QByteArray m_section;
    QByteArray m_sectionLine;
    QByteArray m_kept;
};
