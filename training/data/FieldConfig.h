#pragma once

#include <QObject>
#include <QString>

// Describes one column of an entity table: its name, whether its values are
// stored through the plain codec, and whether it is the key.
class FieldConfig : public QObject
{
public:
    FieldConfig(const QString &columnName, bool encoded, bool primaryKey);

    QString columnName() const;
    bool isEncoded() const;
    bool isPrimaryKey() const;

private:
    QString m_columnName;
    bool m_encoded;
    bool m_primaryKey;
};
