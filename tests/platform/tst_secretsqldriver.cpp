/*
 * Tests a Qt SQL driver, registered under the name "QSQLITESECRET", that keeps SQLite databases in
 * files locked by a password. initTestCase() must register the driver before any test runs. Each
 * test function then gets its own file through init(), and cleanup() drops every named connection
 * afterwards. Most tests open their connections through openDb(), which only creates a missing
 * file when asked to. The tests check the file bytes, error texts, value kinds, stored sizes, row
 * navigation, transactions and locking, and each test reopens or checks its file through the
 * driver itself.
 */
#include "SecretSqlDriver.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Used both to create files and to reopen them. The error-text checks make sure this value never
// appears in any message.
const QString password = QStringLiteral("Secret0123456789abcdefABCDEF");

// Returns the first 16 bytes, or an empty array when the file cannot be opened. So for a file that
// does not exist, the result is the same as an empty "before".
QByteArray header(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
}

} // namespace

class TestSecretSqlDriver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reopensWithRightPassword();
    void wrongPasswordOrForeignFileFailsOpen_data();
    void wrongPasswordOrForeignFileFailsOpen();
    void missingFileIsNotCreatedUnlessAsked();
    void fileIsNotPlainSqlite();
    void emptyPasswordWritesPlainFile();
    void preparedStatementsAndRecords();
    void valuesKeepTheirKinds();
    void rowsReadInAnyOrder();
    void storedSizeWithoutReadingTheValue();
    void transactionsCommitAndRollBack();
    void failingCommitReportsFalse();
    void repeatedStatementSeesSchemaChange();
    void transactionHoldsTheWriteLockFromItsStart();

private:
    // The result of open() is not checked here; callers test isOpen() themselves. Within one test,
    // each call needs its own connection name, because connections are only removed in cleanup().
    QSqlDatabase openDb(const QString &name, const QString &pw, bool create = false);

    // Lives as long as the test object, so the files of every function stay in one directory until
    // the run ends.
    QTemporaryDir m_dir;
    QString m_path;
};

void TestSecretSqlDriver::initTestCase()
{
    SecretSqlDriver::registerDriver();
    QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITESECRET")));
}

void TestSecretSqlDriver::init()
{
    // The file is named after the function, e.g. "reopensWithRightPassword.db". Every row of a
    // data-driven function shares that name, so removing the file here keeps one row's file from
    // leaking into the next.
    m_path = m_dir.filePath(QStringLiteral("%1.db").arg(QTest::currentTestFunction()));
    QFile::remove(m_path);
}

void TestSecretSqlDriver::cleanup()
{
    // Runs after each function has returned, when its local QSqlDatabase copies are already gone,
    // so removing the connections here leaves no handle still in use.
    for (const QString &name : QSqlDatabase::connectionNames())
        QSqlDatabase::removeDatabase(name);
}

QSqlDatabase TestSecretSqlDriver::openDb(const QString &name, const QString &pw, bool create)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITESECRET"), name);
    db.setDatabaseName(m_path);
    db.setPassword(pw);
    // Without this option, opening a missing file fails instead of creating it;
    // missingFileIsNotCreatedUnlessAsked relies on that.
    if (create)
        db.setConnectOptions(QStringLiteral("QSQLITESECRET_CREATE"));
    db.open();
    return db;
}

void TestSecretSqlDriver::reopensWithRightPassword()
{
    {
        // The enclosing scope destroys this handle and its query before the file is opened again
        // under a second connection name.
        QSqlDatabase db = openDb(QStringLiteral("a"), password, true);
        QVERIFY(db.isOpen());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("create table t (id INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT)")));
        QVERIFY(q.exec(QStringLiteral("insert into t(f1) values('第一行')")));
        db.close();
    }
    QSqlDatabase db = openDb(QStringLiteral("b"), password);
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("select f1 from t")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("第一行"));
}

