#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// Every message box, yes/no question, file dialog and modal exec() of the
// programs goes through the installed Prompter, so that tests can answer
// them in advance instead of blocking in a nested event loop.
class Prompter
{
public:
    enum Icon { NoIcon, Information, Warning, Critical, Question };

    struct Message
    {
        QWidget *parent = nullptr;
        Icon icon = NoIcon;
        QString title;
        QString text;
        // Button texts from left to right. Empty means the single standard
        // "OK" button.
        QStringList buttons;
        int defaultButton = 0;
        // -1: no escape button, the box can only be left through a button.
        int escapeButton = -1;
        // Shows the text as it stands, never as rich text: for texts that
        // carry words typed by the trainee or sent by a server.
        bool plainText = false;
        // Stays above the windows of other programs while it is up: a box
        // that a program started at the same moment would otherwise cover
        // with a window it shows a moment later, leaving the user waiting
        // on a box nobody sees.
        bool aboveOtherPrograms = false;
    };

    enum FileMode { OpenFile, OpenFiles, SaveFile, ExistingDirectory };

    struct FileRequest
    {
        QWidget *parent = nullptr;
        FileMode mode = OpenFile;
        QString caption;
        QString directory;
        QString filter;
    };

    virtual ~Prompter();

    // Returns the index of the chosen button.
    virtual int showMessage(const Message &message) = 0;
    // Returns the chosen paths; empty when cancelled.
    virtual QStringList chooseFiles(const FileRequest &request) = 0;
    // Runs the dialog modally and returns its result code.
    virtual int execDialog(QDialog *dialog) = 0;

    // The prompter in use: the widget one unless a test installed its own.
    static Prompter *current();
    // Installs a prompter (not owned); nullptr restores the widget one.
    static void install(Prompter *prompter);

    // Shorthands over current().
    // plainText: as Message::plainText.
    static int ask(QWidget *parent, Icon icon, const QString &title, const QString &text,
                   const QStringList &buttons, int defaultButton, int escapeButton = -1, bool plainText = false);
    static void information(QWidget *parent, const QString &title, const QString &text);
    static void warning(QWidget *parent, const QString &title, const QString &text);
    static void critical(QWidget *parent, const QString &title, const QString &text);
    // A question with the buttons "是" and "否"; true only for "是".
    static bool confirm(QWidget *parent, const QString &title, const QString &text,
                        bool yesIsDefault = false);

    static QString getOpenFileName(QWidget *parent, const QString &caption,
                                   const QString &directory = QString(), const QString &filter = QString());
    static QStringList getOpenFileNames(QWidget *parent, const QString &caption,
                                        const QString &directory = QString(), const QString &filter = QString());
    static QString getSaveFileName(QWidget *parent, const QString &caption,
                                   const QString &directory = QString(), const QString &filter = QString());
    static QString getExistingDirectory(QWidget *parent, const QString &caption,
                                        const QString &directory = QString());

    static int exec(QDialog *dialog);

    static const QString yesText;
    static const QString noText;
    static const QString okText;
};
