/*
 * Runs one statement on the driver's connection. prepare takes an idle compiled statement of the
 * same SQL text from the driver, or compiles one, and builds the record from its declared column
 * types. exec binds the bound values, steps through every row into a flat cell array plus one byte
 * buffer, then resets the statement. data() turns a cell into a QVariant only when it is read.
 * finalize gives the statement back to the driver's idle pool while the driver and its connection
 * remain, and finalizes it otherwise. Two process-wide counters total the rows and bytes of each
 * successful exec.
 */
#include "SecretSqlResult.h"

#include "SecretSqlDriver.h"

#include <QSqlField>

#include <sqlite3.h>

#include <atomic>

namespace {

// Relaxed atomics: only the totals matter, with no ordering against other memory, and results on
// any thread may add to them at once.
std::atomic<quint64> rowsHandedOut{0};
std::atomic<quint64> bytesHandedOut{0};

} // namespace

quint64 SecretSqlDriver::rowsReturned()
{
    return rowsHandedOut.load(std::memory_order_relaxed);
}

quint64 SecretSqlDriver::bytesReturned()
{
    return bytesHandedOut.load(std::memory_order_relaxed);
}

// createResult() is const, so the driver arrives const; the result still needs it writable to hand
// statements back to its pool.
SecretSqlResult::SecretSqlResult(const SecretSqlDriver *driver)
    : QSqlResult(driver)
    , m_driver(const_cast<SecretSqlDriver *>(driver))
    , m_db(driver->m_db)
{
    // Entering the driver's live list lets close() finalize this statement before the connection
    // goes.
    driver->m_results.append(this);
}

SecretSqlResult::~SecretSqlResult()
{
    // The driver may be gone already; QSqlResult keeps a guarded pointer to it.
    if (driver())
        m_driver->m_results.removeOne(this);
    // Runs after leaving the list; with the driver gone, finalize() destroys the statement instead
    // of pooling it.
    finalize();
}

// m_sql must still hold the text the statement was compiled from, because it is the key the
// statement is pooled under.
void SecretSqlResult::finalize()
{
    if (!m_stmt)
        return;
    // Pooled only while the driver lives and this result holds a connection; otherwise SQLite
    // frees it here.
    if (driver() && m_db)
        m_driver->returnStatement(m_sql, m_stmt);
    else
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

void SecretSqlResult::clearRows()
{
    m_cells.clear();
    m_bytes.clear();
    m_rowCount = 0;
    m_record.clear();
    m_rowsAffected = 0;
}

void SecretSqlResult::setError(const QString &text, QSqlError::ErrorType type, int code)
{
    // sqlite3_errmsg describes the connection's latest failure; with no connection only the code's
    // generic text is available. The code itself becomes the error's native code as a decimal
    // string.
    const QString detail = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code));
    setLastError(QSqlError(text, detail, type, QString::number(code)));
}

QVariant SecretSqlResult::handle() const
{
    return QVariant();
}

bool SecretSqlResult::reset(const QString &query)
{
    if (!prepare(query))
        return false;
    return exec();
}

bool SecretSqlResult::prepare(const QString &query)
{
    finalize();
    clearRows();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    // The connection is fetched again on every prepare, since the driver may have been closed or
    // reopened since this result was made.
    m_db = driver() && driver()->isOpen() ? m_driver->m_db : nullptr;
    if (!m_db) {
        setLastError(QSqlError(QStringLiteral("Unable to prepare statement"), QStringLiteral("Database not open"),
                               QSqlError::ConnectionError));
        return false;
    }

    // Set only after finalize() above, which returned the previous statement under its own text.
    m_sql = query.toUtf8();
    m_stmt = m_driver->takeStatement(m_sql);
    const int rc = m_stmt ? SQLITE_OK
                          : sqlite3_prepare_v2(m_db, m_sql.constData(), m_sql.size() + 1, &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        setError(QStringLiteral("Unable to prepare statement"), QSqlError::StatementError, rc);
        finalize();
        return false;
    }
    if (!m_stmt) {
        // Only white space or a comment: nothing to run.
        setLastError(QSqlError(QStringLiteral("Unable to prepare statement"), QStringLiteral("Empty statement"),
                               QSqlError::StatementError));
        return false;
    }

    buildRecord();
    return true;
}

