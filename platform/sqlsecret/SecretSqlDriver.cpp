#include "SecretSqlDriver.h"

#include "SecretSqlResult.h"

#include "RegularFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QTemporaryDir>
#include <QUrl>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

namespace {

const int defaultBusyTimeoutMs = 5000;

// The password is a long random text, so one SHA-256 gives a full-strength
// key; SQLCipher's slow passphrase derivation would only cost every open
// (and every worker connection) tens of milliseconds for nothing.
QByteArray rawKey(const QString &password)
{
    const QByteArray digest = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
    return QByteArray("x'") + digest.toHex() + QByteArray("'");
}

QSqlError makeError(sqlite3 *db, const QString &what, QSqlError::ErrorType type, int code)
{
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    return QSqlError(what, detail, type, QString::number(code));
}

// Open connections of this process by file. While one is open, the store
// is in use and was accepted: a further connection needs no look of its
// own, and a copy of a store in use could be caught half-written.
struct OpenFiles
{
    QMutex mutex;
    QHash<QString, int> count;
};

// Never destroyed: a connection held in a static (the program's default
// one) may close after every other static of the process is gone.
OpenFiles &openFiles()
{
    static OpenFiles *files = new OpenFiles;
    return *files;
}

bool isOpenInThisProcess(const QString &canonicalPath)
{
    QMutexLocker lock(&openFiles().mutex);
    return openFiles().count.value(canonicalPath) > 0;
}

void noteOpened(const QString &canonicalPath)
{
    QMutexLocker lock(&openFiles().mutex);
    ++openFiles().count[canonicalPath];
}

void noteClosed(const QString &canonicalPath)
{
    QMutexLocker lock(&openFiles().mutex);
    if (--openFiles().count[canonicalPath] <= 0)
        openFiles().count.remove(canonicalPath);
}

} // namespace

const char *const SecretSqlDriver::name = "QSQLITESECRET";

qint64 SecretSqlDriver::storedSize(const QSqlDatabase &db, const QString &table, const QString &column, qint64 rowId)
{
    const auto *driver = qobject_cast<const SecretSqlDriver *>(db.driver());
    if (!driver || !driver->m_db)
        return -1;
    // A blob handle reads the row's header and stops there: it finds the
    // value's size in its type code, and reads the value only when asked
    // to. It opens text as well as blobs.
    sqlite3_blob *blob = nullptr;
    const int rc = sqlite3_blob_open(driver->m_db, "main", table.toUtf8().constData(), column.toUtf8().constData(),
                                     rowId, 0, &blob);
    if (rc == SQLITE_OK) {
        const qint64 size = sqlite3_blob_bytes(blob);
        sqlite3_blob_close(blob);
        return size;
    }
    sqlite3_blob_close(blob);
    // Refused for its type ("cannot open value of type null"): a NULL or a
    // number, which has no size to speak of.
    const QByteArray message(sqlite3_errmsg(driver->m_db));
    return rc == SQLITE_ERROR && message.startsWith("cannot open value of type") ? 0 : -1;
}

void SecretSqlDriver::registerDriver()
{
    // Qt's driver list owns the creator but frees it only as the
    // application object goes; a program ended by exit() (as Qt's X11
    // plug-in ends it when the display is lost) never gets there. The
    // pointer kept here holds it as what it is, the process's own to the
    // end, so that a leak check at exit() does not count it (volatile: a
    // store that nothing reads back would be left out by the compiler).
    static QSqlDriverCreatorBase *volatile registered = nullptr;
    if (!QSqlDatabase::isDriverAvailable(QString::fromLatin1(name))) {
        registered = new QSqlDriverCreator<SecretSqlDriver>;
        QSqlDatabase::registerSqlDriver(QString::fromLatin1(name), registered);
    }
}

SecretSqlDriver::SecretSqlDriver(QObject *parent)
    : QSqlDriver(parent)
{
}

SecretSqlDriver::~SecretSqlDriver()
{
    close();
}

