/*
 * Turns an entity's Qt properties into SQL statements, and result rows back into new entity
 * objects, on the database connection of the calling thread. A subclass supplies the column
 * descriptors, the table and the meta-object. Its constructor must call init() before any
 * statement, because every later method reads configMap, table and entityMeta. Every statement
 * goes through exec() or execPrepared(), which refuse it while the connection is closed and add
 * each failure to errorList, the record endTransaction() checks before it commits. Reading walks
 * the same descriptors the other way: columnBindings() maps the selection's columns to property
 * indices, and fillNewEntity() writes each decoded value into a newly constructed entity.
 */
#include "DaoBase.h"

#include "DbConn.h"

#include <QDebug>
#include <QMetaProperty>
#include <QSqlRecord>

#include <memory>

// Both the query and db come from connectionForThread(), so a DAO made on a worker thread runs on
// that thread's own connection, or on an invalid handle when it has none.
DaoBase::DaoBase()
    : QSqlQuery(QString(), DbConn::connectionForThread())
    , db(DbConn::connectionForThread())
{
}

DaoBase::~DaoBase()
{
    // The DAO owns the descriptors that fieldConfigs() returned; when init() never ran, configMap
    // is empty and nothing is freed.
    qDeleteAll(configMap);
}

void DaoBase::init()
{
    // Called from the subclass constructor, because in DaoBase's own constructor these pure
    // virtual calls would not reach the overrides.
    configMap = fieldConfigs();
    table = tableName();
    entityMeta = entityMetaObject();
}

bool DaoBase::beginTransaction()
{
    const bool started = db.transaction();
    // Failures noted before the transaction began are dropped here, so they cannot make its commit
    // fail.
    errorList.clear();
    return started;
}

bool DaoBase::endTransaction()
{
    // A commit that fails leaves the transaction open; roll it back so that
    // the caller's failure report matches what is stored.
    if (errorList.isEmpty() && db.commit())
        return true;
    db.rollback();
    return false;
}

bool DaoBase::connectionReady()
{
    if (db.isOpen()) {
        // Cleared at every ready check, so lastError() falls back to the query's own error once a
        // statement reaches the database again.
        m_refusal = QSqlError();
        return true;
    }
    m_refusal = QSqlError(QStringLiteral("数据库未打开"), QStringLiteral("database not open"),
                          QSqlError::ConnectionError);
    return false;
}

void DaoBase::noteFailure(const QString &statement, const QSqlError &error)
{
    errorList.append(error);
    // Values are always bound, so the statement text holds none; neither
    // does SQLite's message.
    qWarning().noquote() << QStringLiteral("数据库语句失败：") + statement + QStringLiteral(" — ") + error.text();
}

QSqlError DaoBase::lastError() const
{
    // The error list keeps older failures for the transaction's sake; they
    // say nothing about the statement that ran last.
    return m_refusal.isValid() ? m_refusal : QSqlQuery::lastError();
}

bool DaoBase::exec(const QString &sql)
{
    if (!connectionReady()) {
        noteFailure(sql, m_refusal);
        return false;
    }
    // DaoBase::exec hides both QSqlQuery::exec overloads, so the base version must be named here
    // and below.
    const bool ok = QSqlQuery::exec(sql);
    if (!ok)
        noteFailure(sql, lastError());
    return ok;
}

bool DaoBase::execPrepared(const QString &sql, QList<ParamValuePair *> criteria)
{
    if (!connectionReady()) {
        noteFailure(sql, m_refusal);
        return false;
    }
    // Binding is positional: the criteria must come in the order of the statement's question
    // marks.
    bool ok = prepare(sql);
    if (ok) {
        for (const ParamValuePair *criterion : criteria) {
            // Criteria are matched to descriptors by property name. A name without a descriptor,
            // or with a plain column, is bound as given; an encoded one is bound as encoded text,
            // so an int 5 is bound as the encoding of "5".
            const FieldConfig *config = configMap.value(criterion->param());
            if (config && config->isEncoded())
                addBindValue(scrambler.encode(criterion->value().toString()));
            else
                addBindValue(criterion->value());
        }
        ok = QSqlQuery::exec();
    }
    if (!ok)
        noteFailure(sql, lastError());
    return ok;
}

