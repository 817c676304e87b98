#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// What a check found: the files to fetch, in order.
struct UpdateCheck
{
    enum Outcome { NoUpdate, UpdateFound, BadList };

    Outcome outcome = NoUpdate;
    QStringList queue;
    // The SHA-256 the server lists for the hand-over script, lower-case hex;
    // empty when it lists none.
    QString scriptHash;
    // The first path that would leave the download folder (BadList).
    QString badPath;
};

// The update list format shared by the server's list and "update.xml":
// records separated by U+001E, fields by "|", nothing trimmed. A record is
// "stamp|path", and on the server's list a third field, the file's SHA-256
// in hex; records with fewer than two fields or an empty path are left out.
class UpdateList
{
public:
    static const QChar recordSeparator;

    // A path the server may name: relative, "/" between folders, no empty,
    // "." or ".." part, no backslash, drive letter or control character.
    static bool isSafePath(const QString &path);

    // Compares the server's list with the local one. A server text without
    // any record separator (an error page, an empty body) means no update;
    // a blank local text queues everything. A path queued for each local
    // record of that path whose stamp differs. scriptName is queued last
    // unless the comparison queued it already.
    static UpdateCheck compare(const QString &serverText, const QString &localText, const QString &scriptName);
};
