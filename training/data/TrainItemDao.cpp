/*
 * Gives the catalogue table its column map, its name and its entity type, and builds the queries
 * on it. The lookups by parent, name and id return TrainItem objects the caller owns. Two
 * statements clear the table and restart its id counter, so a rewrite numbers from 1.
 */
#include "TrainItemDao.h"

#include "ParamValuePair.h"

TrainItemDao::TrainItemDao()
{
    // Runs in the derived constructor, where virtual calls already reach TrainItemDao's overrides.
    init();
}

QMap<QString, FieldConfig *> TrainItemDao::fieldConfigs()
{
    return TrainItem::fieldConfigs();
}

QString TrainItemDao::tableName()
{
    return QStringLiteral("table6");
}

const QMetaObject *TrainItemDao::entityMetaObject()
{
    return &TrainItem::staticMetaObject;
}

QList<TrainItem *> TrainItemDao::selectAll(const QString &property, const QVariant &value)
{
    // The value is bound as a parameter; only the column name from column() goes into the
    // statement text.
    ParamValuePair criterion(property, value);
    const QString sql = QStringLiteral("select * from ") + table + QStringLiteral(" where ") + column(property)
                      + QStringLiteral(" = ?");
    if (!execPrepared(sql, {&criterion}))
        return {};
    return takeRows<TrainItem>();
}

QList<TrainItem *> TrainItemDao::findByParentId(int parentId)
{
    return selectAll(QStringLiteral("parentId"), parentId);
}

TrainItem *TrainItemDao::findByName(const QString &name)
{
    QList<TrainItem *> items = selectAll(QStringLiteral("name"), name);
    // If several rows share the name, the first one returned is kept and the rest are freed here.
    TrainItem *first = items.isEmpty() ? nullptr : items.takeFirst();
    qDeleteAll(items);
    return first;
}

TrainItem *TrainItemDao::findById(int id)
{
    return findRecordById<TrainItem>(id);
}

QList<TrainItem *> TrainItemDao::findChildrenByName(const QString &name)
{
    TrainItem *parent = findByName(name);
    if (!parent)
        return {};
    const int id = parent->id();
    // The parent is needed only for its id, so it is freed before the child lookup.
    delete parent;
    return findByParentId(id);
}

bool TrainItemDao::deleteAll()
{
    return exec(QStringLiteral("delete from ") + table);
}

bool TrainItemDao::resetIdCounter()
{
    // The table name is bound like any other value.
    const QString sql = QStringLiteral("update sqlite_sequence set seq=0 where name = ?");
    if (prepare(sql)) {
        addBindValue(table);
        if (QSqlQuery::exec())
            return true;
    }
    // Reached both when prepare fails and when execution fails.
    noteFailure(sql, lastError());
    return false;
}
