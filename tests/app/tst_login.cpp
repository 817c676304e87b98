/*
 * Qt Test cases for the login window. Each case stores users through TrainingFixture and
 * UserService, builds a LoginWindow and a MainWindow with makeWindows, and drives the login window
 * by setting fields, clicking or typing keys. It then checks the globals in AppConst, the stored
 * user rows, the message boxes the prompter recorded and the music backend's play attempts. init
 * resets the AppConst globals that a login changes, and cleanup deletes both windows through their
 * QPointer members, which are null if a case already deleted them. Several cases write oversized
 * values straight into table8 with QSqlQuery, to check that such rows are refused without being
 * read in full or changed. The helpers in the anonymous namespace store users, read them back,
 * find link targets and count changed pixels.
 */
#include "AppConst.h"
#include "CheckBox.h"
#include "DbConn.h"
#include "Ink.h"
#include "LoginWindow.h"
#include "MainWindow.h"
#include "QuitProbe.h"
#include "TextScrambler.h"
#include "ScriptedMusicBackend.h"
#include "SecretSqlDriver.h"
#include "TrainingFixture.h"
#include "User.h"
#include "UserService.h"
#include "WindowTest.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QPointer>
#include <QSqlQuery>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

// Joins the entries of a stored music list: cases compare myMusics() with defaultMusics() joined
// by this character.
const QChar separator(0x1E);

// Stores a user with the given flags and returns its id.
int storeUser(const QString &account, const QString &password, bool rememberPwd = false, bool autoLogin = false,
              bool lastLogin = false)
{
    // Only account and password go to addUser here, so the three flags are applied afterwards by
    // reading the row back and writing it with updateUser.
    const int id = TrainingFixture::addUser(account, password);
    UserService service;
    std::unique_ptr<User> user(service.getUserById(id));
    // If the new row can't be read back, 0 is returned instead of its id, and the flags are not
    // written.
    if (!user)
        return 0;
    user->setRememberPwd(rememberPwd);
    user->setAutoLogin(autoLogin);
    user->setLastLogin(lastLogin);
    service.updateUser(user.get());
    return id;
}

// Reads the row afresh on every call, so assertions see what the database holds after a login
// rather than an earlier in-memory copy; the pointer is null if no row has that id.
std::unique_ptr<User> stored(int id)
{
    return std::unique_ptr<User>(UserService().getUserById(id));
}

// The target of the first link in a label's rich text, as the label reads it.
QString firstLinkTarget(const QString &html)
{
    // The HTML parser resolves entities and quoting, so the href returned is the parsed target
    // rather than a substring of the raw markup; a quote inside an attribute therefore shows up in
    // where the href ends.
    QTextDocument document;
    document.setHtml(html);
    // Walks blocks, then their fragments, in document order and returns the href of the first
    // anchor fragment; markup with no link yields an empty string.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isAnchor())
                return it.fragment().charFormat().anchorHref();
        }
    }
    return QString();
}

// How many pixels of `region` differ plainly between two looks of one
// control: by half a colour channel's range or more, all three summed.
int plainlyChanged(const QImage &a, const QImage &b, const QRegion &region)
{
    // Counts a pixel when the three channel differences summed reach 128: (200,200,200) against
    // (150,150,150) gives 50+50+50 = 150 and counts, while a difference of 30 per channel gives 90
    // and does not.
    int changed = 0;
    // Iterating a QRegion yields non-overlapping rectangles, so a frame region made by
    // subtraction, which is several rectangles, counts each pixel once.
    for (const QRect &rect : region) {
        // QRect's bottom() and right() are inclusive, hence the <= bounds.
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor p = a.pixelColor(x, y);
                const QColor q = b.pixelColor(x, y);
                if (qAbs(p.red() - q.red()) + qAbs(p.green() - q.green()) + qAbs(p.blue() - q.blue()) >= 128)
                    ++changed;
            }
        }
    }
    return changed;
}

} // namespace

// QtTest runs these slots in declaration order, each one between init and cleanup; each _data slot
// supplies the rows for the slot of the same name.
class TestLogin : public WindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void constructionListsAccounts();
    void refusedLogin_data();
    void refusedLogin();
    void accountCheckAsksForTheNetworkSettings();
    void successfulLogin();
    void loginKeepsOtherUsersAutoLoginMark();
    void blankMusicListGetsDefaults();
    void userWithoutOwnArticlesLosesTheOption();
    void accountChangeRestoresChoices_data();
    void accountChangeRestoresChoices();
    void autoLoginBoxChecksRememberBox();
    void performAutoLoginUsesStoredPassword();
    void performAutoLoginWithoutMarkedUserDoesNothing();
    void refusedAutoLoginSaysWhyAtOnce_data();
    void refusedAutoLoginSaysWhyAtOnce();
    void adminCode_data();
    void adminCode();
    void emptyAdminCodeSettingNeverMatches();
    void linkAddressesStayWhole();
    void placeholdersAreGreyNotTyped();
    void textsReadOnTheBackground();
    void rowOfMegabyteColumnsIsRefusedUnread();
    void unusableRowIsNamedAtItsLogin_data();
    void unusableRowIsNamedAtItsLogin();
    void typedLoginLogsIn_data();
    void typedLoginLogsIn();
    void tabGoesInTheOrderOfALogin();
    void focusedControlShowsIt();

private:
    void makeWindows();
    void enter(const QString &account, const QString &password);

    // A QPointer becomes null when its window is destroyed, however that happens, so cleanup's
    // delete and checks such as QVERIFY(m_login) stay meaningful after a case deletes a window
    // itself.
    QPointer<MainWindow> m_main;
    QPointer<LoginWindow> m_login;
};

void TestLogin::init()
{
    WindowTest::init();
    // These globals are changed by a login (adminCode turns the mode on, successfulLogin expects
    // 120000), so a value left over from one case would change what the next one sees.
    AppConst::superAdminMode = false;
    AppConst::sessionLength = 0;
}

