/*
 * Builds the drop-down of the main-menu button and carries out its entries. Each entry is a
 * QAction named for tests and styling, given an icon from the shared pictures and connected to one
 * slot of this menu. The slots open their windows with AppConst::mainWindow as parent: some run
 * modally through runModal, which deletes a dialog still alive after exec(), and the rest start
 * themselves or hand the work to AppConst (links, updater, restart, close). The developer entry is
 * added last, after the exit entry, and only while a current user whose account matches the
 * configured developer code is logged in.
 */
#include "MainMenu.h"

#include "AppConst.h"
#include "BaseSimpleWindow.h"
#include "ChangeAccountDetailWindow.h"
#include "ChangePasswordWindow.h"
#include "CheckUpdateWindow.h"
#include "Clock.h"
#include "DialogPlacement.h"
#include "MessageBoxStyle.h"
#include "MusicSetupWindow.h"
#include "Prompter.h"
#include "SelfArticleWindow.h"
#include "SharedPictures.h"
#include "User.h"
#include "UserService.h"
#include "ZorTestWindow.h"

#include <QAction>
#include <QDateTime>
#include <QDebug>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

// Every line of the about box stands six blanks in. The program carries no
// registration numbers of its own, so the box names none.
const char *const aboutLines[] = {
    "软件版本号：%1",
    "",
    "慧眸达教育科技有限公司  版权所有",
    "Copyright © 2005-%2 Huimouda. All rights reserved.",
    "",
    "慧眸达专注于快速阅读与高效记忆的训练方法，",
    "多年来为学员提供系统的速读记忆训练课程。",
    "本软件融合速读与记忆训练，配以专家分析配课系统，",
    "循序渐进地帮助学员提高阅读速度和记忆能力。",
};

} // namespace

MainMenu::MainMenu(QWidget *parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("mainMenu"));
    addEntry(QStringLiteral(":/mainMenu/relogin"), QStringLiteral("重新登录"), &MainMenu::showLoginWindow,
             QStringLiteral("relogin"));
    addSeparator();
    addEntry(QStringLiteral(":/mainMenu/changePwd"), QStringLiteral("修改密码"), &MainMenu::changePassword,
             QStringLiteral("changePwd"));
    addEntry(QStringLiteral(":/mainMenu/changePro"), QStringLiteral("修改密保问题"), &MainMenu::passwordProtection,
             QStringLiteral("changePro"));
    addEntry(QStringLiteral(":/mainMenu/changeAct"), QStringLiteral("完善帐号资料"), &MainMenu::accountDetail,
             QStringLiteral("changeAct"));
    addSeparator();
    addEntry(QStringLiteral(":/mainMenu/music"), QStringLiteral("背景音乐设置"), &MainMenu::musicSetup,
             QStringLiteral("music"));
    addEntry(QStringLiteral(":/mainMenu/selfArticle"), QStringLiteral("管理自选文章"), &MainMenu::selfArticleAdmin,
             QStringLiteral("selfArticle"));
    addEntry(QStringLiteral(":/mainMenu/chkUptAccount"), QStringLiteral("核对更新帐号"),
             &MainMenu::checkUpdateAccount, QStringLiteral("chkUptAccount"));
    addSeparator();
    addEntry(QStringLiteral(":/mainMenu/website"), QStringLiteral("慧眸达网站"), &MainMenu::openSite,
             QStringLiteral("website"));
    addEntry(QStringLiteral(":/mainMenu/bbs"), QStringLiteral("学员论坛"), &MainMenu::openBbs, QStringLiteral("bbs"));
    addSeparator();
    addEntry(QStringLiteral(":/mainMenu/update"), QStringLiteral("检查新版本"), &MainMenu::checkNewVersion,
             QStringLiteral("update"));
    addEntry(QStringLiteral(":/mainMenu/about"), QStringLiteral("关于…"), &MainMenu::aboutUs, QStringLiteral("about"));
    addSeparator();
    addEntry(QStringLiteral(":/mainMenu/exit"), QStringLiteral("退出"), &MainMenu::exitSoft, QStringLiteral("exit"));
    // With no current user, for example before any login, the developer entry is left out.
    const User *user = AppConst::currentUser;
    if (user && isDeveloperAccount(user->account()))
        addEntry(QString(), QStringLiteral("XJQTEST"), &MainMenu::showZorTest, QStringLiteral("zorTest"));
}

void MainMenu::addEntry(const QString &icon, const QString &text, void (MainMenu::*slot)(), const QString &name)
{
    // An empty icon path gives a text-only action; only the developer entry uses that.
    auto *action = icon.isEmpty() ? new QAction(text, this) : new QAction(SharedPictures::icon(icon), text, this);
    action->setObjectName(name);
    addAction(action);
    connect(action, &QAction::triggered, this, slot);
}

