// screenshots-cards OUTDIR
// Starts the trainer the way the program does in a throw-away program folder
// holding one trainee whose number codes are all set, logs in, turns to the
// memory page and saves: cards-sheet.png (the 54 card pictures at their own
// size: the four suits by rows, then the empty place and the face asking
// for a card), picker-blank.png (the card picker opened on an empty place),
// picker-chosen.png (the same after choosing hearts and "Q") and
// picker-select.png (the picker opened on the face asking for a card).
// Then it opens the playing-card training by its page button and saves
// cards-overview-hearts.png (course 0 on the hearts tab),
// cards-exam-word.png and cards-exam-card.png (the first two questions of
// the code exam),
// cards-turning.png (12 cards, three pairs turned), cards-recall-picker.png
// (the recall grid with some places chosen and the picker open over it)
// and cards-scored.png (the grid after the check, two places wrong); then
// the same deal again by "继续测试": cards-recall-again.png (its grid before
// a place is chosen) and cards-scored-again.png (scored as the first).
#include "AppConst.h"
#include "BaseReadTrainWindow.h"
#include "CardCodeTable.h"
#include "JYXLWidget.h"
#include "LayoutCheck.h"
#include "NumberCodeBook.h"
#include "RandomSource.h"
#include "ToolButton2.h"
#include "Trainees.h"
#include "ExerciseShots.h"
#include "MainWindow.h"
#include "ScreenshotSession.h"
#include "SelectPokeColorAndNumberWindow.h"
#include "User.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QPointer>
#include <QtTest/QTest>

#include <cstdio>

namespace {

int failures = 0;

void save(ScreenshotSession &session, QWidget *window, const QString &name)
{
    QTest::qWait(400);
    if (!window || !session.save(window, name))
        ++failures;
}

void click(QWidget *window, const QString &name)
{
    auto *button = window ? window->findChild<QAbstractButton *>(name) : nullptr;
    if (!button) {
        std::fprintf(stderr, "screenshots-cards: no %s\n", qPrintable(name));
        ++failures;
        return;
    }
    QTest::mouseClick(button, Qt::LeftButton);
}

// Every picture as the trainer loads it, one suit to a row.
void saveContactSheet(ScreenshotSession &session)
{
    QWidget sheet;
    sheet.setStyleSheet(QStringLiteral("background: #2e6b45;"));
    auto *grid = new QGridLayout(&sheet);
    grid->setSpacing(6);
    grid->setContentsMargins(8, 8, 8, 8);
    QStringList names;
    for (const QChar suit : QStringLiteral("1234"))
        for (const QChar rank : QStringLiteral("1234567890JQK"))
            names << QString(suit) + rank;
    names << QStringLiteral("blank") << QStringLiteral("select");
    for (int i = 0; i < names.size(); ++i) {
        const QPixmap picture(QStringLiteral(":/jyxl/poke/") + names.at(i));
        if (picture.isNull()) {
            std::fprintf(stderr, "screenshots-cards: no picture %s\n", qPrintable(names.at(i)));
            ++failures;
        }
        auto *label = new QLabel;
        label->setPixmap(picture);
        grid->addWidget(label, i / 13, i % 13);
    }
    sheet.show();
    if (!QTest::qWaitForWindowExposed(&sheet))
        std::fprintf(stderr, "screenshots-cards: the sheet was not exposed\n");
    QTest::qWait(400);
    if (!session.savePicture(&sheet, QStringLiteral("cards-sheet.png")))
        ++failures;
}

QPointer<SelectPokeColorAndNumberWindow> openPicker(QWidget *owner, const QString &picture)
{
    QPointer<SelectPokeColorAndNumberWindow> picker = new SelectPokeColorAndNumberWindow(picture, owner);
    picker->open();
    if (!QTest::qWaitForWindowExposed(picker))
        std::fprintf(stderr, "screenshots-cards: the picker was not exposed\n");
    return picker;
}

BaseReadTrainWindow *openExercise(QWidget *page, int item)
{
    BaseReadTrainWindow *window = ExerciseShots::openExercise("screenshots-cards", page, item);
    if (!window)
        ++failures;
    return window;
}

// The shown picker over the exercise: both grabbed and laid on one picture
// (a grab of the window alone leaves out the dialog above it).
void saveWithPicker(ScreenshotSession &session, QWidget *window, const QString &name)
{
    QTest::qWait(400);
    SelectPokeColorAndNumberWindow *picker = nullptr;
    for (auto *candidate : window->findChildren<SelectPokeColorAndNumberWindow *>()) {
        if (candidate->isVisible())
            picker = candidate;
    }
    if (!picker) {
        std::fprintf(stderr, "screenshots-cards: no picker open\n");
        ++failures;
        return;
    }
    QWidget sheet;
    sheet.setFixedSize(window->size());
    sheet.setAttribute(Qt::WA_DontShowOnScreen);
    auto *label = new QLabel(&sheet);
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    painter.drawPixmap(picker->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint()), picker->grab());
    painter.end();
    label->setPixmap(picture);
    label->resize(picture.size());
    sheet.show();
    if (!session.savePicture(&sheet, name))
        ++failures;
    // The sheet is only the picture: the windows it shows are the ones
    // whose layout counts.
    LayoutCheck::report(window, name);
    LayoutCheck::report(picker, name);
}

