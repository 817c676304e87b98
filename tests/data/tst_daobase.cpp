/*
 * Checks DaoBase's generic statements using small QObject entities whose properties fieldConfigs
 * maps to columns of table6, table4 and table5. Each Dao subclass supplies that map, a table name
 * and the entity's meta-object, then calls init() in its constructor. DaoBase builds the insert,
 * update and delete text from these and turns rows back into objects with recordToObject. The
 * tests inspect statement text, bound values, raw stored values, transactions, error state and
 * concurrent inserts from a worker thread with its own ThreadConnection. captureMessages collects
 * Qt log output under a mutex so that one failure's log line can be examined.
 */
#include "DaoBase.h"
#include "DataTest.h"
#include "DbConn.h"
#include "ThreadConnection.h"

#include <QMutex>
#include <QSemaphore>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

namespace {

// Guards capturedLog, since the handler may be called from any thread that logs while it is
// installed.
QMutex logMutex;
QStringList capturedLog;

void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&logMutex);
    capturedLog << message;
}

} // namespace

// Entities shaped like the trainer's own, on their tables, so that the
// generic statements can be checked without the real entity classes.
class Node : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id MEMBER id)
    Q_PROPERTY(int parentId MEMBER parentId)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString brief MEMBER brief)
    Q_PROPERTY(int levels MEMBER levels)
    Q_PROPERTY(QString buttonIcon MEMBER buttonIcon)
    Q_PROPERTY(QString windowClassName MEMBER windowClassName)
    Q_PROPERTY(bool flag MEMBER flag)

public:
    // Q_INVOKABLE makes the constructor callable through QMetaObject::newInstance.
    Q_INVOKABLE Node() = default;
    int id = 0;
    int parentId = 0;
    QString name;
    // A non-empty default shows which properties a partial select leaves alone.
    QString brief = QStringLiteral("constructor brief");
    int levels = 0;
    QString buttonIcon;
    QString windowClassName;
    // Defaults to true, so a stored value that reads as false is visible.
    bool flag = true;
};

class NodeDao : public DaoBase
{
public:
    explicit NodeDao(bool withFlag = false)
        : m_withFlag(withFlag)
    {
        // init() runs in the most derived constructor, where the fieldConfigs, tableName and
        // entityMetaObject overrides are in effect; virtual calls made from DaoBase's constructor
        // would not reach them.
        init();
    }

protected:
    QMap<QString, FieldConfig *> fieldConfigs() override
    {
        QMap<QString, FieldConfig *> map;
        // The second flag selects encoded storage (uid is bound encoded and usedCount plain, per
        // the criteria tests). The third marks the id key, which update puts in its where clause
        // and insert leaves out.
        map.insert(QStringLiteral("id"), new FieldConfig(QStringLiteral("id"), false, true));
        const char *props[] = {"parentId", "name", "brief", "levels", "buttonIcon", "windowClassName"};
        for (int i = 0; i < 6; ++i)
            map.insert(QLatin1String(props[i]), new FieldConfig(QStringLiteral("f%1").arg(i + 1), true, false));
        if (m_withFlag) // stored in the icon column, to read bools back
            map.insert(QStringLiteral("flag"), new FieldConfig(QStringLiteral("f5"), true, false));
        return map;
    }
    QString tableName() override { return QStringLiteral("table6"); }
    const QMetaObject *entityMetaObject() override { return &Node::staticMetaObject; }

private:
    bool m_withFlag;
};

class Quiz : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id MEMBER id)
    Q_PROPERTY(int aId MEMBER aId)
    Q_PROPERTY(int articleOriginalId MEMBER articleOriginalId)
    Q_PROPERTY(int type MEMBER type)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString option1 MEMBER option1)
    Q_PROPERTY(QString option2 MEMBER option2)
    Q_PROPERTY(QString option3 MEMBER option3)
    Q_PROPERTY(QString option4 MEMBER option4)

public:
    Q_INVOKABLE Quiz() = default;
    int id = 0, aId = 0, articleOriginalId = 0, type = 0;
    QString title, option1, option2, option3, option4;
};