void TestLogin::cleanup()
{
    // Either pointer may already be null; deleting a null pointer does nothing.
    delete m_login;
    delete m_main;
    // Tooltips are global to the application; hiding the one a refused login showed keeps the next
    // case's QToolTip checks from reading it.
    QToolTip::hideText();
    WindowTest::cleanup();
}

void TestLogin::makeWindows()
{
    // The windows are built only after the case has stored its users, so the login window sees
    // them when it lists the accounts; both are published in AppConst and only the login window is
    // shown.
    m_login = new LoginWindow;
    m_main = new MainWindow;
    AppConst::loginWindow = m_login;
    AppConst::mainWindow = m_main;
    m_login->show();
    // Lets the show and any queued events settle before the case inspects widgets.
    QCoreApplication::processEvents();
}

void TestLogin::enter(const QString &account, const QString &password)
{
    // Writes the fields directly, without key events; typedLoginLogsIn sends real keys where the
    // typing path matters.
    m_login->accountCombo->setEditText(account);
    m_login->passwordEdit->setText(password);
}

void TestLogin::constructionListsAccounts()
{
    // Only the second user carries the remember and last-login marks, so the preselection has to
    // come from those marks and not from list position.
    storeUser(QStringLiteral("first"), QStringLiteral("p1"));
    storeUser(QStringLiteral("second"), QStringLiteral("p2"), true, false, true);
    storeUser(QStringLiteral("third"), QStringLiteral("p3"));
    makeWindows();

    QComboBox *combo = m_login->accountCombo;
    QCOMPARE(combo->count(), 3);
    // Item 0 is first while the current text is second, which shows the preselection is not simply
    // the top item.
    QCOMPARE(combo->itemText(0), QStringLiteral("first"));
    // The last user to log in is preselected, with the remembered password.
    QCOMPARE(combo->currentText(), QStringLiteral("second"));
    QCOMPARE(m_login->passwordEdit->text(), QStringLiteral("p2"));
    QVERIFY(m_login->rememberPwdBox->isChecked());
    QCOMPARE(m_login->passwordEdit->echoMode(), QLineEdit::Password);
    // A fixed window size is expected, so a layout change that grows the window fails here.
    QCOMPARE(m_login->size(), QSize(386, 310));
    // Hidden because init cleared superAdminMode.
    QVERIFY(!m_login->findChild<QLabel *>(QStringLiteral("adminModeLabel"))->isVisibleTo(m_login));
    QCOMPARE(m_login->findChild<QLabel *>(QStringLiteral("versionLabel"))->text(), QStringLiteral("版本：2.3.0"));

    const QString registerLink = m_login->findChild<QLabel *>(QStringLiteral("registerLink"))->text();
    // The register link carries the site address percent-encoded in the FromURL and EnterURL
    // values; linkAddressesStayWhole checks the decoded target.
    QVERIFY2(registerLink.contains(QStringLiteral("/userregister.aspx?FromURL=http%3A%2F%2F")), qPrintable(registerLink));
    QVERIFY(registerLink.contains(QStringLiteral("%2F%3Fsoft&EnterURL=http%3A%2F%2F")));
    QVERIFY(registerLink.contains(QStringLiteral(">注册帐号</span>")));
    const QString findLink = m_login->findChild<QLabel *>(QStringLiteral("findPasswordLink"))->text();
    // The trailing single quote in this substring shows how the href is delimited in the label's
    // markup.
    QVERIFY(findLink.contains(QStringLiteral("/ZidudUzuDede/findpwd.aspx'")));
    QVERIFY(findLink.contains(QStringLiteral(">找回密码</span>")));
}

void TestLogin::refusedLogin_data()
{
    // tip is the red tooltip text expected, or empty when no tooltip is expected; currentAccount
    // is what AppConst::currentUser shows afterwards: (null) for none, (default) for a user with
    // id 0, otherwise its account.
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("currentAccount");

    // An account of blanks only counts as empty, so blanks are trimmed before the check.
    QTest::newRow("empty account") << QStringLiteral("   ") << QStringLiteral("pw")
                                   << QStringLiteral("<font color='red'>请输入帐号后再登录！</font>")
                                   << QStringLiteral("(default)");
    QTest::newRow("empty password") << QStringLiteral("trainee") << QString()
                                    << QStringLiteral("<font color='red'>请输入密码后再登录！</font>")
                                    << QStringLiteral("(default)");
    // PW against the stored pw: the password comparison is case-sensitive, and this row expects
    // the looked-up trainee to be current even though the login is refused.
    QTest::newRow("wrong password") << QStringLiteral("trainee") << QStringLiteral("PW")
                                    << QStringLiteral("<font color='red'>帐号密码不匹配，登录失败！</font>")
                                    << QStringLiteral("trainee");
    // An unknown account gets no tooltip but the question about the account check, answered No
    // below.
    QTest::newRow("unknown account") << QStringLiteral("nobody") << QStringLiteral("pw") << QString()
                                     << QStringLiteral("(null)");
}

void TestLogin::refusedLogin()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, tip);
    QFETCH(QString, currentAccount);

    const int id = storeUser(QStringLiteral("trainee"), QStringLiteral("pw"));
    makeWindows();
    enter(account, password);
    // The answer has to be queued before login() is called, because the question comes up during
    // that call.
    if (tip.isEmpty())
        m_prompter->answer(QStringLiteral("否"));
    m_login->login();

    // The text counts only while the tooltip is visible, so stale text can't pass as a shown tip;
    // when no tip is expected the empty string must match.
    QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tip);
    QString shownAccount = QStringLiteral("(null)");
    // Id 0 marks the user that is current before any login, shown as (default).
    if (User *user = AppConst::currentUser)
        shownAccount = user->id() == 0 ? QStringLiteral("(default)") : user->account();
    QCOMPARE(shownAccount, currentAccount);
    if (tip.isEmpty()) {
        QCOMPARE(m_prompter->messages().size(), 1);
        const Prompter::Message question = m_prompter->messages().first();
        QCOMPARE(question.title, QStringLiteral("温馨提示"));
        QCOMPARE(question.text, QStringLiteral("该训练帐号目前为无效帐号，不能登录训练系统！\n要使帐号生效，必须进行“核对更新帐号”。\n"
                                               "您确定要“核对更新帐号”吗？"));
        QCOMPARE(question.buttons, (QStringList{QStringLiteral("是"), QStringLiteral("否")}));
        // The first button is the default and no button is bound to Escape.
        QCOMPARE(question.defaultButton, 0);
        QCOMPARE(question.escapeButton, -1);
    } else {
        QVERIFY(m_prompter->messages().isEmpty());
    }
    // Nothing was stored, nothing shown; the fields keep what was typed.
    QVERIFY(!stored(id)->lastLogin());
    // A refusal leaves the main window hidden and the typed password in place, starts no session
    // length and no music.
    QVERIFY(!m_main->isVisible());
    QVERIFY(m_login->isVisible());
    QCOMPARE(m_login->passwordEdit->text(), password);
    QCOMPARE(AppConst::sessionLength, 0);
    QVERIFY(ScriptedMusicBackend::playAttempts().isEmpty());
}

