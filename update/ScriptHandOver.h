#pragma once

#include <QString>

// The end of an update: the downloaded script takes the place of the
// program folder's own and runs there, detached, once the updater is gone.
class ScriptHandOver
{
public:
    // downloaded: the script in the download folder; script: its place in
    // the program folder; hash: the SHA-256 the server's list gives for it
    // (lower-case hex), empty when the list gives none. False, with nothing
    // started, when there is no script, it cannot take its place, it does
    // not match the list or the shell does not start.
    static bool start(const QString &downloaded, const QString &script, const QString &hash);

private:
    static bool matches(const QString &script, const QString &hash);
};
