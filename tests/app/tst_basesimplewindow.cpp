/*
 * Drives a frameless base window through a subclass that exposes its protected switches, working
 * the title bar with synthetic clicks, key presses and mouse events and then checking visibility,
 * deletion, window state and position. A temporary program folder with an open database is set up
 * once in initTestCase, which the skin test uses to store a user's choice. Tests that swap the
 * global current user, the main-menu factory or the application style sheet set them back at their
 * end, so later tests start from the defaults.
 */
#include "AppConst.h"
#include "BaseSimpleWindow.h"
#include "PushButton.h"
#include "QuitProbe.h"
#include "TempProgramFolder.h"
#include "TestFiles.h"
#include "TitleWidget.h"
#include "User.h"
#include "UserService.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QtTest>

namespace {

// The setters write the base's protected members directly, so a test can pick a close mode, the
// quit flag or whether maximising is allowed before showing the window, and can read back the
// maximized flag the base keeps.
class TestWindow : public BaseSimpleWindow
{
public:
    explicit TestWindow(bool showLogo = true)
        : BaseSimpleWindow(nullptr, showLogo)
    {
    }
    void setCloseMode(int mode) { closeMode = mode; }
    void setQuitOnClose(bool quit) { quitOnClose = quit; }
    void setMaximizeAllowed(bool allowed) { maximizeAllowed = allowed; }
    bool isMaximizedFlag() const { return maximized; }
};

// The event goes straight to the widget through sendEvent, so the window's own mouse handlers see
// it synchronously; the global position is derived from pos, so drag code sees the same 30,20
// offset whichever coordinate it uses.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The skin actions checked once the skin menu has been popped up; the
// menu is closed again whether or not popping it up blocks.
QList<int> checkedSkinsWhenShown(BaseSimpleWindow &window)
{
    // Queued before the menu is shown: if showing it runs a nested event loop, this timer fires
    // inside that loop and closes the popup so the call can return.
    QTimer::singleShot(0, &window, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    window.showSkinMenu();
    QMenu *menu = window.titleBar()->skinButton()->menu();
    QList<int> checked;
    // A missing menu yields an empty list, so the caller's comparison fails instead of crashing.
    const QList<QAction *> actions = menu ? menu->actions() : QList<QAction *>();
    for (int i = 0; i < actions.size(); ++i) {
        if (actions.at(i)->isChecked())
            checked << i;
    }
    // Covers the case where showing did not block: the popup is still open here and is closed so
    // it does not capture input in later tests.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    return checked;
}

} // namespace

class TestBaseSimpleWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void closeModes_data();
    void closeModes();
    void maximise();
    void maximiseRefused();
    void dragMoves_data();
    void dragMoves();
    void keysAreSwallowed();
    void titleBarIsLeftToTheMouse_data();
    void titleBarIsLeftToTheMouse();
    void sizeWithinScreen();
    void closeButtonOnly();
    void titleBarTexts();
    void mainMenuBuiltOnEveryClick();
    void skinMenuChecksCurrentSkin();
    void skinChoiceIsStoredAndApplied();

private:
    // A member of the test object, so it lives across every test function; initTestCase checks it
    // and opens its database.
    TempProgramFolder m_folder;
};

void TestBaseSimpleWindow::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(m_folder.openDatabase());
    // Closing the last window must not end the test's own event loops.
    QApplication::setQuitOnLastWindowClosed(false);
}

// Mode 0 closes and deletes whatever the flag says, 1 only hides, 2 closes and asks the
// application to quit only with the flag set, and an unknown mode leaves the window shown and
// alive.
void TestBaseSimpleWindow::closeModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("quitOnClose");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("quits");

    QTest::newRow("0 closes") << 0 << false << false << true << false;
    QTest::newRow("0 ignores the quit flag") << 0 << true << false << true << false;
    QTest::newRow("1 hides") << 1 << true << false << false << false;
    QTest::newRow("2 without the flag closes") << 2 << false << false << true << false;
    QTest::newRow("2 with the flag quits") << 2 << true << false << true << true;
    QTest::newRow("unknown mode does nothing") << 7 << true << true << false << false;
}

