/*
 * Exercises the prompting layer two ways: a ScriptedPrompter that answers from queued replies and
 * records every message, file request and dialog run, and a WidgetPrompter that shows real Qt
 * boxes. The widget tests arm a timer that polls for the active modal widget and then clicks or
 * keys into it, because each prompt blocks until its box closes. The placement tests treat
 * DialogPlacement::centred as a pure function of the parent's frame, the inside size, the frame
 * margins and the screen. The clock tests check that waits read the installed clock and still
 * deliver queued events. The tests rely on ScriptedPrompter and ManualClock installing themselves
 * when constructed and restoring the previous one when destroyed.
 */
#include "Clock.h"
#include "DialogPlacement.h"
#include "ManualClock.h"
#include "MessageBoxStyle.h"
#include "Prompter.h"
#include "ScriptedPrompter.h"
#include "WidgetPrompter.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace {

// Advances by a fixed step on every reading, so waits end without real time.
class SteppingClock : public Clock
{
public:
    // Each reading counts itself and moves time 40 ms on, so a wait of 300 ms ends only after at
    // least eight readings: seven readings reach 280, the eighth reaches 320.
    qint64 monotonicMsecs() const override
    {
        ++readings;
        now += 40;
        return now;
    }

    // Mutable so the const override can change them; the start of 1000 lets the test measure
    // elapsed time as now - 1000.
    mutable qint64 now = 1000;
    mutable int readings = 0;
};

// Presses a button of the next message box once it is shown.
void answerNextBox(const QString &buttonText)
{
    // A parentless timer that polls every 10 ms and deletes itself only once it has found a box,
    // so it must be armed before the blocking call that opens the box.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, buttonText] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        // An empty text presses Return, which takes the box's default button instead of naming
        // one.
        if (buttonText.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        // Clicks every button whose text matches; if none matches, the box stays open.
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == buttonText)
                button->click();
        }
    });
    timer->start(10);
}

// Counts the raises of the windows it watches.
class RaiseCounter : public QObject
{
public:
    int raised = 0;

protected:
    // Counts only z-order changes and returns false, so the watched widget still receives every
    // event.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++raised;
        return false;
    }
};

// The width the entries of a column need, as the view measures them.
int contentWidth(const QAbstractItemView *view, int column)
{
    // Uses the view's own size hint for the column, the width its items ask for.
    return view->sizeHintForColumn(column);
}

} // namespace

// Registers QMargins with the meta-type system, which QTest::addColumn needs for the frame column
// of the placement data.
Q_DECLARE_METATYPE(QMargins)

class TestPrompter : public QObject
{
    Q_OBJECT

private slots:
    void scriptedAnswersByIndexAndText();
    void confirmMeansYes_data();
    void confirmMeansYes();
    void unansweredPromptTakesDefaultAndIsCounted();
    void answerThatFitsNoButtonIsCounted();
    void fileDialogsAreAnswered();
    void execHandlerSeesTheDialog();
    void scriptedPrompterUninstallsItself();

    void widgetPrompterReportsTheClickedButton();
    void widgetPrompterHonoursTheDefaultButton();
    void widgetPrompterShowsPlainTextAsItStands_data();
    void widgetPrompterShowsPlainTextAsItStands();
    void widgetPrompterBoxesLookAlike_data();
    void widgetPrompterBoxesLookAlike();
    void boxesOpenCentredOnTheParentWindow_data();
    void boxesOpenCentredOnTheParentWindow();
    void placementAllowsForTheFrame_data();
    void placementAllowsForTheFrame();
    void placementIsTheSameOnEveryScreen_data();
    void placementIsTheSameOnEveryScreen();
    void fileDialogShowsEveryColumn();
    void boxKeptAboveOtherProgramsRaisesItself_data();
    void boxKeptAboveOtherProgramsRaisesItself();

    void waitsGoThroughTheInstalledClock();
    void manualClockWaitsWithoutRealTime();
};

