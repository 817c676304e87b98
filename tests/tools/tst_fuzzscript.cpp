#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// What the fuzz command builds with: JOBS limits the build as it does for
// the build command, and a JOBS that is no positive number stops it before
// anything is installed or built. The command runs from a copy of its own
// in a folder of the test's, beside stand-ins of the installer and cmake
// that write down how they were called.
class TestFuzzScript : public QObject
{
    Q_OBJECT

private slots:
    void jobsLimitTheBuild_data();
    void jobsLimitTheBuild();
};

namespace {

bool writeFile(const QString &path, const QByteArray &text, bool executable)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return !executable || file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

void TestFuzzScript::jobsLimitTheBuild_data()
{
    QTest::addColumn<QString>("jobs"); // null: not set
    QTest::addColumn<int>("exitCode");
    // The build's cmake call; empty when nothing may run.
    QTest::addColumn<QString>("build");
    const QString plain = QStringLiteral("--build build-fuzz --target fuzz_one");
    QTest::newRow("not set") << QString() << 1 << plain;
    QTest::newRow("empty") << QStringLiteral("") << 1 << plain;
    QTest::newRow("3") << QStringLiteral("3") << 1 << plain + QStringLiteral(" -j 3");
    QTest::newRow("0") << QStringLiteral("0") << 2 << QString();
    QTest::newRow("00, no limit to ninja") << QStringLiteral("00") << 2 << QString();
    QTest::newRow("-1") << QStringLiteral("-1") << 2 << QString();
    QTest::newRow("two") << QStringLiteral("two") << 2 << QString();
    QTest::newRow("2 4") << QStringLiteral("2 4") << 2 << QString();
}

void TestFuzzScript::jobsLimitTheBuild()
{
    QFETCH(QString, jobs);
    QFETCH(int, exitCode);
    QFETCH(QString, build);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QDir dir(work.path());
    QVERIFY(dir.mkpath(QStringLiteral("bin")) && dir.mkpath(QStringLiteral("tools"))
            && dir.mkpath(QStringLiteral("fuzz/corpus/one")));
    QVERIFY(QFile::copy(QStringLiteral(FUZZ_SCRIPT), dir.filePath(QStringLiteral("tools/fuzz.sh"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("fuzz/corpus/one/seed")), "seed", false));
    const QString installs = dir.filePath(QStringLiteral("install.log"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("tools/install-missing.sh")),
                      "install_missing() { echo \"$*\" >> \"$INSTALL_LOG\"; }\n", false));
    const QString calls = dir.filePath(QStringLiteral("cmake.log"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("bin/cmake")), "#!/bin/sh\necho \"$*\" >> \"$CMAKE_LOG\"\n", true));

    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), dir.filePath(QStringLiteral("bin")) + QLatin1Char(':')
                                                   + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("CMAKE_LOG"), calls);
    environment.insert(QStringLiteral("INSTALL_LOG"), installs);
    environment.remove(QStringLiteral("JOBS"));
    if (!jobs.isNull())
        environment.insert(QStringLiteral("JOBS"), jobs);
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral("bash"), {dir.filePath(QStringLiteral("tools/fuzz.sh")), QStringLiteral("1")});
    QVERIFY(script.waitForFinished(30000));
    const QByteArray said = script.readAllStandardError();
    // The built target is a stand-in's nothing: its run fails, and so does
    // the command, after the build.
    QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == exitCode, said.constData());

    const QStringList made = linesOf(calls);
    if (build.isEmpty()) {
        QVERIFY2(said.contains("JOBS must be a positive number"), said.constData());
        QVERIFY2(made.isEmpty(), qPrintable(made.join(QLatin1Char('\n'))));
        QVERIFY(linesOf(installs).isEmpty());
        return;
    }
    QCOMPARE(made.size(), 2);
    QVERIFY(made.first().startsWith(QStringLiteral("-S . -B build-fuzz")));
    QCOMPARE(made.last(), build);
}

QTEST_GUILESS_MAIN(TestFuzzScript)
#include "tst_fuzzscript.moc"