class QuizDao : public DaoBase
{
public:
    QuizDao() { init(); }

protected:
    QMap<QString, FieldConfig *> fieldConfigs() override
    {
        QMap<QString, FieldConfig *> map;
        map.insert(QStringLiteral("id"), new FieldConfig(QStringLiteral("id"), false, true));
        // The column numbers do not follow property order, so the insert's column list shows which
        // order DaoBase uses.
        const QList<QPair<const char *, const char *>> columns = {
            {"aId", "f1"}, {"type", "f2"}, {"option1", "f3"}, {"option2", "f4"},
            {"option3", "f5"}, {"option4", "f6"}, {"title", "f7"}, {"articleOriginalId", "f8"}};
        for (const auto &c : columns)
            map.insert(QLatin1String(c.first), new FieldConfig(QLatin1String(c.second), true, false));
        return map;
    }
    QString tableName() override { return QStringLiteral("table4"); }
    const QMetaObject *entityMetaObject() override { return &Quiz::staticMetaObject; }
};

class Text : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id MEMBER id)
    Q_PROPERTY(int uid MEMBER uid)
    Q_PROPERTY(QString category MEMBER category)
    Q_PROPERTY(int usedCount MEMBER usedCount)

public:
    Q_INVOKABLE Text() = default;
    int id = 0, uid = 0;
    QString category;
    int usedCount = 0;
};

class TextDao : public DaoBase
{
public:
    TextDao() { init(); }
    using DaoBase::execPrepared;

protected:
    QMap<QString, FieldConfig *> fieldConfigs() override
    {
        QMap<QString, FieldConfig *> map;
        map.insert(QStringLiteral("id"), new FieldConfig(QStringLiteral("id"), false, true));
        map.insert(QStringLiteral("uid"), new FieldConfig(QStringLiteral("f2"), true, false));
        map.insert(QStringLiteral("category"), new FieldConfig(QStringLiteral("f3"), true, false));
        // Not encoded, so usedCount is stored and bound as a plain number.
        map.insert(QStringLiteral("usedCount"), new FieldConfig(QStringLiteral("f5"), false, false));
        return map;
    }
    QString tableName() override { return QStringLiteral("table5"); }
    const QMetaObject *entityMetaObject() override { return &Text::staticMetaObject; }
};

class TestDaoBase : public DataTest
{
    Q_OBJECT

private slots:
    void updateStatementAndBindings();
    void insertStatementFollowsDeclarationOrder();
    void insertReturnsNewIdAndRoundTrips();
    void insertFailureReturnsMinusTwo();
    void insertsFromTwoConnectionsGetTheirOwnIds();
    void failedStatementIsLoggedOnceWithoutValues();
    void criteriaBindEncodedOrPlain_data();
    void criteriaBindEncodedOrPlain();
    void encodedColumnsHoldCodecText();
    void partialSelectKeepsConstructorValues();
    void boolReadsTrueOnlyForExactTrue_data();
    void boolReadsTrueOnlyForExactTrue();
    void deleteById();
    void failedStatementRollsBackTransaction();
    void errorListIsClearedOnlyByBegin();
    void statementsFailCleanlyWithoutDatabase();
    void lastErrorIsThatOfTheLastStatement();
};

void TestDaoBase::updateStatementAndBindings()
{
    NodeDao dao;
    Node node;
    node.id = 7;
    node.parentId = 3;
    node.name = QStringLiteral("舒尔特表");
    QVERIFY(dao.update(&node));
    // The set list follows Node's property declaration order, and id is left out of it and bound
    // last for the where clause.
    QCOMPARE(dao.lastQuery(), QStringLiteral("update table6 set f1 = ?,f2 = ?,f3 = ?,f4 = ?,f5 = ?,f6 = ? where id = ?"));
    const QVariantList bound = dao.boundValues().values();
    // Six columns plus the id.
    QCOMPARE(bound.size(), 7);
    QCOMPARE(bound.last(), QVariant(7));
    // parentId 3 is bound as the encoding of the text "3", not as the integer.
    QCOMPARE(bound.first().toString(), TextScrambler().encode(QStringLiteral("3")));
}

void TestDaoBase::insertStatementFollowsDeclarationOrder()
{
    QuizDao dao;
    Quiz quiz;
    quiz.title = QStringLiteral("题目");
    QVERIFY(dao.insert(&quiz) > 0);
    // Columns are selected in the order the insert wrote them, which follows Quiz's property
    // declarations, so title is value(3).
    QVERIFY(dao.exec(QStringLiteral("select f1,f8,f2,f7,f3,f4,f5,f6 from table4")));
    QVERIFY(dao.next());
    QCOMPARE(TextScrambler().decode(dao.value(3).toString()), QStringLiteral("题目"));

    // With the table gone the insert fails and its statement text stays
    // the last one run.
    QuizDao failing;
    QVERIFY(failing.exec(QStringLiteral("drop table table4")));
    // -2 is the value insert gives for a failed statement; the statement text stays the last
    // query.
    QCOMPARE(failing.insert(&quiz), -2);
    QCOMPARE(failing.lastQuery(), QStringLiteral("insert into table4(f1,f8,f2,f7,f3,f4,f5,f6) values(?,?,?,?,?,?,?,?)"));
}