void TestLogin::accountCheckAsksForTheNetworkSettings()
{
    // No user is stored, so newcomer is unknown; answering Yes to the question starts the account
    // check.
    makeWindows();
    enter(QStringLiteral("newcomer"), QStringLiteral("pw"));
    m_prompter->answer(QStringLiteral("是"));
    QPointer<QDialog> settings;
    // answerExec stands in for the dialog's exec(); returning Rejected acts as Cancel, and the
    // QPointer shows whether the dialog still exists afterwards.
    m_prompter->answerExec([&](QDialog *dialog) {
        settings = dialog;
        return int(QDialog::Rejected);
    });
    m_login->login();

    // The account check starts with the network settings, over the login
    // window; cancelled, nothing more happens.
    QCOMPARE(m_prompter->execCount(), 1);
    QVERIFY(settings);
    QCOMPARE(settings->parentWidget(), m_login.data());
    QCOMPARE(m_prompter->messages().size(), 1);
    QCOMPARE(m_prompter->unexpectedCount(), 0);
    QVERIFY(!AppConst::currentUser);
    QVERIFY(m_login->isVisible());
    // QTRY retries while events are processed, because the rejected dialog may go away only then;
    // no dialog child may remain.
    QTRY_VERIFY(m_login->findChildren<QDialog *>().isEmpty());
}

