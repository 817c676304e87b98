#include "MessageBoxStyle.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

const QString MessageBoxStyle::fontFamily = QStringLiteral("WenQuanYi Micro Hei");

QString MessageBoxStyle::styleSheet()
{
    // Text colours keep 4.5:1 or more against what lies behind them.
    return QStringLiteral(
        "QMessageBox { background-color: #ffffff; }"
        "QMessageBox QLabel { color: #1f2933; background: transparent; }"
        "QMessageBox QPushButton {"
        " color: #0f2f4a; min-width: 72px; min-height: 24px; padding: 2px 12px;"
        " border: 1px solid #5aa9e0; border-radius: 5px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #dcefff); }"
        "QMessageBox QPushButton:default { border: 2px solid #0a84d0; }"
        "QMessageBox QPushButton:hover { background: #e6f4ff; }"
        "QMessageBox QPushButton:pressed { background: #c4e2fb; }"
        "QMessageBox QPushButton:focus { padding: 2px 12px; }");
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