void TestPrompter::scriptedAnswersByIndexAndText()
{
    // Answers are used in order: the first picks a button by index, the second picks one by its
    // text.
    ScriptedPrompter prompter;
    prompter.answer(2);
    prompter.answer(QStringLiteral("否"));

    // Index 2 picks the third button, "取消".
    QCOMPARE(Prompter::ask(nullptr, Prompter::Warning, QStringLiteral("温馨提示"), QStringLiteral("交卷吗？"),
                           {QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("取消")}, 2),
             2);
    // "否" is the second button of this prompt, so its index 1 is returned.
    QCOMPARE(Prompter::ask(nullptr, Prompter::Question, QStringLiteral("系统提示"), QStringLiteral("停止吗？"),
                           {QStringLiteral("是"), QStringLiteral("否")}, 1),
             1);

    QCOMPARE(prompter.titles(), QStringList({QStringLiteral("温馨提示"), QStringLiteral("系统提示")}));
    QCOMPARE(prompter.texts(), QStringList({QStringLiteral("交卷吗？"), QStringLiteral("停止吗？")}));
    QCOMPARE(prompter.messages().first().icon, Prompter::Warning);
    QCOMPARE(prompter.messages().first().buttons.size(), 3);
    // Both answers fit a button and none is left over, so nothing counts as unexpected.
    QCOMPARE(prompter.unexpectedCount(), 0);
    QCOMPARE(prompter.pendingAnswers(), 0);
}

void TestPrompter::confirmMeansYes_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("yes");
    // Each row is named after the answer, which is matched against the button text.
    QTest::newRow("是") << "是" << true;
    QTest::newRow("否") << "否" << false;
}

void TestPrompter::confirmMeansYes()
{
    QFETCH(QString, answer);
    QFETCH(bool, yes);

    ScriptedPrompter prompter;
    prompter.answer(answer);
    QCOMPARE(Prompter::confirm(nullptr, QStringLiteral("温馨提示"), QStringLiteral("确定吗？")), yes);

    const Prompter::Message message = prompter.messages().first();
    QCOMPARE(message.buttons, QStringList({QStringLiteral("是"), QStringLiteral("否")}));
    // "否" is the default unless the caller says otherwise; no escape button.
    QCOMPARE(message.defaultButton, 1);
    QCOMPARE(message.escapeButton, -1);
}

void TestPrompter::unansweredPromptTakesDefaultAndIsCounted()
{
    ScriptedPrompter prompter;
    // With nothing queued, each prompt returns its default and counts as unexpected: "否" here,
    // then "是" on the next line because the fourth argument makes yes the default.
    QVERIFY(!Prompter::confirm(nullptr, QStringLiteral("温馨提示"), QStringLiteral("确定吗？")));
    QVERIFY(Prompter::confirm(nullptr, QStringLiteral("温馨提示"), QStringLiteral("保存吗？"), true));
    // information counts as well, and it offers the single button "确定".
    Prompter::information(nullptr, QStringLiteral("提示"), QStringLiteral("完成"));
    QCOMPARE(prompter.unexpectedCount(), 3);
    QCOMPARE(prompter.messages().last().buttons, QStringList{QStringLiteral("确定")});
}

void TestPrompter::answerThatFitsNoButtonIsCounted()
{
    ScriptedPrompter prompter;
    // "取消" is not among confirm's two buttons and index 5 is past their end, so both prompts fall
    // back to the default "否" and both count as unexpected.
    prompter.answer(QStringLiteral("取消"));
    prompter.answer(5);
    QVERIFY(!Prompter::confirm(nullptr, QString(), QStringLiteral("a")));
    QVERIFY(!Prompter::confirm(nullptr, QString(), QStringLiteral("b")));
    QCOMPARE(prompter.unexpectedCount(), 2);
}

