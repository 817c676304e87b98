// Where the updater's window opens beside the trainer's window it belongs
// to, and how it keeps above the other windows without raising itself over
// a second updater's box.
#include "MainWindow.h"
#include "ManualClock.h"
#include "ProgramNames.h"
#include "SingleInstance.h"
#include "UpdaterFolder.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QSet>
#include <QtTest>

namespace {

// Records, in order, the widgets raised among the windows, and whether
// each was painted after its last raise.
class RaiseRecorder : public QObject
{
public:
    QList<QObject *> raised;
    QSet<QObject *> paintedSinceRaise;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ZOrderChange) {
            raised << watched;
            paintedSinceRaise.remove(watched);
        } else if (event->type() == QEvent::Paint) {
            paintedSinceRaise.insert(watched);
        }
        return false;
    }
};
} // namespace

Q_DECLARE_METATYPE(QMargins)

class TestUpdatePlacement : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void ownerComesFromTheArguments_data();
    void ownerComesFromTheArguments();
    void placementHidesNothingOfTheOwner_data();
    void placementHidesNothingOfTheOwner();
    void windowOpensWhereItHidesNothing_data();
    void windowOpensWhereItHidesNothing();
    void windowNeverCoversTheBoxOfASecondUpdater();
    void windowAndItsBoxesStayAboveOthers();
};

void TestUpdatePlacement::cleanup()
{
    WindowPlacement::setRaisesItself(false);
}

void TestUpdatePlacement::ownerComesFromTheArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QRect>("owner");
    QTest::newRow("none") << QStringList() << QRect();
    QTest::newRow("given") << QStringList{QStringLiteral("--over=10,20,800,600")} << QRect(10, 20, 800, 600);
    QTest::newRow("negative corner") << QStringList{QStringLiteral("--over=-8,-30,1024,768")} << QRect(-8, -30, 1024, 768);
    QTest::newRow("three numbers") << QStringList{QStringLiteral("--over=10,20,800")} << QRect();
    QTest::newRow("not a number") << QStringList{QStringLiteral("--over=10,20,wide,600")} << QRect();
    QTest::newRow("no width") << QStringList{QStringLiteral("--over=10,20,0,600")} << QRect();
    QTest::newRow("after another") << QStringList{QStringLiteral("-x"), QStringLiteral("--over=1,2,3,4")} << QRect(1, 2, 3, 4);
}

void TestUpdatePlacement::ownerComesFromTheArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QRect, owner);
    QCOMPARE(WindowPlacement::ownerFromArguments(arguments), owner);
}

void TestUpdatePlacement::placementHidesNothingOfTheOwner_data()
{
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("inside"); // the inside's top left corner
    const QMargins none;
    const QMargins managed(1, 24, 1, 1); // a window manager's title bar and border
    const QRect small(0, 0, 1024, 768);
    // The login window as it opens on the three common screens: the room
    // below it takes the window.
    QTest::newRow("login, 1024x768") << QRect(319, 229, 386, 310) << none << small << QPoint(262, 573);
    QTest::newRow("login, 1024x768, framed") << QRect(319, 229, 386, 310) << managed << small << QPoint(262, 585);
    QTest::newRow("login, 1366x768") << QRect(490, 229, 386, 310) << none << QRect(0, 0, 1366, 768) << QPoint(433, 573);
    QTest::newRow("login, 1920x1080") << QRect(767, 385, 386, 310) << none << QRect(0, 0, 1920, 1080)
                                      << QPoint(710, 807);
    // A trainer window of odd width: the spare pixel right of the updater,
    // on the primary screen and on one left of or above it alike.
    QTest::newRow("odd width, 1366x768") << QRect(489, 229, 387, 310) << none << QRect(0, 0, 1366, 768)
                                         << QPoint(432, 573);
    QTest::newRow("odd width, screen left of the primary")
        << QRect(-877, 229, 387, 310) << none << QRect(-1366, 0, 1366, 768) << QPoint(-934, 573);
    QTest::newRow("odd width, screen above the primary")
        << QRect(489, -539, 387, 310) << none << QRect(0, -768, 1366, 768) << QPoint(432, -195);
    // No room below: right of it, else above it.
    QTest::newRow("owner along the left, full height") << QRect(0, 0, 400, 768) << none << small << QPoint(462, 304);
    QTest::newRow("owner on the bottom edge") << QRect(300, 500, 400, 268) << none << small << QPoint(250, 170);
    // Room on no side: centred over it, the frame included.
    QTest::newRow("main window, 1024x768") << QRect(62, 84, 900, 600) << none << small << QPoint(262, 304);
    QTest::newRow("main window, framed") << QRect(62, 84, 900, 600) << managed << small << QPoint(262, 315);
    // Started alone: the screen's centre, the frame included.
    QTest::newRow("alone") << QRect() << none << small << QPoint(262, 304);
    QTest::newRow("alone, framed") << QRect() << managed << small << QPoint(262, 315);
    QTest::newRow("alone, screen beside another") << QRect() << none << QRect(1024, 0, 1366, 768) << QPoint(1457, 304);
}

