#pragma once

#include "DaoBase.h"

#include <QHash>
#include <QList>

class TrainHistory;
class User;

// Data access of the training history in "table7".
class TrainHistoryDao : public DaoBase
{
public:
    TrainHistoryDao();

    // Every record of the user, of every course.
    bool deleteByUser(const User *user);
    // The user's records of one course, newest first; the caller owns them.
    QList<TrainHistory *> findByItem(int uid, int trainItemId);
    // The user's records of several courses, newest first, in one pass
    // over the table; the caller owns them.
    QList<TrainHistory *> findByItems(int uid, const QList<int> &trainItemIds);
    // For every course the user has records of: how many, without reading
    // them. One pass over the table, however many courses are asked about.
    QHash<int, int> countByItem(int uid);
    TrainHistory *findById(int id);

protected:
    QMap<QString, FieldConfig *> fieldConfigs() override;
    QString tableName() override;
    const QMetaObject *entityMetaObject() override;
};
