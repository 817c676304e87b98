#pragma once

#include <QString>
#include <QStringList>

class Question;

// One multiple-choice question as the answer sheet hands it to an
// ArticleQuestionWidget: the right options come first in `options`, `type`
// of them (0 counts as 1), then the wrong ones.
struct QuestionItem
{
    int id = 0;
    int type = 0;
    QString title;
    QStringList options;

    // A stored question as its record: id, type and title as stored; options
    // 1 and 2, then 3 and 4 only when option 3 is not empty (option 4 then
    // even when it is), so a question without a third option has two.
    static QuestionItem fromQuestion(const Question &question);
};
