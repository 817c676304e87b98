/*
 * Tests the proxy settings dialog that NetConfig::confirm opens. A ScriptedPrompter answers each
 * exec() and records every message box, and a TempProgramFolder gives each test a fresh settings
 * file; both are built in init() and dropped in cleanup(). fillAndPress scripts the usual answer:
 * it records what the dialog showed, fills the check box and the four fields, and presses a
 * button. Tests then read the PROXY group back through ProgramConfig or AppConst. Two process-wide
 * hooks, ConfigFileScan's read watch and ConfigFileLock's wait, are set by some tests and put back
 * in cleanup() so that no setting carries into the next test.
 */
#include "AppConst.h"
#include "ConfigFileLock.h"
#include "ConfigFileScan.h"
#include "NetConfig.h"
#include "NetErrorBox.h"
#include "ProgramConfig.h"
#include "ScriptedPrompter.h"
#include "Startup.h"
#include "TempProgramFolder.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Reads through ProgramConfig; for a key that is absent the QVariant is invalid, which the tests
// check with isValid().
QVariant config(const char *key)
{
    return ProgramConfig::value(QString::fromLatin1(key));
}

// What the dialog showed when it opened.
struct Shown
{
    bool checked = false;
    bool groupHidden = false;
    // In dialog order: host, port, user, password.
    QStringList fields;
    QLineEdit::EchoMode passwordEcho = QLineEdit::Normal;
};

// Answers the next exec() of a NetConfig: records what it showed, then
// sets the box and the four fields (a null text leaves a field as it is)
// and presses the given button.
void fillAndPress(ScriptedPrompter &prompter, Shown *shown, bool checked, const QStringList &fields,
                  const QString &button = QStringLiteral("okButton"))
{
    // The lambda captures by value so that it still holds the fields when exec() runs later,
    // inside confirm(). It returns whatever result the dialog holds after the click.
    prompter.answerExec([=](QDialog *dialog) {
        auto *box = dialog->findChild<QCheckBox *>(QStringLiteral("proxyCheckBox"));
        const QStringList names{QStringLiteral("hostEdit"), QStringLiteral("portEdit"), QStringLiteral("userEdit"),
                                QStringLiteral("pwdEdit")};
        // Recorded before anything is changed, so shown describes the dialog as it opened.
        if (shown) {
            shown->checked = box->isChecked();
            shown->groupHidden = dialog->findChild<QGroupBox *>(QStringLiteral("proxyGroup"))->isHidden();
            for (const QString &name : names)
                shown->fields << dialog->findChild<QLineEdit *>(name)->text();
            shown->passwordEcho = dialog->findChild<QLineEdit *>(QStringLiteral("pwdEdit"))->echoMode();
        }
        box->setChecked(checked);
        // The list may hold fewer than four entries. A null QString leaves a field as it is, but
        // an empty non-null one clears it, so a port of "" really empties the port field.
        for (int i = 0; i < names.size() && i < fields.size(); ++i) {
            if (!fields.at(i).isNull())
                dialog->findChild<QLineEdit *>(names.at(i))->setText(fields.at(i));
        }
        dialog->findChild<QPushButton *>(button)->click();
        return dialog->result();
    });
}

// Reads of the settings file on the window's thread, from when the watch is
// set.
QAtomicInt windowThreadReads;

void countWindowThreadRead(const QString &)
{
    // Only reads on the main thread count; reads made on worker threads are ignored.
    if (QThread::currentThread() == qApp->thread())
        windowThreadReads.ref();
}

} // namespace

class TestNetConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundTrip();
    void absentEnableShowsTheBoxUnchecked();
    void proxyWithoutHostOrPortIsRefused_data();
    void proxyWithoutHostOrPortIsRefused();
    void uncheckedWritesOnlyEnable();
    void cancelWritesNothing();
    void confirmFreesTheDialog();
    void manualUpdateStartsOnlyWhenAccepted();
    void errorBoxes();
    void storeThatFailsIsSaid();
    void writeBesideLongLineKeepsTheWindowTurning();
    void windowReadsNotTheFileAfterTheStore_data();
    void windowReadsNotTheFileAfterTheStore();
    void lockNeverLetGoIsSaidWhileTheWindowTurns();
    void keyboardAlone();

private:
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void TestNetConfig::init()
{
    // A new folder and prompter for each test, so no settings or scripted answers are left over
    // from the one before.
    m_folder = std::make_unique<TempProgramFolder>();
    m_prompter = std::make_unique<ScriptedPrompter>();
}

