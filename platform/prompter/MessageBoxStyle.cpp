#include "MessageBoxStyle.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

const QString MessageBoxStyle::fontFamily = QStringLiteral("WenQuanYi Micro Hei");

QString MessageBoxStyle::styleSheet(const QString &box)
{
    // Text colours keep 4.5:1 or more against what lies behind them. The
    // focused button's ring is darker than the default one's, so that the
    // focus shows on the default button too, and keeps 3:1 or more to the
    // white around it and to the default ring it replaces.
    return QStringLiteral(
               "%1 { background-color: #ffffff; }"
               "%1 QLabel { color: #1f2933; background: transparent; }"
               "%1 QPushButton {"
               " color: #0f2f4a; min-width: 72px; min-height: 24px; padding: 2px 12px;"
               " border: 1px solid #5aa9e0; border-radius: 5px;"
               " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #dcefff); }"
               "%1 QPushButton:default { border: 2px solid #0a84d0; }"
               "%1 QPushButton:hover { background: #e6f4ff; }"
               "%1 QPushButton:pressed { background: #c4e2fb; }"
               "%1 QPushButton:focus { padding: 2px 12px; border: 2px solid #0f2f4a; }")
        .arg(box);
}

void MessageBoxStyle::apply(QWidget *box)
{
    box->setFont(QApplication::font());
    box->setStyleSheet(styleSheet());
}

void MessageBoxStyle::useApplicationFont()
{
    QFont font = QApplication::font();
    font.setFamily(fontFamily);
    QApplication::setFont(font);
}
