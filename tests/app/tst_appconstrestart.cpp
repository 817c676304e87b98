// The restart ends the calling process, so it runs in a child: this
// executable started again with RESTART_DIR set plays the trainer.
#include "AppConst.h"
#include "ProgramConfig.h"
#include "ScriptedPrompter.h"
#include "SingleInstance.h"
#include "TestFiles.h"
#include "Workers.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <utility>

namespace {

const char dirVariable[] = "RESTART_DIR";
const char generationVariable[] = "RESTART_GENERATION";
// The worker running when the restart is asked for: none, "stops" (looks at
// stopping()) or "never stops".
const char jobVariable[] = "RESTART_JOB";
const QString mutexName = QStringLiteral("TrainingAppMutex");

void writeNote(const QString &dir, const QString &name, const QByteArray &text)
{
    writeFile(QDir(dir).filePath(name), text);
}

QByteArray readNote(const QString &dir, const QString &name)
{
    return readFile(QDir(dir).filePath(name));
}

// The turns a job took, counted while it runs.
std::atomic<int> s_turns{0};

// Notes the box's title and text, and how many turns the job had taken when
// it came: the process ends right after the box.
class NotingPrompter : public ScriptedPrompter
{
public:
    explicit NotingPrompter(QString dir)
        : m_dir(std::move(dir))
    {
    }

    int showMessage(const Message &message) override
    {
        writeNote(m_dir, QStringLiteral("box"),
                  QByteArray::number(s_turns.load()) + '\n' + message.title.toUtf8() + '\n' + message.text.toUtf8());
        return ScriptedPrompter::showMessage(message);
    }

private:
    QString m_dir;
};

void startJob(const QByteArray &kind)
{
    if (kind.isEmpty())
        return;
    const bool looks = kind == "stops";
    Workers::run([looks] {
        while (!(looks && Workers::stopping())) {
            ++s_turns;
            QThread::msleep(1);
        }
    });
    while (s_turns.load() == 0)
        QThread::msleep(1);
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
    NotingPrompter prompter(dir);
    startJob(qgetenv(jobVariable));
    writeNote(dir, QStringLiteral("turnsAtRestart"), QByteArray::number(s_turns.load()));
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
    void restartEndsProcessAndStartsAFreshOne_data();
    void restartEndsProcessAndStartsAFreshOne();
};

void TestAppConstRestart::restartEndsProcessAndStartsAFreshOne_data()
{
    QTest::addColumn<QByteArray>("job");
    QTest::addColumn<bool>("restarts");
    QTest::newRow("no worker") << QByteArray() << true;
    QTest::newRow("a job that stops when asked") << QByteArray("stops") << true;
    // Waited for the bound of the process's end, then said, and no second
    // trainer started beside one whose job still writes.
    QTest::newRow("a job that never looks at stopping") << QByteArray("never stops") << false;
}

void TestAppConstRestart::restartEndsProcessAndStartsAFreshOne()
{
    QFETCH(QByteArray, job);
    QFETCH(bool, restarts);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess trainer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(dirVariable), dir.path());
    env.insert(QString::fromLatin1(jobVariable), QString::fromLatin1(job));
    trainer.setProcessEnvironment(env);
    trainer.start(QCoreApplication::applicationFilePath(), QStringList());
    // Only a hang guard: well past the bound the restart waits.
    QVERIFY(trainer.waitForFinished(5 * Workers::endBoundMs));
    QCOMPARE(trainer.exitStatus(), QProcess::NormalExit);

    const QByteArray firstPid = readNote(dir.path(), QStringLiteral("first"));
    QVERIFY(!firstPid.isEmpty());
    QVERIFY(readNote(dir.path(), QStringLiteral("afterRestart")).isEmpty());
    const QByteArray box = readNote(dir.path(), QStringLiteral("box"));

    if (!restarts) {
        QCOMPARE(trainer.exitCode(), EXIT_FAILURE);
        const QList<QByteArray> lines = box.split('\n');
        QVERIFY2(lines.size() > 2, box.constData());
        // The job was still turning when the box came: the wait gave up,
        // rather than seeing it end.
        QVERIFY2(lines.at(0).toInt() > readNote(dir.path(), QStringLiteral("turnsAtRestart")).toInt(), box.constData());
        QCOMPARE(QString::fromUtf8(lines.at(1)), QStringLiteral("温馨提示"));
        const QString text = QString::fromUtf8(lines.mid(2).join('\n'));
        // The bound it waited, in seconds, and that nothing saved is lost.
        QVERIFY2(text.contains(QStringLiteral("%1秒内未能停止").arg(Workers::endBoundMs / 1000))
                     && text.contains(QStringLiteral("不会丢失")),
                 qPrintable(text));
        return;
    }
    QCOMPARE(trainer.exitCode(), 0);
    QVERIFY2(box.isEmpty(), box.constData());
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