bool DaoBase::deleteById(int id)
{
    // "id" is looked up in configMap like any other criterion, so the id is bound encoded only
    // where the subclass marks its key encoded.
    ParamValuePair byId(QStringLiteral("id"), id);
    return execPrepared(QStringLiteral("delete from ") + table + QStringLiteral(" where id = ?"), {&byId});
}

bool DaoBase::selectById(int id)
{
    ParamValuePair byId(QStringLiteral("id"), id);
    return execPrepared(QStringLiteral("select * from ") + table + QStringLiteral(" where id = ?"), {&byId});
}

QList<QPair<QString, QVariant>> DaoBase::persistedValues(const QObject *entity,
                                                         const QString &skippedProperty) const
{
    QList<QPair<QString, QVariant>> values;
    for (int i = 0; i < entityMeta->propertyCount(); ++i) {
        const QMetaProperty property = entityMeta->property(i);
        const QString name = QString::fromLatin1(property.name());
        const FieldConfig *config = configMap.value(name);
        // Keys are left out: insert lets the database assign the id, and update binds it
        // separately for its where clause. Properties without a descriptor are never stored.
        if (!config || config->isPrimaryKey() || name == skippedProperty)
            continue;
        values.append({name, property.read(entity)});
    }
    return values;
}

QString DaoBase::keptOnUpdate(const QObject *) const
{
    return QString();
}

bool DaoBase::update(QObject *entity)
{
    if (!entity)
        return false;
    // The kept property is left out of both the set list and the bindings, so its column keeps its
    // stored value.
    const QString keptProperty = keptOnUpdate(entity);
    QStringList assignments;
    std::vector<std::unique_ptr<ParamValuePair>> owned;
    QList<ParamValuePair *> criteria;
    for (const auto &value : persistedValues(entity, keptProperty)) {
        assignments << column(value.first) + QStringLiteral(" = ?");
        // owned keeps each pair alive until execPrepared returns; criteria only borrows the
        // pointers.
        owned.push_back(std::make_unique<ParamValuePair>(value.first, value.second));
        criteria << owned.back().get();
    }
    // The id goes last, to match the placeholder of the trailing where clause.
    owned.push_back(std::make_unique<ParamValuePair>(QStringLiteral("id"), entity->property("id")));
    criteria << owned.back().get();
    return execPrepared(QStringLiteral("update ") + table + QStringLiteral(" set ")
                            + assignments.join(QLatin1Char(',')) + QStringLiteral(" where id = ?"),
                        criteria);
}

int DaoBase::insert(QObject *entity)
{
    QStringList columns;
    QStringList placeholders;
    std::vector<std::unique_ptr<ParamValuePair>> owned;
    QList<ParamValuePair *> criteria;
    // Columns and placeholders grow together, so properties a and b stored in c1 and c2 give
    // "insert into t(c1,c2) values(?,?)".
    for (const auto &value : persistedValues(entity)) {
        columns << column(value.first);
        placeholders << QStringLiteral("?");
        owned.push_back(std::make_unique<ParamValuePair>(value.first, value.second));
        criteria << owned.back().get();
    }
    const QString sql = QStringLiteral("insert into ") + table + QLatin1Char('(') + columns.join(QLatin1Char(','))
                      + QStringLiteral(") values(") + placeholders.join(QLatin1Char(',')) + QLatin1Char(')');
    if (!execPrepared(sql, criteria))
        return -2;
    // The id this statement assigned: "select max(id)" would hand out the
    // row another connection inserted in between.
    const QVariant id = lastInsertId();
    // -1 when the driver reports no id, which callers can tell apart from -2, a statement that
    // failed.
    return id.isValid() ? id.toInt() : -1;
}

QString DaoBase::column(const QString &property) const
{
    // Takes a property name, never a column name, and needs a descriptor for it in configMap.
    return configMap.value(property)->columnName();
}

QString DaoBase::columnValue(const QString &propertyName)
{
    // Reads the column of the current row and always passes it through decode, whatever the
    // descriptor's encoded flag says.
    return scrambler.decode(value(column(propertyName)).toString());
}

