/*
 * Reads a font's family name straight from its bytes without registering the font. familyName maps
 * the file, finds the face's table directory (the first face for a collection), has namingTable
 * locate the naming table, then ranks the name-1 records and decodes the best one. Every offset
 * read from the file is checked with FontBytes::has before any read; u16 and u32 themselves do no
 * checking.
 */
#include "FontFile.h"

#include "RegularFile.h"

#include <QFile>

namespace {

// Big-endian reads inside the mapped file, each checked against its end.
class FontBytes
{
public:
    FontBytes(const uchar *data, qint64 size)
        : m_data(data)
        , m_size(size)
    {
    }

    // Offsets and lengths come from the file, so a negative or past-the-end range is refused here;
    // u16, u32 and at assume this check was made.
    bool has(qint64 offset, qint64 length) const { return offset >= 0 && length >= 0 && offset + length <= m_size; }
    quint16 u16(qint64 offset) const { return quint16((m_data[offset] << 8) | m_data[offset + 1]); }
    quint32 u32(qint64 offset) const { return (quint32(u16(offset)) << 16) | u16(offset + 2); }
    const uchar *at(qint64 offset) const { return m_data + offset; }

private:
    const uchar *m_data;
    qint64 m_size;
};

// Packs four characters big-endian, the way table tags are stored, e.g. "name" compares directly
// with a u32 read.
constexpr quint32 tag(const char (&name)[5])
{
    return (quint32(uchar(name[0])) << 24) | (quint32(uchar(name[1])) << 16) | (quint32(uchar(name[2])) << 8)
         | quint32(uchar(name[3]));
}

// The offset of the naming table of the face whose table directory starts
// at `face`, or -1.
qint64 namingTable(const FontBytes &bytes, qint64 face, qint64 *length)
{
    // The directory header is 12 bytes, with the table count at offset 4, followed by one 16-byte
    // record per table.
    if (!bytes.has(face, 12))
        return -1;
    const int tables = bytes.u16(face + 4);
    if (!bytes.has(face + 12, qint64(tables) * 16))
        return -1;
    for (int i = 0; i < tables; ++i) {
        const qint64 record = face + 12 + qint64(i) * 16;
        // A record holds the tag at +0, the table offset at +8 and its length at +12, both from
        // the start of the file.
        if (bytes.u32(record) == tag("name")) {
            *length = bytes.u32(record + 12);
            const qint64 offset = bytes.u32(record + 8);
            return bytes.has(offset, *length) ? offset : -1;
        }
    }
    return -1;
}

// An odd final byte is dropped, since length / 2 characters are made.
QString utf16BigEndian(const uchar *data, int length)
{
    QString text(length / 2, Qt::Uninitialized);
    for (int i = 0; i < length / 2; ++i)
        text[i] = QChar(ushort((data[2 * i] << 8) | data[2 * i + 1]));
    return text;
}

} // namespace

QString FontFile::familyName(const QString &path)
{
    QFile file(path);
    if (!RegularFile::openForReading(file) || file.size() < 12)
        return QString();
    // The mapping stays valid until the QFile is closed at return; the names built from it are
    // copies.
    const uchar *data = file.map(0, file.size());
    if (!data)
        return QString();
    const FontBytes bytes(data, file.size());

    qint64 face = 0;
    // A collection header holds its face count at 8 and the first face's directory offset at 12; a
    // zero count yields no name.
    if (bytes.u32(0) == tag("ttcf")) {
        // A collection: its first face.
        if (!bytes.has(8, 8) || bytes.u32(8) == 0)
            return QString();
        face = bytes.u32(12);
    }
    qint64 length = 0;
    const qint64 table = namingTable(bytes, face, &length);
    // The naming table starts with format, record count (+2) and string storage offset (+4), so
    // fewer than 6 bytes cannot hold it.
    if (table < 0 || length < 6)
        return QString();
    const int count = bytes.u16(table + 2);
    const qint64 strings = table + bytes.u16(table + 4);
    if (!bytes.has(table + 6, qint64(count) * 12))
        return QString();

    // The best record found so far: English on Windows, then any Unicode
    // record, then the Macintosh one.
    QString best;
    int bestRank = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 record = table + 6 + qint64(i) * 12;
        const int platform = bytes.u16(record);
        const int encoding = bytes.u16(record + 2);
        const int language = bytes.u16(record + 4);
        const int nameId = bytes.u16(record + 6);
        const int size = bytes.u16(record + 8);
        // String offsets are relative to the string storage, not to the table.
        const qint64 offset = strings + bytes.u16(record + 10);
        // Only name ID 1, the family name, counts; records whose text lies outside the file are
        // skipped.
        if (nameId != 1 || size == 0 || !bytes.has(offset, size))
            continue;
        int rank = 0;
        QString name;
        if (platform == 3 && (encoding == 1 || encoding == 10)) {
            rank = language == 0x0409 ? 4 : 3;
            name = utf16BigEndian(bytes.at(offset), size);
        } else if (platform == 0) {
            rank = 2;
            name = utf16BigEndian(bytes.at(offset), size);
        } else if (platform == 1 && encoding == 0 && language == 0) {
            rank = 1;
            name = QString::fromLatin1(reinterpret_cast<const char *>(bytes.at(offset)), size);
        }
        // Strictly greater, so the first record of a rank wins: a Macintosh name (1) is replaced
        // by a later Windows name in another language (3), which a later US English Windows one
        // (4) replaces in turn; blank names never win.
        if (rank > bestRank && !name.trimmed().isEmpty()) {
            best = name;
            bestRank = rank;
        }
    }
    return best;
}