void TestDaoBase::insertReturnsNewIdAndRoundTrips()
{
    NodeDao dao;
    Node a;
    a.name = QStringLiteral("速读训练");
    a.levels = 0;
    Node b;
    b.parentId = 1;
    b.name = QStringLiteral("  带空格  ");
    b.brief = QStringLiteral("   ");
    // On the empty table6 the ids start at 1.
    QCOMPARE(dao.insert(&a), 1);
    QCOMPARE(dao.insert(&b), 2);

    QVERIFY(dao.exec(QStringLiteral("select * from table6 where id = 2")));
    QVERIFY(dao.next());
    std::unique_ptr<Node> loaded(dao.recordToObject<Node>());
    QCOMPARE(loaded->id, 2);
    QCOMPARE(loaded->parentId, 1);
    // Leading and trailing spaces survive the round trip, and an all-blank brief is not replaced
    // by the constructor default.
    QCOMPARE(loaded->name, QStringLiteral("  带空格  "));
    QCOMPARE(loaded->brief, QStringLiteral("   "));
}

void TestDaoBase::insertFailureReturnsMinusTwo()
{
    NodeDao dao;
    QVERIFY(dao.exec(QStringLiteral("drop table table6")));
    Node node;
    QVERIFY(dao.beginTransaction());
    QCOMPARE(dao.insert(&node), -2);
    QVERIFY(!dao.endTransaction());
}

void TestDaoBase::insertsFromTwoConnectionsGetTheirOwnIds()
{
    // The GUI thread's connection and a worker's insert at the same time;
    // each returned id must name the row that very insert wrote.
    const int count = 1500;
    QSemaphore ready;
    QSemaphore go;
    QList<QPair<int, QString>> workerIds;
    QThread *worker = QThread::create([&] {
        ThreadConnection connection;
        NodeDao dao;
        // ready tells the GUI thread that the worker's connection and DAO exist, and go then
        // starts both loops together so their inserts overlap.
        ready.release();
        go.acquire();
        for (int i = 0; i < count; ++i) {
            Node node;
            node.name = QStringLiteral("worker-%1").arg(i);
            // workerIds is read only after wait() has returned.
            workerIds.append({dao.insert(&node), node.name});
        }
    });
    worker->start();
    ready.acquire();
    go.release();
    NodeDao dao;
    QList<QPair<int, QString>> ids;
    for (int i = 0; i < count; ++i) {
        Node node;
        node.name = QStringLiteral("gui-%1").arg(i);
        ids.append({dao.insert(&node), node.name});
    }
    QVERIFY(worker->wait(60000));
    delete worker;

    ids += workerIds;
    QSet<int> seen;
    for (const auto &inserted : qAsConst(ids)) {
        // Each id must be positive, unique across both threads, and name the row holding that
        // insert's name; an id taken from the other connection's insert fails one of these checks.
        QVERIFY2(inserted.first > 0, qPrintable(inserted.second));
        QVERIFY(!seen.contains(inserted.first));
        seen.insert(inserted.first);
        QVERIFY(dao.exec(QStringLiteral("select * from table6 where id = %1").arg(inserted.first)));
        QVERIFY(dao.next());
        std::unique_ptr<Node> row(dao.recordToObject<Node>());
        QCOMPARE(row->name, inserted.second);
    }
}

void TestDaoBase::failedStatementIsLoggedOnceWithoutValues()
{
    TextDao dao;
    const QString secret = QStringLiteral("不可外泄的值");
    ParamValuePair id(QStringLiteral("id"), 1);
    ParamValuePair category(QStringLiteral("category"), secret);
    const QString sql = QStringLiteral("insert into table5(id,f3) values(?,?)");
    // The first run stores id 1, so running the same statement again breaks the UNIQUE constraint
    // on id.
    QVERIFY(dao.execPrepared(sql, {&id, &category}));

    capturedLog.clear();
    // The handler is installed only around the failing call, so other output is not captured.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    const bool again = dao.execPrepared(sql, {&id, &category});
    qInstallMessageHandler(previous);

    QVERIFY(!again);
    QCOMPARE(capturedLog.size(), 1);
    const QString line = capturedLog.first();
    QVERIFY2(line.contains(sql) && line.contains(QLatin1String("UNIQUE")), qPrintable(line));
    QVERIFY(!line.contains(secret));
    // The line must contain neither the plain bound value nor its encoded form.
    QVERIFY(!line.contains(TextScrambler().encode(secret)));
}