void TestNetConfig::cleanup()
{
    // The hooks are reset before the folder goes away, so a hook cannot outlive the test that set
    // it.
    ConfigFileScan::setReadWatch(nullptr);
    ConfigFileLock::setWait(ConfigFileLock::defaultWait());
    m_prompter.reset();
    m_folder.reset();
}

void TestNetConfig::roundTrip()
{
    Shown first;
    // The values carry spaces at both ends; they are stored trimmed, while the space inside the
    // password is kept.
    fillAndPress(*m_prompter, &first, true,
                 {QStringLiteral(" proxy.example.com "), QStringLiteral(" 8080 "), QStringLiteral(" user "),
                  QStringLiteral(" pass word ")});
    QVERIFY(NetConfig::confirm(nullptr));
    QCOMPARE(config("PROXY/Enable").toInt(), 1);
    QCOMPARE(config("PROXY/Host").toString(), QStringLiteral("proxy.example.com"));
    QCOMPARE(config("PROXY/Port").toString(), QStringLiteral("8080"));
    QCOMPARE(config("PROXY/User").toString(), QStringLiteral("user"));
    QCOMPARE(config("PROXY/Pwd").toString(), QStringLiteral("pass word"));
    QCOMPARE(first.passwordEcho, QLineEdit::Password);

    Shown second;
    // An empty list leaves every field as loaded, so second.fields shows what the dialog read back
    // from the store.
    fillAndPress(*m_prompter, &second, true, {});
    QVERIFY(NetConfig::confirm(nullptr));
    QVERIFY(second.checked);
    QVERIFY(!second.groupHidden);
    QCOMPARE(second.fields, (QStringList{QStringLiteral("proxy.example.com"), QStringLiteral("8080"),
                                         QStringLiteral("user"), QStringLiteral("pass word")}));
    // Neither group nor others may read the file, because it holds the password.
    QCOMPARE(QFile::permissions(ProgramConfig::filePath()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
}

void TestNetConfig::absentEnableShowsTheBoxUnchecked()
{
    // A host is stored without Enable: the box opens unchecked with its group hidden, yet the host
    // field is still filled.
    ProgramConfig::setValue(QStringLiteral("PROXY/Host"), QStringLiteral("kept.example.com"));
    Shown shown;
    fillAndPress(*m_prompter, &shown, false, {});
    QVERIFY(NetConfig::confirm(nullptr));
    QVERIFY(!shown.checked);
    QVERIFY(shown.groupHidden);
    QCOMPARE(shown.fields.first(), QStringLiteral("kept.example.com"));
}

void TestNetConfig::proxyWithoutHostOrPortIsRefused_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    // A host of spaces counts as empty, just like the empty port.
    QTest::newRow("blank host") << "   " << "80";
    QTest::newRow("empty port") << "proxy" << "";
}

void TestNetConfig::proxyWithoutHostOrPortIsRefused()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    fillAndPress(*m_prompter, nullptr, true, {host, port, QString(), QString()});
    // Answers the warning box with its first button; confirm() then reports false and nothing
    // under PROXY is written.
    m_prompter->answer(0);
    QVERIFY(!NetConfig::confirm(nullptr));
    QCOMPARE(m_prompter->titles(), QStringList{QStringLiteral("温馨提示")});
    QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("代理服务器的“主机”和“端口”不能为空！")});
    QVERIFY(!config("PROXY/Enable").isValid());
    QVERIFY(!config("PROXY/Host").isValid());
}

void TestNetConfig::uncheckedWritesOnlyEnable()
{
    ProgramConfig::setValue(QStringLiteral("PROXY/Enable"), 1);
    ProgramConfig::setValue(QStringLiteral("PROXY/Host"), QStringLiteral("old.example.com"));
    ProgramConfig::setValue(QStringLiteral("PROXY/Port"), QStringLiteral("3128"));
    // With the box unchecked, only Enable=0 is stored; the host and port typed in are thrown away
    // and the old ones stay.
    fillAndPress(*m_prompter, nullptr, false, {QStringLiteral("typed.example.com"), QStringLiteral("1")});
    QVERIFY(NetConfig::confirm(nullptr));
    QCOMPARE(config("PROXY/Enable").toInt(), 0);
    QCOMPARE(config("PROXY/Host").toString(), QStringLiteral("old.example.com"));
    QCOMPARE(config("PROXY/Port").toString(), QStringLiteral("3128"));
}

void TestNetConfig::cancelWritesNothing()
{
    fillAndPress(*m_prompter, nullptr, true, {QStringLiteral("h"), QStringLiteral("1")}, QStringLiteral("cancelButton"));
    QVERIFY(!NetConfig::confirm(nullptr));
    QVERIFY(!config("PROXY/Enable").isValid());
}