void TestLogin::successfulLogin()
{
    // other holds all three marks, so the case can see them move to trainee.
    const int other = storeUser(QStringLiteral("other"), QStringLiteral("x"), true, true, true);
    const int id = storeUser(QStringLiteral("trainee"), QStringLiteral("pw"));
    std::unique_ptr<User> user = stored(id);
    // The skin and music indexes are stored before the windows are built, so the login applies
    // them; this case expects skin 3 to give :/skin/green.
    user->setSkinIndex(3);
    user->setMusicIndex(2);
    UserService().updateUser(user.get());
    makeWindows();

    // The blanks around the account must be trimmed for the stored trainee to match.
    enter(QStringLiteral(" trainee "), QStringLiteral("pw"));
    // A real click rather than setChecked, so the box's click handling runs and also checks the
    // remember box.
    QTest::mouseClick(m_login->autoLoginBox, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(m_login->rememberPwdBox->isChecked());
    QTest::mouseClick(m_login->findChild<QWidget *>(QStringLiteral("loginButton")), Qt::LeftButton);

    QVERIFY(m_prompter->messages().isEmpty());
    QVERIFY(AppConst::currentUser);
    QCOMPARE(AppConst::currentUser->id(), id);
    const std::unique_ptr<User> after = stored(id);
    QVERIFY(after->lastLogin());
    QVERIFY(after->rememberPwd());
    QVERIFY(after->autoLogin());
    // The marks move from the other user to this one.
    QVERIFY(!stored(other)->lastLogin());
    QVERIFY(!stored(other)->autoLogin());

    // init set this to 0, so the value can only have come from the login.
    QCOMPARE(AppConst::sessionLength, 120000);
    QCOMPARE(AppConst::skinImage(), QStringLiteral(":/skin/green"));
    QVERIFY(m_main->isVisible());
    QVERIFY(!m_login->isVisible());
    // The login window is hidden, not deleted.
    QVERIFY(m_login);

    // The default music, from the program folder, starting at the stored track.
    QCOMPARE(after->myMusics(), LoginWindow::defaultMusics().join(separator));
    QCOMPARE(m_main->musicPlaylist()->mediaCount(), 5);
    const QString third = QDir(m_folder->path()).absoluteFilePath(LoginWindow::defaultMusics().at(2));
    QCOMPARE(m_main->musicPlaylist()->media(2).request().url().toLocalFile(), third);
    QCOMPARE(m_main->musicPlaylist()->currentIndex(), 2);
    QCOMPARE(stored(id)->musicIndex(), 2);
    QVERIFY(!ScriptedMusicBackend::playAttempts().isEmpty());
    // The first play attempt is the third default path, the one at index 2.
    QCOMPARE(ScriptedMusicBackend::playAttempts().first(), third);
}

void TestLogin::loginKeepsOtherUsersAutoLoginMark()
{
    // Both users are marked for automatic login; trainee logs in with both boxes cleared, which
    // must clear its own marks and leave other's alone.
    const int other = storeUser(QStringLiteral("other"), QStringLiteral("x"), true, true);
    const int id = storeUser(QStringLiteral("trainee"), QStringLiteral("pw"), true, true);
    makeWindows();
    enter(QStringLiteral("trainee"), QStringLiteral("pw"));
    m_login->autoLoginBox->setChecked(false);
    m_login->rememberPwdBox->setChecked(false);
    m_login->login();

    QVERIFY(m_main->isVisible());
    QVERIFY(!stored(id)->autoLogin());
    QVERIFY(!stored(id)->rememberPwd());
    QVERIFY(stored(other)->autoLogin());
}

void TestLogin::blankMusicListGetsDefaults()
{
    const int id = storeUser(QStringLiteral("trainee"), QStringLiteral("pw"));
    std::unique_ptr<User> user = stored(id);
    // A list of blanks counts as blank and is replaced by the defaults; the disabled flag lets the
    // playlist fill without starting playback.
    user->setMyMusics(QStringLiteral("  "));
    user->setMusicDisabled(true);
    UserService().updateUser(user.get());
    makeWindows();
    enter(QStringLiteral("trainee"), QStringLiteral("pw"));
    m_login->login();

    QCOMPARE(stored(id)->myMusics(), LoginWindow::defaultMusics().join(separator));
    QCOMPARE(m_main->musicPlaylist()->mediaCount(), 5);
    // Switched off: the list is ready but nothing plays.
    QVERIFY(ScriptedMusicBackend::playAttempts().isEmpty());
    QCOMPARE(m_main->musicPlayer()->state(), QMediaPlayer::StoppedState);
}

void TestLogin::userWithoutOwnArticlesLosesTheOption()
{
    const int id = storeUser(QStringLiteral("trainee"), QStringLiteral("pw"));
    const int withArticles = storeUser(QStringLiteral("writer"), QStringLiteral("pw"));
    // Only writer gets an article in that category; both users then get selfArticle set, so the
    // login has to tell them apart by their articles.
    TrainingFixture::addArticle(withArticles, QStringLiteral("自选类"), QStringLiteral("我的文章"), 0, 0,
                                QStringLiteral("标题"));
    for (int uid : {id, withArticles}) {
        std::unique_ptr<User> user = stored(uid);
        user->setSelfArticle(true);
        UserService().updateUser(user.get());
    }

    makeWindows();
    enter(QStringLiteral("trainee"), QStringLiteral("pw"));
    m_login->login();
    QVERIFY(!stored(id)->selfArticle());

    // The second login needs fresh windows; deleting through the QPointers nulls them, so
    // makeWindows starts over and cleanup has nothing left to delete.
    delete m_login;
    delete m_main;
    makeWindows();
    enter(QStringLiteral("writer"), QStringLiteral("pw"));
    m_login->login();
    QVERIFY(m_main->isVisible());
    QVERIFY(stored(withArticles)->selfArticle());
}

void TestLogin::accountChangeRestoresChoices_data()
{
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("autoLogin");
    // password is what the field should show once trainee is selected: its stored password only
    // when remember is set.
    QTest::addColumn<QString>("password");

    QTest::newRow("remembered") << true << false << QStringLiteral("pw");
    QTest::newRow("remembered, automatic") << true << true << QStringLiteral("pw");
    QTest::newRow("automatic only") << false << true << QString();
    QTest::newRow("neither") << false << false << QString();
}

void TestLogin::accountChangeRestoresChoices()
{
    QFETCH(bool, remember);
    QFETCH(bool, autoLogin);
    QFETCH(QString, password);

    storeUser(QStringLiteral("trainee"), QStringLiteral("pw"), remember, autoLogin);
    makeWindows();
    // A typed password and a checked box come first, so switching to trainee must overwrite them
    // rather than keep them.
    m_login->passwordEdit->setText(QStringLiteral("typed"));
    m_login->rememberPwdBox->setChecked(true);
    // The trailing blank must be trimmed when the edit text is matched to the stored account.
    m_login->accountCombo->setEditText(QStringLiteral("trainee "));

    QCOMPARE(m_login->rememberPwdBox->isChecked(), remember);
    QCOMPARE(m_login->autoLoginBox->isChecked(), autoLogin);
    QCOMPARE(m_login->passwordEdit->text(), password);

    // An account that isn't stored clears all three, so nothing of trainee's carries over.
    m_login->accountCombo->setEditText(QStringLiteral("somebody else"));
    QVERIFY(!m_login->rememberPwdBox->isChecked());
    QVERIFY(!m_login->autoLoginBox->isChecked());
    QVERIFY(m_login->passwordEdit->text().isEmpty());
}

void TestLogin::autoLoginBoxChecksRememberBox()
{
    makeWindows();
    // Checking auto-login also checks remember and shows a warning tooltip.
    QTest::mouseClick(m_login->autoLoginBox, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(m_login->autoLoginBox->isChecked());
    QVERIFY(m_login->rememberPwdBox->isChecked());
    QCOMPARE(QToolTip::text(), QStringLiteral("<font color='red'>请勿在公用电脑上使用“自动登录”！</font>"));

    // Unchecking the remember box afterwards is allowed.
    QTest::mouseClick(m_login->rememberPwdBox, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!m_login->rememberPwdBox->isChecked());
    QVERIFY(m_login->autoLoginBox->isChecked());
    QTest::mouseClick(m_login->rememberPwdBox, Qt::LeftButton, {}, QPoint(5, 5));
    // Checking remember again shows its own warning.
    QCOMPARE(QToolTip::text(), QStringLiteral("<font color='red'>请勿在公用电脑上使用“记住密码”！</font>"));
}

void TestLogin::performAutoLoginUsesStoredPassword()
{
    // first is preselected through its last-login mark, yet performAutoLogin has to choose the
    // user marked for automatic login and use that user's stored password, which is not in the
    // field.
    storeUser(QStringLiteral("first"), QStringLiteral("p1"), true, false, true);
    // Marked for automatic login without a remembered password.
    const int id = storeUser(QStringLiteral("auto"), QStringLiteral("secret"), false, true);
    makeWindows();
    QCOMPARE(m_login->accountCombo->currentText(), QStringLiteral("first"));

    m_login->performAutoLogin();
    QVERIFY(AppConst::currentUser);
    QCOMPARE(AppConst::currentUser->id(), id);
    QVERIFY(m_main->isVisible());
    QVERIFY(!m_login->isVisible());
    QVERIFY(stored(id)->autoLogin());
    QVERIFY(stored(id)->lastLogin());
}

void TestLogin::performAutoLoginWithoutMarkedUserDoesNothing()
{
    // No user has the auto-login mark, so nothing changes: no box, no window switch, and
    // currentUser stays what it was before the windows were built.
    storeUser(QStringLiteral("first"), QStringLiteral("p1"), true);
    makeWindows();
    m_login->performAutoLogin();
    QVERIFY(!m_main->isVisible());
    QVERIFY(m_login->isVisible());
    QVERIFY(m_prompter->messages().isEmpty());
    QCOMPARE(AppConst::currentUser, m_previousUser);
}

void TestLogin::refusedAutoLoginSaysWhyAtOnce_data()
{
    // column is the table8 column overwritten, characters the length of the value before encoding,
    // marked and otherMarked the auto-login marks of trainee and other, and why the reason
    // expected in the box, empty when no box is expected.
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("characters");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("otherMarked");
    QTest::addColumn<QString>("why");

    // The level past its bound by its stored size, unread; the password
    // one character longer than a field takes, judged once read.
    const QString level = QStringLiteral("级别超过64个字符，远超任何正常的值");
    const QString password = QStringLiteral("密码超过32767个字符，无法输入");
    // 1024 * 1024 = 1048576 characters.
    QTest::newRow("marked, level of a megabyte") << QStringLiteral("f5") << 1024 * 1024 << true << false << level;
    // 32768 is one past QLineEdit's default maximum length of 32767.
    QTest::newRow("marked, untypeable password") << QStringLiteral("f2") << 32768 << true << false << password;
    QTest::newRow("not marked") << QStringLiteral("f5") << 1024 * 1024 << false << false << QString();
    // A mark of a megabyte means nothing: no login was meant.
    QTest::newRow("the mark itself a megabyte") << QStringLiteral("f4") << 1024 * 1024 << true << false << QString();
    // The usable marked row logs in; the refused one waits for its own login.
    QTest::newRow("marked, and a usable row marked too") << QStringLiteral("f5") << 1024 * 1024 << true << true
                                                        << QString();
}

// The automatic login of a row the store refused is said at once, in the
// store's own words, rather than silently left for a login by hand.
void TestLogin::refusedAutoLoginSaysWhyAtOnce()
{
    QFETCH(QString, column);
    QFETCH(int, characters);
    QFETCH(bool, marked);
    QFETCH(bool, otherMarked);
    QFETCH(QString, why);

    const int other = storeUser(QStringLiteral("other"), QStringLiteral("x"), true, otherMarked, true);
    const int id = storeUser(QStringLiteral("trainee"), QStringLiteral("pw"), true, marked);
    // Encoded with TextScrambler, as the stored texts are elsewhere in these cases; the same
    // encoded value is compared at the end to show the row was not rewritten.
    const QString value = TextScrambler().encode(QString(characters, QLatin1Char('7')));
    QSqlQuery query(DbConn::database);
    // The column name is put into the SQL text from the data rows, while the values go in as bound
    // parameters.
    QVERIFY(query.prepare(QStringLiteral("update table8 set %1 = ? where id = ?").arg(column)));
    query.addBindValue(value);
    query.addBindValue(id);
    QVERIFY(query.exec());

    makeWindows();
    m_login->performAutoLogin();

    if (why.isEmpty()) {
        QVERIFY(m_prompter->messages().isEmpty());
    } else {
        // With a reason there is exactly one box, its text built from the row's id and the reason.
        QCOMPARE(m_prompter->titles(), QStringList{QStringLiteral("温馨提示")});
        QCOMPARE(m_prompter->texts(),
                 QStringList{QStringLiteral("本地第%1条用户记录的%2，该记录未读入（原样保留）。").arg(id).arg(why)});
        // Owned by the login window, the box opens centred over it and
        // stays above it, rather than wherever the screen puts a window of
        // its own, perhaps behind the one the trainee looks at.
        QCOMPARE(m_prompter->messages().first().parent, m_login.data());
    }
    // With a usable marked row, that user logs in in place of the refused one.
    if (otherMarked) {
        QVERIFY(AppConst::currentUser);
        QCOMPARE(AppConst::currentUser->id(), other);
    } else {
        QVERIFY(!m_main->isVisible());
        QVERIFY(m_login->isVisible());
        QCOMPARE(AppConst::currentUser, m_previousUser);
    }
    // The refused row is as it was stored.
    QSqlQuery row(DbConn::database);
    QVERIFY(row.exec(QStringLiteral("select %1 from table8 where id = %2").arg(column).arg(id)));
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toString(), value);
}

void TestLogin::adminCode_data()
{
    // An invalid setting leaves the configured code as shipped; any other value is written to
    // LOGIN/AdminCode before the windows are built.
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("adminMode");

    QTest::newRow("shipped code") << QVariant() << QStringLiteral("-qado-20110905-") << true;
    QTest::newRow("shipped code, blanks") << QVariant() << QStringLiteral(" -qado-20110905- ") << true;
    // The code matches case-sensitively, though the blanks around it are trimmed.
    QTest::newRow("other case") << QVariant() << QStringLiteral("-QADO-20110905-") << false;
    QTest::newRow("changed code") << QVariant(QStringLiteral("admin#1")) << QStringLiteral("admin#1") << true;
    // Once the code is changed, the shipped one no longer turns the mode on.
    QTest::newRow("changed code, old one") << QVariant(QStringLiteral("admin#1"))
                                           << QStringLiteral("-qado-20110905-") << false;
}

void TestLogin::adminCode()
{
    QFETCH(QVariant, setting);
    QFETCH(QString, account);
    QFETCH(bool, adminMode);

    if (setting.isValid())
        AppConst::setConfigValue(QStringLiteral("LOGIN/AdminCode"), setting);
    makeWindows();
    enter(account, QStringLiteral("pw"));
    // The code is then looked up as an unknown account, so a No is queued for the account-check
    // question.
    m_prompter->answer(QStringLiteral("否"));
    m_login->login();

    QCOMPARE(AppConst::superAdminMode, adminMode);
    QCOMPARE(m_login->findChild<QLabel *>(QStringLiteral("adminModeLabel"))->isVisibleTo(m_login), adminMode);
    // The code is then looked up like any account: not stored, so the
    // question about the account check follows.
    QCOMPARE(m_prompter->messages().size(), 1);
    QVERIFY(!AppConst::currentUser);
}

void TestLogin::emptyAdminCodeSettingNeverMatches()
{
    // An emptied code switches the mode off; it must not match the empty
    // account of a login tried without one.
    AppConst::setConfigValue(QStringLiteral("LOGIN/AdminCode"), QString());
    makeWindows();
    // The account is empty, the same as the emptied code.
    enter(QString(), QStringLiteral("pw"));
    m_login->login();

    QVERIFY(!AppConst::superAdminMode);
    QVERIFY(!m_login->findChild<QLabel *>(QStringLiteral("adminModeLabel"))->isVisibleTo(m_login));
    // The usual empty-account tooltip shows that the normal check ran once the code did not match.
    QCOMPARE(QToolTip::text(), QStringLiteral("<font color='red'>请输入帐号后再登录！</font>"));
}

void TestLogin::linkAddressesStayWhole()
{
    makeWindows();
    // What the label opens when the link is clicked.
    const QUrl registerTarget(firstLinkTarget(m_login->findChild<QLabel *>(QStringLiteral("registerLink"))->text()));
    // The host equals AppConst::webHost() and the fully decoded query values equal the website
    // address, so the encoding in the markup round-trips.
    QCOMPARE(registerTarget.host(), AppConst::webHost());
    QCOMPARE(registerTarget.path(), QStringLiteral("/userregister.aspx"));
    const QUrlQuery query(registerTarget);
    QCOMPARE(query.queryItemValue(QStringLiteral("FromURL"), QUrl::FullyDecoded), AppConst::websiteUrl());
    QCOMPARE(query.queryItemValue(QStringLiteral("EnterURL"), QUrl::FullyDecoded), AppConst::websiteUrl());
    QCOMPARE(firstLinkTarget(m_login->findChild<QLabel *>(QStringLiteral("findPasswordLink"))->text()),
             QStringLiteral("http://") + AppConst::webHost() + QStringLiteral("/ZidudUzuDede/findpwd.aspx"));

    // A quote in the host setting does not end the address early.
    delete m_login;
    delete m_main;
    AppConst::setConfigValue(QStringLiteral("WEB/Host"), QStringLiteral("web.example'x"));
    makeWindows();
    const QString quoted = firstLinkTarget(m_login->findChild<QLabel *>(QStringLiteral("registerLink"))->text());
    // Only the path parts are checked here, since a host with a quote in it need not parse as a
    // URL host.
    QVERIFY2(quoted.contains(QStringLiteral("/userregister.aspx?FromURL=")), qPrintable(quoted));
    const QString quotedFind = firstLinkTarget(m_login->findChild<QLabel *>(QStringLiteral("findPasswordLink"))->text());
    QVERIFY2(quotedFind.endsWith(QStringLiteral("/ZidudUzuDede/findpwd.aspx")), qPrintable(quotedFind));
}

void TestLogin::placeholdersAreGreyNotTyped()
{
    // As the trainer starts: the skin first, then the windows.
    AppConst::applySkin();
    makeWindows();
    // Both fields are emptied, so only placeholder text is drawn.
    m_login->accountCombo->setEditText(QString());
    m_login->passwordEdit->clear();
    QCoreApplication::processEvents();
    for (QLineEdit *edit : {m_login->accountCombo->lineEdit(), m_login->passwordEdit}) {
        QVERIFY(!edit->placeholderText().isEmpty());
        // Ink pairs an ink colour with a background and gives their contrast ratio, as
        // textsReadOnTheBackground shows by building one by hand.
        const Ink shown = Ink::of(edit);
        // Grey: readable (4.5:1 at least), but plainly paler than a typed
        // value in black (21:1).
        QVERIFY2(shown.contrast() >= 4.5 && shown.contrast() < 8,
                 qPrintable(QStringLiteral("%1 on %2: %3")
                                .arg(shown.ink.name(), shown.background.name())
                                .arg(shown.contrast())));
    }
    // A typed value stays black.
    m_login->passwordEdit->setEchoMode(QLineEdit::Normal);
    m_login->passwordEdit->setText(QStringLiteral("密码"));
    QCOMPARE(Ink::of(m_login->passwordEdit).ink, QColor(Qt::black));
    // So after a change of skin.
    m_login->passwordEdit->clear();
    // Applying the skin again must not turn the placeholder ink black.
    AppConst::applySkin();
    QCoreApplication::processEvents();
    QVERIFY(Ink::of(m_login->passwordEdit).contrast() < 8);
}

void TestLogin::textsReadOnTheBackground()
{
    makeWindows();
    // One pixel of the login background image stands for the ground the labels sit on; each listed
    // widget's foreground palette colour must reach 4.5:1 against it.
    const QColor background = QImage(QStringLiteral(":/login/loginbg")).pixelColor(10, 10);
    for (const char *name : {"rememberPwdBox", "autoLoginBox", "versionLabel"}) {
        const auto *widget = m_login->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(widget, name);
        const QColor text = widget->palette().color(widget->foregroundRole());
        Ink pair;
        pair.ink = text;
        pair.background = background;
        QVERIFY2(pair.contrast() >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3, %4:1")
                                                       .arg(QLatin1String(name), text.name(), background.name())
                                                       .arg(pair.contrast())));
    }
}

