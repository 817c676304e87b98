/*
 * Builds the password-change dialog and runs its one exchange with the server. clickBtnOk checks
 * the trimmed inputs with checkInputs, asks NetConfig for leave to connect, shows a waiting note
 * and, 100 ms later, requestChangePassword sends the account with the old and new password.
 * getSoapResponse and getSoapFault both close the note first. A successful reply leads to
 * finishChange, which shows the new password, stores it in the local user record, turns off
 * auto-login and remember-password, and restarts the program unless the local store failed.
 * AppConst::currentUser is read afresh at each step, never kept in a field.
 */
#include "ChangePasswordWindow.h"

#include "AppConst.h"
#include "NetConfig.h"
#include "NetErrorBox.h"
#include "PasswordRule.h"
#include "Prompter.h"
#include "PushButton3.h"
#include "ReplyNotice.h"
#include "SoapHttp.h"
#include "SoapXmlDocument.h"
#include "TextLabel.h"
#include "User.h"
#include "UserService.h"
#include "WaitingWindow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLineEdit *passwordField(const QString &name, const QString &placeholder)
{
    // Each of the three inputs is masked and fixed at 180 pixels, so the rows line up beside their
    // captions.
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setStyleSheet(QStringLiteral("color:black;"));
    edit->setFixedWidth(180);
    edit->setEchoMode(QLineEdit::Password);
    edit->setPlaceholderText(placeholder);
    return edit;
}

TextLabel *caption(const QString &text)
{
    return new TextLabel(text, 11, QStringLiteral("#000000"), 50);
}

} // namespace

ChangePasswordWindow::ChangePasswordWindow(QWidget *parent)
    : BaseSimpleWindow(parent, true)
    , oldPasswordEdit(passwordField(QStringLiteral("oldPasswordEdit"), QStringLiteral("请输入原密码")))
    , newPasswordEdit(passwordField(QStringLiteral("newPasswordEdit"), QStringLiteral("请输入新密码")))
    , confirmEdit(passwordField(QStringLiteral("confirmEdit"), QStringLiteral("再次确认新密码")))
    , soapHttp(std::make_unique<SoapHttp>())
    , userService(std::make_unique<UserService>())
{
    closeMode = 0;
    maximizeAllowed = false;
    setTitleText(QStringLiteral("修改密码"));
    showCloseButtonOnly();

    auto *body = new QWidget;
    QPalette palette = body->palette();
    palette.setColor(QPalette::Window, QColor(QStringLiteral("#FFFFFF")));
    body->setPalette(palette);
    body->setAutoFillBackground(true);
    auto *bodyLayout = new QVBoxLayout(body);

    auto *oldLabel = caption(QStringLiteral("原密码："));
    oldLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *rowOld = new QHBoxLayout;
    // The stretch of 1 with right alignment pushes the caption against its edit; the confirm
    // caption, the longest, gets no stretch.
    rowOld->addWidget(oldLabel, 1);
    rowOld->addWidget(oldPasswordEdit);
    auto *newLabel = caption(QStringLiteral("新密码："));
    newLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *rowNew = new QHBoxLayout;
    rowNew->addWidget(newLabel, 1);
    rowNew->addWidget(newPasswordEdit);
    auto *rowConfirm = new QHBoxLayout;
    rowConfirm->addWidget(caption(QStringLiteral("确认新密码：")));
    rowConfirm->addWidget(confirmEdit);
    bodyLayout->addLayout(rowOld);
    bodyLayout->addLayout(rowNew);
    bodyLayout->addLayout(rowConfirm);

    auto *okButton = new PushButton3(QSize(80, 30), QStringLiteral("确 定"), 10, QStringLiteral("black"));
    auto *cancelButton = new PushButton3(QSize(80, 30), QStringLiteral("取 消"), 10, QStringLiteral("black"));
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &ChangePasswordWindow::clickBtnOk);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(okButton, 0, Qt::AlignCenter);
    buttons->addWidget(cancelButton, 0, Qt::AlignCenter);
    buttons->setContentsMargins(0, 10, 0, 10);

    contentLayout->addWidget(body, 1);
    contentLayout->addLayout(buttons);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(2, 0, 2, 2);
    setFixedSize(300, 200);

    // Both handlers close the waiting note, so each request ends with the note gone, whether the
    // server answered or failed.
    connect(soapHttp.get(), &SoapHttp::signalSoapResponse, this, &ChangePasswordWindow::getSoapResponse);
    connect(soapHttp.get(), &SoapHttp::signalFault, this, &ChangePasswordWindow::getSoapFault);
}

ChangePasswordWindow::~ChangePasswordWindow() = default;