void TestNetConfig::confirmFreesTheDialog()
{
    // QPointer turns null once the dialog is deleted. The dialog is still there after confirm()
    // and gone only after DeferredDelete events are delivered, so confirm() frees it with
    // deleteLater rather than at once.
    QPointer<QDialog> seen;
    m_prompter->answerExec([&](QDialog *dialog) {
        seen = dialog;
        return int(QDialog::Accepted);
    });
    QVERIFY(NetConfig::confirm(nullptr));
    QVERIFY(!seen.isNull()); // a scripted exec() closes nothing
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(seen.isNull());
}

void TestNetConfig::manualUpdateStartsOnlyWhenAccepted()
{
    Startup startup; // installs the network-settings gate
    const QString marker = m_folder->filePath(QStringLiteral("started"));
    // The script writes the number of arguments it got into "started"; the marker path lies in the
    // folder, so the script must run with the folder as its working directory.
    QVERIFY(writeFile(m_folder->filePath(QStringLiteral("Update")),
                      "#!/bin/sh\necho \"$#\" > started\n", true));

    // A rejected dialog makes startUpdate fail without running the script.
    m_prompter->answerExec(QDialog::Rejected);
    QVERIFY(!AppConst::startUpdate(false));
    QCOMPARE(m_prompter->execCount(), 1);

    fillAndPress(*m_prompter, nullptr, false, {});
    // The script runs as a separate process, so the checks below poll with QTRY until its file
    // appears.
    QVERIFY(AppConst::startUpdate(false));
    QTRY_VERIFY(QFile::exists(marker));
    QTRY_COMPARE(readFile(marker).trimmed(), QByteArray("0")); // manual mode: no argument
    // Each startUpdate opened the dialog exactly once.
    QCOMPARE(m_prompter->execCount(), 2);
}

void TestNetConfig::errorBoxes()
{
    // The message boxes are plain text, so the markup in the detail appears literally inside the
    // parentheses, as the expected ending shows.
    NetErrorBox::showFault(nullptr, QStringLiteral("<b>x</b>"));
    NetErrorBox::showNoReply(nullptr);
    const QList<Prompter::Message> messages = m_prompter->messages();
    QCOMPARE(messages.size(), 2);
    for (const Prompter::Message &m : messages) {
        QCOMPARE(m.title, QStringLiteral("联网错误"));
        QCOMPARE(m.icon, Prompter::Critical);
        QCOMPARE(m.buttons, QStringList{QStringLiteral("确定")});
        QVERIFY(m.plainText);
        QVERIFY(m.text.startsWith(QStringLiteral("联网失败！请确认您的电脑已经连接互联网！\n")));
    }
    QVERIFY(messages.first().text.endsWith(QStringLiteral("如果使用代理服务器，请检查代理服务器设置。\n（<b>x</b>）")));
    QVERIFY(messages.last().text.endsWith(QStringLiteral("如果使用代理服务器，请检查代理服务器设置。#1")));
}

void TestNetConfig::storeThatFailsIsSaid()
{
    // A folder in the file's place: nothing can be stored there.
    QVERIFY(QFile::remove(ProgramConfig::filePath()));
    // A directory stands where the settings file was, so any attempt to store there fails.
    QVERIFY(QDir().mkdir(ProgramConfig::filePath()));
    fillAndPress(*m_prompter, nullptr, true, {QStringLiteral("proxy.example.com"), QStringLiteral("8080")});
    // Said, and the dialog not closed as though it were stored.
    QVERIFY(!NetConfig::confirm(nullptr));
    const QList<Prompter::Message> messages = m_prompter->messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().icon, Prompter::Critical);
    QVERIFY2(messages.first().text.contains(QStringLiteral("未能保存")), qPrintable(messages.first().text));
    // The failed store left the directory in place.
    QVERIFY(QFileInfo(ProgramConfig::filePath()).isDir());
}

