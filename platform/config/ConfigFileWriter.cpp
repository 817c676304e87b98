#include "ConfigFileWriter.h"

#include "ConfigFileLock.h"
#include "IniLine.h"
#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstring>

namespace {

constexpr qint64 sliceBytes = 64 * 1024;
// Enough of a line to tell its key, beyond the longest key set: a longer
// one is not among them.
constexpr int headBytes = 4096;
// UTF-8's byte order mark. No static here has a destructor: a worker may
// still be storing settings while exit() runs them.
constexpr char byteOrderMark[] = "\xEF\xBB\xBF";
constexpr int byteOrderMarkBytes = int(sizeof(byteOrderMark)) - 1;
// Blank lines at the end of a section are held back, so that a key added
// to the section goes before them; past this much they are written out.
constexpr int heldBytes = 4096;
// The spaces kept between a value set and the comment after it; a longer
// run keeps its last ones.
constexpr int spaceBytes = 4096;

struct Setting
{
    QByteArray section;
    QByteArray key;
    // "key=value", escaped as QSettings escapes it; the file's own line end
    // goes after it.
    QByteArray line;
    // The value it was made of, by its place among those given.
    int value = 0;
    bool written = false;
};

// QSettings escapes keys and values in ways its readers depend on (quotes
// around ';', ',' and '=', "\xNNNN" beyond Latin-1, "@@" before '@', "%XX"
// in keys): the lines are taken from what it writes into scratch files of
// the user's own, one a value, so that what the programs read back is what
// was set, and each line is known by its value.
bool encode(const ConfigFileWriter::Values &values, QList<Setting> &settings, QString *error)
{
    QTemporaryDir folder;
    if (!folder.isValid()) {
        *error = QStringLiteral("no scratch folder: %1").arg(folder.errorString());
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        // A name of its own each: QSettings keeps what it read of a path.
        const QString path = folder.filePath(QStringLiteral("scratch%1.ini").arg(i));
        {
            QFile scratch(path);
            if (!scratch.open(QIODevice::WriteOnly)
                || !scratch.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
                *error = QStringLiteral("no scratch file: %1").arg(scratch.errorString());
                return false;
            }
        }
        {
            QSettings scratch(path, QSettings::IniFormat);
            scratch.setAtomicSyncRequired(false);
            scratch.setValue(values.at(i).first, values.at(i).second);
            scratch.sync();
            if (scratch.status() != QSettings::NoError) {
                *error = QStringLiteral("the values cannot be written as settings");
                return false;
            }
        }
        QFile scratch(path);
        if (!scratch.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("no scratch file: %1").arg(scratch.errorString());
            return false;
        }
        // QSettings writes one "key=value" a line, newlines in values
        // escaped.
        QByteArray section;
        for (QByteArray line : scratch.readAll().split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            const IniLineHead head = IniLineHead::of(line);
            if (head.isSection) {
                section = head.section;
                continue;
            }
            if (head.key.isEmpty())
                continue;
            // Set twice, a key takes the later value, as QSettings would.
            bool later = false;
            for (Setting &setting : settings) {
                if (setting.key == head.key && setting.section == section) {
                    setting.line = line;
                    setting.value = i;
                    later = true;
                }
            }
            if (!later)
                settings.append({section, head.key, line, i});
        }
    }
    return true;
}

bool sameSection(const QByteArray &a, const QByteArray &b)
{
    return a == b || (IniLineHead::isGeneral(a) && IniLineHead::isGeneral(b));
}

// One pass from the old file to the new one. A line it writes (a value set,
// a key added, a new section) ends as the file's first line ends: CRLF
// where that one does, LF otherwise, and LF in a file without a line end
// yet. A file of mixed ends thus gets the end its first line has, wherever
// the line written stands.
class LineEditor
{
public:
    // Every byte written goes through scan as well, where there is one.
    LineEditor(QList<Setting> &settings, QIODevice &out, ConfigFileScan *scan)
        : m_settings(settings)
        , m_out(out)
        , m_scan(scan)
    {
        for (const Setting &setting : qAsConst(m_settings))
            m_headBytes = qMax(m_headBytes, headBytes + int(setting.key.size()));
    }

