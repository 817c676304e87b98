#include "ScriptHandOver.h"

#include "ProcessLauncher.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

bool ScriptHandOver::start(const QString &downloaded, const QString &script, const QString &hash)
{
    if (!QFileInfo(downloaded).isFile())
        return false;
    if (QFileInfo::exists(script) || QFileInfo(script).isSymLink())
        QFile::remove(script);
    // A script that cannot take its place (a full disk, a folder standing
    // there) hands over nothing: the shell would be started on no script and
    // the updater end as if the update were installed.
    if (!QFile::copy(downloaded, script)) {
        qWarning().noquote() << "the downloaded update script cannot be put in its place:" << script;
        return false;
    }
    QFile::remove(downloaded);
    // The script is run as it stands: only the one the server's list vouches
    // for.
    if (!matches(script, hash)) {
        qWarning().noquote() << "the downloaded update script does not match the update list; not run";
        QFile::remove(script);
        return false;
    }
    if (!ProcessLauncher::startDetached(QDir::currentPath(), QStringLiteral("/bin/sh"), {script})) {
        qWarning().noquote() << "the update script could not be started";
        return false;
    }
    return true;
}

bool ScriptHandOver::matches(const QString &script, const QString &hash)
{
    // A list in the plain format carries no hash: the script runs as the
    // list's own file, as every other file is installed.
    if (hash.isEmpty())
        return true;
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    if (!sha256.addData(&file))
        return false;
    return QString::fromLatin1(sha256.result().toHex()) == hash;
}
