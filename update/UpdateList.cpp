#include "UpdateList.h"

#include <QHash>
#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>
#include <vector>

const QChar UpdateList::recordSeparator(0x1E);

namespace {

// A record seen in place in its list's text: "stamp|path", and on the
// server's list a third field, the file's SHA-256 in hex; further fields
// are ignored.
struct RecordView
{
    QStringView stamp;
    QStringView path;
    QStringView hash;
};

// Calls f with each part of `text` between separators, empty ones too, in
// order, as long as f returns true; whether it always did.
template<typename F>
bool everyPart(QStringView text, QChar separator, F &&f)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(separator, start);
        if (!f(end < 0 ? text.mid(start) : text.mid(start, end - start)))
            return false;
        if (end < 0)
            return true;
        start = end + 1;
    }
}

// Calls f with each record of the text, in order, copying nothing: a list of
// 20,000 records copied into strings made 60,000 of them and as many list
// nodes. Records with fewer than two fields or an empty path are left out.
template<typename F>
void forEachRecord(QStringView text, F &&f)
{
    const QChar field(QLatin1Char('|'));
    everyPart(text, UpdateList::recordSeparator, [&f, field](QStringView record) {
        const qsizetype first = record.indexOf(field);
        if (first < 0)
            return true;
        const qsizetype second = record.indexOf(field, first + 1);
        RecordView view;
        view.stamp = record.left(first);
        view.path = second < 0 ? record.mid(first + 1) : record.mid(first + 1, second - first - 1);
        if (second >= 0) {
            const qsizetype third = record.indexOf(field, second + 1);
            view.hash = third < 0 ? record.mid(second + 1) : record.mid(second + 1, third - second - 1);
        }
        if (!view.path.isEmpty())
            f(view);
        return true;
    });
}

bool safePath(QStringView path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        return false;
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).unicode() < 0x80 && path.at(0).isLetter())
        return false;
    for (const QChar ch : path) {
        if (ch.category() == QChar::Other_Control)
            return false;
    }
    return everyPart(path, QLatin1Char('/'), [](QStringView part) {
        return !part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..");
    });
}

} // namespace

bool UpdateList::isSafePath(const QString &path)
{
    return safePath(path);
}

UpdateCheck UpdateList::compare(const QString &serverText, const QString &localText, const QString &scriptName)
{
    UpdateCheck check;
    if (!serverText.contains(recordSeparator))
        return check;

    std::vector<RecordView> server;
    server.reserve(size_t(serverText.count(recordSeparator)) + 1);
    forEachRecord(serverText, [&server](const RecordView &record) { server.push_back(record); });
    for (const RecordView &record : server) {
        if (!safePath(record.path)) {
            check.outcome = UpdateCheck::BadList;
            check.badPath = record.path.toString();
            return check;
        }
    }

    // Stamps of every local record by path, in list order: a path the local
    // list names twice is compared with each of its stamps.
    QHash<QStringView, QVarLengthArray<QStringView, 1>> localStamps;
    if (!QStringView(localText).trimmed().isEmpty()) {
        localStamps.reserve(localText.count(recordSeparator) + 1);
        forEachRecord(localText, [&localStamps](const RecordView &record) {
            localStamps[record.path].append(record.stamp);
        });
    }

    bool scriptQueued = false;
    for (const RecordView &record : server) {
        const auto local = localStamps.constFind(record.path);
        int times = 1;
        if (local != localStamps.constEnd())
            times = int(local->size() - std::count(local->cbegin(), local->cend(), record.stamp));
        if (times > 0) {
            const QString path = record.path.toString();
            for (int i = 0; i < times; ++i)
                check.queue.append(path);
        }
        if (record.path == scriptName) {
            check.scriptHash = record.hash.trimmed().toString().toLower();
            scriptQueued = scriptQueued || times > 0;
        }
    }
    if (check.queue.isEmpty())
        return check;

    check.outcome = UpdateCheck::UpdateFound;
    if (!scriptQueued)
        check.queue.append(scriptName);
    return check;
}