void TestSecretSqlDriver::wrongPasswordOrForeignFileFailsOpen_data()
{
    QTest::addColumn<QString>("wrongPassword");
    QTest::addColumn<bool>("foreignFile");
    QTest::newRow("wrong password") << QStringLiteral("WrongPassword987654321") << false;
    QTest::newRow("no password") << QString() << false;
    QTest::newRow("foreign file") << password << true;
}

void TestSecretSqlDriver::wrongPasswordOrForeignFileFailsOpen()
{
    QFETCH(QString, wrongPassword);
    QFETCH(bool, foreignFile);
    // A file of 8192 'q' bytes exists, but it was never written by the driver, so even the right
    // password must fail on it.
    if (foreignFile) {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'q'));
    } else {
        QSqlDatabase db = openDb(QStringLiteral("create"), password, true);
        QSqlQuery(db).exec(QStringLiteral("create table t (x)"));
        db.close();
    }
    // The file always exists at this point, so this is its first 16 bytes. A failed open must
    // leave those bytes unchanged (checked below).
    const QByteArray before = QFile(m_path).size() ? header(m_path) : QByteArray();

    QSqlDatabase db = openDb(QStringLiteral("wrong"), wrongPassword);
    QVERIFY(!db.isOpen());
    QVERIFY(db.isOpenError());
    const QString error = db.lastError().text();
    QVERIFY2(error.contains(QStringLiteral("not a database")), qPrintable(error));
    // The empty-password row skips this check, because every string contains the empty string.
    QVERIFY(wrongPassword.isEmpty() || !error.contains(wrongPassword));
    QVERIFY(!error.contains(password));
    QCOMPARE(header(m_path), before);
    // A connection that failed to open must refuse queries as well.
    QVERIFY(!QSqlQuery(db).exec(QStringLiteral("select 1")));
}

void TestSecretSqlDriver::missingFileIsNotCreatedUnlessAsked()
{
    // No create option here, so the driver must fail and must not leave an empty file behind.
    QSqlDatabase db = openDb(QStringLiteral("missing"), password);
    QVERIFY(!db.isOpen());
    QVERIFY(!QFile::exists(m_path));
}

void TestSecretSqlDriver::fileIsNotPlainSqlite()
{
    QSqlDatabase db = openDb(QStringLiteral("enc"), password, true);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("create table t (f1 TEXT)")));
    QVERIFY(q.exec(QStringLiteral("insert into t values('plain-marker-text')")));
    db.close();
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    // A plain SQLite file begins with this text, so an encrypted file must not.
    QVERIFY(!all.startsWith("SQLite format 3"));
    // The inserted text must not be readable anywhere in the raw file bytes.
    QVERIFY(!all.contains("plain-marker-text"));
}

void TestSecretSqlDriver::emptyPasswordWritesPlainFile()
{
    // With no password, the file is written in the ordinary SQLite form and begins with the
    // standard header.
    QSqlDatabase db = openDb(QStringLiteral("plain"), QString(), true);
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("create table t (f1 TEXT)")));
    db.close();
    QVERIFY(header(m_path).startsWith("SQLite format 3"));
}

