/*
 * Makes a parentless QLineEdit with the shared look, and the caller's layout later gives it a
 * parent. It copies the font of fontSource and changes only its point size.
 */
#include "CodeEditor.h"

#include "AppConst.h"

#include <QLineEdit>

QLineEdit *CodeEditor::create(const QWidget *fontSource)
{
    auto *editor = new QLineEdit;
    editor->setContextMenuPolicy(Qt::NoContextMenu);
    editor->setStyleSheet(QStringLiteral("border: 2px solid gray;color: blue;border-radius: 0px;padding: 0 8px;"
                                         "background: white;selection-background-color: darkgray;"));
    QFont font = fontSource->font();
    font.setPointSize(AppConst::scaledPointSize(20));
    editor->setFont(font);
    return editor;
}
