/*
 * Exercises the card picker widget and the window that wraps it by clicking their child buttons by
 * object name and reading the preview label's pixmap. The preview is compared with the card image
 * from the resource folder, and the emitted card code is checked for complete, incomplete,
 * repeated and preset choices. Window tests check the title bar and size, check that an incomplete
 * choice leaves the window open, and check that a full choice is delivered while the window is
 * still visible, after which the window is deleted. Each test gets a fresh ExerciseFixture in
 * init, and cleanup flushes deferred deletions before releasing it.
 */
#include "BaseSimpleWindow.h"
#include "ExerciseFixture.h"
#include "ImageLabel.h"
#include "PushButton.h"
#include "SelectPokeColorAndNumber.h"
#include "SelectPokeColorAndNumberWindow.h"
#include "TitleWidget.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Resource folder prefix; card and placeholder names are appended directly, with no extension.
const QString pokeFolder = QStringLiteral(":/jyxl/poke/");

// Clicks a script of choices: "c2" the third suit button (clubs), "r9" the
// tenth rank button ("10"), "ok" the confirm button.
void play(QWidget *picker, const QString &script)
{
    // SkipEmptyParts means doubled or trailing spaces add no step, and an empty script clicks
    // nothing.
    for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QString name;
        // The name is chosen by prefix: "ok" must match exactly, a leading 'c' gives colorButton
        // plus the rest, and anything else drops its first character and gives pokeButton plus the
        // rest, so "r12" becomes "pokeButton12".
        if (step == QLatin1String("ok"))
            name = QStringLiteral("okButton");
        else if (step.startsWith(QLatin1Char('c')))
            name = QStringLiteral("colorButton") + step.mid(1);
        else
            name = QStringLiteral("pokeButton") + step.mid(1);
        auto *button = picker->findChild<QPushButton *>(name);
        // QVERIFY2 returns only from play, so the calling test keeps running after a missing
        // button. The failure is still recorded, with the button's name as the message.
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

QImage preview(QWidget *picker)
{
    auto *label = picker->findChild<ImageLabel *>(QStringLiteral("previewLabel"));
    // A missing label yields a null image, which cannot equal a loaded card image, so shows then
    // returns false.
    return label ? label->pixmap(Qt::ReturnByValue).toImage() : QImage();
}

QImage picture(const QString &name)
{
    // The loaded image is converted to the same format as the preview below, so the equality test
    // compares the two images in one format.
    return QImage(pokeFolder + name).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool shows(QWidget *picker, const QString &name)
{
    // True only when the preview pixmap has the same size and pixels as the named resource image.
    return preview(picker).convertToFormat(QImage::Format_ARGB32_Premultiplied) == picture(name);
}

} // namespace

class TestSelectPokeColorAndNumber : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyCardHasItsPicture();
    void buttons();
    void choices_data();
    void choices();
    void previewFollowsCompleteChoice();
    void chosenInAdvance_data();
    void chosenInAdvance();
    void confirmsAgain();
    void windowDeliversAndGoes();
    void windowIncompleteStaysOpen();
    void windowTitleBarCloseDeliversNothing();

private:
    // Created fresh in init for every test function and released in cleanup.
    std::unique_ptr<ExerciseFixture> m_fixture;
};