void TestSecretSqlDriver::preparedStatementsAndRecords()
{
    QSqlDatabase db = openDb(QStringLiteral("prep"), password, true);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("create table t (id INTEGER PRIMARY KEY AUTOINCREMENT, f1 TEXT, f5 INTEGER)")));
    QVERIFY(q.prepare(QStringLiteral("insert into t(f1, f5) values(?, ?)")));
    for (int i = 1; i <= 3; ++i) {
        q.addBindValue(QStringLiteral("行%1").arg(i));
        q.addBindValue(i * 10);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        // The table starts empty and the key autoincrements, so row i gets id i: 1, 2 and then 3.
        QCOMPARE(q.lastInsertId().toInt(), i);
        QCOMPARE(q.numRowsAffected(), 1);
    }
    // Wrong number of values is an error, not a silent NULL.
    QVERIFY(q.prepare(QStringLiteral("select f1 from t where f5 = ? and id = ?")));
    // Only one value is bound for two placeholders, so exec() must fail.
    q.addBindValue(20);
    QVERIFY(!q.exec());

    // Rows with f5 of 20 and 30 match, newest id first. So the first row read is "行3", and the
    // second has f5 of 20.
    QVERIFY(q.prepare(QStringLiteral("select id, f1, f5 from t where f5 >= ? order by id desc")));
    q.addBindValue(20);
    QVERIFY(q.exec());
    const QSqlRecord record = q.record();
    QCOMPARE(record.count(), 3);
    QCOMPARE(record.fieldName(1), QStringLiteral("f1"));
    QVERIFY(q.next());
    QCOMPARE(q.value(QStringLiteral("f1")).toString(), QStringLiteral("行3"));
    QVERIFY(q.next());
    QCOMPARE(q.value(2).toInt(), 20);
    QVERIFY(!q.next());

    // sqlite_sequence keeps the highest AUTOINCREMENT id handed out, here 3.
    QVERIFY(q.exec(QStringLiteral("select seq from sqlite_sequence where name = 't'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 3);
    // An aggregate over no rows still yields one row, and its value is NULL.
    QVERIFY(q.exec(QStringLiteral("select max(id) from t where id > 100")));
    QVERIFY(q.next());
    QVERIFY(q.value(0).isNull());
    QCOMPARE(q.value(0).toString(), QString());
    QVERIFY(!q.exec(QStringLiteral("select * from no_such_table")));
    QVERIFY(q.lastError().isValid());
}

void TestSecretSqlDriver::valuesKeepTheirKinds()
{
    QSqlDatabase db = openDb(QStringLiteral("kinds"), password, true);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("create table k (v)")));
    // Four characters repeated 5000 times give 20000 characters of multi-byte text.
    const QString longText = QStringLiteral("速读训练").repeated(5000);
    QVERIFY(q.prepare(QStringLiteral("insert into k(v) values(?)")));
    // Text (ASCII, CJK, empty, long), an integer, a real, a blob holding a zero byte, an empty
    // blob and a null text value, bound one per insert.
    const QVariantList stored = {QStringLiteral("plain"), QStringLiteral("水平测试"), QString(""), longText,
                                 qlonglong(-7), 2.5, QByteArray("\0\1\2", 3), QByteArray(""), QVariant(QVariant::String)};
    for (const QVariant &value : stored) {
        q.addBindValue(value);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    QVERIFY(q.exec(QStringLiteral("select v from k order by rowid")));
    // The driver must report the row count of a select before the rows are walked: 9 here.
    QCOMPARE(q.size(), stored.size());
    for (const QVariant &value : stored) {
        QVERIFY(q.next());
        const QVariant read = q.value(0);
        QCOMPARE(q.isNull(0), value.isNull());
        // Non-null text must come back as QString. Blobs, including the empty one, must come back
        // as QByteArray. Nulls stay null, and numbers compare equal.
        if (value.userType() == QMetaType::QString && !value.isNull()) {
            QCOMPARE(read.userType(), int(QMetaType::QString));
            QCOMPARE(read.toString(), value.toString());
            // An empty text is no NULL.
            QVERIFY(!read.isNull());
        } else if (value.userType() == QMetaType::QByteArray) {
            QCOMPARE(read.userType(), int(QMetaType::QByteArray));
            QCOMPARE(read.toByteArray(), value.toByteArray());
        } else if (value.isNull()) {
            QVERIFY(read.isNull());
        } else {
            QCOMPARE(read, value);
        }
    }
    QVERIFY(!q.next());
    // Past the last row, value() gives an invalid QVariant.
    QVERIFY(!q.value(0).isValid());
}

void TestSecretSqlDriver::storedSizeWithoutReadingTheValue()
{
    QSqlDatabase db = openDb(QStringLiteral("sizes"), password, true);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("create table s (id integer primary key, v)")));
    QVERIFY(q.prepare(QStringLiteral("insert into s(id, v) values(?, ?)")));
    // Each value is paired with the size expected from storedSize(); integers, reals and NULL all
    // report 0.
    const QList<QPair<QVariant, qint64>> values = {
        {QStringLiteral("plain"), 5},
        // UTF-8 bytes, as SQLite stores text: three a character here.
        {QStringLiteral("水平测试"), 12},
        {QString(""), 0},
        {QString(3 * 1024 * 1024, QLatin1Char('x')), 3 * 1024 * 1024},
        {QByteArray("\0\1\2", 3), 3},
        {qlonglong(-7), 0},
        {2.5, 0},
        {QVariant(QVariant::String), 0},
    };
    for (int i = 0; i < values.size(); ++i) {
        q.addBindValue(i + 1);
        q.addBindValue(values.at(i).first);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // A running count of bytes the driver has handed out. Asking for sizes below must leave it
    // unchanged.
    const quint64 bytes = SecretSqlDriver::bytesReturned();
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(SecretSqlDriver::storedSize(db, QStringLiteral("s"), QStringLiteral("v"), i + 1), values.at(i).second);
    // Nothing of them was handed out to be told.
    QCOMPARE(SecretSqlDriver::bytesReturned(), bytes);

    // A missing row, a missing column, a missing table and a closed connection each give -1.
    QCOMPARE(SecretSqlDriver::storedSize(db, QStringLiteral("s"), QStringLiteral("v"), 99), qint64(-1));
    QCOMPARE(SecretSqlDriver::storedSize(db, QStringLiteral("s"), QStringLiteral("w"), 1), qint64(-1));
    QCOMPARE(SecretSqlDriver::storedSize(db, QStringLiteral("t"), QStringLiteral("v"), 1), qint64(-1));
    db.close();
    QCOMPARE(SecretSqlDriver::storedSize(db, QStringLiteral("s"), QStringLiteral("v"), 1), qint64(-1));
}

