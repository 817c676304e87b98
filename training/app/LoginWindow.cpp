/*
 * Runs the login dialog. It lists the stored accounts and fills the password and the two boxes
 * from the chosen account's stored record. It then checks the typed account and password against
 * the user store; on success it saves the choices, fills the main window's playlist, applies the
 * skin and hands over to the main window. The logged-in User becomes AppConst::currentUser and is
 * parented to this window, which deletes a replaced one and clears the global pointer when
 * destroyed. An account with no usable record leads to CheckUpdateWindow, whose newly stored
 * account triggers a fresh login.
 */
#include "LoginWindow.h"

#include "Clock.h"

#include "AppConst.h"
#include "Article.h"
#include "ArticleService.h"
#include "CheckBox.h"
#include "CheckUpdateWindow.h"
#include "MainWindow.h"
#include "Prompter.h"
#include "PushButton3.h"
#include "TextLabel.h"
#include "User.h"
#include "UserService.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Joins the music paths into one stored string; login writes with it and fillPlaylist splits with
// it, so the two must agree.
const QChar recordSeparator(0x1E);

QString linkHtml(const QString &url, const QString &text)
{
    // A label's rich text takes a quoted attribute value literally, entities
    // included ("&amp;" would reach the browser as it stands), so the address
    // goes in as it is; only a quote, which would end the value, is encoded.
    QString target = url;
    target.replace(QLatin1Char('\''), QLatin1String("%27"));
    return QStringLiteral("<a style='text-decoration:none' href='%1'><span style='color:white;'>%2</span></a>")
        .arg(target, text.toHtmlEscaped());
}

QString registerUrl()
{
    // The site address is percent-encoded once and used for both FromURL and EnterURL, since %2
    // appears twice.
    const QByteArray from = QUrl::toPercentEncoding(AppConst::websiteUrl());
    return QStringLiteral("http://%1/userregister.aspx?FromURL=%2&EnterURL=%2")
        .arg(AppConst::webHost(), QString::fromLatin1(from));
}

QString findPasswordUrl()
{
    return QStringLiteral("http://%1/ZidudUzuDede/findpwd.aspx").arg(AppConst::webHost());
}

TextLabel *linkLabel(const QString &html, const QString &name)
{
    auto *label = new TextLabel(html, 10, QStringLiteral("#FFFFFF"), 50);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setOpenExternalLinks(true);
    return label;
}

} // namespace

