#pragma once

#include "DaoBase.h"

#include <QHash>
#include <QList>
#include <QVector>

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
    // Of those, at most `limit` from the `offset`-th newest on.
    QList<TrainHistory *> findPageByItem(int uid, int trainItemId, int offset, int limit);
    // How many records the user has of one course, without reading them.
    int countOfItem(int uid, int trainItemId);
    // The highest plain number among the scores of the user's records of
    // one course (TrainScoreText::plainNumber), -1 when there are none;
    // only the scores are read, as plain values.
    int bestPlainNumber(int uid, int trainItemId);
    // What the training-data text lists of one record.
    struct ScoreRow
    {
        int trainItemId = 0;
        QString trainDateTime;
        QString trainScore;
        int isUploaded = 0;
    };
    // One pass over the user's records, newest first: how many each course
    // has (as countByItem) into counts, and what the text lists of the
    // records of the given courses, as plain values, since a record object
    // a row would cost more than the reading.
    QVector<ScoreRow> findScores(int uid, const QList<int> &trainItemIds, QHash<int, int> *counts);
    // For every course the user has records of: how many, without reading
    // them. One pass over the table, however many courses are asked about.
    QHash<int, int> countByItem(int uid);
    TrainHistory *findById(int id);

protected:
    // " from table7 where uid=? and trainItemId=?", as the columns are named.
    QString ofUserAndItem();

    QMap<QString, FieldConfig *> fieldConfigs() override;
    QString tableName() override;
    const QMetaObject *entityMetaObject() override;
};
