#include "AppConst.h"
#include "CheckUpdateWindow.h"
#include "ChildRun.h"
#include "DbConn.h"
#include "ScriptedPrompter.h"
#include "SoapXmlDocument.h"
#include "Startup.h"
#include "TempProgramFolder.h"
#include "User.h"
#include "UserService.h"
#include "WaitingWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QSqlQuery>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <memory>

// The process ends by exit() while a worker reads or stores a courseware
// package, as Qt's X11 plug-in ends it when the display connection breaks:
// the exit handlers free what the workers use (the cipher library's state,
// the SQL connection registry, statics), so the workers must have stopped
// before them. Each cut runs in a child of its own.
class TestExitDuringStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exitCutsTheStore_data();
    void exitCutsTheStore();
    void cleanupTestCase();

private:
    // How long reading and storing the package took, in a child that was
    // not cut: the cuts are spread over it, however busy the machine.
    int m_readMs = 0;
    int m_storeMs = 0;
    int m_cutsWhileWorking = 0;
};

namespace {

// The articles of the package: enough that reading and storing it take the
// workers a while, so that the cuts land inside either.
constexpr int articleCount = 3000;
constexpr int exitCode = 7;

QString packageText()
{
    QString text = QStringLiteral("<resultXml><success>TRUE</success><tip/><NewDataSet>"
                                  "<TestArticle><ID>1</ID><Category>测试类</Category><Content>测试正文</Content></TestArticle>"
                                  "<Questions><ArticleID>1</ArticleID><QuestionType>1</QuestionType>"
                                  "<Question>问</Question><Option1>甲</Option1></Questions>");
    const QString body = QStringLiteral("速读训练的文章正文，").repeated(60);
    for (int i = 2; i <= articleCount; ++i)
        text += QStringLiteral("<ReadArticle><ID>%1</ID><Category>阅读类</Category><Content>%2</Content></ReadArticle>")
                    .arg(i)
                    .arg(body);
    text += QStringLiteral("<UserInfo><UserID>newbie</UserID><UserNameCN>新人</UserNameCN></UserInfo>"
                           "</NewDataSet></resultXml>");
    return text;
}

// Ends the process by exit() once the delay has passed from the start of a
// stage, and says first whether a worker was still at work then.
void cutAfter(int delayMs)
{
    QTimer::singleShot(delayMs, qApp, [] {
        const bool working = QThreadPool::globalInstance()->activeThreadCount() > 0;
        std::printf("CUT|%d\n", working ? 1 : 0);
        std::exit(exitCode);
    });
}

// Hands the store's stage start to `started` when the note of the store
// shows; the store begins after the note's pause of 100 ms.
class StoreNoteWatcher : public QObject
{
public:
    std::function<void()> started;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !started)
            return false;
        auto *note = qobject_cast<WaitingWindow *>(watched);
        const auto *label = note ? note->findChild<QLabel *>(QStringLiteral("textLabel")) : nullptr;
        if (label && label->text().startsWith(QStringLiteral("正在处理课件资料"))) {
            started();
            started = nullptr;
        }
        return false;
    }
};

// The child: reads and stores the package in the program folder, as the
// first login does, and is ended by exit() in the stage named, delayMs into
// it; with the stage "none", it is not cut and says how long each stage took.
int storeAndCut(const QString &folder, const QString &stage, int delayMs)
{
    Startup::prepareProgramFolder(folder);
    DbConn::open();
    if (!DbConn::database.isOpen())
        return 2;
    ScriptedPrompter prompter;
    AppConst::currentUser = nullptr;
    StoreNoteWatcher watcher;
    qApp->installEventFilter(&watcher);
    QElapsedTimer elapsed;
    qint64 readMs = -1;
    if (stage == QLatin1String("store"))
        watcher.started = [delayMs] { cutAfter(100 + delayMs); };
    else if (stage == QLatin1String("read"))
        cutAfter(delayMs);
    else
        watcher.started = [&] { readMs = elapsed.restart(); };
    SoapXmlDocument reply(packageText(), SoapXmlDocument::DataSetForm::wholeText());
    QPointer<CheckUpdateWindow> window = new CheckUpdateWindow(QStringLiteral("newbie"), QStringLiteral("secret"));
    elapsed.start();
    window->handleDownloadResult(&reply);
    // Stored before the cut came: ended the same way.
    std::printf("DONE|%lld|%lld\n", readMs, elapsed.elapsed() - 100);
    std::exit(exitCode);
}

