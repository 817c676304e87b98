/*
 * Turns a stored Question into the value record that the question widgets take; a blank third
 * option drops both the third and the fourth.
 */
#include "QuestionItem.h"

#include "Question.h"

QuestionItem QuestionItem::fromQuestion(const Question &question)
{
    QuestionItem item;
    item.id = question.id();
    item.type = question.type();
    item.title = question.title();
    item.options << question.option1() << question.option2();
    if (!question.option3().isEmpty())
        item.options << question.option3() << question.option4();
    return item;
}
