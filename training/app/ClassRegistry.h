#pragma once

#include <QString>

class QMetaObject;
class QObject;

// The process-wide map from class name to meta-object through which the
// training-centre pages create exercise windows by the name the catalogue
// stores, without linking to their types.
class ClassRegistry
{
public:
    // Stores the meta-object under its own class name; a name already
    // present keeps its first entry. Builds nothing.
    static void registerClass(const QMetaObject *metaObject);
    template<typename T>
    static void registerClass()
    {
        registerClass(&T::staticMetaObject);
    }

    static bool contains(const QString &className);

    // A new top-level object of the registered class, made by its
    // argument-less invokable constructor; null when the name is unknown or
    // the class has no such constructor. The caller owns it.
    static QObject *create(const QString &className);
};
