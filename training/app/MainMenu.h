#pragma once

#include <QMenu>

class QDialog;
class QMessageBox;

// The drop-down of the main-menu button: one entry per account dialog,
// setting or link, and the developer entry for the developer account only.
// Built anew on each click, so it reflects the user of that click.
class MainMenu : public QMenu
{
    Q_OBJECT

public:
    explicit MainMenu(QWidget *parent = nullptr);

    // The text of the about box, one indented line per line.
    static QString aboutText(int currentYear);
    // Whether an account is shown the developer entry.
    static bool isDeveloperAccount(const QString &account);

public slots:
    void showLoginWindow();
    void showZorTest();
    void checkUpdateAccount();
    void openSite();
    void openBbs();
    void selfArticleAdmin();
    void changePassword();
    void checkNewVersion();
    void aboutUs();
    void musicSetup();
    void exitSoft();
    void passwordProtection();
    void accountDetail();

private:
    void addEntry(const QString &icon, const QString &text, void (MainMenu::*slot)(), const QString &name);
    static void runModal(QDialog *dialog);
};