void SecretSqlResult::buildRecord()
{
    m_record.clear();
    const int columns = sqlite3_column_count(m_stmt);
    for (int i = 0; i < columns; ++i) {
        // Declared types are matched by substring in this order: "BIGINT" gives LongLong, "DOUBLE
        // PRECISION" gives Double, "BLOB" gives ByteArray. A column with no declared type, such as
        // an expression, or any other type stays String.
        QVariant::Type type = QVariant::String;
        const char *declared = sqlite3_column_decltype(m_stmt, i);
        if (declared) {
            const QByteArray d = QByteArray(declared).toLower();
            if (d.contains("int"))
                type = QVariant::LongLong;
            else if (d.contains("real") || d.contains("floa") || d.contains("doub"))
                type = QVariant::Double;
            else if (d.contains("blob"))
                type = QVariant::ByteArray;
        }
        // Null for an expression column, which then gets an empty table name.
        const char *table = sqlite3_column_table_name(m_stmt, i);
        QSqlField field(QString::fromUtf8(sqlite3_column_name(m_stmt, i)), type,
                        table ? QString::fromUtf8(table) : QString());
        m_record.append(field);
    }
}

bool SecretSqlResult::exec()
{
    // m_record is kept: prepare built it and exec rebuilds it only when the column count changes.
    m_cells.clear();
    m_bytes.clear();
    m_rowCount = 0;
    m_rowsAffected = 0;
    m_insertedId = 0;
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    if (!m_stmt || !m_db) {
        // An error left by a failed prepare is kept rather than replaced.
        if (!lastError().isValid())
            setLastError(QSqlError(QStringLiteral("Unable to execute statement"), QStringLiteral("No statement"),
                                   QSqlError::StatementError));
        return false;
    }

    // A reused statement must start over from its first row with no values left from its previous
    // run.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);

    const QVector<QVariant> values = boundValues();
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    // Every placeholder needs a value; SQLite would otherwise run with NULL in any unbound one.
    if (values.size() != expected) {
        setLastError(QSqlError(QStringLiteral("Unable to execute statement"),
                               QStringLiteral("Parameter count mismatch"), QSqlError::StatementError));
        return false;
    }

    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        // SQLite numbers its parameters from 1.
        const int pos = i + 1;
        int rc = SQLITE_OK;
        if (value.isNull()) {
            rc = sqlite3_bind_null(m_stmt, pos);
        } else {
            switch (value.userType()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::UChar:
                rc = sqlite3_bind_int64(m_stmt, pos, value.toLongLong());
                break;
            case QMetaType::ULongLong:
            case QMetaType::ULong:
                // Values above the qint64 range are stored as their signed equivalent; 2^64-1
                // becomes -1.
                rc = sqlite3_bind_int64(m_stmt, pos, qint64(value.toULongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt, pos, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, because the local array ends with
                // this case.
                rc = sqlite3_bind_blob(m_stmt, pos, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
                break;
            }
            default: {
                // Strings, dates and any other type are bound as their toString() text in UTF-8.
                const QByteArray text = value.toString().toUtf8();
                rc = sqlite3_bind_text(m_stmt, pos, text.constData(), text.size(), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            setError(QStringLiteral("Unable to bind parameters"), QSqlError::StatementError, rc);
            return false;
        }
    }

    int columns = sqlite3_column_count(m_stmt);
    for (bool first = true;; first = false) {
        const int rc = sqlite3_step(m_stmt);
        if (first && sqlite3_column_count(m_stmt) != columns) {
            // A statement kept from before a schema change is compiled anew
            // by its first step; its columns may have changed with it.
            buildRecord();
            columns = m_record.count();
        }
        if (rc == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                Cell cell;
                // The type comes from the stored value, not from the declared column type, so one
                // column may mix types across rows.
                cell.type = sqlite3_column_type(m_stmt, c);
                cell.size = 0;
                switch (cell.type) {
                case SQLITE_INTEGER:
                    cell.integer = sqlite3_column_int64(m_stmt, c);
                    break;
                case SQLITE_FLOAT:
                    cell.real = sqlite3_column_double(m_stmt, c);
                    break;
                case SQLITE_NULL:
                    cell.offset = 0;
                    break;
                default: {
                    // Text or blob: the pointer first, then its size, as
                    // SQLite asks, so the value is not converted in between.
                    const char *bytes = cell.type == SQLITE_BLOB
                                          ? static_cast<const char *>(sqlite3_column_blob(m_stmt, c))
                                          : reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, c));
                    cell.size = sqlite3_column_bytes(m_stmt, c);
                    // Cells are stored row by row; a text "abc" at offset 0 followed by a two-byte
                    // blob puts the blob at offset 3.
                    cell.offset = qsizetype(m_bytes.size());
                    // An empty value appends nothing, since its pointer may be null.
                    if (cell.size > 0)
                        m_bytes.insert(m_bytes.end(), bytes, bytes + cell.size);
                    break;
                }
                }
                m_cells.push_back(cell);
            }
            ++m_rowCount;
            continue;
        }
        if (rc == SQLITE_DONE) {
            // A select reports 0 here; sqlite3_changes() would otherwise give the count left by an
            // earlier change on the connection.
            m_rowsAffected = columns > 0 ? 0 : sqlite3_changes(m_db);
            // Taken now: the connection's value changes with the next
            // insert that any query on it runs.
            m_insertedId = m_rowsAffected > 0 ? sqlite3_last_insert_rowid(m_db) : 0;
            sqlite3_reset(m_stmt);
            break;
        }
        // Any other code fails the run, and the rows gathered so far are dropped so that no
        // partial result shows.
        setError(QStringLiteral("Unable to fetch row"), QSqlError::StatementError, rc);
        sqlite3_reset(m_stmt);
        m_cells.clear();
        m_bytes.clear();
        m_rowCount = 0;
        return false;
    }

    // Only runs that finish successfully are counted.
    rowsHandedOut.fetch_add(quint64(m_rowCount), std::memory_order_relaxed);
    bytesHandedOut.fetch_add(quint64(m_bytes.size()), std::memory_order_relaxed);
    // cell() indexes with m_columns, so it must match the layout exec just stored.
    m_columns = columns;
    setSelect(columns > 0);
    setActive(true);
    return true;
}

const SecretSqlResult::Cell *SecretSqlResult::cell(int index) const
{
    const int row = at();
    if (row < 0 || row >= m_rowCount || index < 0 || index >= m_columns)
        return nullptr;
    // Row-major: with 3 columns, row 2 column 1 is cell 2*3+1 = 7.
    return &m_cells[size_t(row) * size_t(m_columns) + size_t(index)];
}

QVariant SecretSqlResult::data(int index)
{
    const Cell *value = cell(index);
    if (!value)
        return QVariant();
    switch (value->type) {
    case SQLITE_INTEGER:
        return qlonglong(value->integer);
    case SQLITE_FLOAT:
        return value->real;
    case SQLITE_NULL:
        // A null of type String, as opposed to the invalid QVariant returned for a missing cell.
        return QVariant(QVariant::String);
    case SQLITE_BLOB:
        // SQLite hands out no pointer for an empty blob: a null array, as before.
        return value->size > 0 ? QByteArray(m_bytes.data() + value->offset, value->size) : QByteArray();
    default:
        // An empty text stays empty, not null.
        return value->size > 0 ? QString::fromUtf8(m_bytes.data() + value->offset, value->size)
                               : QString::fromUtf8("", 0);
    }
}

bool SecretSqlResult::isNull(int index)
{
    const Cell *value = cell(index);
    // A cell outside the current row or the column range counts as null.
    return !value || value->type == SQLITE_NULL;
}

bool SecretSqlResult::fetch(int index)
{
    // Every row is already in memory, so any row can be reached, forwards or backwards.
    if (index < 0 || index >= m_rowCount)
        return false;
    setAt(index);
    return true;
}

bool SecretSqlResult::fetchFirst()
{
    return fetch(0);
}

bool SecretSqlResult::fetchLast()
{
    // With no rows this asks for -1, which fetch() refuses.
    return fetch(m_rowCount - 1);
}

int SecretSqlResult::size()
{
    // Qt's convention: -1 where no row count applies.
    return isSelect() ? m_rowCount : -1;
}

int SecretSqlResult::numRowsAffected()
{
    return m_rowsAffected;
}

QSqlRecord SecretSqlResult::record() const
{
    return isActive() && isSelect() ? m_record : QSqlRecord();
}

QVariant SecretSqlResult::lastInsertId() const
{
    return m_insertedId ? QVariant(m_insertedId) : QVariant();
}

void SecretSqlResult::detachFromResultSet()
{
    // The rows are already copied out, so resetting only releases the statement; the cells stay
    // readable.
    if (m_stmt)
        sqlite3_reset(m_stmt);
}
