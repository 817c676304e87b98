#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// One criterion of a prepared statement: an entity property name (never a
// column name) and the value bound for it.
class ParamValuePair : public QObject
{
public:
    ParamValuePair(const QString &param, const QVariant &value, QObject *parent = nullptr);

    QString param() const;
    QVariant value() const;

private:
    QString m_param;
    QVariant m_value;
};