void TestUpdatePlacement::placementHidesNothingOfTheOwner()
{
    QFETCH(QRect, owner);
    QFETCH(QMargins, frame);
    QFETCH(QRect, screen);
    QFETCH(QPoint, inside);
    const QSize size(500, 160);
    const QPoint placed = WindowPlacement::placed(owner, size, frame, screen);
    QCOMPARE(placed, inside);
    const QRect outer = QRect(placed, size).marginsAdded(frame);
    QVERIFY(screen.contains(outer));
    // Only a window too large for room on any side is covered.
    if (owner.isValid() && !QByteArray(QTest::currentDataTag()).startsWith("main window"))
        QVERIFY2(!outer.intersects(owner), qPrintable(QStringLiteral("%1,%2").arg(outer.x()).arg(outer.y())));
}

void TestUpdatePlacement::windowOpensWhereItHidesNothing_data()
{
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QRect>("frame"); // the window's, title bar and border included
    // The test platform's screen is 800x600 and frames a window with 2
    // pixels all round: 504x164 in all.
    QTest::newRow("started alone: the screen's centre") << QRect() << QRect(148, 218, 504, 164);
    QTest::newRow("below a small trainer's window") << QRect(100, 50, 300, 200) << QRect(0, 343, 504, 164);
}

void TestUpdatePlacement::windowOpensWhereItHidesNothing()
{
    QFETCH(QRect, owner);
    QFETCH(QRect, frame);
    UpdaterFolder folder;
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 600));
    MainWindow window(QStringLiteral("manual"), owner);
    QVERIFY(window.isVisible());
    QCOMPARE(window.frameGeometry(), frame);
    QVERIFY(!window.frameGeometry().intersects(owner));
}

void TestUpdatePlacement::windowNeverCoversTheBoxOfASecondUpdater()
{
    // As with no window manager, which the test platform cannot be told.
    WindowPlacement::setRaisesItself(true);
    UpdaterFolder folder;
    ManualClock clock;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(window.isVisible());
    RaiseRecorder recorder;
    window.installEventFilter(&recorder);
    // A second updater's box saying that this window is open.
    SingleInstance box(folder.path(), ProgramNames::updaterBoxMutex);
    QVERIFY(box.tryAcquire());
    for (int second = 0; second < 3; ++second)
        clock.advance(1000);
    QVERIFY(recorder.raised.isEmpty());
    // Answered: the window keeps above the others again within a second.
    box.release();
    clock.advance(1000);
    QCOMPARE(recorder.raised, QList<QObject *>{&window});
}

void TestUpdatePlacement::windowAndItsBoxesStayAboveOthers()
{
    // As with no window manager, which the test platform cannot be told.
    WindowPlacement::setRaisesItself(true);
    UpdaterFolder folder;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(window.isVisible());
    // The trainer's window shown after it, then a box of the updater's own.
    QWidget other;
    other.setGeometry(window.geometry().adjusted(-50, -50, 50, 50));
    other.show();
    QDialog box(&window);
    box.show();
    RaiseRecorder recorder;
    window.installEventFilter(&recorder);
    box.installEventFilter(&recorder);
    // With no window manager (as here), the updater raises itself, then
    // its box above it.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.raised.size() >= 2, 10000);
    QCOMPARE(recorder.raised.at(0), &window);
    QCOMPARE(recorder.raised.at(1), &box);
    // What a raise uncovers is painted again: a plain X server does not
    // always ask for it.
    QTRY_VERIFY(recorder.paintedSinceRaise.contains(&window));
    QTRY_VERIFY(recorder.paintedSinceRaise.contains(&box));
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestUpdatePlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updateplacement.moc"
