#include "AppConst.h"
#include "CheckUpdateWindow.h"
#include "ContrastRatio.h"
#include "DictList.h"
#include "LoginWindow.h"
#include "NetConfig.h"
#include "User.h"
#include "WidgetPrompter.h"
#include "WindowTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Where a focus mark is looked for: this far inside and outside a control's
// edge. Its ground is read farther out, where no mark reaches.
constexpr int band = 3;
constexpr int groundDistance = 6;
// The contrast a mark keeps to the ground it stands on.
constexpr double markContrast = 3.0;
// How far a pixel must change with the focus to be part of a mark: a plain
// change, not the shift of a gradient or the smoothing of an edge.
constexpr double changeContrast = 1.5;
// The share of each edge's length the mark runs along: a ring, not a dot.
constexpr double edgeShare = 0.8;

// Two looks of one window: with a control focused, and with the focus
// nowhere in it.
struct StopLooks
{
    QString name;
    QRect rect;
    QImage focused;
    QImage plain;
};

// A box's buttons go by their texts.
QString nameOf(const QWidget *widget)
{
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    return QString::fromLatin1(widget->metaObject()->className());
}

QImage looksOf(QWidget *window)
{
    QCoreApplication::processEvents();
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Every control that Tab reaches in the window, from the one with the
// focus on, until Tab comes round to it again.
QList<StopLooks> walkTabChain(QWidget *window)
{
    QList<StopLooks> stops;
    QWidget *first = QApplication::focusWidget();
    QWidget *focused = first;
    // A window's chain is a dozen controls at most; the bound only ends a
    // chain that never comes round.
    for (int step = 0; focused && window->isAncestorOf(focused) && step < 40; ++step) {
        StopLooks stop;
        stop.name = nameOf(focused);
        stop.rect = QRect(focused->mapTo(window, QPoint(0, 0)), focused->size());
        stop.focused = looksOf(window);
        focused->clearFocus();
        stop.plain = looksOf(window);
        stops << stop;
        focused->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
        if (focused == first)
            break;
    }
    return stops;
}

QColor pixelWithin(const QImage &image, int x, int y)
{
    return image.pixelColor(qBound(0, x, image.width() - 1), qBound(0, y, image.height() - 1));
}

// How much of one edge a mark runs along: the share of the positions along
// it where, within the band across the edge, a pixel the focus plainly
// changed stands at markContrast or more against the ground just outside.
// The corners, which a rounded control leaves open, are not counted.
double markedShare(const StopLooks &stop, int side)
{
    const QRect &r = stop.rect;
    const bool horizontal = side < 2; // top, bottom; then left, right
    const int length = horizontal ? r.width() : r.height();
    const int from = 6;
    const int to = length - 6;
    if (to <= from)
        return 0;
    int marked = 0;
    for (int along = from; along < to; ++along) {
        // The edge's own line, and the way out of the control from it.
        QPoint edge;
        QPoint out;
        switch (side) {
        case 0: edge = QPoint(r.left() + along, r.top()); out = QPoint(0, -1); break;
        case 1: edge = QPoint(r.left() + along, r.bottom()); out = QPoint(0, 1); break;
        case 2: edge = QPoint(r.left(), r.top() + along); out = QPoint(-1, 0); break;
        default: edge = QPoint(r.right(), r.top() + along); out = QPoint(1, 0); break;
        }
        const QPoint groundAt = edge + out * groundDistance;
        const QColor ground = pixelWithin(stop.plain, groundAt.x(), groundAt.y());
        for (int across = -band; across <= band; ++across) {
            const QPoint at = edge + out * across;
            const QColor mark = pixelWithin(stop.focused, at.x(), at.y());
            if (ContrastRatio::between(mark, pixelWithin(stop.plain, at.x(), at.y())) < changeContrast)
                continue;
            if (ContrastRatio::between(mark, ground) >= markContrast) {
                ++marked;
                break;
            }
        }
    }
    return double(marked) / (to - from);
}

// The stops whose mark does not go round them, each with its edges' shares.
QStringList unmarked(const QList<StopLooks> &stops)
{
    static const char *const sides[] = {"top", "bottom", "left", "right"};
    QStringList found;
    for (const StopLooks &stop : stops) {
        QStringList shares;
        bool short_ = false;
        for (int side = 0; side < 4; ++side) {
            const double share = markedShare(stop, side);
            short_ = short_ || share < edgeShare;
            shares << QStringLiteral("%1 %2%").arg(QLatin1String(sides[side])).arg(qRound(share * 100));
        }
        if (short_)
            found << stop.name + QStringLiteral(" (") + shares.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return found;
}

QStringList names(const QList<StopLooks> &stops)
{
    QStringList all;
    for (const StopLooks &stop : stops)
        all << stop.name;
    return all;
}

SoapXmlDocument::Fields courseware(int id, const QString &name)
{
    return {{QStringLiteral("ID"), QString::number(id)}, {QStringLiteral("DictRootName"), name},
            {QStringLiteral("DictRoot"), QStringLiteral("1")}, {QStringLiteral("Memo"), QStringLiteral("说明")}};
}

} // namespace

class TestFocusMarks : public WindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyTabStopShowsItsFocus_data();
    void everyTabStopShowsItsFocus();

private:
    // Shows the window as the trainer shows it and walks its Tab chain.
    QList<StopLooks> walkShown(QWidget *window);

    User m_skinned;
};