void TestPrompter::fileDialogsAreAnswered()
{
    ScriptedPrompter prompter;
    // File answers are used in order; the empty list answers the second dialog with nothing
    // chosen.
    prompter.answerFiles({QStringLiteral("/music/a.mp3"), QStringLiteral("/music/b.mp3")});
    prompter.answerFiles({});
    prompter.answerFiles({QStringLiteral("/texts/article.txt")});

    QCOMPARE(Prompter::getOpenFileNames(nullptr, QStringLiteral("选择乐曲"), QString(), QStringLiteral("*.mp3")),
             QStringList({QStringLiteral("/music/a.mp3"), QStringLiteral("/music/b.mp3")}));
    // An empty answer yields an empty name and still counts as expected, as the unexpectedCount
    // check below shows.
    QCOMPARE(Prompter::getOpenFileName(nullptr, QStringLiteral("导入文章")), QString());
    QCOMPARE(Prompter::getSaveFileName(nullptr, QStringLiteral("保存")), QStringLiteral("/texts/article.txt"));

    // Each dialog is recorded with its mode and filter, whether or not anything was chosen.
    const QList<Prompter::FileRequest> requests = prompter.fileRequests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests.at(0).mode, Prompter::OpenFiles);
    QCOMPARE(requests.at(0).filter, QStringLiteral("*.mp3"));
    QCOMPARE(requests.at(1).mode, Prompter::OpenFile);
    QCOMPARE(requests.at(2).mode, Prompter::SaveFile);
    QCOMPARE(prompter.unexpectedCount(), 0);
}

void TestPrompter::execHandlerSeesTheDialog()
{
    ScriptedPrompter prompter;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("netConfig"));
    QString seen;
    // The handler receives the dialog itself, and its return value becomes both exec's result and
    // the dialog's result.
    prompter.answerExec([&seen](QDialog *d) {
        seen = d->objectName();
        return int(QDialog::Accepted);
    });
    // A plain result code can be queued instead of a handler.
    prompter.answerExec(QDialog::Rejected);

    QCOMPARE(Prompter::exec(&dialog), int(QDialog::Accepted));
    QCOMPARE(seen, QStringLiteral("netConfig"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(Prompter::exec(&dialog), int(QDialog::Rejected));
    // Nothing queued: rejected, never shown.
    QCOMPARE(Prompter::exec(&dialog), int(QDialog::Rejected));
    // execCount includes the unanswered third run, which is also the single unexpected one.
    QCOMPARE(prompter.execCount(), 3);
    QCOMPARE(prompter.unexpectedCount(), 1);
    // No run, answered or not, showed the dialog.
    QVERIFY(!dialog.isVisible());
}

void TestPrompter::scriptedPrompterUninstallsItself()
{
    // Outside any ScriptedPrompter the installed prompter is the widget one.
    Prompter *before = Prompter::current();
    QVERIFY(dynamic_cast<WidgetPrompter *>(before));
    {
        ScriptedPrompter prompter;
        // Construction alone installs it.
        QCOMPARE(Prompter::current(), &prompter);
    }
    // Destruction puts the previous prompter back.
    QCOMPARE(Prompter::current(), before);
}

void TestPrompter::widgetPrompterReportsTheClickedButton()
{
    // Armed before ask, since ask blocks until the box closes.
    answerNextBox(QStringLiteral("取消"));
    const int chosen = Prompter::ask(nullptr, Prompter::Warning, QStringLiteral("温馨提示"), QStringLiteral("交卷吗？"),
                                     {QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("取消")}, 0);
    // The clicked button's index is returned, not the default 0.
    QCOMPARE(chosen, 2);
}

void TestPrompter::widgetPrompterHonoursTheDefaultButton()
{
    // Return takes the default: "否" for a plain confirm, "是" once yes is made the default.
    answerNextBox(QString());
    QVERIFY(!Prompter::confirm(nullptr, QStringLiteral("温馨提示"), QStringLiteral("确定吗？")));
    answerNextBox(QString());
    QVERIFY(Prompter::confirm(nullptr, QStringLiteral("温馨提示"), QStringLiteral("保存吗？"), true));
}

void TestPrompter::widgetPrompterShowsPlainTextAsItStands_data()
{
    QTest::addColumn<bool>("plainText");
    QTest::addColumn<int>("format");

    QTest::newRow("plain") << true << int(Qt::PlainText);
    QTest::newRow("as the box decides") << false << int(Qt::AutoText);
}

void TestPrompter::widgetPrompterShowsPlainTextAsItStands()
{
    QFETCH(bool, plainText);
    QFETCH(int, format);

    // -1 matches neither format, so the comparison fails if no box was ever seen.
    int seen = -1;
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, &seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        seen = box->textFormat();
        QTest::keyClick(box, Qt::Key_Return);
    });
    timer->start(10);
    Prompter::Message message;
    message.title = QStringLiteral("出错了");
    // A line break and bold tags, so whether the box reads the text as markup or as plain text
    // shows in its format.
    message.text = QStringLiteral("您的答案出错了！\n1：<b>铅笔</b>");
    message.plainText = plainText;
    // Calls showMessage on the installed prompter, which is the widget one here, so that plainText
    // can be set directly on the message.
    Prompter::current()->showMessage(message);
    QCOMPARE(seen, format);
}

