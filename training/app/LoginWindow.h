#pragma once

#include <QRect>

#include "BaseSimpleWindow.h"

#include <QString>
#include <QStringList>

#include <memory>

class ArticleService;
class CheckBox;
class QComboBox;
class QLineEdit;
class TextLabel;
class User;
class UserService;

// The first window: checks an account and password against the accounts
// stored on this machine, keeps the remember-password and automatic-login
// choices, prepares the user's music and skin, then shows the main window
// and hides itself.
class LoginWindow : public BaseSimpleWindow
{
    Q_OBJECT

public:
    explicit LoginWindow(QWidget *parent = nullptr);
    ~LoginWindow() override;

    // Shows the window and tries the automatic login 100 ms later.
    void showAndAutoLogin();
    // Fetches an account that is not stored here from the web service.
    void startAccountCheck();

    // The account that switches on the administrator mode; a setting with
    // the shipped value as its default.
    static QString adminCode();
    // The five pieces a user with a blank music list gets, in list order.
    static const QStringList &defaultMusics();
    // Where the window opens, known before it is made: the updater that
    // start-up starts first is told so and opens beside it.
    static QRect openingFrame();

    QComboBox *accountCombo;
    QLineEdit *passwordEdit;
    CheckBox *rememberPwdBox;
    CheckBox *autoLoginBox;

public slots:
    void login();
    void clickRememberPwd(bool checked);
    void clickAutoLogin(bool checked);
    void accountChanged(const QString &curAccount);
    void performAutoLogin();
    void accountPressReturn();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Makes `user` the current user; the records found by the login belong
    // to this window.
    void setCurrentUser(User *user);
    void fillPlaylist(User *user);
    // Tab goes account, password, login button, then the two choices; the
    // window opens with the focus in the account field.
    void setKeyboardOrder(QWidget *loginButton);
    void showTip(QWidget *anchor, const QPoint &offset, const QString &text);

    std::unique_ptr<UserService> userService;
    TextLabel *adminModeLabel;
    std::unique_ptr<ArticleService> articleService;
};
