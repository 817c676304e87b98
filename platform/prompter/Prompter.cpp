/*
 * Sends every shorthand call to the prompter in use: the one install() set, else one widget
 * prompter made on first use. Message shorthands fill a Message and return the index of the chosen
 * button. File shorthands build a FileRequest and keep only the first path where one is wanted,
 * giving an empty string when the dialog is cancelled.
 */
#include "Prompter.h"

#include "WidgetPrompter.h"

namespace {

Prompter *installed = nullptr;

// Made on the first call only, so a process whose tests install their own prompter first never
// builds it.
Prompter *widgetPrompter()
{
    static WidgetPrompter prompter;
    return &prompter;
}

// An empty list, as from a cancelled dialog, gives a null QString.
QString single(const QStringList &paths)
{
    return paths.isEmpty() ? QString() : paths.first();
}

} // namespace

const QString Prompter::yesText = QStringLiteral("是");
const QString Prompter::noText = QStringLiteral("否");
const QString Prompter::okText = QStringLiteral("确定");

Prompter::~Prompter() = default;

Prompter *Prompter::current()
{
    return installed ? installed : widgetPrompter();
}

void Prompter::install(Prompter *prompter)
{
    // Only the pointer is kept: the caller must keep the prompter alive until it installs another
    // or nullptr.
    installed = prompter;
}

int Prompter::ask(QWidget *parent, Icon icon, const QString &title, const QString &text,
                  const QStringList &buttons, int defaultButton, int escapeButton, bool plainText)
{
    Message message;
    message.parent = parent;
    message.icon = icon;
    message.title = title;
    message.text = text;
    message.buttons = buttons;
    message.defaultButton = defaultButton;
    message.escapeButton = escapeButton;
    message.plainText = plainText;
    return current()->showMessage(message);
}

void Prompter::information(QWidget *parent, const QString &title, const QString &text)
{
    // One OK button at index 0, also the default; there is no escape button, so the box closes
    // only through it.
    ask(parent, Information, title, text, {okText}, 0);
}

void Prompter::warning(QWidget *parent, const QString &title, const QString &text)
{
    ask(parent, Warning, title, text, {okText}, 0);
}

void Prompter::critical(QWidget *parent, const QString &title, const QString &text)
{
    ask(parent, Critical, title, text, {okText}, 0);
}

bool Prompter::confirm(QWidget *parent, const QString &title, const QString &text, bool yesIsDefault)
{
    // True only when index 0 ("是") is chosen; with yesIsDefault false, "否" at index 1 is the
    // default.
    return ask(parent, Question, title, text, {yesText, noText}, yesIsDefault ? 0 : 1) == 0;
}

QString Prompter::getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                  const QString &filter)
{
    return single(current()->chooseFiles({parent, OpenFile, caption, directory, filter}));
}

QStringList Prompter::getOpenFileNames(QWidget *parent, const QString &caption, const QString &directory,
                                       const QString &filter)
{
    return current()->chooseFiles({parent, OpenFiles, caption, directory, filter});
}

QString Prompter::getSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                  const QString &filter)
{
    return single(current()->chooseFiles({parent, SaveFile, caption, directory, filter}));
}

QString Prompter::getExistingDirectory(QWidget *parent, const QString &caption, const QString &directory)
{
    return single(current()->chooseFiles({parent, ExistingDirectory, caption, directory, QString()}));
}

int Prompter::exec(QDialog *dialog)
{
    return current()->execDialog(dialog);
}
