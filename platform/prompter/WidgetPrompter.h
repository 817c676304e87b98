#pragma once

#include "Prompter.h"

// The real dialogs: QMessageBox, QFileDialog and QDialog::exec().
class WidgetPrompter : public Prompter
{
public:
    int showMessage(const Message &message) override;
    QStringList chooseFiles(const FileRequest &request) override;
    int execDialog(QDialog *dialog) override;
};