void TestBaseSimpleWindow::closeModes()
{
    QFETCH(int, mode);
    QFETCH(bool, quitOnClose);
    QFETCH(bool, visible);
    QFETCH(bool, deleted);
    QFETCH(bool, quits);

    // A QPointer, because a window that closes deletes itself and a raw pointer would dangle;
    // isNull tells deletion apart from hiding.
    QPointer<TestWindow> window = new TestWindow;
    window->setCloseMode(mode);
    window->setQuitOnClose(quitOnClose);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    PushButton *close = window->titleBar()->closeButton();
    const bool quit = quitRequestedBy([close] { QTest::mouseClick(close, Qt::LeftButton); });

    QCOMPARE(quit, quits);
    if (deleted) {
        // Deletion arrives as a deferred delete, so the check retries while events are processed
        // rather than testing once.
        QTRY_VERIFY(window.isNull());
    } else {
        // Pending deferred deletes are flushed first, so a window already scheduled for deletion
        // cannot pass as alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window.isNull());
        QCOMPARE(window->isVisible(), visible);
        delete window;
    }
}

void TestBaseSimpleWindow::maximise()
{
    TestWindow window;
    window.show();
    PushButton *max = window.titleBar()->maxButton();
    // The same button toggles: the first click maximises and sets the flag, the second restores
    // both.
    QTest::mouseClick(max, Qt::LeftButton);
    QVERIFY(window.isMaximizedFlag());
    QVERIFY(window.windowState() & Qt::WindowMaximized);
    QTest::mouseClick(max, Qt::LeftButton);
    QVERIFY(!window.isMaximizedFlag());
    QVERIFY(!(window.windowState() & Qt::WindowMaximized));
}

void TestBaseSimpleWindow::maximiseRefused()
{
    TestWindow window;
    window.setMaximizeAllowed(false);
    window.show();
    QTest::mouseClick(window.titleBar()->maxButton(), Qt::LeftButton);
    QVERIFY(!window.isMaximizedFlag());
    QVERIFY(!(window.windowState() & Qt::WindowMaximized));
}

void TestBaseSimpleWindow::dragMoves_data()
{
    QTest::addColumn<int>("pressed");
    QTest::addColumn<int>("held");
    QTest::addColumn<bool>("releaseFirst");
    QTest::addColumn<bool>("moves");

    // Only a press with the left button alone held drags; holding right as well, right alone, or
    // moving after a release leaves the window where it was.
    QTest::newRow("left") << int(Qt::LeftButton) << int(Qt::LeftButton) << false << true;
    QTest::newRow("right") << int(Qt::RightButton) << int(Qt::RightButton) << false << false;
    QTest::newRow("left and right") << int(Qt::LeftButton) << int(Qt::LeftButton | Qt::RightButton) << false << false;
    QTest::newRow("after release") << int(Qt::LeftButton) << int(Qt::LeftButton) << true << false;
}

void TestBaseSimpleWindow::dragMoves()
{
    QFETCH(int, pressed);
    QFETCH(int, held);
    QFETCH(bool, releaseFirst);
    QFETCH(bool, moves);

    TestWindow window;
    window.show();
    window.move(100, 100);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();
    const auto button = Qt::MouseButton(pressed);
    // Press at 300,300 and move to 330,320: a drag shifts the window by the 30,20 difference,
    // which is why the expected position is start plus that offset.
    sendMouse(&window, QEvent::MouseButtonPress, QPoint(300, 300), button, Qt::MouseButtons(held));
    if (releaseFirst)
        sendMouse(&window, QEvent::MouseButtonRelease, QPoint(300, 300), button, Qt::NoButton);
    sendMouse(&window, QEvent::MouseMove, QPoint(330, 320), Qt::NoButton, Qt::MouseButtons(held));
    QCOMPARE(window.pos(), moves ? start + QPoint(30, 20) : start);
}