bool SecretSqlDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case Transactions:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LastInsertId:
    case Unicode:
    case BLOB:
    case FinishQuery:
    case SimpleLocking:
    case QuerySize:
        return true;
    default:
        return false;
    }
}

bool SecretSqlDriver::open(const QString &db, const QString &, const QString &password,
                           const QString &, int, const QString &connectOptions)
{
    if (isOpen())
        close();

    bool create = false;
    bool check = false;
    int busyTimeout = defaultBusyTimeoutMs;
    const QStringList options = connectOptions.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &raw : options) {
        const QString option = raw.trimmed();
        if (option == QLatin1String("QSQLITESECRET_CREATE"))
            create = true;
        else if (option == QLatin1String("QSQLITESECRET_CHECK"))
            check = true;
        else if (option.startsWith(QLatin1String("QSQLITESECRET_BUSY_TIMEOUT=")))
            busyTimeout = option.section(QLatin1Char('='), 1).toInt();
    }

    // Only a regular file: a FIFO would keep the open waiting for a writer.
    if (db.isEmpty() || (!create && RegularFile::kind(db) != RegularFile::Regular)) {
        setLastError(QSqlError(tr("Database file not found"), db, QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }

    // An existing empty file stays as it is: no journal-mode write into it.
    const bool emptyFile = QFileInfo(db).exists() && QFileInfo(db).size() == 0;
    const QString canonicalPath = QFileInfo(db).canonicalFilePath();
    const QByteArray key = password.isEmpty() ? QByteArray() : rawKey(password);

    // The key and the file are judged before a connection that may write
    // opens it: one that is refused must leave the store byte for byte as
    // it was, its log and index too, so that it can still be saved by hand.
    // A refused read-write connection would fold the log into the file as it
    // closes (SQLite's last connection checkpoints), and this SQLite has no
    // way to turn that off.
    bool checked = false;
    if (!canonicalPath.isEmpty() && !isOpenInThisProcess(canonicalPath)) {
        const QSqlError refused = judgeUntouched(canonicalPath, key, check, &checked);
        if (refused.isValid()) {
            setLastError(refused);
            setOpenError(true);
            return false;
        }
    }

    // A Qt connection belongs to the thread that opened it, and every other
    // thread opens its own: SQLite need not lock the connection around each
    // call, which for a long select was a lock for every value of every row.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(db.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        failOpen(makeError(m_db, tr("Error opening database"), QSqlError::ConnectionError, rc));
        return false;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, busyTimeout);

    const QSqlError refused = judge(m_db, key, check && !checked);
    if (refused.isValid()) {
        failOpen(refused);
        return false;
    }
    // WAL lets the GUI thread and a worker's connection read and write side by side.
    // NORMAL is the usual pairing with WAL: a crash or power cut can lose the
    // last commits but never corrupts the file, and commits stay cheap.
    if (!emptyFile) {
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }

    m_path = QFileInfo(db).canonicalFilePath();
    noteOpened(m_path);
    setOpen(true);
    setOpenError(false);
    return true;
}

QSqlError SecretSqlDriver::judge(sqlite3 *db, const QByteArray &key, bool check)
{
    if (!key.isEmpty()) {
        const int rc = sqlite3_key(db, key.constData(), key.size());
        if (rc != SQLITE_OK)
            return makeError(db, tr("Error setting the database key"), QSqlError::ConnectionError, rc);
        // Pages of 4 KiB: a quarter of the pages to encrypt and authenticate
        // for the long article texts. Part of the file format, so set on
        // every open before the first read.
        sqlite3_exec(db, "PRAGMA cipher_page_size = 4096", nullptr, nullptr, nullptr);
    }
    // The first read of the schema is what tells a wrong password, or a file
    // that is no database, from a good one.
    const int rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if ((rc & 0xFF) == SQLITE_NOTADB)
            return QSqlError(tr("Error opening database"), tr("The file is not a database, or the password is wrong"),
                             QSqlError::ConnectionError, QString::number(rc));
        return makeError(db, tr("Error opening database"), QSqlError::ConnectionError, rc);
    }
    // Before the switch to WAL, which writes into the file: a damaged file
    // is left exactly as it was found.
    if (check) {
        const QString damage = quickCheck(db);
        if (!damage.isEmpty())
            return QSqlError(tr("Error opening database"), tr("The file is damaged: %1").arg(damage),
                             QSqlError::ConnectionError, QString::number(SQLITE_CORRUPT));
    }
    return QSqlError();
}

