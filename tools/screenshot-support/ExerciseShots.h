#pragma once

#include "Prompter.h"

class BaseReadTrainWindow;
class QWidget;

// Answers every box with its first button: "是" to the stop question of a
// run, "确定" to a note, so that no box waits for a click.
class FirstButtonPrompter : public Prompter
{
public:
    int showMessage(const Message &) override { return 0; }
    QStringList chooseFiles(const FileRequest &) override { return QStringList(); }
    int execDialog(QDialog *) override { return 0; }
};

// Steps of the screenshot programs that drive exercise windows; each says
// on stderr, under the program's name, what it could not do.
namespace ExerciseShots {

// Clicks item button `item` of a training-centre page and returns the
// exercise window it opened, once exposed; null when none opened.
BaseReadTrainWindow *openExercise(const char *program, QWidget *page, int item);
// Stops a run that is going on, chooses the course and starts it; false
// when a button is missing.
bool practise(const char *program, QWidget *window, int course);

} // namespace ExerciseShots
