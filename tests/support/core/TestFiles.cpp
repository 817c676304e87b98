/*
 * Small whole-file helpers that tests use to lay out folders and to read back what the program
 * left in them.
 */
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content, bool executable)
{
    QFile file(path);
    // A short write counts as failure, just like a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    // Permissions change only after close, and the owner-execute bit is added on top of whatever
    // bits the file already has.
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

QString copyFolder(const QString &from, const QString &to)
{
    const QDir source(from);
    const QDir target(to);
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = source.relativeFilePath(it.next());
        target.mkpath(QFileInfo(relative).path());
        // Results are not checked, so a file that fails to copy is skipped without notice.
        writeFile(target.filePath(relative), readFile(it.filePath()));
    }
    return target.path();
}
