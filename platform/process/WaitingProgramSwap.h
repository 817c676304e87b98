#pragma once

#include <QString>

// Puts a waiting newer copy of a program (such as "Update0") in place of the
// program ("Update") in one folder. The old program is kept under a backup
// name until the new one is in place and is put back when the move fails,
// so a failed swap never leaves the folder without the program.
class WaitingProgramSwap
{
public:
    enum Result { NothingWaiting, Swapped, Failed };

    explicit WaitingProgramSwap(const QString &folder);
    virtual ~WaitingProgramSwap();

    Result swapIn(const QString &program, const QString &waiting);

    static QString backupName(const QString &program);

protected:
    // The file moves; tests replace them to make one fail.
    virtual bool moveFile(const QString &from, const QString &to);

private:
    QString m_folder;
};