QSqlError SecretSqlDriver::judgeUntouched(const QString &path, const QByteArray &key, bool check, bool *checked)
{
    const QString log = path + QStringLiteral("-wal");
    const QString journal = path + QStringLiteral("-journal");
    for (const QString &side : {log, journal, path + QStringLiteral("-shm")}) {
        // SQLite opens them itself, and a FIFO there would keep it waiting.
        if (RegularFile::kind(side) == RegularFile::Other)
            return QSqlError(tr("Error opening database"), tr("%1 is not a regular file").arg(side),
                             QSqlError::ConnectionError, QString::number(SQLITE_CANTOPEN));
    }
    const bool hasLog = QFileInfo(log).size() > 0 || QFileInfo::exists(journal);

    QTemporaryDir copyDir;
    QString target = path;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (hasLog) {
        // Commits that live only in the log (left by a program that ended
        // without closing the store) are part of it, and reading them means
        // writing the index, folding the log in as the connection closes:
        // judged on a copy, which alone is changed.
        const QString name = QFileInfo(path).fileName();
        target = copyDir.filePath(name);
        const bool copied = copyDir.isValid() && QFile::copy(path, target)
                         && (!QFileInfo::exists(log) || QFile::copy(log, target + QStringLiteral("-wal")))
                         && (!QFileInfo::exists(journal) || QFile::copy(journal, target + QStringLiteral("-journal")));
        if (!copied) {
            // No room for a copy: judged as before, by the connection that
            // will use it.
            qWarning("database: no room to look at a copy of the store first");
            return QSqlError();
        }
    } else {
        // Without a log the file is the whole store. Read as an unchanging
        // file: no lock, no index, no log made, nothing written.
        QUrl uri = QUrl::fromLocalFile(path);
        uri.setQuery(QStringLiteral("immutable=1"));
        target = uri.toString(QUrl::FullyEncoded);
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    }

    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(target.toUtf8().constData(), &db, flags, nullptr);
    QSqlError refused;
    if (rc != SQLITE_OK) {
        refused = makeError(db, tr("Error opening database"), QSqlError::ConnectionError, rc);
    } else {
        sqlite3_extended_result_codes(db, 1);
        refused = judge(db, key, check);
        *checked = check;
    }
    sqlite3_close(db);
    return refused;
}

QString SecretSqlDriver::quickCheck(sqlite3 *db)
{
    // One problem is enough to refuse the file, and keeps the message short.
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &statement, nullptr);
    QString result;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW)
        return QString::fromUtf8(sqlite3_errstr(rc));
    if (result == QLatin1String("ok"))
        return QString();
    // "*** in database main ***" heads the list; the line after it says what.
    QStringList lines = result.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() > 1 && lines.first().startsWith(QLatin1String("***")))
        lines.removeFirst();
    return lines.value(0, result).trimmed();
}

void SecretSqlDriver::failOpen(const QSqlError &error)
{
    setLastError(error);
    sqlite3_close(m_db);
    m_db = nullptr;
    setOpenError(true);
}

void SecretSqlDriver::close()
{
    for (SecretSqlResult *result : qAsConst(m_results)) {
        result->finalize();
        result->m_db = nullptr;
    }
    for (sqlite3_stmt *statement : qAsConst(m_idleStatements))
        sqlite3_finalize(statement);
    m_idleStatements.clear();
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    if (!m_path.isEmpty()) {
        noteClosed(m_path);
        m_path.clear();
    }
    if (isOpen()) {
        setOpen(false);
        setOpenError(false);
    }
}