bool MainMenu::isDeveloperAccount(const QString &account)
{
    const QString code = AppConst::configValue(Config::DeveloperCode).toString();
    // An empty setting turns the entry off even for an empty account. Only the account is
    // upper-cased, so the stored code must be upper case to match: account "dev1" matches code
    // "DEV1" but never code "dev1".
    return !code.isEmpty() && account.toUpper() == code;
}

void MainMenu::runModal(QDialog *dialog)
{
    // The dialogs delete themselves when closed; one whose exec() ended
    // without a close goes here.
    QPointer<QDialog> guard(dialog);
    // If the dialog deleted itself on close, the QPointer is now null and nothing more happens;
    // otherwise deletion is left to the event loop, after exec() has fully returned.
    Prompter::exec(dialog);
    if (guard)
        guard->deleteLater();
}

QString MainMenu::aboutText(int currentYear)
{
    QStringList lines;
    for (const char *line : aboutLines) {
        QString text = QString::fromUtf8(line);
        if (text.contains(QLatin1String("%1")))
            text = text.arg(AppConst::version());
        else if (text.contains(QLatin1String("%2")))
            text = text.arg(currentYear, 4, 10, QLatin1Char('0'));
        // Blank lines stay empty, so the box gets no lines made only of spaces.
        lines << (text.isEmpty() ? text : QStringLiteral("      ") + text);
    }
    return lines.join(QLatin1Char('\n'));
}

void MainMenu::showLoginWindow()
{
    const int answer = Prompter::ask(AppConst::mainWindow, Prompter::Question, QStringLiteral("温馨提示"),
                                     QStringLiteral("您确定要退出，更换其他帐号登录吗？"),
                                     {Prompter::yesText, Prompter::noText}, 1, -1);
    // Answer 1 is the second button, "no", which keeps the current session; any other answer goes
    // on to the restart.
    if (answer == 1)
        return;
    if (User *user = AppConst::currentUser) {
        // Automatic login is switched off and saved before the restart, so that the next start
        // does not log the same account in at once.
        user->setAutoLogin(false);
        UserService().updateUser(user);
    }
    AppConst::restartApplication();
}

void MainMenu::showZorTest()
{
    runModal(new ZorTestWindow(AppConst::mainWindow.data()));
}

void MainMenu::checkUpdateAccount()
{
    const User *user = AppConst::currentUser;
    // A missing user or a user with id 0 gets no check.
    if (!user || user->id() == 0)
        return;
    // Not run through runModal: start() drives the window, and it is not deleted here.
    auto *window = new CheckUpdateWindow(user->account(), user->password(), AppConst::mainWindow.data(), false);
    window->start();
}

void MainMenu::openSite()
{
    AppConst::openWebSite();
}

void MainMenu::openBbs()
{
    AppConst::openBbs();
}

void MainMenu::selfArticleAdmin()
{
    runModal(new SelfArticleWindow(AppConst::mainWindow.data()));
}

void MainMenu::changePassword()
{
    runModal(new ChangePasswordWindow(AppConst::mainWindow.data()));
}

void MainMenu::checkNewVersion()
{
    // A failure to start is only logged; the user is not told.
    if (!AppConst::startUpdate(false))
        qDebug() << "manual update: the updater was not started";
}

void MainMenu::aboutUs()
{
    // The year comes from Clock::current(), not directly from the system time, and goes into the
    // about text.
    auto *box = new CentredDialog<QMessageBox>(
        QMessageBox::Information, AppConst::applicationName(),
        aboutText(QDateTime::fromMSecsSinceEpoch(Clock::current()->msecsSinceEpoch()).date().year()), QMessageBox::Ok,
        AppConst::mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // White like every other box, not the skin's grey.
    MessageBoxStyle::apply(box);
    box->setObjectName(QStringLiteral("aboutBox"));
    // The box deletes itself when closed, which is why it does not go through runModal.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Plain text keeps the six leading blanks and the line breaks exactly as aboutText builds
    // them.
    box->setTextFormat(Qt::PlainText);
    const QIcon icon = box->windowIcon();
    // Without a window icon, the box keeps the standard information icon.
    if (!icon.isNull())
        box->setIconPixmap(icon.pixmap(QSize(64, 64)));
    box->button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    Prompter::exec(box);
}

void MainMenu::musicSetup()
{
    runModal(new MusicSetupWindow(AppConst::mainWindow.data()));
}

void MainMenu::exitSoft()
{
    // Does nothing when the main window is gone or is not a BaseSimpleWindow.
    if (auto *window = qobject_cast<BaseSimpleWindow *>(AppConst::mainWindow.data()))
        window->closeWindow();
}

void MainMenu::passwordProtection()
{
    (new ChangeAccountDetailWindow(AppConst::mainWindow.data()))->startPasswordProtection();
}

void MainMenu::accountDetail()
{
    (new ChangeAccountDetailWindow(AppConst::mainWindow.data()))->startAccountOtherInfo();
}
