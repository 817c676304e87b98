#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One pass over "config.ini" in slices that keeps no more of it than a
// sound file holds: the lines longer than any sound line (where a value is
// written, as "SECTION/key", and how long each is, the value never kept),
// and the rest of the file without them. A sound file has no such line.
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

    QList<LongLine> longLines;
    // The file without its long lines; filled only where there were some.
    QByteArray soundLines;

private:
    void endLine();

    QByteArray m_line;
    qint64 m_lineBytes = 0;
    QString m_section;
    QByteArray m_kept;
};
