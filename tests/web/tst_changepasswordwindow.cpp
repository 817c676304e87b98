/*
 * Tests the change-password dialog against a local test web service. Each test first seeds a user
 * "trial" that has remember-password and auto-login on, makes it the current user, and installs a
 * restart handler that only counts. checks() calls the static input check directly over a data
 * table. The other tests fill the three line edits, click OK, and then read the scripted
 * prompter's records, the service's call log and the database. One test swaps in a prompter that
 * shows real boxes to measure where the success box appears. The last test sends the longest
 * passwords through the scrambler and the account-reply reader.
 */
#include "AccountReply.h"
#include "AppConst.h"
#include "ChangePasswordWindow.h"
#include "MessageLog.h"
#include "NetErrorBox.h"
#include "ProgramConfig.h"
#include "TestWebService.h"
#include "TrainingFixture.h"
#include "TextScrambler.h"
#include "User.h"
#include "UserService.h"
#include "WaitingWindow.h"
#include "WidgetPrompter.h"
#include "WindowTest.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

// QtTest runs each slot with init before it and cleanup after it. The prompter (m_prompter) and
// the database folder (m_folder) used here come from WindowTest.
class TestChangePasswordWindow : public WindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checks_data();
    void checks();
    void failingCheckSendsNothing();
    void successStoresAndRestarts();
    void successBoxShowsOverTheDialog();
    void failedStoreWarnsAndRunsOn();
    void refusalAndFaultKeepTheInputs_data();
    void refusalAndFaultKeepTheInputs();
    void cancelledSettingsSendNothing();
    void longestPasswordPassesTheAccountReply_data();
    void longestPasswordPassesTheAccountReply();

private:
    // Makes an unparented dialog, fills the three edits found by object name, and shows it. A
    // dialog that succeeds deletes itself, so callers hold it in a QPointer and delete it only
    // when it stayed open.
    ChangePasswordWindow *openWindow(const QString &oldPwd, const QString &newPwd, const QString &confirm);

    // Replaced in each init, so each test starts with an empty call log.
    std::unique_ptr<TestWebService> m_service;
    // Owns the user that AppConst::currentUser points at for the whole test.
    std::unique_ptr<User> m_user;
    // A restart request only increments this counter.
    int m_restarts = 0;
};

// Turns on remember-password and auto-login before storing the user, so the success test can see
// both cleared and the refusal test can see them kept.
void TestChangePasswordWindow::init()
{
    WindowTest::init();
    m_service = std::make_unique<TestWebService>();
    QVERIFY(m_service->start());
    // A value above zero is taken as the new user's row id.
    const int id = TrainingFixture::addUser(QStringLiteral("trial"), QStringLiteral("trial123"));
    QVERIFY(id > 0);
    UserService users;
    // m_user adopts the returned pointer; a null result fails the next check.
    m_user.reset(users.getUserById(id));
    QVERIFY(m_user);
    m_user->setRememberPwd(true);
    m_user->setAutoLogin(true);
    QVERIFY(users.updateUser(m_user.get()));
    AppConst::currentUser = m_user.get();
    m_restarts = 0;
    AppConst::setRestartHandler([this] { ++m_restarts; });
}

// The service goes first and m_user last, so the user that AppConst::currentUser still points at
// stays alive while the base fixture tears down.
void TestChangePasswordWindow::cleanup()
{
    m_service.reset();
    WindowTest::cleanup();
    m_user.reset();
}

ChangePasswordWindow *TestChangePasswordWindow::openWindow(const QString &oldPwd, const QString &newPwd,
                                                           const QString &confirm)
{
    auto *window = new ChangePasswordWindow;
    window->findChild<QLineEdit *>(QStringLiteral("oldPasswordEdit"))->setText(oldPwd);
    window->findChild<QLineEdit *>(QStringLiteral("newPasswordEdit"))->setText(newPwd);
    window->findChild<QLineEdit *>(QStringLiteral("confirmEdit"))->setText(confirm);
    window->show();
    return window;
}

