/*
 * Holds one column's descriptor, set at construction and only read afterwards, as DaoBase consults
 * it for each statement.
 */
#include "FieldConfig.h"

FieldConfig::FieldConfig(const QString &columnName, bool encoded, bool primaryKey)
    : m_columnName(columnName)
    , m_encoded(encoded)
    , m_primaryKey(primaryKey)
{
}

QString FieldConfig::columnName() const
{
    return m_columnName;
}

bool FieldConfig::isEncoded() const
{
    return m_encoded;
}

bool FieldConfig::isPrimaryKey() const
{
    return m_primaryKey;
}