void TestSelectPokeColorAndNumber::initTestCase()
{
    // Window tests close their only top-level windows; without this, closing them could end the
    // application.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestSelectPokeColorAndNumber::init()
{
    m_fixture = std::make_unique<ExerciseFixture>();
    QVERIFY(m_fixture->ok());
}

void TestSelectPokeColorAndNumber::cleanup()
{
    // Pending deleteLater deletions run first, so widgets scheduled for deletion are destroyed
    // while the fixture still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_fixture.reset();
}

void TestSelectPokeColorAndNumber::everyCardHasItsPicture()
{
    // The list holds the two placeholder images plus 4 suits × 13 ranks, 54 names in all. The rank
    // character "0" stands for the ten.
    QStringList names = {QStringLiteral("blank"), QStringLiteral("select")};
    for (const QChar suit : QStringLiteral("1234"))
        for (const QChar rank : QStringLiteral("1234567890JQK"))
            names << QString(suit) + rank;
    for (const QString &name : names) {
        QFile file(pokeFolder + name);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
        // Every image must begin with the same fixed three-byte signature.
        QVERIFY2(file.read(3).startsWith("\xFF\xD8\xFF"), qPrintable(name));
        // Every image, placeholders included, must be 105×150.
        QCOMPARE(QImage(pokeFolder + name).size(), QSize(105, 150));
    }
}

void TestSelectPokeColorAndNumber::buttons()
{
    SelectPokeColorAndNumber picker(pokeFolder + QStringLiteral("blank"));
    // Suit button indices 0 to 3 in this order; card codes use index + 1 as the suit digit.
    const QStringList suits = {QStringLiteral("黑桃"), QStringLiteral("红桃"), QStringLiteral("草花"), QStringLiteral("方块")};
    for (int i = 0; i < suits.size(); ++i) {
        auto *button = picker.findChild<QPushButton *>(QStringLiteral("colorButton%1").arg(i));
        QVERIFY(button);
        QCOMPARE(button->text(), suits.at(i));
        QCOMPARE(button->size(), QSize(40, 40));
        // Suit buttons must not be checkable.
        QVERIFY(!button->isCheckable());
    }
    // Thirteen rank labels; index 9 is "10", which card codes write as "0".
    const QStringList ranks = QStringLiteral("A 2 3 4 5 6 7 8 9 10 J Q K").split(QLatin1Char(' '));
    for (int k = 0; k < ranks.size(); ++k) {
        auto *button = picker.findChild<QPushButton *>(QStringLiteral("pokeButton%1").arg(k));
        QVERIFY(button);
        QCOMPARE(button->text(), ranks.at(k));
        QCOMPARE(button->size(), QSize(25, 25));
    }
    auto *ok = picker.findChild<QPushButton *>(QStringLiteral("okButton"));
    QVERIFY(ok);
    // The confirm text must match exactly, including its surrounding spaces.
    QCOMPARE(ok->text(), QStringLiteral(" 确 定 "));
    QCOMPARE(ok->width(), 65);
    QVERIFY(shows(&picker, QStringLiteral("blank")));
}

void TestSelectPokeColorAndNumber::choices_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("card");
    // The expected code is the suit digit (button index + 1) followed by "1234567890JQK" at the
    // rank index. For example, c2 r9 gives "3" + "0" = "30".
    QTest::newRow("clubs, 10") << "c2 r9 ok" << "30";
    QTest::newRow("spades, ace") << "c0 r0 ok" << "11";
    QTest::newRow("rank first: king, diamonds") << "r12 c3 ok" << "4K";
    QTest::newRow("hearts, jack") << "c1 r10 ok" << "2J";
    // A later click of the other suit replaces the first: c0 then c1 leaves suit digit 2, and r11
    // gives "Q", so the code is "2Q".
    QTest::newRow("suit chosen again") << "c0 r11 c1 ok" << "2Q";
    QTest::newRow("rank chosen again") << "c2 r4 r8 ok" << "39";
    // An empty card means no signal is expected and the preview must stay on the "select" image.
    QTest::newRow("nothing chosen") << "ok" << "";
    // Confirming twice with only a suit chosen still sends nothing.
    QTest::newRow("suit only") << "c3 ok ok" << "";
    QTest::newRow("rank only") << "r5 r6 ok" << "";
}

void TestSelectPokeColorAndNumber::choices()
{
    QFETCH(QString, script);
    QFETCH(QString, card);
    // Starts from the "select" image, which every incomplete case expects the preview to keep.
    SelectPokeColorAndNumber picker(pokeFolder + QStringLiteral("select"));
    QSignalSpy sent(&picker, &SelectPokeColorAndNumber::signalClickBtnOk);
    play(&picker, script);
    if (card.isEmpty()) {
        QCOMPARE(sent.count(), 0);
        QVERIFY(shows(&picker, QStringLiteral("select")));
    } else {
        QCOMPARE(sent.count(), 1);
        // The first argument of the first emission is the card code.
        QCOMPARE(sent.at(0).at(0).toString(), card);
        QVERIFY(shows(&picker, card));
    }
}

