#include "BaseSimpleWindow.h"
#include "ChangeAccountDetailWindow.h"
#include "ChangePasswordWindow.h"
#include "CheckUpdateWindow.h"
#include "MusicSetupWindow.h"
#include "NetConfig.h"
#include "SelectPokeColorAndNumberWindow.h"
#include "SelfArticleWindow.h"
#include "TitleWidget.h"
#include "UpdateWsktImageWindow.h"
#include "WaitingWindow.h"
#include "WindowTest.h"
#include "ZorTestWindow.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QtTest>

#include <cmath>
#include <functional>

// Every skinned window, whatever it holds, opens where the frame puts it
// and leaves the title bar's buttons to the mouse.

namespace {

using Factory = std::function<BaseSimpleWindow *(QWidget *parent)>;

// The windows by their titles, each made as its owner makes it.
const QList<QPair<QString, Factory>> &windowKinds()
{
    static const QList<QPair<QString, Factory>> kinds{
        {QStringLiteral("管理自选文章"), [](QWidget *p) { return new SelfArticleWindow(p); }},
        {QStringLiteral("联网提示"), [](QWidget *p) { return new NetConfig(p); }},
        {QStringLiteral("修改密码"), [](QWidget *p) { return new ChangePasswordWindow(p); }},
        {QStringLiteral("核对更新帐号"),
         [](QWidget *p) { return new CheckUpdateWindow(QStringLiteral("trainee"), QStringLiteral("pw"), p, false); }},
        {QStringLiteral("背景音乐设置"), [](QWidget *p) { return new MusicSetupWindow(p); }},
        {QStringLiteral("等待"),
         [](QWidget *p) {
             return new WaitingWindow(QStringLiteral("联网提示"), QStringLiteral("正在连接服务器，请稍候……"), p, false);
         }},
        {QStringLiteral("修改帐号资料"), [](QWidget *p) { return new ChangeAccountDetailWindow(p); }},
        {QStringLiteral("更新图片"), [](QWidget *p) { return new UpdateWsktImageWindow(p); }},
        {QStringLiteral("开发者"), [](QWidget *p) { return new ZorTestWindow(p); }},
        {QStringLiteral("选择扑克牌"),
         [](QWidget *p) { return new SelectPokeColorAndNumberWindow(QStringLiteral("no-such-folder/"), p); }},
    };
    return kinds;
}

Factory factoryOf(const QString &kind)
{
    for (const auto &entry : windowKinds()) {
        if (entry.first == kind)
            return entry.second;
    }
    return nullptr;
}

// A plain skinned window to stand under the others, at a place and size
// of the test's choosing.
class Owner : public BaseSimpleWindow
{
public:
    explicit Owner(const QRect &frame)
    {
        setFixedSize(frame.size());
        move(frame.topLeft());
    }
};

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Whether a box at `pos`, `length` long, lies on one axis within half a
// pixel of the centre of `around` (as start and length), kept within the
// screen's `room` where the centred place would leave it.
bool centredOnAxis(int pos, int length, QPair<int, int> around, QPair<int, int> room)
{
    const double ideal = around.first + (around.second - length) / 2.0;
    // A box larger than the screen keeps its start, and with it the title
    // bar, in view.
    const int lowest = room.first;
    const int highest = qMax(room.first, room.first + room.second - length);
    for (const double rounded : {std::floor(ideal), std::ceil(ideal)}) {
        if (pos == qBound(lowest, int(rounded), highest))
            return true;
    }
    return false;
}

bool centredWithin(const QRect &frame, const QRect &around, const QRect &room)
{
    return centredOnAxis(frame.x(), frame.width(), {around.x(), around.width()}, {room.x(), room.width()})
        && centredOnAxis(frame.y(), frame.height(), {around.y(), around.height()}, {room.y(), room.height()});
}

} // namespace

class TestSkinnedWindows : public WindowTest
{
    Q_OBJECT

public:
    TestSkinnedWindows()
        : WindowTest(TrainingData)
    {
    }

private slots:
    void initTestCase();
    void cleanup();

    void opensCentred_data();
    void opensCentred();
    void opensAgainWhereDragged();
    void titleBarNeverTakesTheFocus_data();
    void titleBarNeverTakesTheFocus();

private:
    QList<QPointer<QWidget>> m_windows;
};