// Chooses a card in the shown picker: suit, rank, confirm.
void chooseCard(QWidget *window, const QString &cardName)
{
    SelectPokeColorAndNumberWindow *picker = nullptr;
    for (auto *candidate : window->findChildren<SelectPokeColorAndNumberWindow *>()) {
        if (candidate->isVisible())
            picker = candidate;
    }
    click(picker, QStringLiteral("colorButton%1").arg(cardName.at(0).digitValue() - 1));
    click(picker, QStringLiteral("pokeButton%1").arg(QStringLiteral("1234567890JQK").indexOf(cardName.at(1))));
    click(picker, QStringLiteral("okButton"));
}

void practise(QWidget *window, int course)
{
    if (!ExerciseShots::practise("screenshots-cards", window, course))
        ++failures;
}

// The drill's deal and its places, done as the trainee does.
void saveCardTraining(ScreenshotSession &session, QWidget *memoryPage)
{
    BaseReadTrainWindow *cards = openExercise(memoryPage, 2);
    if (!cards)
        return;
    // The stop question of the exam answers "是".
    FirstButtonPrompter prompter;
    Prompter::install(&prompter);
    practise(cards, 0);
    if (auto *tabs = cards->findChild<QTabWidget *>(QStringLiteral("codeTabs")))
        tabs->setCurrentIndex(1);
    save(session, cards, QStringLiteral("cards-overview-hearts.png"));

    // The code exam: a card to name by its code, then a code to find the
    // card of.
    // The first draw gives the ace of spades, answered with its code.
    RandomSource::fix({0});
    click(cards, QStringLiteral("examButton"));
    RandomSource::release();
    save(session, cards, QStringLiteral("cards-exam-word.png"));
    if (auto *answer = cards->findChild<QLineEdit *>(QStringLiteral("answerEditor"))) {
        answer->setText(NumberCodeBook(AppConst::currentUser->numberCodes()).codeForKey(QStringLiteral("11")));
        QTest::keyClick(answer, Qt::Key_Return);
    }
    save(session, cards, QStringLiteral("cards-exam-card.png"));

    // A known deal: the same draws give the same 12 cards to the drill.
    const QList<int> draws{17, 3, 29, 8, 41, 0, 22, 13, 5, 30, 11, 2};
    RandomSource::fix(draws);
    CardCodeTable table;
    table.build(QString(), NumberCodeBook());
    QStringList dealt;
    for (const QString &entry : table.deal(12))
        dealt.append(CardCodeTable::cardName(entry));
    RandomSource::fix(draws);
    practise(cards, 1);
    RandomSource::release();
    for (int i = 0; i < 3; ++i)
        click(cards, QStringLiteral("turnButton"));
    save(session, cards, QStringLiteral("cards-turning.png"));
    for (int i = 3; i < 6; ++i)
        click(cards, QStringLiteral("turnButton"));
    click(cards, QStringLiteral("recallButton"));

    for (int i = 0; i < 5; ++i) {
        click(cards, QStringLiteral("recallCell%1").arg(i));
        chooseCard(cards, dealt.value(i));
    }
    click(cards, QStringLiteral("recallCell5"));
    saveWithPicker(session, cards, QStringLiteral("cards-recall-picker.png"));
    chooseCard(cards, dealt.value(5));
    for (int i = 6; i < 12; ++i) {
        click(cards, QStringLiteral("recallCell%1").arg(i));
        // Two places wrong: the scored grid shows both colours.
        chooseCard(cards, i == 7 || i == 10 ? QStringLiteral("4K") : dealt.value(i));
    }
    click(cards, QStringLiteral("submitButton"));
    save(session, cards, QStringLiteral("cards-scored.png"));

    // The same deal again by "继续测试": its grid shows nothing of the last.
    RandomSource::fix(draws);
    click(cards, QStringLiteral("continueButton"));
    RandomSource::release();
    for (int i = 0; i < 6; ++i)
        click(cards, QStringLiteral("turnButton"));
    click(cards, QStringLiteral("recallButton"));
    save(session, cards, QStringLiteral("cards-recall-again.png"));
    for (int i = 0; i < 12; ++i) {
        click(cards, QStringLiteral("recallCell%1").arg(i));
        chooseCard(cards, i == 7 || i == 10 ? QStringLiteral("4K") : dealt.value(i));
    }
    click(cards, QStringLiteral("submitButton"));
    save(session, cards, QStringLiteral("cards-scored-again.png"));
    click(cards, QStringLiteral("pauseButton"));
    click(cards, QStringLiteral("closeButton"));
    Prompter::install(nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScreenshotSession session("screenshots-cards", app.arguments(), false);
    if (!session.isValid())
        return 2;
    if (!session.startTrainer(storeCodeTrainee) || !session.logIn())
        return 1;
    auto *main = static_cast<MainWindow *>(AppConst::mainWindow.data());
    main->turnPage(QStringLiteral("6"));
    QTest::qWait(1000);

    saveContactSheet(session);

    QPointer<SelectPokeColorAndNumberWindow> picker = openPicker(main, QStringLiteral(":/jyxl/poke/blank"));
    save(session, picker, QStringLiteral("picker-blank.png"));
    click(picker, QStringLiteral("colorButton1"));
    click(picker, QStringLiteral("pokeButton11"));
    save(session, picker, QStringLiteral("picker-chosen.png"));
    click(picker, QStringLiteral("okButton"));
    QTest::qWait(300);
    if (picker) {
        std::fprintf(stderr, "screenshots-cards: the picker stayed open after its card was confirmed\n");
        ++failures;
        delete picker;
    }

    picker = openPicker(main, QStringLiteral(":/jyxl/poke/select"));
    save(session, picker, QStringLiteral("picker-select.png"));
    delete picker;

    saveCardTraining(session, main->findChild<JYXLWidget *>());
    return failures == 0 ? 0 : 1;
}
