#include "Clock.h"
#include "ManualClock.h"
#include "MessageBoxStyle.h"
#include "Prompter.h"
#include "ScriptedPrompter.h"
#include "WidgetPrompter.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Advances by a fixed step on every reading, so waits end without real time.
class SteppingClock : public Clock
{
public:
    qint64 monotonicMsecs() const override
    {
        ++readings;
        now += 40;
        return now;
    }

    mutable qint64 now = 1000;
    mutable int readings = 0;
};

// Presses a button of the next message box once it is shown.
void answerNextBox(const QString &buttonText)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, buttonText] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        if (buttonText.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == buttonText)
                button->click();
        }
    });
    timer->start(10);
}

} // namespace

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

    void waitsGoThroughTheInstalledClock();
    void manualClockWaitsWithoutRealTime();
};

void TestPrompter::scriptedAnswersByIndexAndText()
{
    ScriptedPrompter prompter;
    prompter.answer(2);
    prompter.answer(QStringLiteral("否"));

    QCOMPARE(Prompter::ask(nullptr, Prompter::Warning, QStringLiteral("温馨提示"), QStringLiteral("交卷吗？"),
                           {QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("取消")}, 2),
             2);
    QCOMPARE(Prompter::ask(nullptr, Prompter::Question, QStringLiteral("系统提示"), QStringLiteral("停止吗？"),
                           {QStringLiteral("是"), QStringLiteral("否")}, 1),
             1);

    QCOMPARE(prompter.titles(), QStringList({QStringLiteral("温馨提示"), QStringLiteral("系统提示")}));
    QCOMPARE(prompter.texts(), QStringList({QStringLiteral("交卷吗？"), QStringLiteral("停止吗？")}));
    QCOMPARE(prompter.messages().first().icon, Prompter::Warning);
    QCOMPARE(prompter.messages().first().buttons.size(), 3);
    QCOMPARE(prompter.unexpectedCount(), 0);
    QCOMPARE(prompter.pendingAnswers(), 0);
}

void TestPrompter::confirmMeansYes_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("yes");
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
    QVERIFY(!Prompter::confirm(nullptr, QStringLiteral("温馨提示"), QStringLiteral("确定吗？")));
    QVERIFY(Prompter::confirm(nullptr, QStringLiteral("温馨提示"), QStringLiteral("保存吗？"), true));
    Prompter::information(nullptr, QStringLiteral("提示"), QStringLiteral("完成"));
    QCOMPARE(prompter.unexpectedCount(), 3);
    QCOMPARE(prompter.messages().last().buttons, QStringList{QStringLiteral("确定")});
}

void TestPrompter::answerThatFitsNoButtonIsCounted()
{
    ScriptedPrompter prompter;
    prompter.answer(QStringLiteral("取消"));
    prompter.answer(5);
    QVERIFY(!Prompter::confirm(nullptr, QString(), QStringLiteral("a")));
    QVERIFY(!Prompter::confirm(nullptr, QString(), QStringLiteral("b")));
    QCOMPARE(prompter.unexpectedCount(), 2);
}

void TestPrompter::fileDialogsAreAnswered()
{
    ScriptedPrompter prompter;
    prompter.answerFiles({QStringLiteral("/music/a.mp3"), QStringLiteral("/music/b.mp3")});
    prompter.answerFiles({});
    prompter.answerFiles({QStringLiteral("/texts/article.txt")});

    QCOMPARE(Prompter::getOpenFileNames(nullptr, QStringLiteral("选择乐曲"), QString(), QStringLiteral("*.mp3")),
             QStringList({QStringLiteral("/music/a.mp3"), QStringLiteral("/music/b.mp3")}));
    QCOMPARE(Prompter::getOpenFileName(nullptr, QStringLiteral("导入文章")), QString());
    QCOMPARE(Prompter::getSaveFileName(nullptr, QStringLiteral("保存")), QStringLiteral("/texts/article.txt"));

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
    prompter.answerExec([&seen](QDialog *d) {
        seen = d->objectName();
        return int(QDialog::Accepted);
    });
    prompter.answerExec(QDialog::Rejected);

    QCOMPARE(Prompter::exec(&dialog), int(QDialog::Accepted));
    QCOMPARE(seen, QStringLiteral("netConfig"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(Prompter::exec(&dialog), int(QDialog::Rejected));
    // Nothing queued: rejected, never shown.
    QCOMPARE(Prompter::exec(&dialog), int(QDialog::Rejected));
    QCOMPARE(prompter.execCount(), 3);
    QCOMPARE(prompter.unexpectedCount(), 1);
    QVERIFY(!dialog.isVisible());
}

void TestPrompter::scriptedPrompterUninstallsItself()
{
    Prompter *before = Prompter::current();
    QVERIFY(dynamic_cast<WidgetPrompter *>(before));
    {
        ScriptedPrompter prompter;
        QCOMPARE(Prompter::current(), &prompter);
    }
    QCOMPARE(Prompter::current(), before);
}

void TestPrompter::widgetPrompterReportsTheClickedButton()
{
    answerNextBox(QStringLiteral("取消"));
    const int chosen = Prompter::ask(nullptr, Prompter::Warning, QStringLiteral("温馨提示"), QStringLiteral("交卷吗？"),
                                     {QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("取消")}, 0);
    QCOMPARE(chosen, 2);
}

void TestPrompter::widgetPrompterHonoursTheDefaultButton()
{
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
    message.text = QStringLiteral("您的答案出错了！\n1：<b>铅笔</b>");
    message.plainText = plainText;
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
    qApp->setStyleSheet(appSheet);
    QWidget parent;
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
    QVERIFY2(face.blue() > 235 && face.red() < face.blue() - 10 && face.green() > 215, qPrintable(face.name()));
}

void TestPrompter::waitsGoThroughTheInstalledClock()
{
    SteppingClock clock;
    Clock::install(&clock);
    bool delivered = false;
    QMetaObject::invokeMethod(this, [&delivered] { delivered = true; }, Qt::QueuedConnection);

    Clock::current()->waitProcessingEvents(300);

    Clock::install(nullptr);
    QVERIFY(delivered);
    QVERIFY(clock.now - 1000 >= 300);
    QVERIFY(clock.readings >= 8);
    QVERIFY(Clock::current() != &clock);
}

void TestPrompter::manualClockWaitsWithoutRealTime()
{
    bool delivered = false;
    {
        ManualClock clock;
        QCOMPARE(Clock::current(), &clock);
        const qint64 start = Clock::current()->msecsSinceEpoch();
        QMetaObject::invokeMethod(this, [&delivered] { delivered = true; }, Qt::QueuedConnection);

        Clock::current()->waitProcessingEvents(2000);
        Clock::current()->waitProcessingEvents(1000);

        QVERIFY(delivered);
        QCOMPARE(Clock::current()->msecsSinceEpoch() - start, qint64(3000));
        QCOMPARE(clock.waits(), QList<int>({2000, 1000}));
        clock.advance(5);
        QCOMPARE(Clock::current()->msecsSinceEpoch() - start, qint64(3005));
    }
    QVERIFY(dynamic_cast<ManualClock *>(Clock::current()) == nullptr);
}

QTEST_MAIN(TestPrompter)
#include "tst_prompter.moc"
