#include "TrainItemService.h"

#include "DbConn.h"
#include "TrainCatalogue.h"
#include "TrainItem.h"
#include "TrainItemDao.h"

#include <QSqlError>

TrainItemService::TrainItemService(QObject *parent)
    : ServiceBase(parent)
    , m_dao(std::make_unique<TrainItemDao>())
{
}

TrainItemService::~TrainItemService() = default;

QString TrainItemService::message()
{
    return m_message;
}

bool TrainItemService::initTrainItems()
{
    // Without a transaction of its own a failure halfway would leave a
    // partial catalogue, so the rewrite is not attempted.
    if (!m_dao->beginTransaction()) {
        m_message = DbConn::connectionForThread().lastError().text();
        return false;
    }
    m_dao->deleteAll();
    m_dao->resetIdCounter();

    // The id of the latest node of each depth, the parent of the next deeper.
    int latestId[3] = {0, 0, 0};
    const QList<TrainCatalogueNode> nodes = TrainCatalogue::nodes();
    for (const TrainCatalogueNode &node : nodes) {
        TrainItem item;
        item.setName(node.name);
        item.setParentId(node.levels > 0 ? latestId[node.levels - 1] : 0);
        item.setBrief(TrainCatalogue::brief(node));
        item.setLevels(node.levels);
        item.setButtonIcon(node.buttonIcon);
        item.setWindowClassName(node.windowClassName);
        latestId[node.levels] = m_dao->insert(&item);
    }
    const bool committed = m_dao->endTransaction();
    m_message = m_dao->lastError().text();
    return committed;
}

QList<TrainItem *> TrainItemService::getChildren(int parentId)
{
    return m_dao->findByParentId(parentId);
}

TrainItem *TrainItemService::getByName(const QString &name)
{
    return m_dao->findByName(name);
}