void TestLogin::rowOfMegabyteColumnsIsRefusedUnread()
{
    // As a server reply could once have had it stored, or a damaged store
    // holds it: 16 columns of the row (name, courseware, settings texts,
    // music list, numbers and flags) hold a megabyte each, far past any
    // real value. Read, they cost every login seconds and the windows their
    // layout; cut, they would lose what they meant.
    const int id = storeUser(QStringLiteral("trainee"), QStringLiteral("pw"));
    // One megabyte of '7' is encoded once and bound into all 16 columns, then the id for the where
    // clause.
    const QString megabyte(1024 * 1024, QLatin1Char('7'));
    const QString stored = TextScrambler().encode(megabyte);
    QSqlQuery query(DbConn::database);
    QVERIFY(query.prepare(QStringLiteral("update table8 set f5 = ?, f6 = ?, f7 = ?, f8 = ?, f9 = ?, f10 = ?, f11 = ?, "
                                         "f12 = ?, f13 = ?, f14 = ?, f15 = ?, f16 = ?, f17 = ?, f18 = ?, f19 = ?, "
                                         "f23 = ? where id = ?")));
    for (int i = 0; i < 16; ++i)
        query.addBindValue(stored);
    query.addBindValue(id);
    QVERIFY(query.exec());

    // Refused where the login window reads the accounts, none of its
    // megabytes read.
    const quint64 bytes = SecretSqlDriver::bytesReturned();
    makeWindows();
    QVERIFY2(SecretSqlDriver::bytesReturned() - bytes < 64 * 1024,
             qPrintable(QString::number(SecretSqlDriver::bytesReturned() - bytes)));
    // The only stored row is refused, so the combo lists nothing.
    QCOMPARE(m_login->accountCombo->count(), 0);

    // Its login says why, and offers the account check.
    enter(QStringLiteral("trainee"), QStringLiteral("pw"));
    m_prompter->answer(QStringLiteral("否"));
    m_login->login();
    QVERIFY(!m_main->isVisible());
    QVERIFY(!AppConst::currentUser);
    QCOMPARE(m_prompter->messages().size(), 1);
    // The reason for the f5 column is joined to the usual account-check question.
    QCOMPARE(m_prompter->messages().first().text,
             QStringLiteral("本地第%1条用户记录的级别超过64个字符，远超任何正常的值，该记录未读入（原样保留）。").arg(id)
                 + QStringLiteral("\n要使帐号生效，必须进行“核对更新帐号”。\n您确定要“核对更新帐号”吗？"));

    // Nothing of the row is cut.
    QSqlQuery sizes(DbConn::database);
    QVERIFY(sizes.exec(QStringLiteral("select length(f5) + length(f6) + length(f7) + length(f8) + length(f9) + "
                                      "length(f10) + length(f11) + length(f12) + length(f13) + length(f14) + "
                                      "length(f15) + length(f16) + length(f17) + length(f18) + length(f19) + "
                                      "length(f23) from table8 where id = %1")
                           .arg(id)));
    QVERIFY(sizes.next());
    // The summed lengths equal 16 times the encoded size, so each column still holds its whole
    // value.
    QCOMPARE(sizes.value(0).toLongLong(), 16 * qlonglong(stored.size()));
}

