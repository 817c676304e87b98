#include "UpdateList.h"

#include <QHash>

const QChar UpdateList::recordSeparator(0x1E);

QList<UpdateRecord> UpdateList::parse(const QString &text)
{
    QList<UpdateRecord> records;
    const QChar fieldSeparator(QLatin1Char('|'));
    for (const QStringRef &record : text.splitRef(recordSeparator, Qt::KeepEmptyParts)) {
        const QVector<QStringRef> fields = record.split(fieldSeparator, Qt::KeepEmptyParts);
        if (fields.size() < 2 || fields.at(1).isEmpty())
            continue;
        records.append({fields.at(0).toString(), fields.at(1).toString(),
                        fields.size() > 2 ? fields.at(2).toString() : QString()});
    }
    return records;
}

bool UpdateList::isSafePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        return false;
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).unicode() < 0x80 && path.at(0).isLetter())
        return false;
    for (const QChar ch : path) {
        if (ch.category() == QChar::Other_Control)
            return false;
    }
    for (const QStringRef &part : path.splitRef(QLatin1Char('/'), Qt::KeepEmptyParts)) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

UpdateCheck UpdateList::compare(const QString &serverText, const QString &localText, const QString &scriptName)
{
    UpdateCheck check;
    if (!serverText.contains(recordSeparator))
        return check;

    const QList<UpdateRecord> server = parse(serverText);
    for (const UpdateRecord &record : server) {
        if (!isSafePath(record.path)) {
            check.outcome = UpdateCheck::BadList;
            check.badPath = record.path;
            return check;
        }
    }

    // Stamps of every local record by path, in list order: a path the local
    // list names twice is compared with each of its stamps.
    QHash<QString, QStringList> localStamps;
    if (!localText.trimmed().isEmpty()) {
        for (const UpdateRecord &record : parse(localText))
            localStamps[record.path].append(record.stamp);
    }

    bool scriptQueued = false;
    for (const UpdateRecord &record : server) {
        const auto local = localStamps.constFind(record.path);
        int times = 1;
        if (local != localStamps.constEnd())
            times = int(local->size() - local->count(record.stamp));
        for (int i = 0; i < times; ++i)
            check.queue.append(record.path);
        if (record.path == scriptName) {
            check.scriptHash = record.hash.trimmed().toLower();
            scriptQueued = scriptQueued || times > 0;
        }
    }
    if (check.queue.isEmpty())
        return check;

    check.outcome = UpdateCheck::UpdateFound;
    check.totalMaximum = check.queue.size();
    if (!scriptQueued)
        check.queue.append(scriptName);
    return check;
}