    // The next slice of the old file, of any size.
    void feed(const char *data, qint64 size);
    // False where the old file ends inside a quoted value and keys were
    // still to be added.
    bool finish();
    bool failed() const { return m_failed; }

private:
    enum Mode { Undecided, Copy, Drop, Hold };

    // A piece of a line up to and with its '\n', or up to the end of the
    // slice.
    void take(const char *data, int size, bool endsLine);
    void decide();
    void drop(const char *data, int size, bool endsEntry);
    void endDrop();
    void closeSection();
    void flushHeld();
    void put(const char *data, qint64 size);
    void put(const QByteArray &bytes) { put(bytes.constData(), bytes.size()); }
    void putNewline() { put(m_newline ? m_newline : "\n", m_newline && m_newline[0] == '\r' ? 2 : 1); }

    QList<Setting> &m_settings;
    QIODevice &m_out;
    ConfigFileScan *m_scan;
    Mode m_mode = Undecided;
    QByteArray m_head;
    int m_headBytes = headBytes;
    bool m_firstLine = true;
    QByteArray m_held;
    QByteArray m_section;
    IniLineEnd m_lineEnd;
    // The file's line end, once its first '\n' is read.
    const char *m_newline = nullptr;
    char m_lastByte = 0;
    // Bytes of the current line (with the lines it carries on into) before
    // the piece taken, and where its comment begins (-1: none yet).
    qint64 m_lineOffset = 0;
    qint64 m_commentOffset = -1;
    // A line whose key is set, while it goes: the setting whose new line
    // stands in its place (none for a later line of a key already set),
    // the bytes of it gone through, the spaces since its last other byte,
    // and whether anything of it is written yet.
    Setting *m_replacing = nullptr;
    qint64 m_dropOffset = 0;
    QByteArray m_space;
    bool m_dropPut = false;
    // A '\r' at the end of a piece of its comment, written once it is known
    // not to be the line's end.
    bool m_heldReturn = false;
    // The last byte written was a '\n'.
    bool m_atLineStart = true;
    bool m_failed = false;
};

void LineEditor::feed(const char *data, qint64 size)
{
    const char *const end = data + size;
    while (data < end) {
        const auto *newline = static_cast<const char *>(std::memchr(data, '\n', size_t(end - data)));
        const char *const stop = newline ? newline + 1 : end;
        take(data, int(stop - data), newline != nullptr);
        data = stop;
    }
}

void LineEditor::take(const char *data, int size, bool endsLine)
{
    if (endsLine && !m_newline) {
        const char before = size > 1 ? data[size - 2] : m_lastByte;
        m_newline = before == '\r' ? "\r\n" : "\n";
    }
    m_lastByte = data[size - 1];
    m_lineEnd.feed(data, endsLine ? size - 1 : size);
    if (m_lineEnd.commentStart() >= 0)
        m_commentOffset = m_lineOffset + m_lineEnd.commentStart();
    m_lineOffset += size;
    const bool endsEntry = endsLine && !m_lineEnd.carriesOn();
    if (m_mode == Undecided) {
        const int taken = qMin(size, m_headBytes - int(m_head.size()));
        m_head.append(data, taken);
        if (!endsLine && m_head.size() < m_headBytes)
            return;
        // The head is written (or not) as the line's kind says; the rest
        // of the piece follows it.
        decide();
        data += taken;
        size -= taken;
        if (m_mode == Drop)
            drop(m_head.constData(), int(m_head.size()), endsEntry && size == 0);
    }
    if (m_mode == Copy)
        put(data, size);
    else if (m_mode == Drop && size > 0)
        drop(data, size, endsEntry);
    if (endsEntry) {
        if (m_mode == Drop)
            endDrop();
        m_mode = Undecided;
        m_head.clear();
        m_lineOffset = 0;
        m_commentOffset = -1;
    }
}

void LineEditor::decide()
{
    // QSettings finds a section after the mark, but takes the mark into the
    // name of a key there. The mark is the file's, not the section line's:
    // it stays where the line goes.
    if (m_firstLine && m_head.startsWith(byteOrderMark)
        && IniLineHead::of(m_head.mid(byteOrderMarkBytes)).isSection) {
        put(byteOrderMark, byteOrderMarkBytes);
        m_head.remove(0, byteOrderMarkBytes);
    }
    m_firstLine = false;
    const IniLineHead head = IniLineHead::of(m_head);
    const bool blank = m_head.trimmed().isEmpty() && m_head.endsWith('\n');
    if (blank && m_held.size() + m_head.size() <= heldBytes) {
        m_held += m_head;
        m_mode = Hold;
        return;
    }
    if (head.isSection) {
        closeSection();
        flushHeld();
        m_section = head.section;
        put(m_head);
        m_mode = Copy;
        return;
    }
    flushHeld();
    m_mode = Copy;
    for (Setting &setting : m_settings) {
        if (head.key.isEmpty() || setting.key != head.key || !sameSection(setting.section, m_section))
            continue;
        // Every line of the key goes, as the last one is the one read; the
        // new value stands where the first stood.
        m_replacing = setting.written ? nullptr : &setting;
        setting.written = true;
        m_mode = Drop;
        return;
    }
    put(m_head);
}

// Bytes of a line whose key is set, from its start: the old value goes; a
// comment after it (";" on, as QSettings reads it) stays, after the new
// value and the spaces that stood before it. A later line of the key keeps
// only its comment, as a line of its own.
void LineEditor::drop(const char *data, int size, bool endsEntry)
{
    if (m_heldReturn) {
        m_heldReturn = false;
        // Followed by just the '\n', it was the line's end.
        if (!(endsEntry && size == 1))
            put("\r", 1);
    }
    // The line's own end gives way to the file's (endDrop).
    int end = size;
    if (endsEntry) {
        --end;
        if (end > 0 && data[end - 1] == '\r')
            --end;
    }
    const qint64 from = m_dropOffset;
    m_dropOffset += size;
    const int comment = m_commentOffset < 0 ? end : int(qBound<qint64>(0, m_commentOffset - from, end));
    if (m_replacing && comment > 0) {
        int spaces = comment;
        while (spaces > 0 && (data[spaces - 1] == ' ' || data[spaces - 1] == '\t'))
            --spaces;
        if (spaces > 0)
            m_space.clear();
        m_space.append(data + spaces, comment - spaces);
        if (m_space.size() > spaceBytes)
            m_space.remove(0, m_space.size() - spaceBytes);
    }
    if (comment >= end)
        return;
    if (!m_dropPut) {
        if (m_replacing) {
            put(m_replacing->line);
            put(m_space);
        }
        m_dropPut = true;
    }
    if (!endsEntry && data[end - 1] == '\r') {
        --end;
        m_heldReturn = true;
    }
    put(data + comment, end - comment);
}

void LineEditor::endDrop()
{
    if (!m_dropPut && m_replacing)
        put(m_replacing->line);
    if (m_dropPut || m_replacing)
        putNewline();
    m_replacing = nullptr;
    m_dropOffset = 0;
    m_space.clear();
    m_dropPut = false;
    m_heldReturn = false;
}

void LineEditor::closeSection()
{
    for (Setting &setting : m_settings) {
        if (!setting.written && sameSection(setting.section, m_section)) {
            put(setting.line);
            putNewline();
            setting.written = true;
        }
    }
}

void LineEditor::flushHeld()
{
    put(m_held);
    m_held.clear();
}

bool LineEditor::finish()
{
    if (m_mode == Undecided && !m_head.isEmpty()) {
        decide();
        if (m_mode == Drop)
            drop(m_head.constData(), int(m_head.size()), false);
    }
    // The file ends inside a line whose key is set: its new line is ended.
    if (m_mode == Drop) {
        endDrop();
        m_mode = Undecided;
    }
    bool adding = false;
    for (const Setting &setting : qAsConst(m_settings))
        adding = adding || !setting.written;
    if (!adding) {
        flushHeld();
        return true;
    }
    // Whatever came after would be read as part of that value.
    if (m_mode == Copy && m_lineEnd.inQuotes())
        return false;
    if (m_mode == Copy) {
        // The last line goes on to the end of the file, without a '\n', or
        // carried on past its last one: it is ended before anything is
        // added, or it would take in the first line added.
        const bool carried = m_atLineStart || m_lineEnd.carriesOn();
        if (!m_atLineStart)
            putNewline();
        if (carried)
            putNewline();
    }
    closeSection();
    flushHeld();
    // Each new section once, with all its keys, in the order given.
    for (const Setting &next : qAsConst(m_settings)) {
        if (next.written)
            continue;
        const QByteArray section = next.section;
        // A blank line before each section, as QSettings writes them.
        if (m_out.pos() > 0)
            putNewline();
        put('[' + (section.isEmpty() ? QByteArray("General") : section) + ']');
        putNewline();
        for (Setting &setting : m_settings) {
            if (setting.written || setting.section != section)
                continue;
            put(setting.line);
            putNewline();
            setting.written = true;
        }
    }
    return true;
}

void LineEditor::put(const char *data, qint64 size)
{
    if (size <= 0 || m_failed)
        return;
    if (m_out.write(data, size) != size)
        m_failed = true;
    if (m_scan)
        m_scan->feed(data, size);
    m_atLineStart = data[size - 1] == '\n';
}

} // namespace

