// screenshots-cards OUTDIR
// Starts the trainer the way the program does in a throw-away program folder
// holding one trainee whose number codes are all set, logs in, turns to the
// memory page and saves: cards-sheet.png (the 54 card pictures at their own
// size: the four suits by rows, then the empty place and the face asking
// for a card), picker-blank.png (the card picker opened on an empty place),
// picker-chosen.png (the same after choosing hearts and "Q") and
// picker-select.png (the picker opened on the face asking for a card).
#include "AppConst.h"
#include "CodeTrainee.h"
#include "MainWindow.h"
#include "ScreenshotSession.h"
#include "SelectPokeColorAndNumberWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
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
    save(session, &sheet, QStringLiteral("cards-sheet.png"));
}

QPointer<SelectPokeColorAndNumberWindow> openPicker(QWidget *owner, const QString &picture)
{
    QPointer<SelectPokeColorAndNumberWindow> picker = new SelectPokeColorAndNumberWindow(picture, owner);
    picker->open();
    if (!QTest::qWaitForWindowExposed(picker))
        std::fprintf(stderr, "screenshots-cards: the picker was not exposed\n");
    return picker;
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
    return failures == 0 ? 0 : 1;
}