void TestNetConfig::writeBesideLongLineKeepsTheWindowTurning()
{
    {
        QFile file(ProgramConfig::filePath());
        QVERIFY(file.open(QIODevice::Append));
        // Forty-eight slices of 1 MiB make a single 48 MiB line, so that rewriting the file takes
        // many turns of the event loop.
        const QByteArray slice(1024 * 1024, 'n');
        file.write("; mine\n[NOTES]\nBig=");
        for (int i = 0; i < 48; ++i)
            QCOMPARE(file.write(slice), qint64(slice.size()));
        file.write("\n");
    }
    const QString path = ProgramConfig::filePath();
    const qint64 size = QFileInfo(path).size();
    // The turns of the window's event loop while 确定 stores, before the
    // new file stands.
    int turns = 0;
    QTimer ticker;
    // Counts only the turns during which the file still has its old size, that is, before the
    // store has finished.
    connect(&ticker, &QTimer::timeout, [&] {
        if (QFileInfo(path).size() == size)
            ++turns;
    });
    ticker.start(0);
    fillAndPress(*m_prompter, nullptr, false, {});
    QVERIFY(NetConfig::confirm(nullptr));
    // A store done on the main thread would block the loop, leaving turns at zero.
    QVERIFY2(turns > 0, "the window's thread wrote the file itself");
    QCOMPARE(config("PROXY/Enable").toInt(), 0);
    // The file must grow by exactly the 18 bytes of "\n[PROXY]\nEnable=0\n"; sizeof counts the
    // terminating zero, hence the minus one.
    QCOMPARE(QFileInfo(ProgramConfig::filePath()).size(), size + qint64(sizeof("\n[PROXY]\nEnable=0\n") - 1));
}

void TestNetConfig::windowReadsNotTheFileAfterTheStore_data()
{
    QTest::addColumn<QByteArray>("more");
    QByteArray lines = "[FILLER]\n";
    // Lines of about 1000 bytes each until the filler reaches 2 MiB, roughly two thousand keys.
    for (int i = 0; lines.size() < 2 * 1024 * 1024; ++i)
        lines += "f" + QByteArray::number(i) + '=' + QByteArray(1000, 'x') + '\n';
    QTest::newRow("a file over 1 MB") << lines;
    // A single 256 KiB value, with no large number of lines.
    QTest::newRow("a line over any sound one") << "[NOTES]\nBig=" + QByteArray(256 * 1024, 'n') + '\n';
}

// A file that takes more than QSettings to read is read once, a pass over
// all of it; after 确定 stores, the proxy read for the call it was asked for
// (on the window's thread) finds what the store wrote without that pass.
void TestNetConfig::windowReadsNotTheFileAfterTheStore()
{
    QFETCH(QByteArray, more);
    const QString path = ProgramConfig::filePath();
    QVERIFY(writeFile(path, readFile(path) + more));
    // This first read is made before the watch is set, so its pass over the whole file is not
    // counted.
    QCOMPARE(AppConst::configValue(Config::ProxyEnable).toInt(), 0);

    // The counter is cleared before the watch is set, so only reads after this point count.
    windowThreadReads.storeRelease(0);
    ConfigFileScan::setReadWatch(&countWindowThreadRead);
    fillAndPress(*m_prompter, nullptr, true, {QStringLiteral("proxy.example.com"), QStringLiteral("8080")});
    QVERIFY(NetConfig::confirm(nullptr));
    QCOMPARE(AppConst::configValue(Config::ProxyEnable).toInt(), 1);
    QCOMPARE(AppConst::configValue(Config::ProxyHost).toString(), QStringLiteral("proxy.example.com"));
    QCOMPARE(AppConst::configValue(Config::ProxyPort).toInt(), 8080);
    // No read of the file on the main thread took place between the store and these three values.
    QCOMPARE(windowThreadReads.loadAcquire(), 0);
    // The file is as the store says, and read again once another stands.
    ConfigFileScan::setReadWatch(nullptr);
    // Once the file is changed on disk, the next read must see the new host rather than values
    // kept from the store.
    QVERIFY(writeFile(path, readFile(path).replace("Host=proxy.example.com", "Host=other.example")));
    QCOMPARE(AppConst::configValue(Config::ProxyHost).toString(), QStringLiteral("other.example"));
}