// Each row gives three raw inputs and the message checkInputs must return; an empty message means
// the inputs pass. The rows fix the order of the checks. An empty input comes before a wrong old
// password, which comes before differing new passwords, which come before same-as-old, too short
// and too long. For example, "trial123", "abc", "abd" is both too short and mismatched, yet it
// reports the mismatch.
void TestChangePasswordWindow::checks_data()
{
    QTest::addColumn<QString>("oldPwd");
    QTest::addColumn<QString>("newPwd");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");

    const QString empty = QStringLiteral("输入的密码不能为空！");
    const QString wrongOld = QStringLiteral("输入的“原密码”不正确！");
    const QString differ = QStringLiteral("两次输入的“新密码”不一致！");
    const QString same = QStringLiteral("输入的“原密码”与“新密码”完全一样，无需修改密码！");
    const QString tooShort = QStringLiteral("输入的“新密码”必须是6位以上的字母或数字！");

    QTest::newRow("old empty") << "" << "abcdef" << "abcdef" << empty;
    // checks() trims the three blanks to empty, so they fail as empty, not as too short.
    QTest::newRow("blanks only count as empty") << "trial123" << "   " << "   " << empty;
    QTest::newRow("empty wins over a wrong old password") << "wrong" << "" << "x" << empty;
    QTest::newRow("wrong old before differing new") << "wrong" << "abcdef" << "abcdeg" << wrongOld;
    // The old password is compared case by case, so the upper-case form is wrong.
    QTest::newRow("old is case-sensitive") << "TRIAL123" << "abcdef" << "abcdef" << wrongOld;
    QTest::newRow("differing new") << "trial123" << "abcdef" << "abcdeg" << differ;
    QTest::newRow("differ before same and short") << "trial123" << "abc" << "abd" << differ;
    QTest::newRow("same as old") << "trial123" << "trial123" << "trial123" << same;
    QTest::newRow("five characters") << "trial123" << "abcde" << "abcde" << tooShort;
    QTest::newRow("six characters pass") << "trial123" << "abcdef" << "abcdef" << "";
    // The check counts characters and does not look at their kind.
    QTest::newRow("punctuation passes") << "trial123" << "!@#$%^" << "!@#$%^" << "";
    QTest::newRow("blanks around are trimmed") << " trial123 " << " abcdef" << "abcdef " << "";

    // The bound counts characters: one beyond the basic plane is one, not
    // the two UTF-16 units it takes.
    const QString tooLong = QStringLiteral("输入的“新密码”不能超过64个字符！");
    // One character beyond the basic plane takes two UTF-16 units. 64 of them make 128 units, yet
    // that row passes.
    const QString wide = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("64 letters pass") << "trial123" << QString(64, QLatin1Char('a')) << QString(64, QLatin1Char('a'))
                                     << "";
    QTest::newRow("65 letters") << "trial123" << QString(65, QLatin1Char('a')) << QString(65, QLatin1Char('a'))
                                << tooLong;
    QTest::newRow("64 characters beyond the basic plane pass") << "trial123" << wide.repeated(64)
                                                               << wide.repeated(64) << "";
    // One basic-plane character repeated 65 times goes over the 64-character limit, just as 65
    // letters do.
    QTest::newRow("65 Chinese characters") << "trial123" << QString(65, QChar(0x5bc6)) << QString(65, QChar(0x5bc6))
                                           << tooLong;
    // 65 and 66 letters are both over the limit, but the mismatch is reported first.
    QTest::newRow("differing before too long") << "trial123" << QString(65, QLatin1Char('a'))
                                               << QString(66, QLatin1Char('a')) << differ;
}

// Trims every input before the static check, as the dialog trims what it reads (see the success
// test). An empty result means the inputs pass.
void TestChangePasswordWindow::checks()
{
    QFETCH(QString, oldPwd);
    QFETCH(QString, newPwd);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QCOMPARE(ChangePasswordWindow::checkInputs(oldPwd.trimmed(), newPwd.trimmed(), confirm.trimmed(),
                                               QStringLiteral("trial123")),
             message);
}

// A wrong old password stops at the check. One system-prompt box shows that message, no settings
// dialog runs, nothing is sent, and the dialog stays open with the inputs as typed.
void TestChangePasswordWindow::failingCheckSendsNothing()
{
    QPointer<ChangePasswordWindow> window = openWindow(QStringLiteral("wrong"), QStringLiteral("abcdef"),
                                                       QStringLiteral("abcdeg"));
    window->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    QCOMPARE(m_prompter->titles(), QStringList{QStringLiteral("系统提示")});
    QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("输入的“原密码”不正确！")});
    QCOMPARE(m_prompter->execCount(), 0); // the network settings never opened
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("oldPasswordEdit"))->text(), QStringLiteral("wrong"));
    QVERIFY(m_service->calls().isEmpty());
    // A failed check leaves the dialog open, so the test deletes it itself.
    delete window;
}