QVector<DaoBase::ColumnBinding> DaoBase::columnBindings() const
{
    QVector<ColumnBinding> bindings;
    const QSqlRecord row = record();
    for (int i = 0; i < entityMeta->propertyCount(); ++i) {
        const QMetaProperty property = entityMeta->property(i);
        const FieldConfig *config = configMap.value(QString::fromLatin1(property.name()));
        if (!config)
            continue;
        // Columns are found by name in the current record; a property whose column the selection
        // did not return is skipped and keeps its default.
        const int column = row.indexOf(config->columnName());
        if (column < 0)
            continue;
        // The key column is read as plain text even where its descriptor is marked encoded.
        bindings.append({column, i, property.userType(), config->isEncoded() && !config->isPrimaryKey()});
    }
    return bindings;
}

QObject *DaoBase::fillNewEntity()
{
    return fillNewEntity(columnBindings());
}

namespace {

// Writes a value of the property's own type straight through the meta-call,
// as QMetaProperty::write does once it has the value in that type: every
// history row has half a dozen of them, and a QVariant each would cost
// more than reading the row.
template<typename T>
void writeProperty(QObject *entity, int propertyIndex, T value)
{
    int status = -1;
    int flags = 0;
    // The argument layout of a property write: the value, an unused result slot, then status and
    // flags.
    void *argv[] = {&value, nullptr, &status, &flags};
    QMetaObject::metacall(entity, QMetaObject::WriteProperty, propertyIndex, argv);
}

} // namespace

QObject *DaoBase::newEntity()
{
    // The constructor looked up once: newInstance() spells out and searches
    // for its signature on every call.
    if (m_constructorIndex == -2) {
        // Set before the search, so a class with no argument-free constructor is searched only
        // once.
        m_constructorIndex = -1;
        for (int i = 0; i < entityMeta->constructorCount(); ++i) {
            if (entityMeta->constructor(i).parameterCount() == 0) {
                m_constructorIndex = i;
                break;
            }
        }
    }
    if (m_constructorIndex < 0)
        return entityMeta->newInstance();
    QObject *entity = nullptr;
    void *argv[] = {&entity};
    // A negative result with the pointer set means the constructor ran; otherwise newInstance() is
    // tried instead.
    if (entityMeta->static_metacall(QMetaObject::CreateInstance, m_constructorIndex, argv) < 0 && entity)
        return entity;
    return entityMeta->newInstance();
}

QObject *DaoBase::fillNewEntity(const QVector<ColumnBinding> &bindings)
{
    QObject *entity = newEntity();
    if (!entity)
        return nullptr;
    for (const ColumnBinding &binding : bindings) {
        const QVariant raw = value(binding.column);
        // An invalid value leaves the property at its constructed default.
        if (!raw.isValid())
            continue;
        switch (binding.type) {
        case QMetaType::Int: {
            bool ok = false;
            // Text that fails to decode or to parse as a base-10 number stores 0: "12" gives 12,
            // "12a" gives 0.
            int number = binding.encoded ? scrambler.decodeInt(raw.toString(), &ok) : raw.toString().toInt(&ok, 10);
            writeProperty(entity, binding.propertyIndex, ok ? number : 0);
            break;
        }
        case QMetaType::Bool: {
            const QString text = binding.encoded ? scrambler.decode(raw.toString()) : raw.toString();
            // Only the exact text "true" gives true; "1" or "TRUE" give false.
            writeProperty(entity, binding.propertyIndex, text == QLatin1String("true"));
            break;
        }
        case QMetaType::QString:
            writeProperty(entity, binding.propertyIndex,
                          binding.encoded ? scrambler.decode(raw.toString()) : raw.toString());
            break;
        default: {
            const QString text = binding.encoded ? scrambler.decode(raw.toString()) : raw.toString();
            // Any other type goes through QMetaProperty::write with the text, which converts it to
            // the property's type.
            entityMeta->property(binding.propertyIndex).write(entity, text);
            break;
        }
        }
    }
    return entity;
}

QList<QObject *> DaoBase::takeEntities()
{
    // Every row of one selection has the same columns: they are looked up
    // once, not once a row.
    QList<QObject *> entities;
    QVector<ColumnBinding> bindings;
    bool bound = false;
    while (next()) {
        if (!bound) {
            // Taken at the first row, so a selection without rows never builds them.
            bindings = columnBindings();
            bound = true;
        }
        // A row whose entity cannot be constructed is dropped rather than returned as null.
        if (QObject *entity = fillNewEntity(bindings))
            entities.append(entity);
    }
    return entities;
}