// Another program holds the settings' lock and never lets go: 确定 waits its
// bounded turn on a worker, the window handling its events meanwhile, then
// says that nothing was stored and leaves the dialog open.
void TestNetConfig::lockNeverLetGoIsSaidWhileTheWindowTurns()
{
    const QString path = ProgramConfig::filePath();
    const QByteArray before = readFile(path);
    // The lock file sits beside the settings file with a ".lock" suffix; taking it exclusively and
    // without blocking stands for another program holding it.
    const int holder = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(holder >= 0);
    QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);

    // Each attempt goes on once the window's event loop has turned.
    constexpr int attempts = 5;
    QSemaphore turned;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] {
        // The ticker keeps at most one release waiting, so each tryAcquire below needs a fresh
        // turn of the loop.
        if (turned.available() == 0)
            turned.release();
    });
    ticker.start(0);
    QAtomicInt onWindowThread;
    QAtomicInt turnedDuring;
    QAtomicInt held(1);
    // Five attempts, with a callback run on each attempt. A call on the main thread is counted as
    // a failure; on a worker it waits up to a minute for the loop to turn.
    ConfigFileLock::setWait({attempts, 0, [&](int attempt) {
                                 if (QThread::currentThread() == qApp->thread())
                                     onWindowThread.ref();
                                 else if (turned.tryAcquire(1, 60000))
                                     turnedDuring.ref();
                                 // Past the bound, a wait that never ends is ended here.
                                 if (attempt > 10 * attempts && held.testAndSetOrdered(1, 0))
                                     ::close(holder);
                             }});
    fillAndPress(*m_prompter, nullptr, true, {QStringLiteral("proxy.example.com"), QStringLiteral("8080")});
    const bool accepted = NetConfig::confirm(nullptr);
    // Lets go of the lock if the callback has not already done so; held makes sure the descriptor
    // is closed only once.
    if (held.testAndSetOrdered(1, 0))
        ::close(holder);

    QVERIFY(!accepted);
    QCOMPARE(onWindowThread.loadAcquire(), 0);
    // Exactly five attempts, each made while the window's loop kept turning.
    QCOMPARE(turnedDuring.loadAcquire(), attempts);
    const QList<Prompter::Message> messages = m_prompter->messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().text.contains(QStringLiteral("未能保存"))
                 && messages.first().text.contains(QStringLiteral("其他程序")),
             qPrintable(messages.first().text));
    // The settings file is byte for byte as it was before.
    QCOMPARE(readFile(path), before);
}

// A proxy set with the keyboard alone, from a dialog that opened without
// one: Tab to the box, Space shows the fields, Tab through them, Space on
// 确定.
void TestNetConfig::keyboardAlone()
{
    // Stored as 0 so that the dialog opens unchecked, with its fields hidden.
    QVERIFY(ProgramConfig::setValues({{QStringLiteral("PROXY/Enable"), 0}}));
    QStringList visited;
    m_prompter->answerExec([&](QDialog *dialog) {
        // The dialog is really shown and activated so that keys reach it through the focus; if it
        // never becomes active, it is rejected.
        dialog->show();
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog))
            return int(QDialog::Rejected);
        // Each key goes to the control with the focus; none left ends it.
        const auto press = [dialog](int key) {
            QWidget *focused = QApplication::focusWidget();
            // Also fails once the dialog has closed, which ends the script early with the dialog's
            // result.
            if (!focused || !dialog->isVisible() || !dialog->isAncestorOf(focused))
                return false;
            QTest::keyClick(focused, Qt::Key(key));
            return true;
        };
        const auto focusName = [] {
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        };
        // From wherever the dialog put the focus, Tab round its chain once
        // at most until the box has it.
        for (int step = 0; step < 10 && focusName() != QLatin1String("proxyCheckBox"); ++step) {
            if (!press(Qt::Key_Tab))
                return dialog->result();
        }
        visited << focusName();
        // Space on the box checks it and shows the proxy fields, so the next Tabs can reach them.
        if (!press(Qt::Key_Space))
            return dialog->result();
        const QStringList typed{QStringLiteral("proxy.example.com"), QStringLiteral("3128"), QStringLiteral("me"),
                                QStringLiteral("pw")};
        for (const QString &text : typed) {
            if (!press(Qt::Key_Tab))
                return dialog->result();
            visited << focusName();
            QTest::keyClicks(QApplication::focusWidget(), text);
        }
        if (!press(Qt::Key_Tab))
            return dialog->result();
        visited << focusName();
        // Space on the focused OK button clicks it and accepts the dialog.
        press(Qt::Key_Space);
        return dialog->result();
    });
    const bool accepted = NetConfig::confirm(nullptr);
    // The focus must go from the box through the four fields in order and then land on okButton.
    QCOMPARE(visited, (QStringList{QStringLiteral("proxyCheckBox"), QStringLiteral("hostEdit"),
                                   QStringLiteral("portEdit"), QStringLiteral("userEdit"), QStringLiteral("pwdEdit"),
                                   QStringLiteral("okButton")}));
    QVERIFY(accepted);
    QCOMPARE(config("PROXY/Enable").toInt(), 1);
    QCOMPARE(config("PROXY/Host").toString(), QStringLiteral("proxy.example.com"));
    QCOMPARE(config("PROXY/Port").toString(), QStringLiteral("3128"));
    QCOMPARE(config("PROXY/User").toString(), QStringLiteral("me"));
    QCOMPARE(config("PROXY/Pwd").toString(), QStringLiteral("pw"));
}

QTEST_MAIN(TestNetConfig)
#include "tst_netconfig.moc"
