#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

// The run command's demo of the updater: the local list is written once, so
// that an installed update is not offered again at the next run.
class TestUpdateDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listWrittenOnceIniEveryTime();

private:
    bool runDemo(const QString &url);

    QTemporaryDir m_build;
};

void TestUpdateDemo::initTestCase()
{
    QVERIFY(m_build.isValid());
    QVERIFY(QDir(m_build.path()).mkpath(QStringLiteral("program")));
    QVERIFY(QDir(m_build.path()).mkpath(QStringLiteral("tools/scramble")));
    QVERIFY(QFile::link(QStringLiteral(SCRAMBLE_PATH), m_build.filePath(QStringLiteral("tools/scramble/scramble"))));
}

bool TestUpdateDemo::runDemo(const QString &url)
{
    QProcess demo;
    demo.start(QStringLiteral("sh"), {QStringLiteral(UPDATE_DEMO), m_build.path(), QStringLiteral(SEED_UPDATES), url});
    if (!demo.waitForFinished(20000) || demo.exitStatus() != QProcess::NormalExit || demo.exitCode() != 0) {
        qWarning() << demo.readAllStandardError();
        return false;
    }
    return true;
}

void TestUpdateDemo::listWrittenOnceIniEveryTime()
{
    const QString list = m_build.filePath(QStringLiteral("program/update.xml"));
    const QString ini = m_build.filePath(QStringLiteral("program/update.ini"));
    QVERIFY(runDemo(QStringLiteral("http://127.0.0.1:8765/update/list")));
    const QString first = QTextCodec::codecForName("GBK")->toUnicode(readFile(list));
    // Every file of the service's update folder but the one in "资料": that
    // one is offered.
    QVERIFY2(first.contains(QStringLiteral("|update.sh")) && first.contains(QStringLiteral("|版本.txt")),
             qPrintable(first));
    QVERIFY(!first.contains(QStringLiteral("资料")));
    const QByteArray firstIni = readFile(ini);
    QVERIFY(!firstIni.isEmpty());

    // The update installed: update.sh has recorded the new file.
    const QByteArray installed = readFile(list) + "\x1e" + "0123456789abcdef|"
        + QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("资料/更新说明.txt"));
    QVERIFY(writeFile(list, installed));
    QVERIFY(runDemo(QStringLiteral("http://127.0.0.1:9876/update/list")));
    QCOMPARE(readFile(list), installed);
    // The settings follow the service's address of this run.
    QVERIFY(readFile(ini) != firstIni);
}

QTEST_GUILESS_MAIN(TestUpdateDemo)
#include "tst_updatedemo.moc"