LoginWindow::LoginWindow(QWidget *parent)
    : BaseSimpleWindow(parent, false)
{
    userService = std::make_unique<UserService>();
    closeMode = 2;
    maximizeAllowed = false;

    setTitleText(AppConst::applicationName() + QStringLiteral(" — ") + tr("login"));
    showCloseButtonOnly();
    // The fixed size comes from openingFrame, so it is never larger than the primary screen.
    setFixedSizeWithinScreen(openingFrame().width(), openingFrame().height());

    accountCombo = new QComboBox;
    accountCombo->setObjectName(QStringLiteral("accountCombo"));
    accountCombo->setStyleSheet(QStringLiteral("color:black;"));
    accountCombo->setEditable(true);
    accountCombo->setFixedWidth(180);
    accountCombo->lineEdit()->setPlaceholderText(tr("input account"));
    // Both signals lead to accountChanged, so picking a stored account and typing one both refresh
    // the password and the boxes.
    connect(accountCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { accountChanged(accountCombo->itemText(index)); });
    connect(accountCombo, &QComboBox::editTextChanged, this, &LoginWindow::accountChanged);
    // Return in the account field moves on to the password field; Return there logs in.
    connect(accountCombo->lineEdit(), &QLineEdit::returnPressed, this, &LoginWindow::accountPressReturn);

    passwordEdit = new QLineEdit;
    passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    passwordEdit->setStyleSheet(QStringLiteral("color:black;"));
    passwordEdit->setFixedWidth(180);
    passwordEdit->setPlaceholderText(tr("input password"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    connect(passwordEdit, &QLineEdit::returnPressed, this, &LoginWindow::login);

    TextLabel *registerLink = linkLabel(linkHtml(registerUrl(), tr("register account")), QStringLiteral("registerLink"));
    TextLabel *findPasswordLink =
        linkLabel(linkHtml(findPasswordUrl(), tr("find password")), QStringLiteral("findPasswordLink"));

    rememberPwdBox = new CheckBox(tr("remember password"));
    rememberPwdBox->setObjectName(QStringLiteral("rememberPwdBox"));
    rememberPwdBox->setStyleSheet(QStringLiteral("color:#1090ed;"));
    rememberPwdBox->setFixedWidth(100);
    connect(rememberPwdBox, &CheckBox::clicked, this, &LoginWindow::clickRememberPwd);
    autoLoginBox = new CheckBox(tr("auto login"));
    autoLoginBox->setObjectName(QStringLiteral("autoLoginBox"));
    autoLoginBox->setStyleSheet(QStringLiteral("color:#1090ed;"));
    connect(autoLoginBox, &CheckBox::clicked, this, &LoginWindow::clickAutoLogin);

    auto *loginButton = new PushButton3(QSize(75, 25), tr("btnlogin"), 10, QStringLiteral("black"));
    loginButton->setObjectName(QStringLiteral("loginButton"));
    loginButton->setDefault(true);
    connect(loginButton, &PushButton3::clicked, this, &LoginWindow::login);

    auto *versionLabel = new TextLabel(tr("version") + QStringLiteral("：") + AppConst::version(), 10,
                                       QStringLiteral("#bababa"), 50);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    versionLabel->setContentsMargins(0, 0, 10, 0);

    adminModeLabel = new TextLabel(QStringLiteral("＝＝超管模式＝＝"), 11, QStringLiteral("#FF0000"), 75);
    adminModeLabel->setObjectName(QStringLiteral("adminModeLabel"));
    // The label is visible from the start when the mode is already on before this window is built.
    adminModeLabel->setVisible(AppConst::superAdminMode);

    auto *accountRow = new QHBoxLayout;
    accountRow->addWidget(accountCombo);
    accountRow->addStretch();
    accountRow->addWidget(registerLink);
    accountRow->setContentsMargins(0, 70, 0, 10);
    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(passwordEdit);
    passwordRow->addStretch();
    passwordRow->addWidget(findPasswordLink);
    passwordRow->setContentsMargins(0, 0, 0, 10);
    // Each box's focus ring goes round that box alone, clear of the other.
    auto *boxRow = new QHBoxLayout;
    boxRow->setSpacing(10);
    boxRow->addWidget(rememberPwdBox);
    boxRow->addWidget(autoLoginBox);
    boxRow->addStretch();
    auto *formColumn = new QVBoxLayout;
    formColumn->addLayout(accountRow);
    formColumn->addLayout(passwordRow);
    formColumn->addLayout(boxRow);
    formColumn->addStretch();
    formColumn->setContentsMargins(85, 0, 10, 0);
    auto *formRow = new QHBoxLayout;
    formRow->addLayout(formColumn);
    formRow->setContentsMargins(20, 0, 0, 0);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(loginButton);
    buttonRow->setContentsMargins(85, 20, 85, 10);

    auto *bottomRow = new QHBoxLayout;
    bottomRow->addWidget(adminModeLabel);
    bottomRow->addStretch();
    bottomRow->addWidget(versionLabel);

    contentLayout->addLayout(formRow);
    contentLayout->addLayout(buttonRow);
    contentLayout->addStretch();
    contentLayout->addLayout(bottomRow);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(0, 0, 0, 5);

    // listUsers hands over owned objects; only their account names are copied before qDeleteAll
    // frees them. If several are flagged lastLogin, the last one wins: with flags on items 1 and
    // 3, index 3 is selected.
    const QList<User *> users = userService->listUsers();
    int lastLoginIndex = -1;
    for (User *user : users) {
        accountCombo->addItem(user->account());
        if (user->lastLogin())
            lastLoginIndex = accountCombo->count() - 1;
    }
    qDeleteAll(users);
    // The index change runs accountChanged through the signal, which fills in that account's
    // password and boxes.
    if (lastLoginIndex >= 0)
        accountCombo->setCurrentIndex(lastLoginIndex);
    // Runs after the items are added, so the focus ends on the account field.
    setKeyboardOrder(loginButton);

    move(openingFrame().topLeft());

    articleService = std::make_unique<ArticleService>();
}

LoginWindow::~LoginWindow()
{
    // The current user may be one of the records this window owns.
    if (AppConst::currentUser && AppConst::currentUser->parent() == this)
        AppConst::currentUser = nullptr;
}

QString LoginWindow::adminCode()
{
    return AppConst::configValue(Config::AdminCode).toString();
}

QRect LoginWindow::openingFrame()
{
    // Frameless: the frame is the window. Kept whole on a small screen.
    QSize size(386, 310);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no screen, the frame sits at the origin at full size.
    if (!screen)
        return QRect(QPoint(0, 0), size);
    const QRect desktop = screen->geometry();
    size = size.boundedTo(desktop.size());
    return QRect(QPoint((desktop.width() - size.width()) / 2, (desktop.height() - size.height()) / 2), size);
}

const QStringList &LoginWindow::defaultMusics()
{
    // Relative paths that fillPlaylist resolves against the program folder.
    static const QStringList musics{QStringLiteral("resource/music/a脑波音乐.wma"),
                                    QStringLiteral("resource/music/爱的协奏曲（巴赫）.wma"),
                                    QStringLiteral("resource/music/梦幻曲舒曼.wma"),
                                    QStringLiteral("resource/music/史上最优美钢琴小品2.wma"),
                                    QStringLiteral("resource/music/世界名曲-巴赫 - g大调小步舞曲7.wma")};
    return musics;
}

void LoginWindow::showAndAutoLogin()
{
    showAndActivate();
    // Deferred by 100 ms so the window is on screen before the auto login runs or shows a warning.
    Clock::current()->singleShot(100, this, [this] { performAutoLogin(); });
}

void LoginWindow::startAccountCheck()
{
    auto *window = new CheckUpdateWindow(accountCombo->currentText().trimmed(), passwordEdit->text(), this, false);
    // Once the first download stored the account, the login finds it.
    connect(window, &CheckUpdateWindow::newAccountStored, this, [this](const QString &account) {
        // A retry of the login, which now finds the stored account; the account is added to the
        // list afterwards.
        login();
        accountCombo->addItem(account);
    });
    window->start();
}

void LoginWindow::login()
{
    const QString account = accountCombo->currentText().trimmed();
    // An emptied code setting turns the mode off rather than matching a
    // login tried without an account.
    if (!account.isEmpty() && account == adminCode()) {
        AppConst::superAdminMode = true;
        adminModeLabel->show();
    }
    if (account.isEmpty()) {
        showTip(accountCombo, QPoint(0, 0), QStringLiteral("<font color='red'>请输入帐号后再登录！</font>"));
        return;
    }
    const QString password = passwordEdit->text();
    if (password.isEmpty()) {
        showTip(passwordEdit, QPoint(0, 0), QStringLiteral("<font color='red'>请输入密码后再登录！</font>"));
        return;
    }

    // setCurrentUser runs even when the lookup gives null, so a previous user this window owns is
    // released and the global pointer is cleared.
    setCurrentUser(userService->getUserByAccount(accountCombo->currentText()));
    User *user = AppConst::currentUser;
    if (!user) {
        // A stored row of this account that cannot be used is said as such:
        // the account check, which brings the server's record, mends it.
        const QStringList refusals = userService->refusals();
        // The store's own reasons are shown when it gives any; otherwise a general message is
        // shown.
        const QString why = refusals.isEmpty() ? QStringLiteral("该训练帐号目前为无效帐号，不能登录训练系统！")
                                               : refusals.join(QLatin1Char('\n'));
        const int answer = Prompter::ask(
            this, Prompter::Question, QStringLiteral("温馨提示"),
            why + QStringLiteral("\n要使帐号生效，必须进行“核对更新帐号”。\n您确定要“核对更新帐号”吗？"),
            {Prompter::yesText, Prompter::noText}, 0);
        // Any answer except the second button (index 1) starts the account check.
        if (answer != 1)
            startAccountCheck();
        return;
    }
    // A straight comparison with the password stored in the user record.
    if (password != user->password()) {
        showTip(passwordEdit, QPoint(0, 0), QStringLiteral("<font color='red'>帐号密码不匹配，登录失败！</font>"));
        return;
    }

    // The flags and box states are stored in one update; the auto-login user is recorded only when
    // that box is checked.
    userService->setLastLoginUser(user);
    user->setLastLogin(true);
    user->setRememberPwd(rememberPwdBox->isChecked());
    user->setAutoLogin(autoLoginBox->isChecked());
    userService->updateUser(user);
    if (autoLoginBox->isChecked())
        userService->setAutoLoginUser(user);

    // An empty music list is replaced by the defaults, joined by the separator and stored before
    // the playlist is filled.
    if (user->myMusics().trimmed().isEmpty()) {
        user->setMyMusics(defaultMusics().join(recordSeparator));
        userService->updateUser(user);
    }
    fillPlaylist(user);

    AppConst::sessionLength = 120000;
    // Runs after the current user is set, so the skin comes from that user's record.
    AppConst::applySkin();

    // The cast yields null when there is no main window or it is another type; the login window
    // hides in either case.
    if (auto *mainWindow = qobject_cast<MainWindow *>(AppConst::mainWindow)) {
        mainWindow->refreshAccountInfo();
        mainWindow->showAndActivate();
        mainWindow->showHomePage();
    }
    hide();

    // The list is owned here; when the user has no own articles, the selfArticle flag is cleared
    // and stored.
    const QList<Article *> ownArticles = articleService->getSelfArticles(user, true);
    if (ownArticles.isEmpty()) {
        user->setSelfArticle(false);
        userService->updateUser(user);
    }
    qDeleteAll(ownArticles);
}

void LoginWindow::clickRememberPwd(bool checked)
{
    // The negative offset places the tip above the box.
    if (checked)
        showTip(rememberPwdBox, QPoint(0, -60),
                QStringLiteral("<font color='red'>请勿在公用电脑上使用“记住密码”！</font>"));
}

void LoginWindow::clickAutoLogin(bool checked)
{
    if (!checked)
        return;
    showTip(autoLoginBox, QPoint(0, -60), QStringLiteral("<font color='red'>请勿在公用电脑上使用“自动登录”！</font>"));
    // Auto login fills in the stored password, so checking it also checks remember password.
    rememberPwdBox->setChecked(true);
}

void LoginWindow::accountChanged(const QString &curAccount)
{
    // Cleared first, so an account with no stored record is left with an empty password and both
    // boxes unchecked.
    passwordEdit->clear();
    rememberPwdBox->setChecked(false);
    autoLoginBox->setChecked(false);
    std::unique_ptr<User> user(userService->getUserByAccount(curAccount.trimmed()));
    if (!user)
        return;
    rememberPwdBox->setChecked(user->rememberPwd());
    autoLoginBox->setChecked(user->autoLogin());
    // The stored password is filled in only for an account that remembers it.
    if (rememberPwdBox->isChecked())
        passwordEdit->setText(user->password());
}

void LoginWindow::performAutoLogin()
{
    // An owned copy used only for its account and password; login looks the user up again, so this
    // copy is deleted on return.
    std::unique_ptr<User> user(userService->findAutoLoginUser());
    if (!user) {
        // The trainee waits for a login that was to start by itself: why it
        // does not is said now, not at a later login by hand.
        const QStringList refusals = userService->autoLoginRefusals();
        if (!refusals.isEmpty())
            Prompter::warning(this, QStringLiteral("温馨提示"), refusals.join(QLatin1Char('\n')));
        return;
    }
    // Setting the same text again emits nothing, yet the boxes must come
    // from the stored user in either case.
    if (accountCombo->currentText() == user->account())
        accountChanged(user->account());
    else
        accountCombo->setEditText(user->account());
    // Set after accountChanged, which clears the password field.
    passwordEdit->setText(user->password());
    login();
}

void LoginWindow::accountPressReturn()
{
    // With no account typed, the focus stays in the account field.
    if (accountCombo->currentText().trimmed().isEmpty())
        return;
    passwordEdit->setFocus(Qt::OtherFocusReason);
    passwordEdit->selectAll();
}

void LoginWindow::setKeyboardOrder(QWidget *loginButton)
{
    // The boxes are worked by the mouse without taking the focus from the
    // field being typed in, and reached by Tab like the rest.
    rememberPwdBox->setFocusPolicy(Qt::TabFocus);
    autoLoginBox->setFocusPolicy(Qt::TabFocus);
    // What a login needs, in the order it is typed, then the choices.
    const QList<QWidget *> order{accountCombo, passwordEdit, loginButton, rememberPwdBox, autoLoginBox};
    // Each pair links one widget to the next, so Tab runs account, password, login, remember, auto
    // login.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    accountCombo->setFocus(Qt::OtherFocusReason);
}

void LoginWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The background picture is stretched over the whole window on each paint.
    painter.drawPixmap(rect(), QPixmap(QStringLiteral(":/login/loginbg")));
}

void LoginWindow::setCurrentUser(User *user)
{
    User *previous = AppConst::currentUser;
    // Parenting hands ownership to this window, which matches the check in the destructor.
    if (user)
        user->setParent(this);
    AppConst::currentUser = user;
    // deleteLater defers deletion to the event loop, so code further up the current call that
    // still holds the previous pointer stays valid.
    if (previous && previous != user && previous->parent() == this)
        previous->deleteLater();
}

void LoginWindow::fillPlaylist(User *user)
{
    auto *mainWindow = qobject_cast<MainWindow *>(AppConst::mainWindow);
    if (!mainWindow)
        return;
    // Read before the playlist changes: every change of its current track
    // is stored in the user at once.
    const int musicIndex = user->musicIndex();
    QMediaPlaylist *playlist = mainWindow->musicPlaylist();
    // Cleared before refilling, so tracks from an earlier login do not remain.
    playlist->clear();
    // Paths are relative to the program folder, not to wherever the
    // trainer was started from.
    const QDir programDir(AppConst::programDir());
    const QStringList paths = user->myMusics().trimmed().split(recordSeparator);
    for (const QString &path : paths) {
        // An empty path still adds an entry so the indices match the stored list: for "a", "",
        // "b", index 2 is still "b".
        if (path.isEmpty())
            playlist->addMedia(QMediaContent());
        else
            playlist->addMedia(QMediaContent(QUrl::fromLocalFile(programDir.absoluteFilePath(path))));
    }
    // The index read before the clear is put back once the tracks are in place.
    playlist->setCurrentIndex(musicIndex);
    if (!user->musicDisabled())
        mainWindow->musicPlayer()->play();
}

void LoginWindow::showTip(QWidget *anchor, const QPoint &offset, const QString &text)
{
    // The offset is in the anchor's coordinates and is mapped to the screen; the anchor is passed
    // so Qt can tie the tip to that widget.
    QToolTip::showText(anchor->mapToGlobal(offset), text, anchor);
}