void TestSkinnedWindows::initTestCase()
{
    WindowTest::initTestCase();
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestSkinnedWindows::cleanup()
{
    for (const QPointer<QWidget> &window : qAsConst(m_windows))
        delete window.data();
    m_windows.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WindowTest::cleanup();
}

void TestSkinnedWindows::opensCentred_data()
{
    QTest::addColumn<QString>("kind");
    // An empty rectangle: no parent.
    QTest::addColumn<QRect>("parent");

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        const char *name;
        QRect parent;
    } places[] = {
        {"over the whole screen", screen},
        // Odd sizes and places, so that a halving done another way shows.
        {"over a window off the centre", QRect(screen.x() + 37, screen.y() + 21, screen.width() - 61, screen.height() - 33)},
        {"over a small window in the corner", QRect(screen.right() - 150, screen.bottom() - 100, 151, 101)},
        {"without a parent", QRect()},
    };
    for (const auto &entry : windowKinds()) {
        for (const auto &place : places)
            QTest::addRow("%s %s", qPrintable(entry.first), place.name) << entry.first << place.parent;
    }
}

void TestSkinnedWindows::opensCentred()
{
    QFETCH(QString, kind);
    QFETCH(QRect, parent);

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    Owner *owner = nullptr;
    if (!parent.isEmpty()) {
        owner = new Owner(parent);
        m_windows << owner;
        owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner));
        QCOMPARE(owner->frameGeometry(), parent);
    }
    BaseSimpleWindow *window = factoryOf(kind)(owner);
    m_windows << window;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    const QRect frame = window->frameGeometry();
    const QRect around = parent.isEmpty() ? screen : parent;
    QVERIFY2(centredWithin(frame, around, screen),
             qPrintable(QStringLiteral("%1 at %2 over %3 on %4").arg(kind, describe(frame), describe(around), describe(screen))));
}

void TestSkinnedWindows::opensAgainWhereDragged()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    auto *owner = new Owner(QRect(screen.topLeft() + QPoint(10, 10), QSize(400, 300)));
    m_windows << owner;
    owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(owner));
    BaseSimpleWindow *window = factoryOf(QStringLiteral("等待"))(owner);
    m_windows << window;

    window->show();
    QVERIFY(centredWithin(window->frameGeometry(), owner->frameGeometry(), screen));
    // Shown again after its owner moved: over the owner again.
    window->hide();
    owner->move(owner->pos() + QPoint(290, 170));
    window->show();
    QVERIFY2(centredWithin(window->frameGeometry(), owner->frameGeometry(), screen),
             qPrintable(describe(window->frameGeometry()) + QStringLiteral(" over ") + describe(owner->frameGeometry())));

    // Dragged by the trainee, it comes back where it was left.
    const QPoint before = window->pos();
    auto send = [window](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, window->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(window, &event);
    };
    send(QEvent::MouseButtonPress, QPoint(60, 10), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(40, 5), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(40, 5), Qt::LeftButton, Qt::NoButton);
    const QPoint dragged = window->pos();
    QCOMPARE(dragged, before - QPoint(20, 5));
    window->hide();
    owner->move(owner->pos() - QPoint(200, 100));
    window->show();
    QCOMPARE(window->pos(), dragged);
}

void TestSkinnedWindows::titleBarNeverTakesTheFocus_data()
{
    QTest::addColumn<QString>("kind");
    for (const auto &entry : windowKinds())
        QTest::newRow(qPrintable(entry.first)) << entry.first;
}

void TestSkinnedWindows::titleBarNeverTakesTheFocus()
{
    QFETCH(QString, kind);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    auto *owner = new Owner(screen);
    m_windows << owner;
    owner->show();
    QVERIFY(QTest::qWaitForWindowActive(owner));
    BaseSimpleWindow *window = factoryOf(kind)(owner);
    m_windows << window;
    window->show();
    window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(window));

    // Round the window's controls with Tab and back with Shift+Tab: the
    // focus stays on what the trainee can see, never on the title bar,
    // whose buttons show no focus and where Return or Space would close
    // the window.
    QStringList path;
    for (int step = 0; step < 30; ++step) {
        QWidget *focused = QApplication::focusWidget();
        path << (focused ? focused->objectName() : QStringLiteral("(none)"));
        if (focused) {
            QVERIFY2(window->isAncestorOf(focused), qPrintable(path.join(QStringLiteral(" → "))));
            QVERIFY2(!window->titleBar()->isAncestorOf(focused), qPrintable(path.join(QStringLiteral(" → "))));
            QVERIFY2(focused->isVisible(), qPrintable(path.join(QStringLiteral(" → "))));
        }
        QTest::keyClick(focused ? focused : static_cast<QWidget *>(window),
                        step < 15 ? Qt::Key_Tab : Qt::Key_Backtab);
    }
}

QTEST_MAIN(TestSkinnedWindows)
#include "tst_skinnedwindows.moc"
