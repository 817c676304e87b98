#include "WaitingProgramSwap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

WaitingProgramSwap::WaitingProgramSwap(const QString &folder)
    : m_folder(folder)
{
}

WaitingProgramSwap::~WaitingProgramSwap() = default;

QString WaitingProgramSwap::backupName(const QString &program)
{
    return program + QStringLiteral(".old");
}

WaitingProgramSwap::Result WaitingProgramSwap::swapIn(const QString &program, const QString &waiting)
{
    const QDir dir(m_folder);
    const QString programPath = dir.absoluteFilePath(program);
    const QString waitingPath = dir.absoluteFilePath(waiting);
    const QString backupPath = dir.absoluteFilePath(backupName(program));

    // A swap stopped after the program was moved aside leaves the backup as
    // the only copy of it; it goes back before anything else can remove it.
    if (!QFileInfo::exists(programPath) && QFileInfo(backupPath).isFile()
        && !moveFile(backupPath, programPath))
        return Failed;

    if (!QFileInfo(waitingPath).isFile())
        return NothingWaiting;

    // A backup left by an interrupted swap would block the rename below.
    if (QFileInfo::exists(backupPath) && !QFile::remove(backupPath))
        return Failed;

    const bool hadProgram = QFileInfo::exists(programPath);
    if (hadProgram && !moveFile(programPath, backupPath))
        return Failed;

    if (!moveFile(waitingPath, programPath)) {
        if (hadProgram)
            moveFile(backupPath, programPath);
        return Failed;
    }
    if (hadProgram)
        QFile::remove(backupPath);
    return Swapped;
}

bool WaitingProgramSwap::moveFile(const QString &from, const QString &to)
{
    return QFile::rename(from, to);
}