void TestPrompter::widgetPrompterBoxesLookAlike_data()
{
    QTest::addColumn<QString>("appSheet");
    QTest::addColumn<bool>("darkParent");
    QTest::newRow("the updater: no sheet") << QString() << false;
    QTest::newRow("the trainer: a skin's sheet")
        << QStringLiteral("QPushButton { background: #fa6685; color: white; } QLabel { color: #c0c0c0; }") << false;
    QTest::newRow("Doder: a black window in another font") << QString() << true;
}

void TestPrompter::widgetPrompterBoxesLookAlike()
{
    QFETCH(QString, appSheet);
    QFETCH(bool, darkParent);
    // The row's application-wide sheet is set before the box opens and cleared straight after it
    // closes, before any check can fail and return, so later tests do not inherit it.
    qApp->setStyleSheet(appSheet);
    QWidget parent;
    // Only the dark row gives the box a shown parent, with a black palette and another font, which
    // the box must not take on.
    if (darkParent) {
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::black);
        palette.setColor(QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::Button, Qt::black);
        palette.setColor(QPalette::ButtonText, Qt::white);
        parent.setPalette(palette);
        parent.setFont(QFont(QStringLiteral("AR PL UMing CN"), 9));
        parent.show();
    }
    QImage shot;
    QFont labelFont;
    QRect buttonRect;
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        // Grabbed while visible; the first button's rectangle is then taken in box coordinates so
        // its pixels can be read from the same image.
        shot = box->grab().toImage();
        labelFont = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->font();
        QAbstractButton *button = box->buttons().value(0);
        buttonRect = QRect(button->mapTo(box, QPoint()), button->size());
        button->click();
    });
    timer->start(10);
    Prompter::information(darkParent ? &parent : nullptr, QStringLiteral("温馨提示"), QStringLiteral("Doder 1.0 版已是最新。"));
    qApp->setStyleSheet(QString());
    QVERIFY(!shot.isNull());
    // The application font, one face for Latin letters and Chinese alike.
    QCOMPARE(labelFont.family(), QApplication::font().family());
    QCOMPARE(labelFont.pointSize(), QApplication::font().pointSize());
    // White behind the text, whatever the parent or the skin.
    QCOMPARE(QColor(shot.pixel(shot.width() - 3, 3)), QColor(Qt::white));
    // The button's face is the light blue of every box, not the skin's pink
    // or the desktop's grey.
    const QColor face(shot.pixel(buttonRect.center().x(), buttonRect.bottom() - 4));
    // Loose bounds for light blue, read at the button's horizontal centre 4 px above its bottom:
    // blue above 235, green above 215 and red at least 10 below blue; the colour's name is printed
    // on failure.
    QVERIFY2(face.blue() > 235 && face.red() < face.blue() - 10 && face.green() > 215, qPrintable(face.name()));
}

