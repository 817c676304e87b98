/*
 * Holds the updater's message boxes, all shown through Prompter under one title.
 */
#include "UpdaterBoxes.h"

#include <QApplication>
#include <QFontMetrics>

namespace {

// The widest a name is shown in a box, in pixels of the box's font.
const int widestShownName = 360;

} // namespace

namespace UpdaterBoxes {

const QString tipTitle = QStringLiteral("提示");

int ask(QWidget *parent, Prompter::Icon icon, const QString &title, const QString &text, const QStringList &buttons,
        int defaultButton)
{
    // Every box goes through this single Prompter call.
    return Prompter::ask(parent, icon, title, text, buttons, defaultButton, -1, true);
}

bool confirm(QWidget *parent, const QString &text, bool yesIsDefault)
{
    // Button 0 is "yes", so index 0 means confirmed. yesIsDefault chooses which of the two buttons
    // starts focused.
    return ask(parent, Prompter::Question, tipTitle, text, {Prompter::yesText, Prompter::noText},
               yesIsDefault ? 0 : 1) == 0;
}

void tell(QWidget *parent, Prompter::Icon icon, const QString &title, const QString &text)
{
    ask(parent, icon, title, text, {Prompter::okText}, 0);
}

void tellOtherWindowOpen()
{
    Prompter::Message message;
    message.icon = Prompter::Information;
    message.title = tipTitle;
    message.text = QStringLiteral("检查新版本的窗口已经打开，请在该窗口中完成更新。");
    message.buttons = QStringList{Prompter::okText};
    message.plainText = true;
    message.aboveOtherPrograms = true;
    // A single-button box, shown through the current Prompter.
    Prompter::current()->showMessage(message);
}

QString shownName(const QString &name)
{
    // A name wider than 360 pixels in the application font loses its middle to an ellipsis and
    // keeps both ends.
    return QFontMetrics(QApplication::font()).elidedText(name, Qt::ElideMiddle, widestShownName);
}

} // namespace UpdaterBoxes
