#pragma once

#include "ServiceBase.h"

#include <QList>
#include <QString>

#include <memory>

class TrainItem;
class TrainItemDao;

// The training catalogue: rewritten at every start, then looked up by name
// and by parent.
class TrainItemService : public ServiceBase
{
public:
    explicit TrainItemService(QObject *parent = nullptr);
    ~TrainItemService() override;

    QString message() override;

    // Rewrites the catalogue in one transaction, giving its nodes the ids 1
    // to 54 in catalogue order. On any failure the previous catalogue stays.
    bool initTrainItems();
    QList<TrainItem *> getChildren(int parentId);
    TrainItem *getByName(const QString &name);

private:
    QString m_message;
    std::unique_ptr<TrainItemDao> m_dao;
};