sqlite3_stmt *SecretSqlDriver::takeStatement(const QByteArray &sql)
{
    return m_idleStatements.take(sql);
}

void SecretSqlDriver::returnStatement(const QByteArray &sql, sqlite3_stmt *statement)
{
    const int maxIdleStatements = 32;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (!m_db || m_idleStatements.contains(sql) || m_idleStatements.size() >= maxIdleStatements)
        sqlite3_finalize(statement);
    else
        m_idleStatements.insert(sql, statement);
}

QSqlResult *SecretSqlDriver::createResult() const
{
    return new SecretSqlResult(this);
}

bool SecretSqlDriver::execSimple(const char *sql, const QString &what, QSqlError::ErrorType type)
{
    if (!m_db) {
        setLastError(QSqlError(what, tr("Database not open"), type));
        return false;
    }
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        setLastError(makeError(m_db, what, type, rc));
        return false;
    }
    return true;
}

bool SecretSqlDriver::beginTransaction()
{
    // Every transaction of the trainer writes. Taking the write lock at the
    // start lets a second connection wait its turn (busy timeout) instead of
    // failing halfway through when the other side committed in between.
    return execSimple("BEGIN IMMEDIATE", tr("Unable to begin transaction"), QSqlError::TransactionError);
}

bool SecretSqlDriver::commitTransaction()
{
    return execSimple("COMMIT", tr("Unable to commit transaction"), QSqlError::TransactionError);
}

bool SecretSqlDriver::rollbackTransaction()
{
    return execSimple("ROLLBACK", tr("Unable to roll back transaction"), QSqlError::TransactionError);
}

QStringList SecretSqlDriver::tables(QSql::TableType type) const
{
    QStringList result;
    if (!isOpen())
        return result;
    QString sql;
    if (type & QSql::Tables)
        sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'");
    if (type & QSql::Views)
        sql += QString(sql.isEmpty() ? QString() : QStringLiteral(" UNION ALL "))
            + QStringLiteral("SELECT name FROM sqlite_master WHERE type='view'");
    if (type & QSql::SystemTables)
        result << QStringLiteral("sqlite_master");
    if (sql.isEmpty())
        return result;

    QSqlQuery query(createResult());
    query.setForwardOnly(true);
    if (query.exec(sql)) {
        while (query.next())
            result << query.value(0).toString();
    }
    return result;
}

QSqlRecord SecretSqlDriver::record(const QString &tableName) const
{
    QSqlRecord record;
    if (!isOpen())
        return record;
    QSqlQuery query(createResult());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA table_info(") + escapeIdentifier(tableName, TableName) + QLatin1Char(')')))
        return record;
    while (query.next()) {
        const QString type = query.value(2).toString().toLower();
        QVariant::Type fieldType = QVariant::String;
        if (type.contains(QLatin1String("int")))
            fieldType = QVariant::LongLong;
        else if (type.contains(QLatin1String("real")) || type.contains(QLatin1String("floa")) || type.contains(QLatin1String("doub")))
            fieldType = QVariant::Double;
        else if (type.contains(QLatin1String("blob")))
            fieldType = QVariant::ByteArray;
        QSqlField field(query.value(1).toString(), fieldType, tableName);
        field.setRequiredStatus(query.value(3).toInt() != 0 ? QSqlField::Required : QSqlField::Optional);
        record.append(field);
    }
    return record;
}

QString SecretSqlDriver::escapeIdentifier(const QString &identifier, IdentifierType) const
{
    QString escaped = identifier;
    if (!escaped.isEmpty() && !(escaped.startsWith(QLatin1Char('"')) && escaped.endsWith(QLatin1Char('"')))) {
        escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
        escaped = QLatin1Char('"') + escaped + QLatin1Char('"');
    }
    return escaped;
}
