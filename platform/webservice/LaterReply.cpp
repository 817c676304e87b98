/*
 * Holds a shaping function until give() runs it on the made bytes, keeps the result for bytes(),
 * marks it ready and emits ready().
 */
#include "LaterReply.h"

LaterReply::LaterReply(Shape shape, QObject *parent)
    : QObject(parent)
    , m_shape(std::move(shape))
{
}

void LaterReply::then(Shape more)
{
    // The earlier shape runs first and its output feeds more; once give() has run, later then()
    // calls leave the stored bytes unchanged.
    m_shape = [first = std::move(m_shape), more = std::move(more)](const QByteArray &made) { return more(first(made)); };
}

void LaterReply::give(const QByteArray &made)
{
    m_bytes = m_shape(made);
    m_ready = true;
    emit ready();
}

bool LaterReply::isReady() const
{
    return m_ready;
}

QByteArray LaterReply::bytes() const
{
    return m_bytes;
}
