/*
 * Finds a level-test sheet's questions by object name and answers them by clicking their buttons,
 * judging each option by its boolean "rightAnwser" property.
 */
#include "SheetAnswers.h"

#include "ArticleQuestionWidget.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVariant>

namespace SheetAnswers {

namespace {

bool isRight(const QAbstractButton *button)
{
    // A button without the property counts as wrong.
    return button->property("rightAnwser").toBool();
}

} // namespace

QList<ArticleQuestionWidget *> articleQuestions(QWidget *sheet)
{
    QWidget *page = sheet->findChild<QWidget *>(QStringLiteral("articlePage"));
    return page ? page->findChildren<ArticleQuestionWidget *>() : QList<ArticleQuestionWidget *>();
}

QList<ArticleQuestionWidget *> blinkQuestions(QWidget *sheet)
{
    QList<ArticleQuestionWidget *> shown;
    auto *box = sheet->findChild<QGroupBox *>(QStringLiteral("blinkGroupBox"));
    if (!box)
        return shown;
    for (ArticleQuestionWidget *question :
         box->findChildren<ArticleQuestionWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!question->isHidden())
            shown << question;
    }
    return shown;
}

QStringList optionTexts(ArticleQuestionWidget *question, bool right)
{
    QStringList texts;
    for (QAbstractButton *button : question->optionButtons()) {
        if (isRight(button) == right)
            texts << button->text();
    }
    return texts;
}

bool answer(ArticleQuestionWidget *question, bool right)
{
    const QList<QAbstractButton *> buttons = question->optionButtons();
    // The first button's type decides the kind of question; a question with no buttons at all
    // takes the confirm path.
    if (!buttons.isEmpty() && qobject_cast<QRadioButton *>(buttons.first())) {
        for (QAbstractButton *button : buttons) {
            if (isRight(button) == right) {
                button->click();
                return true;
            }
        }
        return false;
    }
    // For a wrong answer no box is ticked here, but boxes that were already ticked stay as they
    // are.
    if (right) {
        for (QAbstractButton *button : buttons) {
            if (isRight(button))
                button->setChecked(true);
        }
    }
    // The first visible push button under the question is taken as its confirm button.
    for (QPushButton *confirm : question->findChildren<QPushButton *>()) {
        if (!confirm->isHidden()) {
            confirm->click();
            return true;
        }
    }
    return false;
}

} // namespace SheetAnswers
