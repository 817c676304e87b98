// The restart ends the calling process, so it runs in a child: this
// executable started again with RESTART_DIR set plays the trainer.
#include "AppConst.h"
#include "ProgramConfig.h"
#include "SingleInstance.h"
#include "TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char dirVariable[] = "RESTART_DIR";
const char generationVariable[] = "RESTART_GENERATION";
const QString mutexName = QStringLiteral("TrainingAppMutex");

void writeNote(const QString &dir, const QString &name, const QByteArray &text)
{
    writeFile(QDir(dir).filePath(name), text);
}

QByteArray readNote(const QString &dir, const QString &name)
{
    return readFile(QDir(dir).filePath(name));
}

int playTrainer(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString dir = qEnvironmentVariable(dirVariable);
    if (qEnvironmentVariableIsSet(generationVariable)) {
        // The instance the restart started: it must get the lock at once.
        SingleInstance guard(QDir::currentPath(), mutexName);
        writeNote(dir, QStringLiteral("restarted"),
                  QByteArray::number(QCoreApplication::applicationPid()) + (guard.tryAcquire() ? " locked" : " refused")
                      + " in " + QDir::currentPath().toUtf8());
        return 0;
    }
    qputenv(generationVariable, "1");
    ProgramConfig::load(dir);
    SingleInstance guard(dir, mutexName);
    if (!guard.tryAcquire())
        return 3;
    QWidget mainWindow;
    mainWindow.show();
    AppConst::mainWindow = &mainWindow;
    writeNote(dir, QStringLiteral("first"), QByteArray::number(QCoreApplication::applicationPid()));
    AppConst::restartApplication();
    // Never reached: the restart ends this process.
    writeNote(dir, QStringLiteral("afterRestart"), "ran on");
    return 4;
}

} // namespace

class TestAppConstRestart : public QObject
{
    Q_OBJECT

private slots:
    void restartEndsProcessAndStartsAFreshOne();
};

void TestAppConstRestart::restartEndsProcessAndStartsAFreshOne()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess trainer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(dirVariable), dir.path());
    trainer.setProcessEnvironment(env);
    trainer.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(trainer.waitForFinished(30000));
    QCOMPARE(trainer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(trainer.exitCode(), 0);

    const QByteArray firstPid = readNote(dir.path(), QStringLiteral("first"));
    QVERIFY(!firstPid.isEmpty());
    QVERIFY(readNote(dir.path(), QStringLiteral("afterRestart")).isEmpty());

    QTRY_VERIFY(!readNote(dir.path(), QStringLiteral("restarted")).isEmpty());
    const QList<QByteArray> restarted = readNote(dir.path(), QStringLiteral("restarted")).split(' ');
    QVERIFY(restarted.first() != firstPid);
    // The lock was free for the new instance, which runs in the program folder.
    QCOMPARE(restarted.at(1), QByteArray("locked"));
    QCOMPARE(restarted.mid(3).join(' '), QDir(dir.path()).canonicalPath().toUtf8());
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(dirVariable))
        return playTrainer(argc, argv);
    QApplication app(argc, argv);
    TestAppConstRestart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appconstrestart.moc"
