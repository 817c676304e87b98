/*
 * Keeps a table from class name to meta-object in a function-local static, so it is built on first
 * use and ready whenever registration runs. registerClass fills it, contains and create look names
 * up, and create builds objects through Qt's meta-object system.
 */
#include "ClassRegistry.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>

namespace {

QHash<QString, const QMetaObject *> &registry()
{
    static QHash<QString, const QMetaObject *> classes;
    return classes;
}

} // namespace

void ClassRegistry::registerClass(const QMetaObject *metaObject)
{
    if (!metaObject)
        return;
    const QString name = QString::fromLatin1(metaObject->className());
    if (!registry().contains(name))
        registry().insert(name, metaObject);
}

bool ClassRegistry::contains(const QString &className)
{
    return registry().contains(className);
}

QObject *ClassRegistry::create(const QString &className)
{
    const QMetaObject *metaObject = registry().value(className);
    if (!metaObject)
        return nullptr;
    return metaObject->newInstance();
}
