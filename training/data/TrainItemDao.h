#pragma once

#include "DaoBase.h"
#include "TrainItem.h"

#include <QList>
#include <QString>

// Data access of "table6", the training catalogue.
class TrainItemDao : public DaoBase
{
public:
    TrainItemDao();

    // In ascending id, which is catalogue order.
    QList<TrainItem *> findByParentId(int parentId);
    TrainItem *findByName(const QString &name);
    TrainItem *findById(int id);
    QList<TrainItem *> findChildrenByName(const QString &name);

    bool deleteAll();
    // Restarts the table's id counter so that the next insert gets id 1.
    bool resetIdCounter();

protected:
    QMap<QString, FieldConfig *> fieldConfigs() override;
    QString tableName() override;
    const QMetaObject *entityMetaObject() override;

private:
    QList<TrainItem *> selectAll(const QString &property, const QVariant &value);
};