void TestFocusMarks::init()
{
    WindowTest::init();
    // A logged-in user: the windows then wear the skin it chose.
    m_skinned.setId(1);
    AppConst::currentUser = &m_skinned;
}

void TestFocusMarks::cleanup()
{
    WindowTest::cleanup();
    qApp->setStyleSheet(QString());
}

void TestFocusMarks::everyTabStopShowsItsFocus_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("skin");
    QTest::addColumn<QStringList>("chain");

    const QStringList login{QStringLiteral("accountCombo"), QStringLiteral("passwordEdit"),
                            QStringLiteral("loginButton"), QStringLiteral("rememberPwdBox"),
                            QStringLiteral("autoLoginBox")};
    const QStringList accountCheck{QStringLiteral("QScrollArea"), QStringLiteral("dictArea"),
                                   QStringLiteral("okButton"), QStringLiteral("cancelButton")};
    // The box first: it shows the fields that follow it.
    const QStringList netConfig{QStringLiteral("proxyCheckBox"), QStringLiteral("hostEdit"),
                                QStringLiteral("portEdit"),      QStringLiteral("userEdit"),
                                QStringLiteral("pwdEdit"),       QStringLiteral("okButton"),
                                QStringLiteral("cancelButton")};
    const QStringList box{QStringLiteral("是"), QStringLiteral("否")};
    for (int skin = 0; skin < AppConst::skinStyleSheets.size(); ++skin) {
        const QString skinName = AppConst::skinStyleSheets.at(skin).section(QLatin1Char('/'), -1);
        const auto row = [&](const char *window, const QStringList &chain) {
            QTest::newRow(qPrintable(QString::fromLatin1(window) + QLatin1Char(' ') + skinName))
                << QString::fromLatin1(window) << skin << chain;
        };
        row("login", login);
        row("account check", accountCheck);
        row("network settings", netConfig);
        row("message box", box);
    }
}

// Each control that Tab reaches shows that it has the focus by a mark that
// goes round it and stands 3:1 or more against the ground around it, in
// each skin: on the login window's dark ground as on the dialogs' light one.
void TestFocusMarks::everyTabStopShowsItsFocus()
{
    QFETCH(QString, window);
    QFETCH(int, skin);
    QFETCH(QStringList, chain);

    m_skinned.setSkinIndex(skin);
    AppConst::applySkinAndFont();

    QList<StopLooks> stops;
    if (window == QLatin1String("login")) {
        LoginWindow login;
        stops = walkShown(&login);
    } else if (window == QLatin1String("account check")) {
        QPointer<CheckUpdateWindow> check = new CheckUpdateWindow(QStringLiteral("trainee"), QStringLiteral("pw"));
        check->dictModel->setRows({courseware(1, QStringLiteral("初级课件")), courseware(2, QStringLiteral("中级课件")),
                                   courseware(3, QStringLiteral("高级课件"))});
        stops = walkShown(check);
        delete check;
    } else if (window == QLatin1String("network settings")) {
        AppConst::setConfigValue(QStringLiteral("PROXY/Enable"), 1);
        NetConfig dialog;
        stops = walkShown(&dialog);
    } else {
        // The box as the trainer shows it, looked at while it waits.
        m_prompter.reset();
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            look.stop();
            stops = walkShown(modal);
            // A box without an escape button cannot be closed, only left.
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->done(0);
        });
        look.start(20);
        // Should the box never be found, it is left all the same.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, this, [] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->done(0);
        });
        giveUp.start(60000);
        Prompter::ask(nullptr, Prompter::Question, QStringLiteral("温馨提示"), QStringLiteral("要继续吗？"),
                      {Prompter::yesText, Prompter::noText}, 0);
    }

    // Every stop is reached, in the order the window is filled in.
    QCOMPARE(names(stops), chain);
    const QStringList faint = unmarked(stops);
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
}

QList<StopLooks> TestFocusMarks::walkShown(QWidget *window)
{
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return {};
    // The chain is walked from its first stop, wherever the window put the
    // focus when it opened.
    QWidget *first = window->nextInFocusChain();
    while (first != window && !(first->focusPolicy() & Qt::TabFocus && first->isVisibleTo(window)
                                && first->isEnabled()))
        first = first->nextInFocusChain();
    if (first != window)
        first->setFocus(Qt::TabFocusReason);
    return walkTabChain(window);
}

QTEST_MAIN(TestFocusMarks)
#include "tst_focusmarks.moc"