QString ChangePasswordWindow::checkInputs(const QString &oldPassword, const QString &newPassword,
                                          const QString &confirmation, const QString &storedPassword)
{
    // Checks run in this order and only the first failure is returned; e.g. old "abc123" matching
    // the stored one, with new and confirmation both "abc12", passes the first four checks and
    // fails the length check, since 5 < 6.
    if (oldPassword.isEmpty() || newPassword.isEmpty() || confirmation.isEmpty())
        return QStringLiteral("输入的密码不能为空！");
    // With nobody logged in, storedPassword is empty, so a non-empty old password always fails
    // here.
    if (oldPassword != storedPassword)
        return QStringLiteral("输入的“原密码”不正确！");
    if (newPassword != confirmation)
        return QStringLiteral("两次输入的“新密码”不一致！");
    if (newPassword == oldPassword)
        return QStringLiteral("输入的“原密码”与“新密码”完全一样，无需修改密码！");
    // size() counts UTF-16 units, not typed characters.
    if (newPassword.size() < 6)
        return QStringLiteral("输入的“新密码”必须是6位以上的字母或数字！");
    if (PasswordRule::tooLong(newPassword))
        return QStringLiteral("输入的“新密码”不能超过%1个字符！").arg(PasswordRule::maxLength);
    return QString();
}

void ChangePasswordWindow::showMessage(int icon, const QString &title, const QString &text, bool plain)
{
    Prompter::Message message;
    message.parent = this;
    message.icon = static_cast<Prompter::Icon>(icon);
    message.title = title;
    message.text = text;
    // One OK button, which is also the default at index 0.
    message.buttons = QStringList{Prompter::okText};
    message.defaultButton = 0;
    message.plainText = plain;
    Prompter::current()->showMessage(message);
}

void ChangePasswordWindow::clickBtnOk()
{
    User *user = AppConst::currentUser;
    const QString failure = checkInputs(oldPasswordEdit->text().trimmed(), newPasswordEdit->text().trimmed(),
                                        confirmEdit->text().trimmed(), user ? user->password() : QString());
    if (!failure.isEmpty()) {
        showMessage(Prompter::Critical, QStringLiteral("系统提示"), failure);
        return;
    }
    // Nobody logged in: no stored password to check against, nothing to change.
    if (!user || !NetConfig::confirm(this))
        return;
    // waitingWindow is a QPointer, so the handlers' null checks skip a note that was already
    // destroyed.
    waitingWindow = new WaitingWindow(QStringLiteral("联网提示"), QStringLiteral("正在连接服务器，请稍候……"), this, true);
    waitingWindow->show();
    // The request is sent from the event loop 100 ms later, which lets the note show before the
    // send begins.
    QTimer::singleShot(100, this, &ChangePasswordWindow::requestChangePassword);
}

void ChangePasswordWindow::requestChangePassword()
{
    User *user = AppConst::currentUser;
    QMap<QString, QString> arguments;
    arguments.insert(QStringLiteral("userid"), user ? user->account() : QString());
    // The fields are read again at send time, trimmed exactly as they were for the checks.
    arguments.insert(QStringLiteral("oldpwd"), oldPasswordEdit->text().trimmed());
    arguments.insert(QStringLiteral("newpwd"), newPasswordEdit->text().trimmed());
    soapHttp->sendRequest(QStringLiteral("ChangePasswordToXml"), arguments);
}

void ChangePasswordWindow::getSoapResponse(SoapXmlDocument *xmlDoc)
{
    if (waitingWindow)
        waitingWindow->close();
    // A null document means no usable reply came back.
    if (!xmlDoc) {
        NetErrorBox::showNoReply(this);
        return;
    }
    if (!xmlDoc->success) {
        // The server's tip goes through ReplyNotice::forBox and is shown as plain text.
        showMessage(Prompter::Critical, QStringLiteral("温馨提示"), ReplyNotice::forBox(xmlDoc->tip), true);
        return;
    }
    finishChange();
}

void ChangePasswordWindow::finishChange()
{
    // The trainee typed the new password only into masked fields: this box is
    // their one chance to see what the server now holds. Plain text, since a
    // password may hold markup characters.
    showMessage(Prompter::Information, QStringLiteral("温馨提示"),
                QStringLiteral("密码修改成功！\n您的新密码是：") + newPasswordEdit->text().trimmed()
                    + QStringLiteral("\n请牢记新密码，重新登录！"),
                true);
    User *user = AppConst::currentUser;
    if (!user) {
        close();
        return;
    }
    // passwordStored reflects only this first update; the second one, which turns the options off,
    // has its result ignored.
    user->setPassword(newPasswordEdit->text().trimmed());
    const bool passwordStored = userService->updateUser(user);
    // Turning auto-login off means the restart stops at the login, where the user must type the
    // new password.
    user->setAutoLogin(false);
    user->setRememberPwd(false);
    userService->updateUser(user);
    if (!passwordStored) {
        // Restarting now would meet a record that refuses the new password;
        // running on lets the account check repair the record.
        showMessage(Prompter::Warning, QStringLiteral("温馨提示"),
                    QStringLiteral("新密码已在服务器上生效，但本地帐号信息保存失败！\n"
                                   "请在主菜单中使用“核对更新帐号”更新本地帐号信息。"));
        close();
        return;
    }
    // The window closes before the restart, so the message boxes above have already been
    // dismissed.
    close();
    AppConst::restartApplication();
}

// After a fault the window stays open with its inputs intact, so OK can be pressed again.
void ChangePasswordWindow::getSoapFault(const QString &fault)
{
    if (waitingWindow)
        waitingWindow->close();
    NetErrorBox::showFault(this, fault);
}