bool ConfigFileWriter::write(const QString &path, const Values &values, QString *error, Outcome *outcome)
{
    return store(path, values, false, error, outcome);
}

bool ConfigFileWriter::create(const QString &path, const Values &values, QString *error)
{
    return store(path, values, true, error, nullptr);
}

bool ConfigFileWriter::store(const QString &path, const Values &values, bool onlyNew, QString *error,
                             Outcome *outcome)
{
    QString ignored;
    if (!error)
        error = &ignored;
    Outcome unused;
    if (!outcome)
        outcome = &unused;
    *outcome = Outcome();
    for (int i = 0; i < values.size(); ++i)
        outcome->stored.append(false);
    QList<Setting> settings;
    if (!encode(values, settings, error))
        return false;

    // Held from before the file is read until it is replaced, so that no
    // other writer's keys are lost between the two.
    ConfigFileLock lock(path);
    if (!lock.lock(error)) {
        *error += QStringLiteral("; nothing is written");
        return false;
    }
    QString target = path;
    const RegularFile::Kind kind = RegularFile::kind(path);
    if (kind == RegularFile::Other) {
        *error = QStringLiteral("it is not a regular file");
        return false;
    }
    // Another program made it while this one waited: its keys stay.
    if (onlyNew && kind != RegularFile::Absent)
        return true;
    QFile old;
    if (kind == RegularFile::Regular) {
        // The file a link leads to is the one replaced; the link stays.
        target = QFileInfo(path).canonicalFilePath();
        old.setFileName(target);
        if (!RegularFile::openForReading(old)) {
            *error = QStringLiteral("it cannot be read: %1").arg(old.errorString());
            return false;
        }
    }
    QSaveFile out(target);
    // Never readable by others, not even for the moment before its mode is
    // set; QSaveFile makes a file of the default mode where none was.
    if (!out.open(QIODevice::WriteOnly)
        || !out.setPermissions(old.isOpen() ? old.permissions() : QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = QStringLiteral("it cannot be written: %1").arg(out.errorString());
        return false;
    }

    // Every return before the commit leaves the old file as it was: QSaveFile
    // drops what was written when it goes uncommitted.
    ConfigFileScan scan;
    LineEditor editor(settings, out, outcome == &unused ? nullptr : &scan);
    if (old.isOpen()) {
        QByteArray slice(int(sliceBytes), Qt::Uninitialized);
        qint64 read = 0;
        while ((read = old.read(slice.data(), sliceBytes)) > 0 && !editor.failed())
            editor.feed(slice.constData(), read);
        if (read < 0) {
            *error = QStringLiteral("it cannot be read: %1").arg(old.errorString());
            return false;
        }
    }
    if (!editor.finish()) {
        *error = QStringLiteral("a double quote in it is never closed, so that QSettings would read what is added "
                                "as part of that value; nothing is written");
        return false;
    }
    if (editor.failed() || !out.commit()) {
        *error = QStringLiteral("it cannot be written: %1").arg(out.errorString());
        return false;
    }
    // Taken before the lock goes, so that it is this write's file.
    outcome->stamp = ConfigFileStamp::of(target);
    scan.finish();
    outcome->scan = std::move(scan);
    for (const Setting &setting : qAsConst(settings))
        outcome->stored[setting.value] = setting.written;
    return true;
}
