/*
 * Builds scratch-folder paths from the working folder, returning empty strings until that folder
 * is set.
 */
#include "RarezGlobals.h"

QString g_baseFolder;

QString tempFolderPath()
{
    if (g_baseFolder.isEmpty())
        return QString();
    return g_baseFolder + QStringLiteral("/temp");
}

QString tempFilePath(const QString &fileName)
{
    const QString folder = tempFolderPath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + fileName;
}
