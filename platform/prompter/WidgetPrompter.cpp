#include "WidgetPrompter.h"

#include "MessageBoxStyle.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon boxIcon(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Information: return QMessageBox::Information;
    case Prompter::Warning: return QMessageBox::Warning;
    case Prompter::Critical: return QMessageBox::Critical;
    case Prompter::Question: return QMessageBox::Question;
    case Prompter::NoIcon: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

int WidgetPrompter::showMessage(const Message &message)
{
    QMessageBox box(boxIcon(message.icon), message.title, message.text, QMessageBox::NoButton, message.parent);
    MessageBoxStyle::apply(&box);
    if (message.plainText)
        box.setTextFormat(Qt::PlainText);
    if (message.buttons.isEmpty()) {
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return 0;
    }
    QList<QPushButton *> buttons;
    for (const QString &text : message.buttons)
        buttons.append(box.addButton(text, QMessageBox::AcceptRole));
    if (message.defaultButton >= 0 && message.defaultButton < buttons.size())
        box.setDefaultButton(buttons.at(message.defaultButton));
    if (message.escapeButton >= 0 && message.escapeButton < buttons.size())
        box.setEscapeButton(buttons.at(message.escapeButton));
    box.exec();
    const int chosen = buttons.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
    if (chosen >= 0)
        return chosen;
    return message.escapeButton >= 0 ? message.escapeButton : message.defaultButton;
}

QStringList WidgetPrompter::chooseFiles(const FileRequest &request)
{
    switch (request.mode) {
    case OpenFile: {
        const QString path = QFileDialog::getOpenFileName(request.parent, request.caption, request.directory,
                                                          request.filter);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    case OpenFiles:
        return QFileDialog::getOpenFileNames(request.parent, request.caption, request.directory, request.filter);
    case SaveFile: {
        const QString path = QFileDialog::getSaveFileName(request.parent, request.caption, request.directory,
                                                          request.filter);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    case ExistingDirectory: {
        const QString path = QFileDialog::getExistingDirectory(request.parent, request.caption, request.directory);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    }
    return {};
}

int WidgetPrompter::execDialog(QDialog *dialog)
{
    return dialog ? dialog->exec() : QDialog::Rejected;
}
