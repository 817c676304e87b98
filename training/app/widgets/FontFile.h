#pragma once

#include <QString>

// What a TrueType or OpenType font file (or the first face of a collection)
// calls its family, read from its naming table alone: a few kilobytes,
// where registering the font reads every character it covers.
class FontFile
{
public:
    // The English family name (name 1 of the Windows or Unicode platform,
    // else of the Macintosh one), or empty when the file is missing, is no
    // font or is damaged.
    static QString familyName(const QString &path);
};