void TestSelectPokeColorAndNumber::previewFollowsCompleteChoice()
{
    // The preview changes only once both a suit and a rank are known; after that, each single
    // change updates it. Here c1 alone keeps "blank", r6 gives "27", c3 gives "47" and r9 gives
    // "40".
    SelectPokeColorAndNumber picker(pokeFolder + QStringLiteral("blank"));
    play(&picker, QStringLiteral("c1"));
    QVERIFY(shows(&picker, QStringLiteral("blank")));
    play(&picker, QStringLiteral("r6"));
    QVERIFY(shows(&picker, QStringLiteral("27")));
    play(&picker, QStringLiteral("c3"));
    QVERIFY(shows(&picker, QStringLiteral("47")));
    play(&picker, QStringLiteral("r9"));
    QVERIFY(shows(&picker, QStringLiteral("40")));
}

void TestSelectPokeColorAndNumber::chosenInAdvance_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("card");
    // A path naming a card file presets the choice, so "ok" alone must emit that code.
    QTest::newRow("queen of hearts") << ":/jyxl/poke/2Q" << "2Q";
    QTest::newRow("ten of clubs") << ":/jyxl/poke/30" << "30";
    QTest::newRow("ace of diamonds") << ":/jyxl/poke/41" << "41";
    QTest::newRow("blank") << ":/jyxl/poke/blank" << "";
    QTest::newRow("select") << ":/jyxl/poke/select" << "";
    // Suit digits beyond the four suits name no card.
    QTest::newRow("digit 6") << ":/jyxl/poke/60" << "";
    // Suit digit 0 is also outside the four suits.
    QTest::newRow("digit 0") << ":/jyxl/poke/0K" << "";
    // An empty path or the bare folder presets nothing.
    QTest::newRow("empty path") << "" << "";
    QTest::newRow("folder only") << ":/jyxl/poke/" << "";
}

void TestSelectPokeColorAndNumber::chosenInAdvance()
{
    QFETCH(QString, path);
    QFETCH(QString, card);
    SelectPokeColorAndNumber picker(path);
    QSignalSpy sent(&picker, &SelectPokeColorAndNumber::signalClickBtnOk);
    // The preview is asserted only for card presets; for the other rows its image is not checked.
    if (!card.isEmpty())
        QVERIFY(shows(&picker, card));
    play(&picker, QStringLiteral("ok"));
    QCOMPARE(sent.count(), card.isEmpty() ? 0 : 1);
    if (!card.isEmpty()) {
        QCOMPARE(sent.at(0).at(0).toString(), card);
        // Preset rows end here; only rows with nothing preset go on to build a choice by clicks.
        return;
    }
    // Nothing is half chosen either: one rank alone still sends nothing.
    play(&picker, QStringLiteral("r11 ok"));
    QCOMPARE(sent.count(), 0);
    // With rank r11 still held, adding suit c0 completes the choice: suit digit 1 and rank "Q"
    // give "1Q". It is the first emission in this row.
    play(&picker, QStringLiteral("c0 ok"));
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toString(), QStringLiteral("1Q"));
}

void TestSelectPokeColorAndNumber::confirmsAgain()
{
    SelectPokeColorAndNumber picker(pokeFolder + QStringLiteral("select"));
    QSignalSpy sent(&picker, &SelectPokeColorAndNumber::signalClickBtnOk);
    // A confirmed choice stays in place, so a second "ok" emits "4K" again.
    play(&picker, QStringLiteral("c3 r12 ok ok"));
    QCOMPARE(sent.count(), 2);
    QCOMPARE(sent.at(1).at(0).toString(), QStringLiteral("4K"));
    // Only the suit changes, so the kept rank K combines with suit digit 1 to give "1K".
    play(&picker, QStringLiteral("c0 ok"));
    QCOMPARE(sent.count(), 3);
    QCOMPARE(sent.at(2).at(0).toString(), QStringLiteral("1K"));
}