void TestPrompter::boxesOpenCentredOnTheParentWindow_data()
{
    QTest::addColumn<QRect>("parentGeometry");
    QTest::addColumn<QString>("text");
    // One parent larger than the box and one smaller, so the box also has to overhang the parent
    // evenly.
    QTest::newRow("a window larger than the box") << QRect(60, 50, 640, 480) << QStringLiteral("密码修改成功！");
    QTest::newRow("a dialog smaller than the box")
        << QRect(300, 200, 180, 90) << QStringLiteral("您的新密码已经生效，请牢记新密码。下次登录时请使用新密码。");
}

void TestPrompter::boxesOpenCentredOnTheParentWindow()
{
    QFETCH(QRect, parentGeometry);
    QFETCH(QString, text);
    QWidget parent;
    parent.setGeometry(parentGeometry);
    parent.show();
    // Waits until the parent is on screen, so its position is settled before the box is placed
    // over it.
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QRect box;
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&] {
        auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!shown || !shown->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        // The frame geometry, decorations included, since the box's frame is centred on the
        // parent's frame.
        box = shown->frameGeometry();
        shown->buttons().value(0)->click();
    });
    timer->start(10);
    Prompter::information(&parent, QStringLiteral("温馨提示"), text);
    QVERIFY(!box.isEmpty());
    // Centred to the pixel, halves rounded alike on both sides.
    const QRect frame = parent.frameGeometry();
    // Comparing left + right sums avoids halving: equal centres give equal sums, and a difference
    // of 1 allows for an odd spare pixel. For example a frame spanning 100..699 and a box spanning
    // 196..603 both sum to 799.
    QVERIFY2(qAbs((box.left() + box.right()) - (frame.left() + frame.right())) <= 1,
             qPrintable(QStringLiteral("box %1,%2 %3x%4 over %5,%6 %7x%8")
                            .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                            .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    QVERIFY2(qAbs((box.top() + box.bottom()) - (frame.top() + frame.bottom())) <= 1,
             qPrintable(QStringLiteral("box %1,%2 %3x%4 over %5,%6 %7x%8")
                            .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                            .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
}

void TestPrompter::placementAllowsForTheFrame_data()
{
    QTest::addColumn<QRect>("parentFrame");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("inside");

    const QRect screen(0, 0, 1024, 768);
    // A title bar of 30 px and borders of 4: the frame of 408 x 238 is
    // centred on the parent's frame (100..699, 100..499), its inside 4 px
    // right of and 30 px below the frame's corner.
    QTest::newRow("with a window manager")
        << QRect(100, 100, 600, 400) << QSize(400, 204) << QMargins(4, 30, 4, 4) << screen << QPoint(200, 211);
    // No margins, so the inside and the frame coincide: 100 + (600 - 400) / 2 = 200 and 100 + (400
    // - 200) / 2 = 200.
    QTest::newRow("without one") << QRect(100, 100, 600, 400) << QSize(400, 200) << QMargins() << screen
                                 << QPoint(200, 200);
    // Past the right and bottom edges: pushed back onto the screen.
    QTest::newRow("parent at the far corner")
        << QRect(800, 600, 300, 200) << QSize(400, 200) << QMargins(4, 30, 4, 4) << screen << QPoint(620, 564);
    // Larger than the screen: the title bar stays in view.
    QTest::newRow("box larger than the screen")
        << QRect(0, 0, 1024, 768) << QSize(1100, 900) << QMargins(4, 30, 4, 4) << screen << QPoint(4, 30);
    // Centring gives x = 1100 + (400 - 600) / 2 = 1000, left of this screen's edge at 1024, so x
    // is pushed to 1024; y = 0 + (300 - 200) / 2 = 50.
    QTest::newRow("screen not at the origin")
        << QRect(1100, 0, 400, 300) << QSize(600, 200) << QMargins() << QRect(1024, 0, 1280, 1024) << QPoint(1024, 50);
    // Odd differences: the spare pixel goes right of and below the box,
    // whichever side is larger and on whichever side of the origin.
    QTest::newRow("odd, box smaller")
        << QRect(100, 100, 601, 401) << QSize(400, 200) << QMargins() << screen << QPoint(200, 200);
    // Halves are floored: x = 300 + floor(-101 / 2) = 249 and y = 300 + floor(-51 / 2) = 274, so
    // the box reaches 51 px left of the parent and 50 px right of it.
    QTest::newRow("odd, box larger")
        << QRect(300, 300, 100, 50) << QSize(201, 101) << QMargins() << screen << QPoint(249, 274);
    // The 409 x 237 frame goes at 100 + floor(191 / 2) = 195 and 100 + floor(163 / 2) = 181, so
    // the inside starts at 199, 211.
    QTest::newRow("odd, framed") << QRect(100, 100, 600, 400) << QSize(401, 203) << QMargins(4, 30, 4, 4) << screen
                                 << QPoint(199, 211);
    const QRect leftOfPrimary(-1280, 0, 1280, 1024);
    const QRect abovePrimary(0, -768, 1024, 768);
    QTest::newRow("left of the primary, box smaller")
        << QRect(-1000, 100, 601, 401) << QSize(400, 200) << QMargins() << leftOfPrimary << QPoint(-900, 200);
    // Flooring rather than truncating toward zero shows here: -700 + floor(-50.5) gives -751,
    // where truncation would give -750.
    QTest::newRow("left of the primary, box larger")
        << QRect(-700, 300, 100, 50) << QSize(201, 101) << QMargins() << leftOfPrimary << QPoint(-751, 274);
    QTest::newRow("above the primary, box smaller")
        << QRect(100, -700, 601, 401) << QSize(400, 200) << QMargins() << abovePrimary << QPoint(200, -600);
    // -700 + floor((51 - 100) / 2) = -725, the same rounding above the primary as on it.
    QTest::newRow("above the primary, box larger")
        << QRect(100, -700, 100, 51) << QSize(201, 100) << QMargins() << abovePrimary << QPoint(49, -725);
    QTest::newRow("above the primary, framed")
        << QRect(100, -700, 600, 400) << QSize(401, 203) << QMargins(4, 30, 4, 4) << abovePrimary << QPoint(199, -589);
}

void TestPrompter::placementIsTheSameOnEveryScreen_data()
{
    QTest::addColumn<QRect>("parentFrame");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("shift");
    // Odd and even differences, each way, on a screen moved left of, above,
    // or right of the primary by an odd or an even distance.
    const QList<QPair<QRect, QSize>> cases = {
        {QRect(100, 100, 601, 401), QSize(400, 200)},
        {QRect(300, 300, 100, 51), QSize(201, 100)},
        {QRect(300, 300, 100, 50), QSize(200, 100)},
    };
    // Shifts by odd and even amounts, including a diagonal one and one to the right of the
    // primary.
    const QList<QPoint> shifts = {QPoint(-1280, 0), QPoint(0, -768), QPoint(-1367, -769), QPoint(1023, 0)};
    for (const auto &item : cases) {
        for (const QPoint &shift : shifts) {
            // Twelve rows, one for each pair of size case and shift.
            QTest::addRow("%dx%d in %dx%d, moved %d,%d", item.second.width(), item.second.height(),
                          item.first.width(), item.first.height(), shift.x(), shift.y())
                << item.first << item.second << shift;
        }
    }
}

void TestPrompter::placementIsTheSameOnEveryScreen()
{
    QFETCH(QRect, parentFrame);
    QFETCH(QSize, size);
    QFETCH(QPoint, shift);
    const QRect screen(0, 0, 1024, 768);
    // A title bar of 31 px makes the frame's height odd, so the frame's rounding is tested too.
    const QMargins frame(4, 31, 4, 4);
    const QPoint onPrimary = DialogPlacement::centred(parentFrame, size, frame, screen);
    // Moving parent and screen together must move the result by exactly the same amount, so halves
    // must round the same way at negative coordinates as at positive ones.
    QCOMPARE(DialogPlacement::centred(parentFrame.translated(shift), size, frame, screen.translated(shift)),
             onPrimary + shift);
}

void TestPrompter::placementAllowsForTheFrame()
{
    QFETCH(QRect, parentFrame);
    QFETCH(QSize, size);
    QFETCH(QMargins, frame);
    QFETCH(QRect, screen);
    QFETCH(QPoint, inside);
    // centred returns the top-left of the box's inside, not of its frame, as the margins in the
    // rows show.
    QCOMPARE(DialogPlacement::centred(parentFrame, size, frame, screen), inside);
}

void TestPrompter::fileDialogShowsEveryColumn()
{
    // Qt's dialog takes the columns it last had from the user's settings:
    // the test starts from none, as a new machine does.
    QStandardPaths::setTestModeEnabled(true);
    // Test mode moves GenericConfigLocation to a test location, so removing QtProject.conf there
    // leaves the user's own settings untouched.
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                  + QStringLiteral("/QtProject.conf"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        // A name too long for the name column; with the folder made below, the view lists two
        // rows.
        QFile file(dir.filePath(QStringLiteral("一篇很长的文章名字，长到名字一栏放不下.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("text");
    }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("乐曲")));
    QWidget parent;
    parent.setGeometry(20, 20, 700, 500);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    QStringList cut;
    QRect dialogFrame;
    bool looked = false;
    QTimer look;
    // Polls every 20 ms until the file dialog is shown and its tree view lists both entries.
    connect(&look, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QAbstractItemModel *model = view ? view->model() : nullptr;
        // Once both entries are listed and the columns have taken them in.
        if (!model || model->rowCount(view->rootIndex()) < 2)
            return;
        // Delivers pending layout requests so the header's section sizes are final before they are
        // read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        look.stop();
        looked = true;
        dialogFrame = dialog->frameGeometry();
        const QHeaderView *header = view->header();
        const int room = view->viewport()->width();
        // Each visible column is checked in turn for lying inside the viewport, for being as wide
        // as its entries (the name column excepted) and for being as wide as its title; only the
        // first failure of a column is reported.
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const int left = header->sectionViewportPosition(column);
            const int width = header->sectionSize(column);
            const QString title = model->headerData(column, Qt::Horizontal).toString();
            if (left < 0 || left + width > room)
                cut << QStringLiteral("%1 at %2..%3 of %4").arg(title).arg(left).arg(left + width).arg(room);
            // The name column may cut a long name; the others show theirs whole.
            else if (column > 0 && width < contentWidth(view, column))
                cut << QStringLiteral("%1 %2 px for %3").arg(title).arg(width).arg(contentWidth(view, column));
            else if (width < header->sectionSizeHint(column))
                cut << QStringLiteral("%1's title: %2 px for %3").arg(title).arg(width).arg(header->sectionSizeHint(column));
        }
        // Rejecting closes the dialog, so chooseFiles returns to the test.
        dialog->reject();
    });
    look.start(20);
    // Closes any modal still open after ten seconds, so a dialog that never lists both entries
    // fails the test instead of hanging it.
    QTimer::singleShot(10000, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    WidgetPrompter prompter;
    // Called on a WidgetPrompter of its own, so a real dialog opens whatever prompter is
    // installed.
    prompter.chooseFiles({&parent, Prompter::OpenFiles, QStringLiteral("添加"), dir.path(), QString()});
    QVERIFY(looked);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    // Within the screen it opens on.
    QVERIFY2(parent.screen()->availableGeometry().contains(dialogFrame),
             qPrintable(QStringLiteral("%1x%2 at %3,%4").arg(dialogFrame.width()).arg(dialogFrame.height())
                            .arg(dialogFrame.x()).arg(dialogFrame.y())));
}

void TestPrompter::boxKeptAboveOtherProgramsRaisesItself_data()
{
    QTest::addColumn<bool>("above");
    QTest::newRow("kept above other programs") << true;
    QTest::newRow("plain box") << false;
}

void TestPrompter::boxKeptAboveOtherProgramsRaisesItself()
{
    QFETCH(bool, above);
    // Another program's window, mapped a moment after the box: without a
    // window manager it covers the box until the box raises itself.
    QWidget other;
    // Not shown until the box is up, so it is mapped after the box.
    other.resize(400, 300);
    RaiseCounter counter;
    bool flagged = false;
    int looks = 0;
    QTimer look;
    connect(&look, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Done on the first sighting only: note the stay-on-top flag, watch the box, then show the
        // other window; the count is reset after the show so only raises that follow it are
        // counted.
        if (!other.isVisible()) {
            flagged = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            box->installEventFilter(&counter);
            other.show();
            counter.raised = 0;
        }
        // A box that never raises itself is closed after a while rather
        // than left waiting.
        if (!above || counter.raised > 0 || ++looks > 1000) {
            look.stop();
            // Closing through the first button lets showMessage return.
            box->buttons().first()->click();
        }
    });
    look.start(10);
    Prompter::Message message;
    message.icon = Prompter::Critical;
    message.title = QStringLiteral("温馨提示");
    message.text = QStringLiteral("您已经启动了一个训练软件，不能重复启动！");
    message.buttons = QStringList{Prompter::okText};
    message.aboveOtherPrograms = above;
    // A temporary WidgetPrompter shows the box, whatever prompter is installed.
    WidgetPrompter().showMessage(message);
    // Only a box asked to stay above other programs carries the stay-on-top hint.
    QCOMPARE(flagged, above);
    if (above)
        QVERIFY2(counter.raised > 0, "the box never raised itself over the window shown after it");
}

void TestPrompter::waitsGoThroughTheInstalledClock()
{
    SteppingClock clock;
    // Installed for the wait only; installing nullptr afterwards leaves some clock other than this
    // one current, as the last check shows.
    Clock::install(&clock);
    bool delivered = false;
    // Queued so it can run only while the wait processes events.
    QMetaObject::invokeMethod(this, [&delivered] { delivered = true; }, Qt::QueuedConnection);

    Clock::current()->waitProcessingEvents(300);

    Clock::install(nullptr);
    QVERIFY(delivered);
    // At 40 ms a reading, reaching 300 ms takes eight readings or more.
    QVERIFY(clock.now - 1000 >= 300);
    QVERIFY(clock.readings >= 8);
    QVERIFY(Clock::current() != &clock);
}

void TestPrompter::manualClockWaitsWithoutRealTime()
{
    bool delivered = false;
    {
        // Construction installs it as the current clock, and leaving the scope removes it.
        ManualClock clock;
        QCOMPARE(Clock::current(), &clock);
        const qint64 start = Clock::current()->msecsSinceEpoch();
        QMetaObject::invokeMethod(this, [&delivered] { delivered = true; }, Qt::QueuedConnection);

        // Each wait moves this clock on by exactly its length, 2000 + 1000 = 3000 in all, and
        // still delivers the queued call.
        Clock::current()->waitProcessingEvents(2000);
        Clock::current()->waitProcessingEvents(1000);

        QVERIFY(delivered);
        QCOMPARE(Clock::current()->msecsSinceEpoch() - start, qint64(3000));
        QCOMPARE(clock.waits(), QList<int>({2000, 1000}));
        // advance moves the time on outside any wait, here by 5 to 3005.
        clock.advance(5);
        QCOMPARE(Clock::current()->msecsSinceEpoch() - start, qint64(3005));
    }
    // Once the clock is destroyed, no ManualClock is current.
    QVERIFY(dynamic_cast<ManualClock *>(Clock::current()) == nullptr);
}

// Creates the QApplication that the widget tests need and runs every slot; the moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestPrompter)
#include "tst_prompter.moc"
