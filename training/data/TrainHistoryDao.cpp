/*
 * Gives the training-history table its queries on top of DaoBase. Each query is built from the
 * mapped column names and run with execPrepared. Rows are then read with next()/value(), or turned
 * into record objects with takeRows. Columns are stored encoded, so values are decoded with the
 * DAO's scrambler. Counts and scores are read without building record objects.
 */
#include "TrainHistoryDao.h"

#include "TrainHistory.h"
#include "TrainScoreText.h"
#include "User.h"

#include <QStringList>

#include <memory>
#include <vector>

TrainHistoryDao::TrainHistoryDao()
{
    // init() is the DaoBase setup; the three overrides below give it the table name, column map
    // and entity meta object.
    init();
}

QMap<QString, FieldConfig *> TrainHistoryDao::fieldConfigs()
{
    return TrainHistory::fieldConfigs();
}

QString TrainHistoryDao::tableName()
{
    return QStringLiteral("table7");
}

const QMetaObject *TrainHistoryDao::entityMetaObject()
{
    return &TrainHistory::staticMetaObject;
}

bool TrainHistoryDao::deleteByUser(const User *user)
{
    if (!user)
        return false;
    // Named after the property, so it is bound in the form that column stores, like the other
    // named pairs.
    ParamValuePair byUser(QStringLiteral("uid"), user->id());
    return execPrepared(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + column(QStringLiteral("uid"))
                            + QStringLiteral("=?"),
                        {&byUser});
}

QString TrainHistoryDao::ofUserAndItem()
{
    // Placeholders come uid first, then trainItemId, so callers must pass their pairs in that
    // order.
    return QStringLiteral(" from ") + table + QStringLiteral(" where ") + column(QStringLiteral("uid"))
         + QStringLiteral("=? and ") + column(QStringLiteral("trainItemId")) + QStringLiteral("=?");
}

QList<TrainHistory *> TrainHistoryDao::findByItem(int uid, int trainItemId)
{
    ParamValuePair byUser(QStringLiteral("uid"), uid);
    ParamValuePair byItem(QStringLiteral("trainItemId"), trainItemId);
    if (!execPrepared(QStringLiteral("select *") + ofUserAndItem() + QStringLiteral(" order by id desc"),
                      {&byUser, &byItem}))
        return {};
    return takeRows<TrainHistory>();
}

QList<TrainHistory *> TrainHistoryDao::findPageByItem(int uid, int trainItemId, int offset, int limit)
{
    ParamValuePair byUser(QStringLiteral("uid"), uid);
    ParamValuePair byItem(QStringLiteral("trainItemId"), trainItemId);
    // Bound as numbers: they are no column of the entity, so never encoded.
    ParamValuePair rows(QString(), qMax(0, limit));
    ParamValuePair skipped(QString(), qMax(0, offset));
    // Newest first by id: offset 20 and limit 10 give the 21st to 30th newest records.
    if (!execPrepared(QStringLiteral("select *") + ofUserAndItem() + QStringLiteral(" order by id desc limit ? offset ?"),
                      {&byUser, &byItem, &rows, &skipped}))
        return {};
    return takeRows<TrainHistory>();
}

int TrainHistoryDao::countOfItem(int uid, int trainItemId)
{
    ParamValuePair byUser(QStringLiteral("uid"), uid);
    ParamValuePair byItem(QStringLiteral("trainItemId"), trainItemId);
    // A failed query, or one with no result row, reads as 0 records.
    if (!execPrepared(QStringLiteral("select count(*)") + ofUserAndItem(), {&byUser, &byItem}) || !next())
        return 0;
    return value(0).toInt();
}

int TrainHistoryDao::bestPlainNumber(int uid, int trainItemId)
{
    ParamValuePair byUser(QStringLiteral("uid"), uid);
    ParamValuePair byItem(QStringLiteral("trainItemId"), trainItemId);
    // Only the score column is fetched, as plain text to decode, with no record objects built.
    if (!execPrepared(QStringLiteral("select ") + column(QStringLiteral("trainScore")) + ofUserAndItem(),
                      {&byUser, &byItem}))
        return -1;
    // A record whose score is no number, or below 0, counts as 0.
    int best = -1;
    // Starting at -1 means "no records". Scores "abc" then "12" give max(-1, 0) = 0, then max(0,
    // 12) = 12.
    while (next())
        best = qMax(best, qMax(0, TrainScoreText::plainNumber(scrambler.decode(value(0).toString()))));
    return best;
}

