/*
 * Tests for WaitingWindow, the modal box shown while a slow call runs. The window shows a note,
 * can count elapsed seconds from its own one-second timer, and holds a wait cursor from the time
 * it is shown until it is closed or destroyed. Tests drive the timer by emitting its timeout
 * signal directly and inspect the override cursor stack after each step. Only close() from the
 * owner, or destroying the window, takes it down; clicks, keys and a close request from the window
 * system leave it open. cleanup flushes deferred deletes and empties the cursor stack, so one
 * failed test cannot affect the next.
 */
#include "PushButton.h"
#include "TextLabel.h"
#include "TitleWidget.h"
#include "WaitingWindow.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

const QString noteText = QStringLiteral("正在连接服务器，请稍候……");

// The note label and the elapsed timer are found by object name; both lookups return null if the
// window has no child with that name.
TextLabel *label(WaitingWindow *window)
{
    return window->findChild<TextLabel *>(QStringLiteral("textLabel"));
}

QTimer *elapsedTimer(WaitingWindow *window)
{
    return window->findChild<QTimer *>(QStringLiteral("timer"));
}

// True only when the topmost override cursor is the wait cursor; a cursor pushed below it does not
// count.
bool waitCursorShown()
{
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

} // namespace

class TestWaitingWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void looks();
    void elapsedNote_data();
    void elapsedNote();
    void untimedKeepsBareText();
    void ownerAloneClosesIt();
    void windowManagerCloseIsRefused();
    void closingRestoresCursorAndDeletesLater();
    void shownTwicePushesCursorOnce();
    void destroyedUnclosedRestoresCursor();
    void neverShownTouchesNoCursor();
};

void TestWaitingWindow::initTestCase()
{
    // Closing a test window must not end the application's event loop mid-test.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestWaitingWindow::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A failed check must not leave a cursor for the next one.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TestWaitingWindow::looks()
{
    WaitingWindow window(QStringLiteral("联网提示"), noteText, nullptr, true);
    window.show();
    QCOMPARE(window.size(), QSize(300, 120));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(window.isModal());
    QCOMPARE(window.titleBar()->titleLabel()->text(), QStringLiteral("联网提示"));
    QVERIFY(window.titleBar()->closeButton()->isVisible());
    QVERIFY(!window.titleBar()->mainMenuButton()->isVisible());
    QVERIFY(!window.titleBar()->maxButton()->isVisible());
    QCOMPARE(label(&window)->text(), noteText);
    // The fourth constructor argument turns the timer on; it runs from the moment the window is
    // shown, starting at "00:00".
    QCOMPARE(window.elapsedText, QStringLiteral("00:00"));
    QVERIFY(elapsedTimer(&window)->isActive());
    QCOMPARE(elapsedTimer(&window)->interval(), 1000);
}

void TestWaitingWindow::elapsedNote_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("elapsed");

    // Minutes and seconds are both zero-padded to two digits: 65 ticks give 1 minute 5 seconds,
    // "01:05".
    QTest::newRow("one second") << 1 << QStringLiteral("00:01");
    QTest::newRow("59 seconds") << 59 << QStringLiteral("00:59");
    QTest::newRow("65 seconds") << 65 << QStringLiteral("01:05");
    QTest::newRow("ten minutes") << 600 << QStringLiteral("10:00");
    // Minutes do not roll over into hours: 6000 ticks make 100 minutes, shown as "100:00".
    QTest::newRow("100 minutes") << 6000 << QStringLiteral("100:00");
}

void TestWaitingWindow::elapsedNote()
{
    QFETCH(int, ticks);
    QFETCH(QString, elapsed);

    WaitingWindow window(QStringLiteral("联网提示"), noteText, nullptr, true);
    window.show();
    // The ticks come from the window's own timer; firing its signal runs
    // exactly what a second of real time would.
    for (int i = 0; i < ticks; ++i)
        QMetaObject::invokeMethod(elapsedTimer(&window), "timeout");
    QCOMPARE(window.elapsedText, elapsed);
    // While timed, the label shows the note followed by the elapsed time in full-width
    // parentheses.
    QCOMPARE(label(&window)->text(), noteText + QStringLiteral("（") + elapsed + QStringLiteral("）"));
}

