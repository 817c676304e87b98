/*
 * Implements the catalogue node as plain accessors that each read or write one member unchanged.
 * It also provides fieldConfigs, which maps the seven properties to the columns of "table6" for
 * TrainItemDao: "id" to itself and the six others to "f1" to "f6".
 */
#include "TrainItem.h"

#include <QPair>

TrainItem::TrainItem() = default;

QMap<QString, FieldConfig *> TrainItem::fieldConfigs()
{
    QMap<QString, FieldConfig *> map;
    // Only id gets the flags false, true; every other entry gets true, false.
    map.insert(QStringLiteral("id"), new FieldConfig(QStringLiteral("id"), false, true));
    // Each pair is a property name, then its column; a name must match a declared Q_PROPERTY
    // exactly for the mapping to reach that property.
    const QPair<const char *, const char *> columns[] = {
        {"parentId", "f1"},
        {"name", "f2"},
        {"brief", "f3"},
        {"levels", "f4"},
        {"buttonIcon", "f5"},
        {"windowClassName", "f6"},
    };
    for (const auto &column : columns)
        map.insert(QLatin1String(column.first), new FieldConfig(QLatin1String(column.second), true, false));
    return map;
}

int TrainItem::id() const
{
    return m_id;
}

void TrainItem::setId(int id)
{
    m_id = id;
}

int TrainItem::parentId() const
{
    return m_parentId;
}

void TrainItem::setParentId(int parentId)
{
    // A value of 0 marks a top-level node, as initTrainItems sets it for nodes of depth 0.
    m_parentId = parentId;
}

QString TrainItem::name() const
{
    return m_name;
}

void TrainItem::setName(const QString &name)
{
    m_name = name;
}

QString TrainItem::brief() const
{
    return m_brief;
}

void TrainItem::setBrief(const QString &brief)
{
    m_brief = brief;
}

int TrainItem::levels() const
{
    return m_levels;
}

void TrainItem::setLevels(int levels)
{
    // initTrainItems stores the node's depth here and uses it to index a three-element array of
    // latest ids.
    m_levels = levels;
}

QString TrainItem::buttonIcon() const
{
    return m_buttonIcon;
}

void TrainItem::setButtonIcon(const QString &buttonIcon)
{
    m_buttonIcon = buttonIcon;
}

QString TrainItem::windowClassName() const
{
    return m_windowClassName;
}

void TrainItem::setWindowClassName(const QString &windowClassName)
{
    m_windowClassName = windowClassName;
}
