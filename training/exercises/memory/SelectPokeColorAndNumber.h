#pragma once

#include <QStringList>
#include <QWidget>

class ImageLabel;

// Names one card of the 52-card deck: four suit buttons, thirteen rank
// buttons, a confirm button and the picture of the card chosen so far. The
// card is handed over as its card name, the suit digit ("1" spades, "2"
// hearts, "3" clubs, "4" diamonds) followed by the rank code ("1" ace,
// "2" … "9", "0" ten, "J", "Q", "K"), which is also the name of its picture
// under ":/jyxl/poke/".
class SelectPokeColorAndNumber : public QWidget
{
    Q_OBJECT

public:
    // imagePath is the picture shown first; when it names a card, that card
    // counts as chosen already.
    explicit SelectPokeColorAndNumber(const QString &imagePath, QWidget *parent = nullptr);

signals:
    void signalClickBtnOk(const QString &string);

public slots:
    void clickColorBtn(int i);
    void clickPokeBtn(int i);
    void clickButtonOk();

private:
    // The card name a confirm sends now; empty while the choice is incomplete.
    QString chosenCard() const;
    void showCard();

    const QStringList numberNames;
    ImageLabel *previewLabel;
    int colorIndex = -1;
    int numberIndex = -1;
};