void TestLogin::unusableRowIsNamedAtItsLogin_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("named");

    // The reason is named for the row's own account, matched case-insensitively with the blanks
    // trimmed; another unknown account gets the usual invalid-account text.
    QTest::newRow("its account") << QStringLiteral("trainee") << true;
    QTest::newRow("its account, other case and blanks") << QStringLiteral(" Trainee ") << true;
    QTest::newRow("another account") << QStringLiteral("newcomer") << false;
}

void TestLogin::unusableRowIsNamedAtItsLogin()
{
    QFETCH(QString, account);
    QFETCH(bool, named);

    // A stored password one character longer than the login's field takes.
    storeUser(QStringLiteral("other"), QStringLiteral("x"));
    const int id = storeUser(QStringLiteral("trainee"), QStringLiteral("pw"));
    // 32768 characters of 'p', encoded the same way as the stored passwords.
    const QString password = TextScrambler().encode(QString(32768, QLatin1Char('p')));
    QSqlQuery query(DbConn::database);
    QVERIFY(query.prepare(QStringLiteral("update table8 set f2 = ? where id = ?")));
    query.addBindValue(password);
    query.addBindValue(id);
    QVERIFY(query.exec());

    makeWindows();
    // Only other is listed: the unusable row is left out of the combo.
    QCOMPARE(m_login->accountCombo->count(), 1);
    QCOMPARE(m_login->accountCombo->itemText(0), QStringLiteral("other"));
    enter(account, QStringLiteral("pw"));
    m_prompter->answer(QStringLiteral("否"));
    m_login->login();

    QVERIFY(!AppConst::currentUser);
    QCOMPARE(m_prompter->messages().size(), 1);
    const QString text = m_prompter->messages().first().text;
    const QString why = named ? QStringLiteral("本地第%1条用户记录的密码超过32767个字符，无法输入，该记录未读入（原样保留）。")
                                    .arg(id)
                              : QStringLiteral("该训练帐号目前为无效帐号，不能登录训练系统！");
    QCOMPARE(text, why + QStringLiteral("\n要使帐号生效，必须进行“核对更新帐号”。\n您确定要“核对更新帐号”吗？"));
    // The row is as it was stored.
    QSqlQuery row(DbConn::database);
    QVERIFY(row.exec(QStringLiteral("select f2 from table8 where id = %1").arg(id)));
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toString(), password);
}