// The old password has a leading blank and the new one a trailing blank; both are trimmed before
// sending.
void TestChangePasswordWindow::successStoresAndRestarts()
{
    // Captures log output for this test, so the password's absence can be checked.
    MessageLog log;
    // The queued answer for the network settings dialog that runs before the call is sent.
    m_prompter->answerExec(QDialog::Accepted);
    // Markup characters: the box shows the password as it stands.
    QPointer<ChangePasswordWindow> window = openWindow(QStringLiteral(" trial123"), QStringLiteral("<b>new&1 "),
                                                       QStringLiteral("<b>new&1"));
    window->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    // After success the dialog deletes itself, and the QPointer turns null within 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);

    const auto calls = m_service->calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().operation, QStringLiteral("ChangePasswordToXml"));
    const QMap<QString, QString> expected{{QStringLiteral("userid"), QStringLiteral("trial")},
                                          {QStringLiteral("oldpwd"), QStringLiteral("trial123")},
                                          {QStringLiteral("newpwd"), QStringLiteral("<b>new&1")}};
    QCOMPARE(calls.first().arguments, expected);

    // The trainee typed it only into masked fields: the box is where they see it.
    QCOMPARE(m_prompter->messages().size(), 1);
    const Prompter::Message box = m_prompter->messages().first();
    QCOMPARE(box.icon, Prompter::Information);
    QCOMPARE(box.title, QStringLiteral("温馨提示"));
    QCOMPARE(box.text, QStringLiteral("密码修改成功！\n您的新密码是：<b>new&1\n请牢记新密码，重新登录！"));
    // With plainText set, the box shows the markup characters literally.
    QVERIFY(box.plainText);
    QCOMPARE(m_restarts, 1);
    // The password appears in the box but not in the captured log.
    QVERIFY(!log.contains(QStringLiteral("<b>new&1")));

    UserService users;
    // Reread from the database, not from m_user, to see what was stored.
    std::unique_ptr<User> stored(users.getUserById(m_user->id()));
    QCOMPARE(stored->password(), QStringLiteral("<b>new&1"));
    // Both flags that init turned on are cleared by the change.
    QVERIFY(!stored->rememberPwd());
    QVERIFY(!stored->autoLogin());
}

namespace {

// The real message boxes, each noted with where it showed and closed at
// once; the network settings are accepted.
class BoxRecorder : public WidgetPrompter
{
public:
    // One observed box: its text, its frame rectangle, and the frame of the parent's top-level
    // window. The last is an empty QRect when there is no visible parent.
    struct Shown
    {
        QString text;
        QRect box;
        QRect parentWindow;
    };
    QList<Shown> shown;

    // Starts a 10 ms polling timer and then calls the base showMessage. Each tick inside the box's
    // event loop looks for the active modal QMessageBox. Once that box is visible, the tick
    // records its geometry, stops polling and closes the box with done(0), so the call returns
    // without a click.
    int showMessage(const Message &message) override
    {
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Ticks before the box exists or shows are ignored, and polling goes on.
            if (!box || !box->isVisible())
                return;
            // Stopped before recording, so each box is recorded once.
            probe.stop();
            const QWidget *parent = message.parent ? message.parent->window() : nullptr;
            shown.append({message.text, box->frameGeometry(),
                          parent && parent->isVisible() ? parent->frameGeometry() : QRect()});
            box->done(0);
        });
        probe.start(10);
        return WidgetPrompter::showMessage(message);
    }
    // Accepts every dialog run without showing it, so the network settings step passes straight
    // on.
    int execDialog(QDialog *) override { return QDialog::Accepted; }
};

} // namespace

