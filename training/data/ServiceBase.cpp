/*
 * Passes the optional parent on to QObject and does nothing more.
 */
#include "ServiceBase.h"

ServiceBase::ServiceBase(QObject *parent)
    : QObject(parent)
{
}