void TestSecretSqlDriver::rowsReadInAnyOrder()
{
    QSqlDatabase db = openDb(QStringLiteral("order"), password, true);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("create table r (n INTEGER, t TEXT)")));
    QVERIFY(q.prepare(QStringLiteral("insert into r(n, t) values(?, ?)")));
    for (int i = 0; i < 5; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("第%1行").arg(i));
        QVERIFY(q.exec());
    }
    QVERIFY(q.exec(QStringLiteral("select n, t from r order by n")));
    // Moves to the last row, then back to the third, the second and the first. The driver must
    // allow moving backwards, not only forward.
    QVERIFY(q.last());
    QCOMPARE(q.value(1).toString(), QStringLiteral("第4行"));
    QVERIFY(q.seek(2));
    QCOMPARE(q.value(0).toInt(), 2);
    QVERIFY(q.previous());
    QCOMPARE(q.value(1).toString(), QStringLiteral("第1行"));
    QVERIFY(q.first());
    QCOMPARE(q.value(0).toInt(), 0);
    // The rows have indexes 0 to 4, so index 5 is past the end and leaves no current value.
    QVERIFY(!q.seek(5));
    QVERIFY(!q.value(0).isValid());

    // A new run of the statement forgets the old rows.
    QVERIFY(q.exec(QStringLiteral("select n, t from r where n > 2 order by n")));
    // Only n = 3 and n = 4 match, so the count is 2.
    QCOMPARE(q.size(), 2);
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QStringLiteral("第3行"));
    QVERIFY(q.exec(QStringLiteral("select n from r where n > 9")));
    QCOMPARE(q.size(), 0);
    QVERIFY(!q.next());
}