void TestWaitingWindow::untimedKeepsBareText()
{
    const QString text = QStringLiteral("正在载入训练文章……");
    // Untimed: the timer stays stopped and the label keeps the note exactly as given.
    WaitingWindow window(QStringLiteral("温馨提示"), text, nullptr, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!elapsedTimer(&window)->isActive());
    QCOMPARE(label(&window)->text(), text);
    QCOMPARE(window.elapsedText, QStringLiteral("00:00"));
}

void TestWaitingWindow::ownerAloneClosesIt()
{
    QPointer<WaitingWindow> window = new WaitingWindow(QStringLiteral("联网提示"), noteText);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // The title-bar close button, Escape and Return are all tried; none of them closes or deletes
    // the window.
    QTest::mouseClick(window->titleBar()->closeButton(), Qt::LeftButton);
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::keyClick(window, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window.isNull());
    QVERIFY(window->isVisible());
    QVERIFY(waitCursorShown());
    // Deleting the window is what finally pops its wait cursor, leaving the stack empty.
    delete window;
    QVERIFY(!QApplication::overrideCursor());
}

void TestWaitingWindow::windowManagerCloseIsRefused()
{
    QPointer<WaitingWindow> window = new WaitingWindow(QStringLiteral("联网提示"), noteText);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // The request the window manager sends for its close button or Alt+F4.
    QVERIFY(!window->windowHandle()->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window.isNull());
    QVERIFY(window->isVisible());
    QVERIFY(waitCursorShown());

    // Its owner still closes it when the call is done.
    window->close();
    QVERIFY(!window->isVisible());
    QVERIFY(!QApplication::overrideCursor());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
}

void TestWaitingWindow::closingRestoresCursorAndDeletesLater()
{
    QPointer<WaitingWindow> window = new WaitingWindow(QStringLiteral("联网提示"), noteText);
    window->show();
    QVERIFY(waitCursorShown());

    QMetaObject::invokeMethod(elapsedTimer(window), "timeout");
    window->close();
    QVERIFY(!QApplication::overrideCursor());
    // The slot that closed it still reads the elapsed time.
    QVERIFY(!window.isNull());
    // One tick before the close gives "00:01"; the value is still readable until deferred deletes
    // run.
    QCOMPARE(window->elapsedText, QStringLiteral("00:01"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    QVERIFY(!QApplication::overrideCursor());
}

void TestWaitingWindow::shownTwicePushesCursorOnce()
{
    // A cursor the application set itself is still there afterwards.
    QApplication::setOverrideCursor(Qt::CrossCursor);
    {
        WaitingWindow window(QStringLiteral("温馨提示"), noteText, nullptr, false);
        window.show();
        window.hide();
        // Showing again after a hide must not push a second wait cursor, so one close must pop
        // exactly one.
        window.show();
        QVERIFY(waitCursorShown());
        window.close();
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    }
    // Destroying a window that was already closed pops nothing more, so CrossCursor is still on
    // top.
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QApplication::restoreOverrideCursor();
    QVERIFY(!QApplication::overrideCursor());
}

void TestWaitingWindow::destroyedUnclosedRestoresCursor()
{
    auto *owner = new QWidget;
    QPointer<WaitingWindow> window = new WaitingWindow(QStringLiteral("温馨提示"), noteText, owner, false);
    window->show();
    QVERIFY(waitCursorShown());
    // Deleting the owner destroys the window with it, and the destructor pops the wait cursor even
    // though close was never called.
    delete owner;
    QVERIFY(window.isNull());
    QVERIFY(!QApplication::overrideCursor());
}

void TestWaitingWindow::neverShownTouchesNoCursor()
{
    QApplication::setOverrideCursor(Qt::CrossCursor);
    // A window that was never shown pushed no cursor, so its destructor must pop none, leaving
    // CrossCursor in place.
    delete new WaitingWindow(QStringLiteral("温馨提示"), noteText);
    QVERIFY(QApplication::overrideCursor());
    QApplication::restoreOverrideCursor();
}

QTEST_MAIN(TestWaitingWindow)
#include "tst_waitingwindow.moc"
