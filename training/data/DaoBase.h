#pragma once

#include "FieldConfig.h"
#include "ParamValuePair.h"
#include "TextScrambler.h"

#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVector>

// The generic data-access object: one query on the connection of its thread,
// driven by an entity's declared properties and its column descriptors.
// Encoded columns pass through the plain codec on every write, every bound
// criterion and every read.
class DaoBase : public QSqlQuery
{
public:
    DaoBase();
    virtual ~DaoBase();

    DaoBase(const DaoBase &) = delete;
    DaoBase &operator=(const DaoBase &) = delete;

    void init();

    bool beginTransaction();
    bool endTransaction();

    bool exec(const QString &sql);
    bool execPrepared(const QString &sql, QList<ParamValuePair *> criteria);

    bool deleteById(int id);
    // Writes every persisted property but the one keptOnUpdate() names.
    bool update(QObject *entity);
    // The new row's id, as this very statement assigned it, or a negative
    // code (-2 the insert failed, -1 it named no id).
    int insert(QObject *entity);

    QString columnValue(const QString &propertyName);

    // The last statement's error; when the connection was not open, so that
    // no statement reached the database, the error recorded for that.
    QSqlError lastError() const;

    template<typename T>
    T *recordToObject()
    {
        return static_cast<T *>(fillNewEntity());
    }

protected:
    // The column that holds a property, from the descriptor map.
    QString column(const QString &property) const;

    // A property whose stored column update() must leave as it is for this
    // entity; none by default. Virtual, so that the guard holds whatever
    // the static type of the DAO that runs the update.
    virtual QString keptOnUpdate(const QObject *entity) const;

    // Records a statement that failed, for the transaction and the log.
    void noteFailure(const QString &statement, const QSqlError &error);

    // Every remaining row of the last selection as a new record; the caller
    // owns them.
    template<typename T>
    QList<T *> takeRows()
    {
        QList<T *> records;
        const QList<QObject *> entities = takeEntities();
        records.reserve(entities.size());
        for (QObject *entity : entities)
            records.append(static_cast<T *>(entity));
        return records;
    }

    // The stored record with that id, or null; the caller owns it.
    template<typename T>
    T *findRecordById(int id)
    {
        return selectById(id) && next() ? recordToObject<T>() : nullptr;
    }

    virtual QMap<QString, FieldConfig *> fieldConfigs() = 0;
    virtual QString tableName() = 0;
    virtual const QMetaObject *entityMetaObject() = 0;

    QSqlDatabase db;
    TextScrambler scrambler;
    QMap<QString, FieldConfig *> configMap;
    QString table;
    const QMetaObject *entityMeta = nullptr;
    QList<QSqlError> errorList;

private:
    // Where one persisted property of the entity is in the rows of the
    // current selection, and how its text is read.
    struct ColumnBinding
    {
        int column;
        int propertyIndex;
        int type;
        bool encoded;
    };

    bool connectionReady();
    bool selectById(int id);
    QObject *fillNewEntity();
    QVector<ColumnBinding> columnBindings() const;
    QObject *fillNewEntity(const QVector<ColumnBinding> &bindings);
    QObject *newEntity();
    QList<QObject *> takeEntities();
    // The error of a statement refused because the connection was not
    // open; invalid once a statement reached the database again.
    QSqlError m_refusal;
    // The entity's constructor without arguments: -2 not looked up yet, -1
    // none declared.
    int m_constructorIndex = -2;
    // Property name / value pairs of every persisted non-key property but
    // skippedProperty, in declaration order.
    QList<QPair<QString, QVariant>> persistedValues(const QObject *entity,
                                                    const QString &skippedProperty = QString()) const;
};
