#pragma once

#include "BaseSimpleWindow.h"

class CheckBox;
class QGroupBox;
class QLineEdit;

// The network-settings dialog run before every exchange with the server and
// before a manual update: whether a proxy is used, and which. It writes the
// "PROXY/*" keys of "config.ini" that SoapHttp and the updater read.
// Accepted only through "确定" with valid fields; deletes itself on close.
//
// Openers use confirm(), never exec() directly, so that tests can answer
// the dialog and a dialog a scripted exec() left open is still freed.
class NetConfig : public BaseSimpleWindow
{
    Q_OBJECT

public:
    explicit NetConfig(QWidget *parent = nullptr);

    // Runs a new dialog through Prompter::exec; true when it was accepted.
    static bool confirm(QWidget *parent);

public slots:
    void toggleProxyCheckBox(bool checked);
    void clickOkButton();

private:
    QGroupBox *proxyGroup;
    CheckBox *proxyCheckBox;
    QLineEdit *hostEdit;
    QLineEdit *portEdit;
    QLineEdit *userEdit;
    QLineEdit *pwdEdit;
};
