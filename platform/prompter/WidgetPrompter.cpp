#include "WidgetPrompter.h"

#include "DialogPlacement.h"
#include "MessageBoxStyle.h"

#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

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

// Qt's own file dialog lists sizes and dates in the system locale, which on
// most machines here is C ("14 Dec"); the list goes through the program's
// locale instead, the Chinese one its texts are written for.
class LocaleFileModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (!files || role != Qt::DisplayRole || (index.column() != sizeColumn && index.column() != dateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == sizeColumn)
            return files->isDir(source) ? QString() : QLocale().formattedDataSize(files->size(source));
        return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    }

private:
    // QFileSystemModel's columns: name, size, type, date modified.
    static constexpr int sizeColumn = 1;
    static constexpr int dateColumn = 3;
};

// Qt's own dialog opens at 603 x 421 with its columns sized for short
// English texts: the date column lay out of view and the type column was
// cut. The columns after the name take the width of what they show, and
// the dialog opens wide enough for them beside a name column of some 30
// characters, within the screen's free area.
void showEveryColumn(QFileDialog *dialog)
{
    auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view)
        return; // a desktop's native dialog
    QHeaderView *header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setMinimumSectionSize(view->fontMetrics().averageCharWidth() * 6);
    const QFontMetrics metrics = dialog->fontMetrics();
    // Room for the side bar, a name of 30 characters, a size, a type such
    // as "txt File" or "文件夹", and a date written in full.
    const QSize wanted(metrics.averageCharWidth() * 90, metrics.height() * 30);
    QSize size = wanted.expandedTo(dialog->sizeHint());
    if (const QScreen *screen = dialog->screen()) {
        const QRect room = screen->availableGeometry();
        // Some room for a window manager's frame.
        size = size.boundedTo(QSize(room.width() - 40, room.height() - 60));
    }
    dialog->resize(size);
}

// How often a box kept above other programs raises itself.
const int raiseInterval = 1000;

} // namespace

int WidgetPrompter::showMessage(const Message &message)
{
    CentredDialog<QMessageBox> box(boxIcon(message.icon), message.title, message.text, QMessageBox::NoButton,
                                   message.parent);
    MessageBoxStyle::apply(&box);
    if (message.plainText)
        box.setTextFormat(Qt::PlainText);
    // A window manager keeps a box that asks to stay on top above the
    // others; without one, a window mapped after it covers it. The box
    // raises itself, painted again, once a second while it is up.
    QTimer raising;
    if (message.aboveOtherPrograms) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        raising.setInterval(raiseInterval);
        QObject::connect(&raising, &QTimer::timeout, &box, [&box] {
            box.raise();
            box.update();
        });
        raising.start();
    }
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
    CentredDialog<QFileDialog> dialog(request.parent, request.caption, request.directory, request.filter);
    switch (request.mode) {
    case OpenFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case OpenFiles:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case SaveFile:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    case ExistingDirectory:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    // Used by Qt's own dialog only; a desktop's native one formats as the
    // desktop does.
    dialog.setProxyModel(new LocaleFileModel(&dialog));
    showEveryColumn(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList paths = dialog.selectedFiles();
    if (request.mode == OpenFiles)
        return paths;
    return paths.isEmpty() || paths.first().isEmpty() ? QStringList() : QStringList{paths.first()};
}

int WidgetPrompter::execDialog(QDialog *dialog)
{
    return dialog ? dialog->exec() : QDialog::Rejected;
}
