#include "NetConfig.h"

#include "AppConst.h"
#include "CheckBox.h"
#include "Prompter.h"
#include "PushButton3.h"
#include "TextLabel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The keys under which the settings are stored. "Enable" counts as on only when it reads as the
// number 1.
const char keyEnable[] = "PROXY/Enable";
const char keyHost[] = "PROXY/Host";
const char keyPort[] = "PROXY/Port";
const char keyUser[] = "PROXY/User";
const char keyPassword[] = "PROXY/Pwd";

// The stored value of a key, as text for a line edit.
QString configText(const char *key)
{
    return AppConst::configValue(QString::fromLatin1(key)).toString();
}

TextLabel *caption(const QString &text)
{
    return new TextLabel(text, 10, QStringLiteral("#000000"), 50);
}

} // namespace

NetConfig::NetConfig(QWidget *parent)
    : BaseSimpleWindow(parent, true)
    , proxyGroup(new QGroupBox(QStringLiteral("代理服务器设置")))
    , proxyCheckBox(new CheckBox(QStringLiteral("我使用代理服务器上网")))
    , hostEdit(new QLineEdit)
    , portEdit(new QLineEdit)
    , userEdit(new QLineEdit)
    , pwdEdit(new QLineEdit)
{
    closeMode = 0;
    maximizeAllowed = false;
    showCloseButtonOnly();
    setTitleText(QStringLiteral("联网提示"));

    proxyGroup->setObjectName(QStringLiteral("proxyGroup"));
    proxyCheckBox->setObjectName(QStringLiteral("proxyCheckBox"));
    hostEdit->setObjectName(QStringLiteral("hostEdit"));
    portEdit->setObjectName(QStringLiteral("portEdit"));
    userEdit->setObjectName(QStringLiteral("userEdit"));
    pwdEdit->setObjectName(QStringLiteral("pwdEdit"));
    // The proxy password is a secret: never shown as typed.
    pwdEdit->setEchoMode(QLineEdit::Password);

    // A white panel behind the note, the check box and the group. setAutoFillBackground() is
    // needed so that the palette's window colour is painted at all.
    auto *body = new QWidget;
    QPalette palette = body->palette();
    palette.setColor(QPalette::Window, QColor(QStringLiteral("#FFFFFF")));
    body->setPalette(palette);
    body->setAutoFillBackground(true);
    auto *bodyLayout = new QVBoxLayout(body);

    auto *note = new TextLabel(QStringLiteral("该操作需要与我公司服务器连接。\n请确认您的电脑已经连接互联网！"), 12,
                               QStringLiteral("#000000"), 50);
    note->setAlignment(Qt::AlignCenter);
    bodyLayout->addWidget(note);

    proxyCheckBox->setStyleSheet(QStringLiteral("color:blue;"));
    // Reached by Tab before the fields it shows, and worked by the mouse
    // without taking the focus from the field being typed in.
    proxyCheckBox->setFocusPolicy(Qt::TabFocus);
    // Checking or unchecking the box shows or hides the host, port, user and password fields.
    connect(proxyCheckBox, &QCheckBox::toggled, this, &NetConfig::toggleProxyCheckBox);
    // Its focus ring goes round the box and its text, not across the window.
    bodyLayout->addWidget(proxyCheckBox, 0, Qt::AlignLeft);

    auto *groupLayout = new QVBoxLayout(proxyGroup);
    auto *rowOne = new QHBoxLayout;
    rowOne->addWidget(caption(QStringLiteral("主机：")));
    rowOne->addWidget(hostEdit);
    rowOne->addWidget(caption(QStringLiteral("端口：")));
    rowOne->addWidget(portEdit);
    auto *rowTwo = new QHBoxLayout;
    rowTwo->addWidget(caption(QStringLiteral("用户：")));
    rowTwo->addWidget(userEdit);
    rowTwo->addWidget(caption(QStringLiteral("密码：")));
    rowTwo->addWidget(pwdEdit);
    groupLayout->addLayout(rowOne);
    groupLayout->addLayout(rowTwo);
    bodyLayout->addWidget(proxyGroup);

    // Stretch 1 gives the panel any extra height above the row of buttons.
    contentLayout->addWidget(body, 1);

    auto *okButton = new PushButton3(QSize(75, 25), QStringLiteral("确定"), 10, QStringLiteral("black"));
    auto *cancelButton = new PushButton3(QSize(75, 25), QStringLiteral("取消"), 10, QStringLiteral("black"));
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(okButton, &QPushButton::clicked, this, &NetConfig::clickOkButton);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton, 0, Qt::AlignCenter);
    buttons->addStretch();
    buttons->addWidget(cancelButton, 0, Qt::AlignCenter);
    buttons->addStretch();
    buttons->setContentsMargins(0, 5, 0, 5);
    contentLayout->addLayout(buttons);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(2, 0, 2, 2);
    setFixedSize(386, 250);

    // setChecked(false) on a box that is already unchecked emits no toggled(), so the group's
    // visibility is set directly as well, to hide it when the proxy is off.
    const bool enabled = AppConst::configValue(QString::fromLatin1(keyEnable)).toInt() == 1;
    proxyCheckBox->setChecked(enabled);
    proxyGroup->setVisible(enabled);
    // The fields are filled even while the proxy is off, so checking the box shows the values last
    // stored.
    hostEdit->setText(configText(keyHost));
    portEdit->setText(configText(keyPort));
    userEdit->setText(configText(keyUser));
    pwdEdit->setText(configText(keyPassword));
}