void TestSelectPokeColorAndNumber::windowDeliversAndGoes()
{
    // Parent for the window, so the window is destroyed with it if the test ends early.
    QWidget owner;
    // The QPointer becomes null once the window is deleted, which the final QTRY_VERIFY waits for.
    QPointer<SelectPokeColorAndNumberWindow> window =
        new SelectPokeColorAndNumberWindow(pokeFolder + QStringLiteral("blank"), &owner);
    QCOMPARE(window->titleBar()->titleLabel()->text(), QStringLiteral("选择扑克牌花色和点数"));
    QCOMPARE(window->size(), QSize(300, 200));
    // isVisibleTo(window) checks the buttons against the window itself, so these checks hold
    // before the window is shown.
    QVERIFY(!window->titleBar()->maxButton()->isVisibleTo(window));
    QVERIFY(window->titleBar()->closeButton()->isVisibleTo(window));
    // open() returns at once, unlike exec(), so the test can go on driving the window.
    window->open();
    QVERIFY(window->isVisible());
    // Not resizable: the maximise toggle does nothing.
    window->showMax();
    QVERIFY(!window->isMaximized());
    // Esc does not close it.
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(window->isVisible());

    // The card is handled while the window still stands.
    QStringList delivered;
    bool visibleWhenDelivered = false;
    // The lambda records the card and whether the window was visible at the moment of emission.
    // The QPointer is checked first because the window may already be gone.
    connect(window.data(), &SelectPokeColorAndNumberWindow::deliverValue, this, [&](const QString &card) {
        delivered << card;
        visibleWhenDelivered = window && window->isVisible();
    });
    auto *picker = window->findChild<SelectPokeColorAndNumber *>();
    QVERIFY(picker);
    play(picker, QStringLiteral("c2 r9 ok"));
    QCOMPARE(delivered, QStringList{QStringLiteral("30")});
    QVERIFY(visibleWhenDelivered);
    // The deletion is deferred, so QTRY_VERIFY runs the event loop until the pointer clears or the
    // timeout expires.
    QTRY_VERIFY(window.isNull());
}

void TestSelectPokeColorAndNumber::windowIncompleteStaysOpen()
{
    // Created without a parent; the test deletes it itself at the end.
    QPointer<SelectPokeColorAndNumberWindow> window =
        new SelectPokeColorAndNumberWindow(pokeFolder + QStringLiteral("select"));
    window->show();
    QSignalSpy delivered(window.data(), &SelectPokeColorAndNumberWindow::deliverValue);
    auto *picker = window->findChild<SelectPokeColorAndNumber *>();
    // "ok" with nothing chosen, then a suit alone followed by "ok": neither may deliver or close.
    play(picker, QStringLiteral("ok c1 ok"));
    // Flushes deferred deletions, so a deleteLater scheduled by either click would already have
    // taken effect before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(delivered.count(), 0);
    delete window;
}

void TestSelectPokeColorAndNumber::windowTitleBarCloseDeliversNothing()
{
    QPointer<SelectPokeColorAndNumberWindow> window =
        new SelectPokeColorAndNumberWindow(pokeFolder + QStringLiteral("2Q"));
    window->show();
    QSignalSpy delivered(window.data(), &SelectPokeColorAndNumberWindow::deliverValue);
    QTest::mouseClick(window->titleBar()->closeButton(), Qt::LeftButton);
    // Closing deletes the window through the event loop, so the test waits before checking that
    // nothing was delivered.
    QTRY_VERIFY(window.isNull());
    QCOMPARE(delivered.count(), 0);
}

QTEST_MAIN(TestSelectPokeColorAndNumber)
#include "tst_selectpokecolorandnumber.moc"
