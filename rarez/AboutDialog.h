#pragma once

#include <QDialog>

// The program's About box, from the window menu: its icon, name and version.
class AboutDialog : public QDialog
{
public:
    explicit AboutDialog(QWidget *parent);

    static const QString versionText;
};