void TestLogin::typedLoginLogsIn_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("confirm");

    // confirm is the key sequence after the password: Return in the password field, or Tab to the
    // login button and then Return or Space.
    QTest::newRow("a newcomer, Return") << false << QStringLiteral("Return");
    QTest::newRow("a stored account, Return") << true << QStringLiteral("Return");
    QTest::newRow("a stored account, Tab to the button and Return") << true << QStringLiteral("Tab Return");
    QTest::newRow("a stored account, Tab to the button and Space") << true << QStringLiteral("Tab Space");
}

// What a trainee types, as typed: account, Tab, password, then Return (or
// on to the login button). It logs in, or for an account not stored here
// asks about the account check; it never closes the window.
void TestLogin::typedLoginLogsIn()
{
    QFETCH(bool, stored);
    QFETCH(QString, confirm);

    if (stored)
        storeUser(QStringLiteral("trainee"), QStringLiteral("pw"));
    makeWindows();
    // Typed over an empty field, as a newcomer finds it.
    m_login->accountCombo->clearEditText();
    m_login->activateWindow();
    // Key events follow the real focus only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_login));
    if (!stored)
        m_prompter->answer(QStringLiteral("否"));

    QStringList focusPath;
    // The typing runs inside quitRequestedBy, whose result must be false: no key here may end the
    // application.
    const bool quit = quitRequestedBy([&] {
        // Records the focused widget's name before each group of keys, so the path shows where
        // each group landed; a token that isn't Tab, Return or Space is typed as text, and the
        // group stops if focus disappears.
        auto type = [&](const QString &keys) {
            QWidget *focused = QApplication::focusWidget();
            focusPath << (focused ? focused->objectName() : QStringLiteral("(none)"));
            if (!focused)
                return;
            for (const QString &key : keys.split(QLatin1Char(' '))) {
                if (key == QLatin1String("Tab"))
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                else if (key == QLatin1String("Return"))
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                else if (key == QLatin1String("Space"))
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
                else
                    QTest::keyClicks(QApplication::focusWidget(), key);
                if (!QApplication::focusWidget())
                    return;
            }
        };
        // Three groups, so focusPath gets up to three entries.
        type(QStringLiteral("trainee Tab"));
        type(QStringLiteral("pw"));
        type(confirm);
    });
    const QString path = focusPath.join(QStringLiteral(" → "));

    QVERIFY2(!quit, qPrintable(path));
    QVERIFY2(m_login, qPrintable(path));
    // The first two groups must land in the combo and then the password field.
    QCOMPARE(focusPath.mid(0, 2), (QStringList{QStringLiteral("accountCombo"), QStringLiteral("passwordEdit")}));
    if (stored) {
        QVERIFY2(AppConst::currentUser && AppConst::currentUser->account() == QStringLiteral("trainee"), qPrintable(path));
        QVERIFY(m_main->isVisible());
        QVERIFY(!m_login->isVisible());
        QVERIFY(m_prompter->messages().isEmpty());
    } else {
        // The login was tried: the account is not stored, and the question
        // about the account check came.
        QCOMPARE(m_prompter->messages().size(), 1);
        QVERIFY(m_prompter->messages().first().text.contains(QStringLiteral("核对更新帐号")));
        QVERIFY(m_login->isVisible());
        QCOMPARE(m_login->accountCombo->currentText(), QStringLiteral("trainee"));
        QCOMPARE(m_login->passwordEdit->text(), QStringLiteral("pw"));
    }
}

