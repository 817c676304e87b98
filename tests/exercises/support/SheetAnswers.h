#pragma once

#include <QList>
#include <QStringList>

class ArticleQuestionWidget;
class QWidget;

// The level-test answer sheet as a test meets it: its questions, and
// answers given the way the trainee gives them.
namespace SheetAnswers {

// The article questions of the sheet's first tab.
QList<ArticleQuestionWidget *> articleQuestions(QWidget *sheet);
// The current blink group's questions; an earlier group's wait hidden for
// their deletion.
QList<ArticleQuestionWidget *> blinkQuestions(QWidget *sheet);
// The texts of a question's right or wrong options.
QStringList optionTexts(ArticleQuestionWidget *question, bool right);
// Answers right or wrong: a radio question by clicking an option of that
// kind; a several-right question by ticking all its right options (right)
// or none (wrong), then confirming. False when the question offers no way
// to answer so.
bool answer(ArticleQuestionWidget *question, bool right);

} // namespace SheetAnswers