void TestSecretSqlDriver::transactionsCommitAndRollBack()
{
    QSqlDatabase db = openDb(QStringLiteral("tx"), password, true);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("create table t (f1 TEXT)")));
    QVERIFY(db.transaction());
    QVERIFY(q.exec(QStringLiteral("insert into t values('discarded')")));
    // The row inserted in this transaction is dropped, so only 'kept' survives the reopen below.
    QVERIFY(db.rollback());
    QVERIFY(db.transaction());
    QVERIFY(q.exec(QStringLiteral("insert into t values('kept')")));
    QVERIFY(db.commit());
    db.close();

    QSqlDatabase again = openDb(QStringLiteral("tx2"), password);
    QSqlQuery check(again);
    // group_concat joins every f1, so any row other than 'kept' would show up in the text.
    QVERIFY(check.exec(QStringLiteral("select group_concat(f1) from t")));
    QVERIFY(check.next());
    QCOMPARE(check.value(0).toString(), QStringLiteral("kept"));
}

void TestSecretSqlDriver::failingCommitReportsFalse()
{
    QSqlDatabase db = openDb(QStringLiteral("fc"), password, true);
    QSqlQuery q(db);
    // A deferred foreign key that is broken at commit time makes COMMIT fail.
    QVERIFY(q.exec(QStringLiteral("PRAGMA foreign_keys=ON")));
    QVERIFY(q.exec(QStringLiteral("create table p (id INTEGER PRIMARY KEY)")));
    QVERIFY(q.exec(QStringLiteral(
        "create table c (pid INTEGER REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED)")));
    QVERIFY(db.transaction());
    QVERIFY(q.exec(QStringLiteral("insert into c values(42)")));
    // Child 42 has no parent row. The deferred check fails at commit, and the transaction stays
    // open for the rollback that follows.
    QVERIFY(!db.commit());
    QVERIFY(db.lastError().isValid());
    QVERIFY(db.rollback());
}

void TestSecretSqlDriver::repeatedStatementSeesSchemaChange()
{
    QSqlDatabase db = openDb(QStringLiteral("schema"), password, true);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("create table t (a TEXT)")));
    QVERIFY(q.exec(QStringLiteral("insert into t values('x')")));
    QVERIFY(q.exec(QStringLiteral("select * from t")));
    QCOMPARE(q.record().count(), 1);
    // The table changes under the same statement text. A reused statement that kept one column
    // would fail the count of 2.
    QVERIFY(q.exec(QStringLiteral("alter table t add column b TEXT default 'y'")));
    // The same text again, now with two columns.
    QVERIFY(q.exec(QStringLiteral("select * from t")));
    QCOMPARE(q.record().count(), 2);
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QStringLiteral("y"));
}

void TestSecretSqlDriver::transactionHoldsTheWriteLockFromItsStart()
{
    QSqlDatabase first = openDb(QStringLiteral("first"), password, true);
    QVERIFY(QSqlQuery(first).exec(QStringLiteral("create table t (f1 TEXT)")));
    // Built by hand so it can set a busy timeout of 0, which makes a lock conflict fail at once
    // instead of waiting.
    QSqlDatabase second = QSqlDatabase::addDatabase(QStringLiteral("QSQLITESECRET"), QStringLiteral("second"));
    second.setDatabaseName(m_path);
    second.setPassword(password);
    second.setConnectOptions(QStringLiteral("QSQLITESECRET_BUSY_TIMEOUT=0"));
    QVERIFY(second.open());

    QVERIFY(first.transaction());
    QSqlQuery read(first);
    // Only a read has run inside the transaction so far, yet the second writer is already shut
    // out.
    QVERIFY(read.exec(QStringLiteral("select count(*) from t")));
    // The other writer is held off now, not after the first one's reads,
    // so the first one's writes cannot fail on a stale snapshot.
    QVERIFY(!QSqlQuery(second).exec(QStringLiteral("insert into t values('other')")));
    QVERIFY(read.exec(QStringLiteral("insert into t values('mine')")));
    QVERIFY(first.commit());
    // The commit released the lock, so the same insert from the second connection now succeeds.
    QVERIFY(QSqlQuery(second).exec(QStringLiteral("insert into t values('other')")));
}

// The tests need no GUI, only the event loop of a core application.
QTEST_GUILESS_MAIN(TestSecretSqlDriver)
#include "tst_secretsqldriver.moc"
