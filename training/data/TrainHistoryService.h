#pragma once

#include "ServiceBase.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class TrainHistory;
class TrainHistoryDao;
class TrainItemService;
class UserService;

// The training history of the current user: records finished runs, lists
// them per course, keeps the user's best scores and builds the training-data
// text sent with the account check and the upload. Without a logged-in user
// every operation answers empty and touches nothing.
class TrainHistoryService : public ServiceBase
{
public:
    explicit TrainHistoryService(QObject *parent = nullptr);
    ~TrainHistoryService() override;

    QString message() override;

    bool addTrainHistory(TrainHistory *history);
    // The current user's records of one course, newest first; the caller
    // owns them.
    QList<TrainHistory *> getHistories(int trainItemId);
    // At most `limit` of them from the `offset`-th newest on: what a view
    // shows, however long the history.
    QList<TrainHistory *> getHistoryPage(int trainItemId, int offset, int limit);
    // How many records the current user has of one course, counted by the
    // database.
    int countHistories(int trainItemId);
    // The same for every course the current user has records of, in one
    // query; a course without records is absent.
    QHash<int, int> countsByCourse();
    int levelTestCount();
    QString trainDataString();
    int updateBestScore(int trainItemId);
    bool deleteUserHistories();

private:

    QString m_message;
    std::unique_ptr<TrainHistoryDao> dao;
    std::unique_ptr<TrainItemService> trainItemService;
    std::unique_ptr<UserService> userService;
    const QString recordSeparator;
    const QString unitSeparator;
};
