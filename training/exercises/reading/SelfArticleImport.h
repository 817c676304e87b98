#pragma once

#include <QByteArray>
#include <QString>

// How an imported text file becomes an own article, without the dialog.
namespace SelfArticleImport {

// The file name after the last "/", up to its first ".": "a.b.txt" gives
// "a", ".txt" gives "".
QString titleOf(const QString &path);
// The text of a file's bytes: by its byte-order mark; else strict UTF-8;
// else GB18030 (the Chinese code page such files are written in). A
// carriage return and line feed become one line feed, as a file read in
// text mode.
QString decode(const QByteArray &bytes);

} // namespace SelfArticleImport
