/*
 * Sets up a throwaway program folder for tests: the constructor switches the working directory
 * into a temporary directory, then loads the configuration and scrambler defaults from it and
 * registers the SQL driver. Database opening and closing go through the global DbConn connection,
 * and the destructor closes it before switching the directory back.
 */
#include "TempProgramFolder.h"

#include "DbConn.h"
#include "ProgramConfig.h"
#include "SecretSqlDriver.h"
#include "TextScrambler.h"

#include <QDir>

TempProgramFolder::TempProgramFolder()
    : m_previousDir(QDir::currentPath())
{
    // If the temporary directory could not be made, the working directory stays where it was and
    // nothing is loaded.
    if (!m_dir.isValid())
        return;
    QDir::setCurrent(m_dir.path());
    ProgramConfig::load(m_dir.path());
    // Runs after ProgramConfig::load, because it reads the key and byte that load just set.
    TextScrambler::setDefaults(ProgramConfig::scramblerKey(), ProgramConfig::scramblerByte());
    SecretSqlDriver::registerDriver();
}

TempProgramFolder::~TempProgramFolder()
{
    // Closed before the directory switch, while the database's relative paths still point into the
    // temporary folder.
    closeDatabase();
    QDir::setCurrent(m_previousDir);
}

bool TempProgramFolder::isValid() const
{
    return m_dir.isValid();
}

QString TempProgramFolder::path() const
{
    return m_dir.path();
}

QString TempProgramFolder::filePath(const QString &relative) const
{
    return m_dir.filePath(relative);
}

bool TempProgramFolder::openDatabase()
{
    // Closing first lets a test call this again to reopen on the same folder.
    closeDatabase();
    DbConn::open();
    return DbConn::database.isOpen();
}

void TempProgramFolder::closeDatabase()
{
    if (DbConn::database.isValid())
        DbConn::close();
}
