#include "TrainHistoryDao.h"

#include "TrainHistory.h"
#include "User.h"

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