bool NetConfig::confirm(QWidget *parent)
{
    // QPointer, because the dialog may delete itself on close. The pointer is then null and
    // deleteLater() is skipped; a dialog that is still alive is freed later.
    QPointer<NetConfig> dialog(new NetConfig(parent));
    const int result = Prompter::exec(dialog);
    if (dialog)
        dialog->deleteLater();
    return result == QDialog::Accepted;
}

void NetConfig::toggleProxyCheckBox(bool checked)
{
    proxyGroup->setVisible(checked);
}

void NetConfig::clickOkButton()
{
    QList<QPair<QString, QVariant>> values;
    // With the proxy off, only "Enable" is written as 0, and the stored host, port, user and
    // password are left as they were.
    if (!proxyCheckBox->isChecked()) {
        values = {{QString::fromLatin1(keyEnable), 0}};
    } else if (hostEdit->text().trimmed().isEmpty() || portEdit->text().trimmed().isEmpty()) {
        Prompter::ask(this, Prompter::Critical, QStringLiteral("温馨提示"),
                      QStringLiteral("代理服务器的“主机”和“端口”不能为空！"), {QStringLiteral("确定")}, 0);
        return;
    } else {
        // Every value is stored trimmed. User and password may be empty.
        values = {{QString::fromLatin1(keyEnable), 1},
                  {QString::fromLatin1(keyHost), hostEdit->text().trimmed()},
                  {QString::fromLatin1(keyPort), portEdit->text().trimmed()},
                  {QString::fromLatin1(keyUser), userEdit->text().trimmed()},
                  {QString::fromLatin1(keyPassword), pwdEdit->text().trimmed()}};
    }
    // Only Stored accepts the dialog. Left returns with no box, and Failed falls through to the
    // warning box below; in both cases the dialog stays open.
    switch (AppConst::storeConfigValues(this, values)) {
    case AppConst::ConfigStore::Stored:
        accept();
        return;
    case AppConst::ConfigStore::Left:
        return;
    case AppConst::ConfigStore::Failed:
        break;
    }
    // Shown only after a failed store. The dialog stays open, so "确定" can be pressed again.
    Prompter::ask(this, Prompter::Critical, QStringLiteral("温馨提示"),
                  QStringLiteral("网络设置未能保存，请检查程序目录中的 config.ini 是否可以写入，"
                                 "或是否有其他程序正在写入它，稍后再试。"),
                  {QStringLiteral("确定")}, 0);
}
