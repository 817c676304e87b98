/*
 * Runs the shell scripts screenshots-doder.sh and screenshots-update.sh from TOOLS_DIR against a
 * temporary build folder. A bin folder is put first on PATH, and its cmake and xvfb-run scripts
 * are found before any others. The first test seeds the build folder with the given files and lets
 * cmake append each call's arguments to the file named in CMAKE_LOG. It then compares those calls
 * after replacing the concrete paths with SOURCE and BUILD. The second test points TMPDIR at its
 * own temporary folder and checks that, once the update script returns, no process works under
 * that folder and it is empty.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// What the screenshot scripts run before their program: a build folder that
// is configured already is only built, never configured again. cmake and
// xvfb-run are stand-ins on PATH that write down how they were called.
class TestScreenshotScripts : public QObject
{
    Q_OBJECT

private slots:
    void configuresOnlyWhatIsNotConfigured_data();
    void configuresOnlyWhatIsNotConfigured();
    void updaterRunLeavesNoFolderBehind();
};

namespace {

// Writes text and gives the file owner read, write and execute. Returns false if the open, a full
// write or the permission change fails. With empty text it also creates the build folder's marker
// files.
bool writeScript(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Whether a process works in `folder` or below it.
bool inUse(const QString &folder)
{
    // Every directory under /proc is tried. An entry whose cwd link cannot be read yields an empty
    // string, which never matches.
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : processes) {
        const QString cwd = QFile::symLinkTarget(QStringLiteral("/proc/%1/cwd").arg(pid));
        // Appending '/' stops a sibling from matching: for folder /tmp/abc, a process in /tmp/abcd
        // is not counted.
        if (cwd == folder || cwd.startsWith(folder + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace

void TestScreenshotScripts::configuresOnlyWhatIsNotConfigured_data()
{
    QTest::addColumn<QStringList>("present");
    // The cmake calls, the folders named SOURCE and BUILD.
    QTest::addColumn<QStringList>("calls");

    // With CMakeCache.txt plus a generator file (build.ninja or Makefile), only the build call is
    // expected and there is no configure call.
    QTest::newRow("configured") << QStringList{QStringLiteral("CMakeCache.txt"), QStringLiteral("build.ninja")}
                                << QStringList{QStringLiteral("--build BUILD --target screenshots-doder")};
    QTest::newRow("configured for make") << QStringList{QStringLiteral("CMakeCache.txt"), QStringLiteral("Makefile")}
                                         << QStringList{QStringLiteral("--build BUILD --target screenshots-doder")};
    // An empty folder gets a configure call that asks for Ninja, then the build.
    QTest::newRow("empty folder") << QStringList()
                                  << QStringList{QStringLiteral("-S SOURCE -B BUILD -G Ninja"),
                                                 QStringLiteral("--build BUILD --target screenshots-doder")};
    // With only the cache present, the configure call is expected again but without -G Ninja.
    QTest::newRow("configure stopped half-way")
        << QStringList{QStringLiteral("CMakeCache.txt")}
        << QStringList{QStringLiteral("-S SOURCE -B BUILD"),
                       QStringLiteral("--build BUILD --target screenshots-doder")};
}

void TestScreenshotScripts::configuresOnlyWhatIsNotConfigured()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, calls);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QDir dir(work.path());
    QVERIFY(dir.mkpath(QStringLiteral("bin")) && dir.mkpath(QStringLiteral("build")));
    for (const QString &name : present)
        QVERIFY(writeScript(dir.filePath(QStringLiteral("build/") + name), QByteArray()));
    const QString log = dir.filePath(QStringLiteral("cmake.log"));
    // cmake appends its whole argument list as one line to the file named in CMAKE_LOG, so each
    // call becomes one log line in call order.
    QVERIFY(writeScript(dir.filePath(QStringLiteral("bin/cmake")), "#!/bin/sh\necho \"$*\" >> \"$CMAKE_LOG\"\n"));
    // xvfb-run exits 0 at once, so no screenshot program is started in this test.
    QVERIFY(writeScript(dir.filePath(QStringLiteral("bin/xvfb-run")), "#!/bin/sh\nexit 0\n"));

    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // bin goes first on PATH, so the script finds these cmake and xvfb-run scripts before any
    // installed ones.
    environment.insert(QStringLiteral("PATH"), dir.filePath(QStringLiteral("bin")) + QLatin1Char(':')
                                                   + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("CMAKE_LOG"), log);
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral("sh"), {QStringLiteral(TOOLS_DIR "/screenshots-doder.sh"),
                                        dir.filePath(QStringLiteral("build")), dir.filePath(QStringLiteral("out"))});
    QVERIFY(script.waitForFinished(20000));
    QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0,
             script.readAllStandardError().constData());

    QFile written(log);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The source folder is TOOLS_DIR's parent. cleanPath removes the "..", so it matches an
    // absolute path; for example /src/tools/.. becomes /src.
    const QString source = QDir::cleanPath(QStringLiteral(TOOLS_DIR "/.."));
    // The build path is replaced before the source path. If the build folder lay inside the source
    // folder, the other order would turn /src/b into SOURCE/b and the build path would never
    // match.
    const QString made = QString::fromUtf8(written.readAll())
                             .replace(dir.filePath(QStringLiteral("build")), QStringLiteral("BUILD"))
                             .replace(source, QStringLiteral("SOURCE"));
    // SkipEmptyParts drops the empty piece after the final newline. The order of the calls is
    // compared as well.
    QCOMPARE(made.split(QLatin1Char('\n'), Qt::SkipEmptyParts), calls);
}

void TestScreenshotScripts::updaterRunLeavesNoFolderBehind()
{
    QTemporaryDir work;
    QTemporaryDir temporary;
    QVERIFY(work.isValid() && temporary.isValid());
    const QDir dir(work.path());
    QVERIFY(dir.mkpath(QStringLiteral("bin")) && dir.mkpath(QStringLiteral("build")));
    // Together with build.ninja on the next line, this makes a build folder that is already
    // configured, so only the build step is expected.
    QVERIFY(writeScript(dir.filePath(QStringLiteral("build/CMakeCache.txt")), QByteArray()));
    QVERIFY(writeScript(dir.filePath(QStringLiteral("build/build.ninja")), QByteArray()));
    // This cmake does nothing and succeeds, so this test looks only at what xvfb-run leaves
    // behind.
    QVERIFY(writeScript(dir.filePath(QStringLiteral("bin/cmake")), "#!/bin/sh\nexit 0\n"));
    // The program as the updater leaves it: its throw-away folder under the
    // temporary folder, and the hand-over script started there, still
    // writing after the program has ended.
    QVERIFY(writeScript(dir.filePath(QStringLiteral("bin/xvfb-run")),
                        "#!/bin/sh\n"
                        "program=$(mktemp -d)\n"
                        "cd \"$program\"\n"
                        "(sleep 1; mkdir -p temp; echo installed > update.xml) </dev/null >/dev/null 2>&1 &\n"
                        "exit 0\n"));

    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), dir.filePath(QStringLiteral("bin")) + QLatin1Char(':')
                                                   + environment.value(QStringLiteral("PATH")));
    // TMPDIR steers mktemp -d into the test's own temporary folder, so anything left behind shows
    // up there rather than in the system one.
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral("sh"), {QStringLiteral(TOOLS_DIR "/screenshots-update.sh"),
                                        dir.filePath(QStringLiteral("build")), dir.filePath(QStringLiteral("out"))});
    QVERIFY(script.waitForFinished(30000));
    QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0,
             script.readAllStandardError().constData());

    // Nothing works in the temporary folder any more, and nothing is left.
    QVERIFY(!inUse(temporary.path()));
    // The background job only writes after sleeping one second, so an empty folder alone could
    // just mean the check came too early. The inUse check above rules that out. Hidden is included
    // so a leftover dot entry also fails, and the failure message lists every name still there.
    const QStringList left = QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

QTEST_GUILESS_MAIN(TestScreenshotScripts)
#include "tst_screenshotscripts.moc"
