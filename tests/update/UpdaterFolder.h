#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A fresh program folder for the updater, made the working directory for the
// life of the fixture. No "config.ini" is made: the updater must cope
// without one.
class UpdaterFolder
{
public:
    UpdaterFolder();
    ~UpdaterFolder();

    UpdaterFolder(const UpdaterFolder &) = delete;
    UpdaterFolder &operator=(const UpdaterFolder &) = delete;

    QString path() const;
    QString filePath(const QString &relative) const;

    // "update.ini" with every value enciphered, as it ships; a null tempDir
    // leaves the key out.
    bool writeUpdateIni(const QString &checkFileUrl, const QString &processName = QStringLiteral("Redudade"),
                        const QString &tempDir = QStringLiteral("temp"),
                        const QString &appName = QStringLiteral("慧眸达速读记忆训练系统"));
    // "update.xml" in GBK, records joined by U+001E.
    bool writeLocalList(const QStringList &records);

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
};

// Runs the application's event loop until the program ends it, and returns
// its exit code; -1 when nothing ended it within the time.
int runUntilExit(int milliseconds = 30000);