void TestDaoBase::criteriaBindEncodedOrPlain_data()
{
    QTest::addColumn<QString>("param");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("bound");
    const TextScrambler s;
    // Plain columns bind the value as given; encoded ones bind the encoding of its text, so uid 12
    // becomes the encoding of "12".
    QTest::newRow("usedCount is plain") << "usedCount" << QVariant(0) << QVariant(0);
    QTest::newRow("id is plain") << "id" << QVariant(7) << QVariant(7);
    QTest::newRow("uid is encoded") << "uid" << QVariant(12) << QVariant(s.encode(QStringLiteral("12")));
    QTest::newRow("category is encoded") << "category" << QVariant(QStringLiteral("阅读类"))
                                         << QVariant(s.encode(QStringLiteral("阅读类")));
}

void TestDaoBase::criteriaBindEncodedOrPlain()
{
    QFETCH(QString, param);
    QFETCH(QVariant, value);
    QFETCH(QVariant, bound);
    TextDao dao;
    ParamValuePair criterion(param, value);
    // Chooses the column TextDao maps param to, with usedCount in f5.
    const QString column = param == QLatin1String("id") ? QStringLiteral("id")
                         : param == QLatin1String("uid") ? QStringLiteral("f2")
                         : param == QLatin1String("category") ? QStringLiteral("f3") : QStringLiteral("f5");
    QVERIFY(dao.execPrepared(QStringLiteral("select id from table5 where ") + column + QStringLiteral(" = ?"),
                             {&criterion}));
    // value(0) is the binding of the single placeholder.
    QCOMPARE(dao.boundValues().values().value(0), bound);
}

void TestDaoBase::encodedColumnsHoldCodecText()
{
    TextDao dao;
    Text text;
    text.uid = 5;
    text.category = QStringLiteral("短篇类");
    text.usedCount = 3;
    const int id = dao.insert(&text);
    QVERIFY(id > 0);

    QSqlQuery raw(DbConn::database);
    // typeof(f5) shows the plain usedCount is stored as an SQLite integer, not text.
    QVERIFY(raw.exec(QStringLiteral("select id, f2, f3, f5, typeof(f5) from table5")));
    QVERIFY(raw.next());
    QCOMPARE(raw.value(0).toInt(), id);
    QCOMPARE(raw.value(1).toString(), TextScrambler().encode(QStringLiteral("5")));
    QCOMPARE(raw.value(2).toString(), TextScrambler().encode(QStringLiteral("短篇类")));
    QCOMPARE(raw.value(3).toInt(), 3);
    QCOMPARE(raw.value(4).toString(), QStringLiteral("integer"));

    // The criterion is given plain and encoded when bound against f3, and columnValue decodes it
    // again when read.
    ParamValuePair byCategory(QStringLiteral("category"), QStringLiteral("短篇类"));
    QVERIFY(dao.execPrepared(QStringLiteral("select * from table5 where f3 = ?"), {&byCategory}));
    QVERIFY(dao.next());
    QCOMPARE(dao.columnValue(QStringLiteral("category")), QStringLiteral("短篇类"));
}

void TestDaoBase::partialSelectKeepsConstructorValues()
{
    NodeDao dao;
    Node node;
    node.name = QStringLiteral("记忆训练");
    node.brief = QStringLiteral("stored brief");
    QVERIFY(dao.insert(&node) > 0);
    // Only id and f2 are selected.
    QVERIFY(dao.exec(QStringLiteral("select id, f2 from table6")));
    QVERIFY(dao.next());
    std::unique_ptr<Node> loaded(dao.recordToObject<Node>());
    QCOMPARE(loaded->name, QStringLiteral("记忆训练"));
    // brief was not selected, so it keeps the constructor's value: recordToObject sets only the
    // columns present in the row.
    QCOMPARE(loaded->brief, QStringLiteral("constructor brief"));
}

void TestDaoBase::boolReadsTrueOnlyForExactTrue_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << "true" << true;
    QTest::newRow("True") << "True" << false;
    QTest::newRow("1") << "1" << false;
    QTest::newRow("false") << "false" << false;
    QTest::newRow("empty") << "" << false;
}

