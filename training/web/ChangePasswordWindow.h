#pragma once

#include "BaseSimpleWindow.h"

#include <QPointer>
#include <QString>

#include <memory>

class QLineEdit;
class SoapHttp;
class SoapXmlDocument;
class UserService;
class WaitingWindow;

// Replaces the logged-in user's password on the server. The three inputs
// are checked here first; after the server agreed, the new password is
// stored locally, the remember and auto-login options go off and the
// program restarts so that the user logs in anew. Run with exec(); deletes
// itself on close.
class ChangePasswordWindow : public BaseSimpleWindow
{
    Q_OBJECT

public:
    explicit ChangePasswordWindow(QWidget *parent = nullptr);
    ~ChangePasswordWindow() override;

    // The first failing check's message for the trimmed inputs, or an
    // empty text when all pass. storedPassword is the local one.
    static QString checkInputs(const QString &oldPassword, const QString &newPassword,
                               const QString &confirmation, const QString &storedPassword);

public slots:
    void getSoapResponse(SoapXmlDocument *xmlDoc);
    void getSoapFault(const QString &fault);
    void clickBtnOk();
    void requestChangePassword();

private:
    void showMessage(int icon, const QString &title, const QString &text, bool plain = false);
    void finishChange();

    QLineEdit *oldPasswordEdit;
    QLineEdit *newPasswordEdit;
    QLineEdit *confirmEdit;
    QPointer<WaitingWindow> waitingWindow;
    std::unique_ptr<SoapHttp> soapHttp;
    std::unique_ptr<UserService> userService;
};
