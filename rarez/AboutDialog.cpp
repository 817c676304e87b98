#include "AboutDialog.h"

#include "MessageBoxStyle.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const QString AboutDialog::versionText = QStringLiteral("Doder 1.0 版");

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于 Doder"));
    // White with the blue-edged buttons of the message boxes, whatever the
    // black program window it comes from; the font stays the window's.
    setStyleSheet(MessageBoxStyle::styleSheet(QStringLiteral("QDialog")));
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setPixmap(QIcon(QStringLiteral(":/ICON/128")).pixmap(64, 64));
    auto *version = new QLabel(versionText, this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    QFont versionFont = version->font();
    versionFont.setBold(true);
    version->setFont(versionFont);
    auto *copyright = new QLabel(QStringLiteral("静心调息训练"), this);
    copyright->setObjectName(QStringLiteral("aboutName"));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("aboutOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The texts get a column of their own beside the icon and the button a
    // row below them: side by side with the texts it left them no room.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addStretch();
    texts->addWidget(version);
    texts->addWidget(copyright);
    texts->addStretch();
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
