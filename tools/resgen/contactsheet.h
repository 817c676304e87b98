#pragma once

#include <QString>

// Lays every picture named in the resource file `qrc` (as resgen writes it)
// on sheets with its alias beneath, for a person to look over: small
// pictures twice their size, large ones scaled down. Writes
// PREFIX-1.png, PREFIX-2.png … and returns how many sheets, or -1 when the
// resource file cannot be read.
int writeContactSheets(const QString &qrc, const QString &prefix, const QString &family);
