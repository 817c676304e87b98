#pragma once

#include <QString>

// The working folder as read when the dialog starts; written once, before
// the first picture is prepared.
extern QString g_baseFolder;

// The scratch folder "temp" below the working folder, and a file in it.
// Both are empty while the working folder is not known yet, so that nothing
// is ever written or deleted outside it.
QString tempFolderPath();
QString tempFilePath(const QString &fileName);