// The focus starts in the account field; Tab goes on in the order a login
// takes, then to the two choices, and round again; Shift+Tab goes back.
void TestLogin::tabGoesInTheOrderOfALogin()
{
    storeUser(QStringLiteral("trainee"), QStringLiteral("pw"), true, false, true);
    makeWindows();
    m_login->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_login));

    const QStringList expected{QStringLiteral("accountCombo"), QStringLiteral("passwordEdit"),
                               QStringLiteral("loginButton"),  QStringLiteral("rememberPwdBox"),
                               QStringLiteral("autoLoginBox"), QStringLiteral("accountCombo")};
    QStringList forth;
    // Six steps, the five controls and back to accountCombo, recording the focus before each Tab.
    for (int i = 0; i < expected.size(); ++i) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QVERIFY(focused->isVisible());
        forth << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(forth, expected);

    // Back from the password field, just reached again.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("passwordEdit"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("accountCombo"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("autoLoginBox"));

    // A box reached by Tab is worked by Space, as a click works it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), m_login->rememberPwdBox);
    const bool was = m_login->rememberPwdBox->isChecked();
    QTest::keyClick(m_login->rememberPwdBox, Qt::Key_Space);
    QCOMPARE(m_login->rememberPwdBox->isChecked(), !was);
    // Clicked, it leaves the focus where the typing is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // Two Backtabs from rememberPwdBox pass loginButton and reach passwordEdit; a mouse click on
    // autoLoginBox must not move the focus from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), m_login->passwordEdit);
    QTest::mouseClick(m_login->autoLoginBox, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(QApplication::focusWidget(), m_login->passwordEdit);
}

// Each control the focus reaches shows it, drawn over the window's own dark
// ground: a text field's frame changes (where its text cursor, which
// blinks, is not), a button or a box plainly. The style's own faint focus
// frame changes no pixel by that much.
void TestLogin::focusedControlShowsIt()
{
    // As the trainer starts: the skin first, then the windows.
    AppConst::applySkin();
    storeUser(QStringLiteral("trainee"), QStringLiteral("pw"), true, false, true);
    makeWindows();
    m_login->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_login));

    QWidget *loginButton = m_login->findChild<QWidget *>(QStringLiteral("loginButton"));
    // Listed in tab order, the same order tabGoesInTheOrderOfALogin checks.
    const QList<QWidget *> chain{m_login->accountCombo, m_login->passwordEdit, loginButton, m_login->rememberPwdBox,
                                 m_login->autoLoginBox};
    QHash<QWidget *, QImage> focusedLook;
    QHash<QWidget *, QImage> plainLook;
    // chain.size() + 1 Tab steps: each control is grabbed once while focused and, on the other
    // steps, while not; the last step comes back to the first control.
    for (int step = 0; step <= chain.size(); ++step) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(chain.contains(focused));
        for (QWidget *control : chain)
            (control == focused ? focusedLook : plainLook)[control] =
                m_login->grab(QRect(control->mapTo(m_login, QPoint(0, 0)), control->size())).toImage();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    for (QWidget *control : chain) {
        const QRect all(QPoint(0, 0), focusedLook.value(control).size());
        QVERIFY(!all.isEmpty());
        QCOMPARE(plainLook.value(control).size(), all.size());
        // For line edits and combos only the two-pixel border is compared, which leaves out the
        // text cursor inside.
        const bool typedIn = qobject_cast<QLineEdit *>(control) || qobject_cast<QComboBox *>(control);
        // A frame two pixels wide.
        const QRegion looked = typedIn ? QRegion(all) - QRegion(all.adjusted(2, 2, -2, -2)) : QRegion(all);
        const int changed = plainlyChanged(focusedLook.value(control), plainLook.value(control), looked);
        // At least 40 pixels of the compared region must change by plainlyChanged's measure.
        QVERIFY2(changed >= 40,
                 qPrintable(QStringLiteral("%1: %2 pixels change").arg(control->objectName()).arg(changed)));
    }
}

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