void TestDaoBase::boolReadsTrueOnlyForExactTrue()
{
    QFETCH(QString, stored);
    QFETCH(bool, expected);
    NodeDao dao(true);
    QSqlQuery raw(DbConn::database);
    raw.prepare(QStringLiteral("insert into table6(f5) values(?)"));
    // Writes the encoded text straight into f5 without going through the DAO, so the stored string
    // is exactly the row's value.
    raw.addBindValue(TextScrambler().encode(stored));
    QVERIFY(raw.exec());
    QVERIFY(dao.exec(QStringLiteral("select * from table6")));
    QVERIFY(dao.next());
    std::unique_ptr<Node> loaded(dao.recordToObject<Node>());
    QCOMPARE(loaded->flag, expected);
}

void TestDaoBase::deleteById()
{
    NodeDao dao;
    Node node;
    const int first = dao.insert(&node);
    const int second = dao.insert(&node);
    QVERIFY(dao.deleteById(first));
    // Delete binds the id to a single placeholder.
    QCOMPARE(dao.lastQuery(), QStringLiteral("delete from table6 where id = ?"));
    QVERIFY(dao.exec(QStringLiteral("select id from table6")));
    QVERIFY(dao.next());
    QCOMPARE(dao.value(0).toInt(), second);
    QVERIFY(!dao.next());
}

void TestDaoBase::failedStatementRollsBackTransaction()
{
    NodeDao dao;
    NodeDao other;
    Node node;
    node.name = QStringLiteral("will be rolled back");
    QVERIFY(dao.beginTransaction());
    QVERIFY(dao.insert(&node) > 0);
    QVERIFY(other.insert(&node) > 0); // shares the transaction, cannot decide it
    // A failed statement marks the transaction, so endTransaction returns false and both inserts
    // are undone.
    QVERIFY(!dao.exec(QStringLiteral("select * from no_such_table")));
    QVERIFY(!dao.endTransaction());

    QVERIFY(dao.exec(QStringLiteral("select count(*) from table6")));
    QVERIFY(dao.next());
    QCOMPARE(dao.value(0).toInt(), 0);

    // A new transaction starts with no recorded errors and commits.
    QVERIFY(dao.beginTransaction());
    QVERIFY(dao.insert(&node) > 0);
    QVERIFY(dao.endTransaction());
    QVERIFY(dao.exec(QStringLiteral("select count(*) from table6")) && dao.next());
    QCOMPARE(dao.value(0).toInt(), 1);
}

void TestDaoBase::errorListIsClearedOnlyByBegin()
{
    NodeDao dao;
    QVERIFY(!dao.exec(QStringLiteral("select * from no_such_table")));
    QVERIFY(!dao.endTransaction()); // the error from before still counts
    QVERIFY(!dao.endTransaction()); // and ending does not clear it
    // Only beginTransaction clears the recorded error.
    QVERIFY(dao.beginTransaction());
    QVERIFY(dao.endTransaction());
}

void TestDaoBase::statementsFailCleanlyWithoutDatabase()
{
    // With the connection closed every statement fails without throwing: insert gives -2 and the
    // others give false.
    m_folder->closeDatabase();
    NodeDao dao;
    Node node;
    QCOMPARE(dao.insert(&node), -2);
    QVERIFY(!dao.update(&node));
    QVERIFY(!dao.deleteById(1));
    QVERIFY(!dao.exec(QStringLiteral("select * from table6")));
}

void TestDaoBase::lastErrorIsThatOfTheLastStatement()
{
    NodeDao dao;
    QVERIFY(!dao.exec(QStringLiteral("select * from no_such_table")));
    QVERIFY(dao.lastError().isValid());
    // A later statement that succeeds has no error, though the failure
    // still counts against the transaction.
    QVERIFY(dao.exec(QStringLiteral("select count(*) from table6")));
    // lastError reflects only the most recent statement.
    QVERIFY(!dao.lastError().isValid());
    QVERIFY(!dao.endTransaction());

    // A statement refused for want of an open connection reports that.
    m_folder->closeDatabase();
    QVERIFY(!dao.exec(QStringLiteral("select count(*) from table6")));
    QVERIFY(dao.lastError().isValid());
    // After the reopen the same statement runs again and its error clears.
    QVERIFY(m_folder->openDatabase());
    QVERIFY(dao.exec(QStringLiteral("select count(*) from table6")));
    QVERIFY(!dao.lastError().isValid());
}

QTEST_GUILESS_MAIN(TestDaoBase)
#include "tst_daobase.moc"
