/*
 * Sets up a temporary program folder as the working directory and restores the previous directory
 * on destruction. It writes the updater's two input files into that folder. update.ini goes
 * through QSettings in GBK, with each value passed through TextScrambler::encodeWithKey.
 * update.xml holds the GBK bytes of the records joined by U+001E. runUntilExit drives the event
 * loop under a single-shot watchdog.
 */
#include "UpdaterFolder.h"

#include "TextScrambler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTextCodec>
#include <QTimer>

// The old directory is captured in the initializer, before the switch, so the destructor has it to
// go back to.
UpdaterFolder::UpdaterFolder()
    : m_previousDir(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
}

UpdaterFolder::~UpdaterFolder()
{
    QDir::setCurrent(m_previousDir);
}

QString UpdaterFolder::path() const
{
    return m_dir.path();
}

QString UpdaterFolder::filePath(const QString &relative) const
{
    return m_dir.filePath(relative);
}

bool UpdaterFolder::writeUpdateIni(const QString &checkFileUrl, const QString &processName, const QString &tempDir,
                                   const QString &appName)
{
    const TextScrambler scrambler;
    QSettings ini(filePath(QStringLiteral("update.ini")), QSettings::IniFormat);
    ini.setIniCodec("GBK");
    ini.setValue(QStringLiteral("UPDATEINFO/CheckFileUrl"), scrambler.encodeWithKey(checkFileUrl));
    if (!tempDir.isNull())
        ini.setValue(QStringLiteral("UPDATEINFO/TempDir"), scrambler.encodeWithKey(tempDir));
    ini.setValue(QStringLiteral("APPLICATION/Name"), scrambler.encodeWithKey(appName));
    ini.setValue(QStringLiteral("APPLICATION/ProcessName"), scrambler.encodeWithKey(processName));
    // sync writes the file now, so status can report a write error before the caller relies on the
    // file.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

bool UpdaterFolder::writeLocalList(const QStringList &records)
{
    QFile file(filePath(QStringLiteral("update.xml")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QTextCodec::codecForName("GBK")->fromUnicode(records.join(QChar(0x1E)));
    // A short write counts as failure. An empty record list writes a zero-byte file and returns
    // true, because 0 equals the size of the empty array.
    return file.write(bytes) == bytes.size();
}

int runUntilExit(int milliseconds)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // If nothing calls exit in time, the watchdog ends the loop with -1. For example,
    // runUntilExit(500) returns -1 after about half a second.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    watchdog.start(milliseconds);
    return QCoreApplication::exec();
}
