#pragma once

#include <QSqlDriver>
#include <QSqlError>

#include <QByteArray>
#include <QHash>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;
class SecretSqlResult;

// Qt SQL driver "QSQLITESECRET": SQLite files encrypted by SQLCipher.
// The password given to open() is turned into the raw cipher key (SHA-256)
// and handed over with sqlite3_key, never through SQL text. An empty
// password opens a plain, unencrypted file.
// Connect options (";"-separated): "QSQLITESECRET_CREATE" creates a missing
// file; "QSQLITESECRET_BUSY_TIMEOUT=ms" overrides the busy timeout;
// "QSQLITESECRET_CHECK" refuses a damaged file (SQLite's quick check).
// The key and the file are judged before a connection that may write opens
// the store: a refused store is left byte for byte as it was, its "-wal"
// and "-shm" files too (present or absent as before).
class SecretSqlDriver : public QSqlDriver
{
    Q_OBJECT

public:
    static const char *const name;

    // Registers the driver with QSqlDatabase under "QSQLITESECRET".
    static void registerDriver();

    explicit SecretSqlDriver(QObject *parent = nullptr);
    ~SecretSqlDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString &db, const QString &user, const QString &password,
              const QString &host, int port, const QString &connectOptions) override;
    void close() override;
    QSqlResult *createResult() const override;

    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;

    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString &tableName) const override;
    QString escapeIdentifier(const QString &identifier, IdentifierType type) const override;

    sqlite3 *connection() const { return m_db; }

    // The size in bytes of the text or blob stored in one column of one row,
    // told from the row's header alone: the value itself is not read, however
    // large. 0 for a NULL or a number; -1 when there is no such row or
    // column, or the connection is not one of this driver's, or not open.
    static qint64 storedSize(const QSqlDatabase &db, const QString &table, const QString &column, qint64 rowId);

    // How many rows the selects of every connection of this process have
    // handed out, since it started, and how many bytes of text and blobs
    // with them: what a reader costs in what it takes, for the tests that
    // hold a window to the rows it shows, or a reader to the values it uses.
    static quint64 rowsReturned();
    static quint64 bytesReturned();

private:
    friend class SecretSqlResult;

    bool execSimple(const char *sql, const QString &what, QSqlError::ErrorType type);
    // Keys a fresh connection and reads the schema (and, if asked, runs the
    // quick check): the error that refuses the store, or none.
    static QSqlError judge(sqlite3 *db, const QByteArray &key, bool check);
    // The same judgement on a connection that changes nothing of the store:
    // read-only on the file alone, or on a copy where a log holds commits.
    // checked says whether the quick check ran.
    static QSqlError judgeUntouched(const QString &path, const QByteArray &key, bool check, bool *checked);
    // The first problem SQLite's quick check finds, empty when none.
    static QString quickCheck(sqlite3 *db);
    void failOpen(const QSqlError &error);

    // Idle prepared statements by SQL text: the data layer runs the same few
    // statements over and over (an insert, a look-up by id), and
    // compiling them anew each time is most of their cost.
    sqlite3_stmt *takeStatement(const QByteArray &sql);
    void returnStatement(const QByteArray &sql, sqlite3_stmt *statement);

    sqlite3 *m_db = nullptr;
    // The file this connection has open, canonical.
    QString m_path;
    // Live results, so that close() can finalize their statements first.
    mutable QVector<SecretSqlResult *> m_results;
    QHash<QByteArray, sqlite3_stmt *> m_idleStatements;
};
