#pragma once

#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariant>
#include <QVector>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class SecretSqlDriver;

// One statement of a SecretSqlDriver connection. A select reads all its rows
// when it runs and resets the statement at once, so no statement stays
// pending on the connection (commits and the other connection are never held
// up by a half-read result). The rows are kept as SQLite hands them out, the
// texts as UTF-8 in one buffer, and become QVariants only when read: a
// history of ten thousand rows is then two allocations instead of one for
// every row and every text in it.
class SecretSqlResult : public QSqlResult
{
public:
    explicit SecretSqlResult(const SecretSqlDriver *driver);
    ~SecretSqlResult() override;

protected:
    QVariant handle() const override;
    QVariant data(int index) override;
    bool isNull(int index) override;
    bool reset(const QString &query) override;
    bool prepare(const QString &query) override;
    bool exec() override;
    bool fetch(int index) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;
    QVariant lastInsertId() const override;
    void detachFromResultSet() override;

private:
    friend class SecretSqlDriver;

    void finalize();
    void buildRecord();
    void clearRows();
    void setError(const QString &text, QSqlError::ErrorType type, int code);

    SecretSqlDriver *m_driver = nullptr;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QByteArray m_sql;
    QSqlRecord m_record;
    // One value of a row: a number, or where its bytes lie in m_bytes.
    struct Cell
    {
        union {
            qint64 integer;
            double real;
            qsizetype offset;
        };
        int size;
        int type;
    };
    const Cell *cell(int index) const;

    std::vector<Cell> m_cells;
    std::vector<char> m_bytes;
    int m_columns = 0;
    int m_rowCount = 0;
    int m_rowsAffected = 0;
    // The row id this statement inserted, 0 when it inserted none.
    qint64 m_insertedId = 0;
};