// Installs the recorder in place of the scripted prompter for this test only. The dialog is shown
// at a known place and its centre is compared with the success box's centre.
void TestChangePasswordWindow::successBoxShowsOverTheDialog()
{
    BoxRecorder recorder;
    Prompter::install(&recorder);
    // Puts the scripted prompter back on every return, including an early return from a failed
    // check, so cleanup and later tests use it again.
    struct Reinstall
    {
        Prompter *scripted;
        ~Reinstall() { Prompter::install(scripted); }
    } reinstall{m_prompter.get()};
    // Away from the screen's corner, where a box without a place would go.
    QPointer<ChangePasswordWindow> window = new ChangePasswordWindow;
    window->findChild<QLineEdit *>(QStringLiteral("oldPasswordEdit"))->setText(QStringLiteral("trial123"));
    window->findChild<QLineEdit *>(QStringLiteral("newPasswordEdit"))->setText(QStringLiteral("newpass1"));
    window->findChild<QLineEdit *>(QStringLiteral("confirmEdit"))->setText(QStringLiteral("newpass1"));
    window->move(260, 180);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Taken before the click, because the dialog deletes itself after success.
    const QRect dialog = window->frameGeometry();
    window->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);

    QCOMPARE(recorder.shown.size(), 1);
    const BoxRecorder::Shown box = recorder.shown.first();
    QVERIFY(box.text.startsWith(QStringLiteral("密码修改成功！")));
    QCOMPARE(m_restarts, 1);
    // Over the dialog it answers, centred on it within a few pixels (Qt
    // leaves room for a title bar), not in the screen's corner.
    const QPoint offset = box.box.center() - dialog.center();
    // Allows 20 px across and 50 px up or down. For example, a box centred at (560, 420) over a
    // dialog centred at (550, 390) is off by (10, 30) and passes. On failure the message lists
    // both rectangles.
    QVERIFY2(qAbs(offset.x()) <= 20 && qAbs(offset.y()) <= 50,
             qPrintable(QStringLiteral("box %1,%2 %3x%4, dialog %5,%6 %7x%8")
                            .arg(box.box.x()).arg(box.box.y()).arg(box.box.width()).arg(box.box.height())
                            .arg(dialog.x()).arg(dialog.y()).arg(dialog.width()).arg(dialog.height())));
}

// The server takes the change, but the database is closed right after the click, so storing
// locally fails. The second recorded message is the warning, no restart is asked for, and the
// in-memory user carries the new password.
void TestChangePasswordWindow::failedStoreWarnsAndRunsOn()
{
    m_prompter->answerExec(QDialog::Accepted);
    QPointer<ChangePasswordWindow> window = openWindow(QStringLiteral("trial123"), QStringLiteral("newpass1"),
                                                       QStringLiteral("newpass1"));
    window->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    // The database goes away while the call is out: storing must fail.
    m_folder->closeDatabase();
    QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);

    // The warning is the second of the two recorded texts.
    QCOMPARE(m_prompter->texts().size(), 2);
    QCOMPARE(m_prompter->messages().at(1).icon, Prompter::Warning);
    QCOMPARE(m_prompter->titles().at(1), QStringLiteral("温馨提示"));
    QVERIFY(m_prompter->texts().at(1).startsWith(QStringLiteral("新密码已在服务器上生效，但本地帐号信息保存失败！")));
    // A failed local store asks for no restart.
    QCOMPARE(m_restarts, 0);
    // The program runs on with the new password in memory.
    QCOMPARE(AppConst::currentUser->password(), QStringLiteral("newpass1"));
}

// Two rows: the service refuses the call with a tip, or the service is stopped so the call fails
// in transport.
void TestChangePasswordWindow::refusalAndFaultKeepTheInputs_data()
{
    QTest::addColumn<bool>("fault");
    QTest::newRow("refused") << false;
    QTest::newRow("fault") << true;
}

// Either way, one critical plain-text box appears and nothing changes. The dialog stays open with
// its inputs, no restart happens, and both the stored and in-memory password and the auto-login
// flag stay as they were.
void TestChangePasswordWindow::refusalAndFaultKeepTheInputs()
{
    QFETCH(bool, fault);
    // Stopping the service makes the call fail in transport. The refusal's tip holds markup, to
    // show it is displayed as text.
    if (fault)
        m_service->stop();
    else
        m_service->refuseNext(QStringLiteral("ChangePasswordToXml"), QStringLiteral("<b>帐号已停用</b>"));
    m_prompter->answerExec(QDialog::Accepted);
    QPointer<ChangePasswordWindow> window = openWindow(QStringLiteral("trial123"), QStringLiteral("newpass1"),
                                                       QStringLiteral("newpass1"));
    window->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    // Waits up to 10 s for the single box, since the reply arrives asynchronously.
    QTRY_COMPARE_WITH_TIMEOUT(m_prompter->messages().size(), 1, 10000);

    const Prompter::Message message = m_prompter->messages().first();
    QCOMPARE(message.icon, Prompter::Critical);
    QVERIFY(message.plainText);
    if (fault) {
        QCOMPARE(message.title, QStringLiteral("联网错误"));
        // faultText with an empty detail, less its last character, is compared as the lead of the
        // shown text; whatever follows that lead is not compared.
        QVERIFY(message.text.startsWith(NetErrorBox::faultText(QString()).chopped(1)));
    } else {
        QCOMPARE(message.title, QStringLiteral("温馨提示"));
        QCOMPARE(message.text, QStringLiteral("<b>帐号已停用</b>"));
    }
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("newPasswordEdit"))->text(), QStringLiteral("newpass1"));
    QCOMPARE(m_restarts, 0);
    UserService users;
    std::unique_ptr<User> stored(users.getUserById(m_user->id()));
    QCOMPARE(stored->password(), QStringLiteral("trial123"));
    // The auto-login flag turned on in init survives a failed change.
    QVERIFY(stored->autoLogin());
    QCOMPARE(AppConst::currentUser->password(), QStringLiteral("trial123"));
    delete window;
}

