#pragma once

#include "QuestionItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class ImageLabel;
class QAbstractButton;
class QButtonGroup;
class QPushButton;

// One multiple-choice question of the level-test answer sheet: a bold
// title row, the options in random order (radio buttons for one right
// option, check boxes and a confirm button for several) and, once judged,
// a tick or a cross. The question is judged once: at the first choice of a
// radio question, or at the confirm click of a check-box question. Then
// every option is locked, the right ones turn blue and the others grey.
//
// The title is shown as plain text: it comes from the server, and markup
// in it must show as typed, neither run nor vanish.
//
// Every option button carries the dynamic property "rightAnwser".
class ArticleQuestionWidget : public QWidget
{
    Q_OBJECT

public:
    // Shuffled draws random numbers; a question only measured for its size
    // keeps the given order and leaves the random sequence alone.
    enum Order { Shuffled, InGivenOrder };

    ArticleQuestionWidget(const QuestionItem &item, QWidget *parent = nullptr, Order order = Shuffled);

    // The option buttons in display order.
    const QList<QAbstractButton *> &optionButtons() const { return buttons; }
    bool isAnswered() const { return answered; }

signals:
    // Once, when the question has been judged, right or wrong.
    void finishAnwser();
    // Once, when the question has been judged right, just before
    // finishAnwser(): an owner counting both sees the right answer first.
    void anwserIsRight();

private slots:
    void checkRadioAnwser(QAbstractButton *button, bool checked);
    void checkChkAnwser();

private:
    // Locks the option and colours it: blue when right, grey otherwise.
    static void markOption(QAbstractButton *button);
    static bool isRightOption(const QAbstractButton *button);
    void announce(bool right);

    int id = 0;
    int type = 0;
    QString title;
    QStringList options;
    QList<QAbstractButton *> buttons;
    QButtonGroup *optionGroup = nullptr;
    QPushButton *confirmButton = nullptr;
    bool answered = false;
    ImageLabel *rightMark = nullptr;
    ImageLabel *wrongMark = nullptr;
};
