#pragma once

class QLineEdit;
class QWidget;

// The look every code editor of the memory exercises shares (number, home
// and face-card codes and their exams): no context menu, a white box with a
// grey frame and blue text, the font of `fontSource` at 20 points scaled to
// the screen.
class CodeEditor
{
public:
    static QLineEdit *create(const QWidget *fontSource);
};