QVector<TrainHistoryDao::ScoreRow> TrainHistoryDao::findScores(int uid, const QList<int> &trainItemIds,
                                                               QHash<int, int> *counts)
{
    QVector<ScoreRow> rows;
    // The pairs live on the heap, so their addresses stay fixed while criteria holds raw pointers
    // to them; they are freed on return.
    std::vector<std::unique_ptr<ParamValuePair>> pairs;
    QStringList marks;
    for (const int item : trainItemIds) {
        pairs.push_back(std::make_unique<ParamValuePair>(QStringLiteral("trainItemId"), item));
        marks << QStringLiteral("?");
    }
    // The uid pair goes last because the course placeholders come before "uid=?" in the SQL built
    // below.
    pairs.push_back(std::make_unique<ParamValuePair>(QStringLiteral("uid"), uid));
    QList<ParamValuePair *> criteria;
    for (const auto &pair : pairs)
        criteria << pair.get();
    // Every row gives its course, for the counts; only the listed courses'
    // rows give the rest, so that the others cost no text.
    const QString item = column(QStringLiteral("trainItemId"));
    // With no courses asked for, listed is the constant 0. Every row then only feeds the counts.
    const QString listed = marks.isEmpty() ? QStringLiteral("0")
                                           : item + QStringLiteral(" in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    const auto ifListed = [this](const QString &property) {
        return QStringLiteral(",case when listed then ") + column(property) + QStringLiteral(" end");
    };
    // For two courses this runs: with rows as (select *, f2 in (?,?) as listed from table7 where
    // f1=?) select f2, listed, case when listed then f3 end, ... from rows order by id desc.
    const QString sql = QStringLiteral("with rows as (select *,") + listed + QStringLiteral(" as listed from ") + table
                      + QStringLiteral(" where ") + column(QStringLiteral("uid")) + QStringLiteral("=?) select ") + item
                      + QStringLiteral(",listed") + ifListed(QStringLiteral("trainDateTime"))
                      + ifListed(QStringLiteral("trainScore")) + ifListed(QStringLiteral("isUploaded"))
                      + QStringLiteral(" from rows order by id desc");
    if (!execPrepared(sql, criteria))
        return rows;
    // Read as the record objects read them: a number that does not read
    // is 0.
    while (next()) {
        bool ok = false;
        // counts must not be null; every row adds to it. A course that does not decode to a number
        // is not counted.
        const int course = scrambler.decodeInt(value(0).toString(), &ok);
        if (ok)
            ++(*counts)[course];
        // Rows of unlisted courses stop here, after their count.
        if (value(1).toInt() == 0)
            continue;
        ScoreRow row;
        // A listed row whose course does not read as a number is kept under course 0.
        row.trainItemId = ok ? course : 0;
        row.trainDateTime = scrambler.decode(value(2).toString());
        row.trainScore = scrambler.decode(value(3).toString());
        row.isUploaded = scrambler.decodeInt(value(4).toString());
        rows.append(row);
    }
    return rows;
}

QHash<int, int> TrainHistoryDao::countByItem(int uid)
{
    QHash<int, int> counts;
    ParamValuePair byUser(QStringLiteral("uid"), uid);
    const QString itemColumn = column(QStringLiteral("trainItemId"));
    const QString sql = QStringLiteral("select ") + itemColumn + QStringLiteral(", count(*) from ") + table
                      + QStringLiteral(" where ") + column(QStringLiteral("uid")) + QStringLiteral("=? group by ")
                      + itemColumn;
    if (!execPrepared(sql, {&byUser}))
        return counts;
    while (next()) {
        bool ok = false;
        // The stored course text is decoded, then parsed in base 10; groups that do not read as a
        // number are skipped.
        const int item = scrambler.decode(value(0).toString()).toInt(&ok, 10);
        if (ok)
            counts[item] += value(1).toInt();
    }
    return counts;
}

TrainHistory *TrainHistoryDao::findById(int id)
{
    return findRecordById<TrainHistory>(id);
}