void TestBaseSimpleWindow::keysAreSwallowed()
{
    QPointer<TestWindow> window = new TestWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Escape goes to the window; after deferred deletes are flushed it must be neither deleted nor
    // hidden.
    QTest::keyClick(window, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window.isNull());
    QVERIFY(window->isVisible());
    delete window;
}

void TestBaseSimpleWindow::titleBarIsLeftToTheMouse_data()
{
    QTest::addColumn<bool>("closeButtonOnly");
    QTest::addColumn<int>("key");

    QTest::newRow("all buttons, Return") << false << int(Qt::Key_Return);
    QTest::newRow("all buttons, Space") << false << int(Qt::Key_Space);
    QTest::newRow("close button only, Return") << true << int(Qt::Key_Return);
    QTest::newRow("close button only, Enter") << true << int(Qt::Key_Enter);
    QTest::newRow("close button only, Space") << true << int(Qt::Key_Space);
}

// The title bar's sprite buttons show no focus: were one focused, a key
// would work a button the user cannot see is chosen.
void TestBaseSimpleWindow::titleBarIsLeftToTheMouse()
{
    QFETCH(bool, closeButtonOnly);
    QFETCH(int, key);

    QPointer<TestWindow> window = new TestWindow;
    if (closeButtonOnly)
        window->showCloseButtonOnly();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Six rounds of an activating key followed by Tab walk the focus chain; a key that worked a
    // title button would delete, hide or maximise the window, which the checks after the loop
    // catch, and the loop stops early once the window is gone.
    for (int round = 0; round < 6 && window; ++round) {
        QWidget *focused = QApplication::focusWidget();
        // Focus may rest anywhere in the window except inside the title bar.
        QVERIFY(!focused || !window->titleBar()->isAncestorOf(focused));
        QTest::keyClick(focused ? focused : window.data(), Qt::Key(key));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!window)
            break;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.data(), Qt::Key_Tab);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window.isNull());
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowState(), Qt::WindowNoState);
    delete window;
}

void TestBaseSimpleWindow::sizeWithinScreen()
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    TestWindow window;
    // A new window is 900 by 600, cut down to the primary screen if that is smaller: on a 1280x720
    // screen it stays 900x600, on an 800x600 screen it becomes 800x600.
    QCOMPARE(window.size(), QSize(qMin(900, screen.width()), qMin(600, screen.height())));
    // A width 500 pixels past the screen is clamped to the screen width while the height of 300 is
    // kept, and equal minimum and maximum sizes show the size is fixed.
    window.setFixedSizeWithinScreen(screen.width() + 500, 300);
    QCOMPARE(window.size(), QSize(screen.width(), 300));
    QCOMPARE(window.minimumSize(), window.maximumSize());
}

void TestBaseSimpleWindow::closeButtonOnly()
{
    TestWindow window;
    window.show();
    TitleWidget *title = window.titleBar();
    QVERIFY(title->mainMenuButton()->isVisible());
    QVERIFY(!title->skinButton()->isVisible());
    window.showSkinButton();
    QVERIFY(title->skinButton()->isVisible());

    window.showCloseButtonOnly();
    QVERIFY(title->closeButton()->isVisible());
    for (PushButton *b : {title->mainMenuButton(), title->minButton(), title->maxButton(), title->skinButton()})
        QVERIFY(!b->isVisible());
    const QSize sprite = QPixmap(QStringLiteral(":/sysButton/close2")).size();
    QVERIFY(!sprite.isEmpty());
    // The button takes a quarter of the sprite's width and its full height, so a 160x40 sprite
    // would give a 40x40 button.
    QCOMPARE(title->closeButton()->size(), QSize(sprite.width() / 4, sprite.height()));
}

