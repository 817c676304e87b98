/*
 * An unchanging name and value that execPrepared binds, encoding the value where the name's column
 * is encoded.
 */
#include "ParamValuePair.h"

ParamValuePair::ParamValuePair(const QString &param, const QVariant &value, QObject *parent)
    : QObject(parent)
    , m_param(param)
    , m_value(value)
{
}

QString ParamValuePair::param() const
{
    return m_param;
}

QVariant ParamValuePair::value() const
{
    return m_value;
}
