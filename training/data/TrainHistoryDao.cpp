#include "TrainHistoryDao.h"

#include "TrainHistory.h"
#include "User.h"

#include <QStringList>

#include <memory>
#include <vector>

TrainHistoryDao::TrainHistoryDao()
{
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
    ParamValuePair byUser(QStringLiteral("uid"), user->id());
    return execPrepared(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + column(QStringLiteral("uid"))
                            + QStringLiteral("=?"),
                        {&byUser});
}

QList<TrainHistory *> TrainHistoryDao::findByItem(int uid, int trainItemId)
{
    ParamValuePair byUser(QStringLiteral("uid"), uid);
    ParamValuePair byItem(QStringLiteral("trainItemId"), trainItemId);
    const QString sql = QStringLiteral("select * from ") + table + QStringLiteral(" where ")
                      + column(QStringLiteral("uid")) + QStringLiteral("=? and ")
                      + column(QStringLiteral("trainItemId")) + QStringLiteral("=? order by id desc");
    if (!execPrepared(sql, {&byUser, &byItem}))
        return {};
    return takeRows<TrainHistory>();
}

QList<TrainHistory *> TrainHistoryDao::findByItems(int uid, const QList<int> &trainItemIds)
{
    if (trainItemIds.isEmpty())
        return {};
    std::vector<std::unique_ptr<ParamValuePair>> pairs;
    pairs.push_back(std::make_unique<ParamValuePair>(QStringLiteral("uid"), uid));
    QStringList marks;
    for (const int item : trainItemIds) {
        pairs.push_back(std::make_unique<ParamValuePair>(QStringLiteral("trainItemId"), item));
        marks << QStringLiteral("?");
    }
    QList<ParamValuePair *> criteria;
    for (const auto &pair : pairs)
        criteria << pair.get();
    const QString sql = QStringLiteral("select * from ") + table + QStringLiteral(" where ")
                      + column(QStringLiteral("uid")) + QStringLiteral("=? and ")
                      + column(QStringLiteral("trainItemId")) + QStringLiteral(" in (") + marks.join(QLatin1Char(','))
                      + QStringLiteral(") order by id desc");
    if (!execPrepared(sql, criteria))
        return {};
    return takeRows<TrainHistory>();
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