void TestBaseSimpleWindow::titleBarTexts()
{
    // Passing false hides the logo, which is checked through the logoLabel child below.
    TestWindow window(false);
    window.show();
    QCOMPARE(window.windowTitle(), AppConst::applicationName());
    QCOMPARE(window.titleBar()->titleLabel()->text(), AppConst::applicationName());
    // Only the label changes; the window title stays the application name.
    window.setTitleText(QStringLiteral("设置"));
    QCOMPARE(window.titleBar()->titleLabel()->text(), QStringLiteral("设置"));
    QCOMPARE(window.windowTitle(), AppConst::applicationName());
    QVERIFY(!window.titleBar()->findChild<QLabel *>(QStringLiteral("logoLabel"))->isVisible());
    QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
}

void TestBaseSimpleWindow::mainMenuBuiltOnEveryClick()
{
    TestWindow window;
    window.show();
    PushButton *button = window.titleBar()->mainMenuButton();
    QTest::mouseClick(button, Qt::LeftButton);
    // With no factory set, a click builds no menu.
    QVERIFY(button->menu() == nullptr);

    QList<QPointer<QMenu>> built;
    // The factory is called again on every click; each menu is kept through a QPointer so the test
    // can see when the window deletes it.
    BaseSimpleWindow::mainMenuFactory = [&built] {
        auto *menu = new QMenu;
        menu->addAction(QStringLiteral("退出"));
        built << menu;
        return menu;
    };
    for (int click = 1; click <= 2; ++click) {
        QTimer::singleShot(0, &window, [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        QCOMPARE(built.size(), click);
        QCOMPARE(button->menu(), built.last().data());
    }
    // The earlier menu is gone; the window owns only the latest.
    QTRY_VERIFY(built.first().isNull());
    // Reset so the static factory no longer refers to the local list once this function returns.
    BaseSimpleWindow::mainMenuFactory = nullptr;
}

void TestBaseSimpleWindow::skinMenuChecksCurrentSkin()
{
    // Saved here and restored at the end, because the window reads this global.
    User *saved = AppConst::currentUser;
    User user;
    user.setSkinIndex(2);
    TestWindow window;

    AppConst::currentUser = &user;
    // With skin index 2 only the third action is checked; with no current user the first one,
    // index 0, is checked.
    QCOMPARE(checkedSkinsWhenShown(window), QList<int>{2});
    AppConst::currentUser = nullptr;
    QCOMPARE(checkedSkinsWhenShown(window), QList<int>{0});
    AppConst::currentUser = saved;
}

void TestBaseSimpleWindow::skinChoiceIsStoredAndApplied()
{
    User *saved = AppConst::currentUser;
    auto *user = new User;
    user->setAccount(QStringLiteral("skinner"));
    UserService service;
    // Stored through the service so the choice can be read back from the database, not only from
    // the object in memory.
    const int id = service.addUser(user);
    QVERIFY(id > 0);
    user->setId(id);
    AppConst::currentUser = user;

    TestWindow window;
    window.showSkinButton();
    // Choosing 3 changes the user in memory, the stored row, the menu's check mark, and the
    // application style sheet, which must equal the fourth sheet file.
    window.skinActionClicked(3);

    QCOMPARE(user->skinIndex(), 3);
    std::unique_ptr<User> stored(service.getUserByAccount(QStringLiteral("skinner")));
    QVERIFY(stored);
    QCOMPARE(stored->skinIndex(), 3);
    QCOMPARE(checkedSkinsWhenShown(window), QList<int>{3});

    const QString expected = QString::fromUtf8(readFile(AppConst::skinStyleSheets.at(3)));
    QCOMPARE(qApp->styleSheet(), expected);

    // Out of range changes nothing.
    window.skinActionClicked(5);
    QCOMPARE(user->skinIndex(), 3);

    AppConst::currentUser = saved;
    // Cleared so the chosen skin does not style the widgets of later tests.
    qApp->setStyleSheet(QString());
    delete user;
}

QTEST_MAIN(TestBaseSimpleWindow)
#include "tst_basesimplewindow.moc"
