#pragma once

#include <QByteArray>
#include <QString>

// Whole files, for setting up a test's folder and reading what was left in it.

// The file's contents, or nothing when it cannot be opened.
QByteArray readFile(const QString &path);
// Writes the file anew, executable by its owner if asked. Returns whether all
// of it was written (and, if asked, made executable).
bool writeFile(const QString &path, const QByteArray &content, bool executable = false);
// Copies every file below from to the same place below to (folders made
// as needed); the path of to.
QString copyFolder(const QString &from, const QString &to);
