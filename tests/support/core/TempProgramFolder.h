#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh program folder in a temporary directory, made the working
// directory for the life of the fixture, with its own "config.ini" and the
// database driver registered. openDatabase() runs the real DbConn::open on
// it; the destructor closes the connection and restores the old folder.
class TempProgramFolder
{
public:
    TempProgramFolder();
    ~TempProgramFolder();

    TempProgramFolder(const TempProgramFolder &) = delete;
    TempProgramFolder &operator=(const TempProgramFolder &) = delete;

    bool isValid() const;
    QString path() const;
    QString filePath(const QString &relative) const;

    // Opens the database, creating "resource/data" from ":/db/data" when
    // the executable links the resource. Returns whether it is open.
    bool openDatabase();
    void closeDatabase();

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
};