int count(const QString &sql)
{
    QSqlQuery query(DbConn::database);
    return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
}

// What the open store holds of the package, said; empty when it holds all
// of it or nothing, as one transaction leaves it.
QString partOfThePackage()
{
    const int articles = count(QStringLiteral("select count(*) from table5"));
    const std::unique_ptr<User> user(UserService().getUserByAccount(QStringLiteral("newbie")));
    const int users = user ? 1 : 0;
    if ((articles == 0 && users == 0) || (articles == articleCount && users == 1))
        return QString();
    return QStringLiteral("%1 articles, %2 users").arg(articles).arg(users);
}

// For a store cut from outside (tools/lost-display.sh): says "WHOLE",
// "NOTHING" or what part of the package the folder's store holds.
int sayWhatIsStored(const QString &folder)
{
    Startup::prepareProgramFolder(folder);
    DbConn::open();
    if (!DbConn::database.isOpen())
        return 2;
    const QString part = partOfThePackage();
    const bool stored = count(QStringLiteral("select count(*) from table5")) > 0;
    std::printf("%s\n", qPrintable(!part.isEmpty() ? part : stored ? QStringLiteral("WHOLE") : QStringLiteral("NOTHING")));
    DbConn::close();
    return part.isEmpty() ? 0 : 1;
}

} // namespace

void TestExitDuringStore::initTestCase()
{
    TempProgramFolder folder;
    QVERIFY(folder.openDatabase());
    folder.closeDatabase();
    const ChildRun run = ChildRun::ofThisProgram({QStringLiteral("--cut"), folder.path(), QStringLiteral("none"),
                                                  QStringLiteral("0")}, 90000);
    QVERIFY2(run.ended, "the child crashed or hung");
    const QList<QByteArray> fields = run.output.trimmed().split('|');
    QCOMPARE(fields.value(0), QByteArray("DONE"));
    m_readMs = fields.value(1).toInt();
    m_storeMs = fields.value(2).toInt();
    qInfo("read in %d ms, stored in %d ms", m_readMs, m_storeMs);
    QVERIFY(m_readMs >= 0 && m_storeMs > 0);
}

void TestExitDuringStore::exitCutsTheStore_data()
{
    // Parts of the stage's length: the last ones come after its end.
    QTest::addColumn<QString>("stage");
    QTest::addColumn<int>("percent");
    for (const int percent : {0, 25, 50, 75})
        QTest::addRow("reading, %d %% in", percent) << QStringLiteral("read") << percent;
    for (int percent = 0; percent <= 120; percent += 8)
        QTest::addRow("storing, %d %% in", percent) << QStringLiteral("store") << percent;
}

void TestExitDuringStore::exitCutsTheStore()
{
    QFETCH(QString, stage);
    QFETCH(int, percent);
    const int delayMs = (stage == QLatin1String("read") ? m_readMs : m_storeMs) * percent / 100;
    TempProgramFolder folder;
    QVERIFY(folder.openDatabase());
    folder.closeDatabase();

    const ChildRun run =
        ChildRun::ofThisProgram({QStringLiteral("--cut"), folder.path(), stage, QString::number(delayMs)}, 90000);
    QVERIFY2(run.ended, "the child crashed or hung");
    QCOMPARE(run.exitCode, exitCode);
    if (run.output.startsWith("CUT|1"))
        ++m_cutsWhileWorking;

    // Whole or nothing: the store is one transaction.
    QVERIFY(folder.openDatabase());
    const QString part = partOfThePackage();
    QVERIFY2(part.isEmpty(), qPrintable(part));
    qInfo("%s: %s", run.output.trimmed().constData(),
          count(QStringLiteral("select count(*) from table5")) ? "stored whole" : "nothing stored");
}

void TestExitDuringStore::cleanupTestCase()
{
    // Otherwise nothing was cut while a worker ran.
    QVERIFY(m_cutsWhileWorking > 0);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--cut") == 0)
        return storeAndCut(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]), atoi(argv[4]));
    if (argc == 3 && qstrcmp(argv[1], "--stored") == 0)
        return sayWhatIsStored(QString::fromLocal8Bit(argv[2]));
    TestExitDuringStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exitduringstore.moc"