// The settings dialog is rejected. No waiting note is made, nothing is sent, no box appears, and
// the dialog stays open.
void TestChangePasswordWindow::cancelledSettingsSendNothing()
{
    m_prompter->answerExec(QDialog::Rejected);
    QPointer<ChangePasswordWindow> window = openWindow(QStringLiteral("trial123"), QStringLiteral("newpass1"),
                                                       QStringLiteral("newpass1"));
    window->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    // No note means no request timer either.
    QVERIFY(!window->findChild<WaitingWindow *>());
    QVERIFY(m_service->calls().isEmpty());
    QVERIFY(m_prompter->messages().isEmpty());
    QVERIFY(window && window->isVisible());
    delete window;
}

// Rows of a scrambler key and a password at or past the dialog's limits.
void TestChangePasswordWindow::longestPasswordPassesTheAccountReply_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("password");

    // Four UTF-8 bytes a character, the most any character takes.
    const QString widest = QString::fromUcs4(U"\U0010FFFD").repeated(64);
    const QString shippedKey = QStringLiteral("TgMe19970318");
    QTest::newRow("64 widest characters") << shippedKey << widest;
    // One basic-plane character at or above 0x800 takes three UTF-8 bytes, so 64 of them make 192
    // bytes.
    QTest::newRow("64 Chinese characters") << shippedKey << QString(64, QChar(0x5bc6));
    // The widest password again, now with a key of 512 repeated letters.
    QTest::newRow("64 widest characters, a key of 512 bytes") << QString(512, QLatin1Char('k')) << widest;
    // The longest that passed when the limit was 1,024: it passes still.
    QTest::newRow("753 letters") << shippedKey << QString(753, QLatin1Char('a'));
}

// Scrambles each password with the row's key and places it in the UserPwd field of an account
// reply. The reply is parsed with the account form and read back, and the result must equal the
// password.
void TestChangePasswordWindow::longestPasswordPassesTheAccountReply()
{
    QFETCH(QString, key);
    QFETCH(QString, password);
    // The window takes the password; the service sends it back keyed in the
    // account check's reply, which the trainer must not refuse.
    TextScrambler::setDefaults(key, ProgramConfig::scramblerByte());
    // Restores the configured key on every exit, including an early return from a failed check, so
    // later tests scramble with it.
    struct RestoreKey
    {
        ~RestoreKey() { TextScrambler::setDefaults(ProgramConfig::scramblerKey(), ProgramConfig::scramblerByte()); }
    } restore;
    const TextScrambler scrambler;
    // Only passwords the dialog could accept are checked against checkInputs. The 753-letter row,
    // over the 64-character limit, is skipped here.
    if (password.size() < 100) {
        QCOMPARE(ChangePasswordWindow::checkInputs(QStringLiteral("trial123"), password, password,
                                                   QStringLiteral("trial123")),
                 QString());
    }
    // The scrambled text is HTML-escaped, so characters that XML treats specially cannot break the
    // reply.
    const SoapXmlDocument document(QStringLiteral("<resultXml><success>TRUE</success><NewDataSet><Table><UserPwd>%1"
                                                  "</UserPwd></Table></NewDataSet></resultXml>")
                                       .arg(scrambler.encodeWithKey(password).toHtmlEscaped()),
                                   AccountReply::form());
    // A failed parse shows the reply's tip as the failure message.
    QVERIFY2(document.success, qPrintable(document.tip));
    const AccountReply reply = AccountReply::read(document.rows, scrambler);
    QVERIFY(reply.hasPassword);
    QCOMPARE(reply.password, password);
}

QTEST_MAIN(TestChangePasswordWindow)
#include "tst_changepasswordwindow.moc"
