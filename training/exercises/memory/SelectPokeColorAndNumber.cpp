/*
 * Builds the card picker: the suit buttons and rank buttons each pass their index to a slot
 * through a QSignalMapper. Every click stores one index and redraws the preview from both indices.
 * The confirm button emits the card name only once both indices are set. The constructor can
 * preset both indices from the initial picture's file name, so a confirm with no click resends the
 * card already shown.
 */
#include "SelectPokeColorAndNumber.h"

#include "ImageLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QSignalMapper>
#include <QVBoxLayout>

namespace {

// Folder of the card pictures; showCard appends the card name to it, so card "2J" loads
// ":/jyxl/poke/2J".
const QString pokeFolder = QStringLiteral(":/jyxl/poke/");

} // namespace

SelectPokeColorAndNumber::SelectPokeColorAndNumber(const QString &imagePath, QWidget *parent)
    : QWidget(parent)
    , numberNames({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                   QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("0"),
                   QStringLiteral("J"), QStringLiteral("Q"), QStringLiteral("K")})
    , previewLabel(new ImageLabel(imagePath))
{
    previewLabel->setObjectName(QStringLiteral("previewLabel"));

    auto *suitRow = new QHBoxLayout;
    auto *suitMapper = new QSignalMapper(this);
    const QStringList suitTexts = {QStringLiteral("黑桃"), QStringLiteral("红桃"), QStringLiteral("草花"), QStringLiteral("方块")};
    for (int i = 0; i < suitTexts.size(); ++i) {
        auto *button = new QPushButton(suitTexts.at(i));
        button->setObjectName(QStringLiteral("colorButton%1").arg(i));
        button->setFixedSize(40, 40);
        suitRow->addWidget(button, 0, Qt::AlignCenter);
        connect(button, &QPushButton::clicked, suitMapper, qOverload<>(&QSignalMapper::map));
        suitMapper->setMapping(button, i);
    }
    // Each click reaches clickColorBtn with the button's index, 0 to 3, which becomes the suit
    // index.
    connect(suitMapper, &QSignalMapper::mappedInt, this, &SelectPokeColorAndNumber::clickColorBtn);

    auto *rankGrid = new QGridLayout;
    auto *rankMapper = new QSignalMapper(this);
    const QStringList rankTexts = {QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                   QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                                   QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("J"), QStringLiteral("Q"),
                                   QStringLiteral("K")};
    for (int k = 0; k < rankTexts.size(); ++k) {
        auto *button = new QPushButton(rankTexts.at(k));
        button->setObjectName(QStringLiteral("pokeButton%1").arg(k));
        button->setFixedSize(25, 25);
        // Five buttons per row: k = 12 ("K") goes to row 12 / 5 = 2, column 12 % 5 = 2.
        rankGrid->addWidget(button, k / 5, k % 5, Qt::AlignCenter);
        connect(button, &QPushButton::clicked, rankMapper, qOverload<>(&QSignalMapper::map));
        rankMapper->setMapping(button, k);
    }
    connect(rankMapper, &QSignalMapper::mappedInt, this, &SelectPokeColorAndNumber::clickPokeBtn);

    auto *okButton = new QPushButton(QStringLiteral(" 确 定 "));
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setFixedWidth(65);
    const int last = rankTexts.size() - 1;
    // Placed right after the last rank: last = 12 gives row 2, column 3, and the button spans
    // columns 3 and 4.
    rankGrid->addWidget(okButton, last / 5, last % 5 + 1, 1, 2, Qt::AlignCenter);
    connect(okButton, &QPushButton::clicked, this, &SelectPokeColorAndNumber::clickButtonOk);

    auto *choices = new QVBoxLayout;
    choices->setSpacing(10);
    choices->addLayout(suitRow);
    choices->addLayout(rankGrid);

    auto *layout = new QHBoxLayout(this);
    // Narrow top and bottom margins: the dialog is 200 pixels high, and a
    // card with the title bar above it needs nearly all of them.
    layout->setContentsMargins(10, 4, 10, 4);
    layout->addLayout(choices);
    layout->addWidget(previewLabel, 0, Qt::AlignCenter);

    // A card's own picture means that card is chosen already. Only the four
    // suit digits name a card; "blank", "select" and anything else choose
    // nothing.
    const QString name = imagePath.split(QLatin1Char('/')).last();
    // The empty check keeps front() off an empty name; the null QChar then fails the range test
    // below.
    const QChar suit = name.isEmpty() ? QChar() : name.front();
    if (suit >= QLatin1Char('1') && suit <= QLatin1Char('4')) {
        // Digits '1' to '4' map to suit indices 0 to 3, so a name "3K" gives colorIndex 2.
        colorIndex = suit.unicode() - '1';
        // The last character is looked up among the rank codes: "3K" gives numberIndex 12, while a
        // character not in the list gives -1 and leaves chosenCard empty.
        numberIndex = numberNames.indexOf(QString(name.back()));
    }
}

QString SelectPokeColorAndNumber::chosenCard() const
{
    // An index of -1 means that part of the card has not been picked yet.
    if (colorIndex < 0 || numberIndex < 0)
        return QString();
    // Suit index 1 with rank index 9 gives "2" + "0" = "20".
    return QString::number(colorIndex + 1) + numberNames.at(numberIndex);
}

void SelectPokeColorAndNumber::clickColorBtn(int i)
{
    colorIndex = i;
    // The preview changes only once both indices are set, so a suit click on its own keeps the old
    // picture.
    showCard();
}

void SelectPokeColorAndNumber::clickPokeBtn(int i)
{
    numberIndex = i;
    showCard();
}

void SelectPokeColorAndNumber::clickButtonOk()
{
    const QString card = chosenCard();
    // With an incomplete choice the confirm click does nothing, and the dialog stays open.
    if (!card.isEmpty())
        emit signalClickBtnOk(card);
}

void SelectPokeColorAndNumber::showCard()
{
    const QString card = chosenCard();
    if (!card.isEmpty())
        previewLabel->setPixmap(QPixmap(pokeFolder + card));
}
