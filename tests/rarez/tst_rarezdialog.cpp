/*
 * Tests RarezDialog, the full-screen training window, through its handlers, its timers and real
 * window-system events. The window first shows an instruction screen with only background music.
 * After START it shows pictures, a clock and a bar of controls: END and music and narration
 * groups, each with a check box, a label and a volume slider. Moving the mouse far enough reveals
 * the bar, and a 5-second timer hides it again. Sound goes through FakeSoundBackendFactory, which
 * records each device it makes, in order: music first, then narration. Dialogs go through
 * ScriptedPrompter. Each test runs in a fresh temporary directory made current, and its scratch
 * folder is "temp" inside it. The about box is also checked on its own for fit, colours and button
 * look.
 */
#include "AboutDialog.h"
#include "DoderResources.h"
#include "FakeSoundBackend.h"
#include "Ink.h"
#include "LayoutCheck.h"
#include "ManualClock.h"
#include "MessageBoxStyle.h"
#include "RarezApp.h"
#include "RarezDialog.h"
#include "ScriptedPrompter.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QMessageBox>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestRarezDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void instructionScreen();
    void layout_data();
    void layout();
    void clockCountsAnHourRound();
    void nothingIsRevealedBeforeStart();
    void revealsCountFromTheLastOne();
    void enterRevealsAndNeverCloses();
    void movingTheMouseOverTheWindowReveals();
    void barHidesWhenTimerZeroExpires();
    void tickReplaysOnlyFinishedPlayers();
    void slidersSetBothVolumes();
    void checkBoxPausesResumesAndDisablesItsSlider();
    void scratchFolderStaysEmptyWhileRunning();
    void endRemovesOnlyItsOwnFiles();
    void escapeBeforeStartEndsTheProgram();
    void unwritableScratchFolderGoesOnWithoutSound();
    void windowMenuShowsTheAboutBox();
    void aboutBoxFitsItsTexts_data();
    void aboutBoxFitsItsTexts();
    void aboutBoxLooksLikeTheMessageBoxes();
    void checkBoxesAndSlidersShowOnBlack();
    void instructionMenuOffersAboutInChinese();

private:
    RarezDialog &dialog(const QSize &screen = QSize(1024, 768));
    QString tempPath(const QString &name = QString()) const;
    QPoint at(int id) const;
    bool barShown() const;
    bool barHidden() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    // The starting directory, which cleanup() makes current again before the temporary directory
    // is removed.
    QString m_previousDir;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<FakeSoundBackendFactory> m_devices;
    std::unique_ptr<RarezDialog> m_dialog;
};

void TestRarezDialog::initTestCase()
{
    initDoderResources();
    m_previousDir = QDir::currentPath();
}

void TestRarezDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_clock = std::make_unique<ManualClock>();
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_devices = std::make_unique<FakeSoundBackendFactory>();
}

void TestRarezDialog::cleanup()
{
    // CleanUp() runs before the dialog is destroyed, so that each test's files and devices are
    // released while the dialog still exists.
    if (m_dialog)
        m_dialog->CleanUp();
    m_dialog.reset();
    m_devices.reset();
    m_prompter.reset();
    m_clock.reset();
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

RarezDialog &TestRarezDialog::dialog(const QSize &screen)
{
    // Each call builds a new dialog for the given screen size and then runs InitScreen(), which is
    // where the instruction screen and the music are set up.
    m_dialog = std::make_unique<RarezDialog>(nullptr, screen);
    m_dialog->InitScreen();
    return *m_dialog;
}

QString TestRarezDialog::tempPath(const QString &name) const
{
    // With an empty name this gives the scratch folder itself; otherwise it gives a file inside
    // that folder.
    return m_dir->filePath(name.isEmpty() ? QStringLiteral("temp") : QStringLiteral("temp/") + name);
}

QPoint TestRarezDialog::at(int id) const
{
    return m_dialog->control(id)->pos();
}

bool TestRarezDialog::barShown() const
{
    // The bar counts as shown only if every exercise control is visible. barHidden() needs all of
    // them hidden, so a mixed state fails both checks.
    for (int id : RarezDialog::exerciseControls)
        if (m_dialog->control(id)->isHidden())
            return false;
    return true;
}

bool TestRarezDialog::barHidden() const
{
    for (int id : RarezDialog::exerciseControls)
        if (!m_dialog->control(id)->isHidden())
            return false;
    return true;
}

void TestRarezDialog::instructionScreen()
{
    RarezDialog &d = dialog();
    const QString expected = QStringLiteral(
        "    为了获得良好的训练状态，达到最好的训练效果，在训练之前，先做“慧眸达速读记忆静心调息”训练，忘记之前的烦恼和不安，使我们进入身心放松平和而适度活跃的最佳学习状态。\r\n"
        "    静心调息训练，不仅有助于产生α脑波，而且有助于集中精力。\r\n"
        "\r\n"
        "   “静心调息”分为三个步骤：坐姿调整、心绪调整和气息调整。\r\n"
        "    坐姿调整：两腿前屈自然地坐在座位的三分之一处，上身挺直，两肩微微向后，两臂自然下垂，两手平放在大腿上。\r\n"
        "    心绪调整：随着静心调息解说音的引导去想象。\r\n"
        "    气息调整：使用腹式呼吸，随着解说音的引导进行呼吸。\r\n"
        "\r\n"
        "    腹式呼吸方法：吸气时要用力，吸气要深，随着吸气使腹部凸起，保持吸气状态，中间不要停顿，然后屏住呼吸4秒钟，此时身体感觉有些紧张，再缓缓地吐气，吐气要缓且长，中间不要有停顿，随着吐气使腹部收缩凹陷，保持吐气状态8秒钟，反复做5次后，身心会感到舒畅。");
    QCOMPARE(RarezDialog::instructionText(), expected);
    // The expected text is 400 characters, and each "\r\n" counts as two.
    QCOMPARE(expected.size(), 400);
    auto *instruction = qobject_cast<QTextEdit *>(d.control(RarezDialog::IdInstruction));
    QVERIFY(instruction && instruction->isReadOnly());
    // The text box holds the text with "\n" line ends, so the expected text is converted before
    // the comparison.
    QCOMPARE(instruction->toPlainText(), QString(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QCOMPARE(instruction->font().family(), QStringLiteral("AR PL UKai CN"));
    QCOMPARE(instruction->font().pointSize(), 18);
    QCOMPARE(d.windowTitle(), QStringLiteral("慧眸达速读记忆训练系统－静心调息训练"));
    QVERIFY(d.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(d.geometry(), QRect(0, 0, 1024, 768));
    QVERIFY(!d.control(RarezDialog::IdStart)->isHidden());
    QCOMPARE(d.control(RarezDialog::IdStart)->size(), QSize(108, 37));
    QVERIFY(barHidden());
    // Only the music plays on the instruction screen, at 500.
    QCOMPARE(m_devices->made.size(), 1);
    QCOMPARE(m_devices->made.first()->volume, 500);
    QVERIFY(m_devices->made.first()->playing);
    auto *title = qobject_cast<QLabel *>(d.control(RarezDialog::IdTitle));
    QCOMPARE(title->text(), QStringLiteral("慧眸达速读记忆静心调息训练"));
    QCOMPARE(title->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    QCOMPARE(title->font().pointSize(), 30);
}

void TestRarezDialog::layout_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("instruction");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("pictures");
    // START keeps the design's place: centred with END as a pair on the
    // bottom edge.
    QTest::newRow("1024x768") << QSize(1024, 768) << QPoint(212, 109) << QPoint(394, 731) << QPoint(112, 84);
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QPoint(660, 265) << QPoint(842, 1043) << QPoint(560, 240);
    // On 800x600 the 800x600 pictures fill the screen from (0, 0). START is at (800-236)/2 = 282
    // and 600-37 = 563.
    QTest::newRow("800x600") << QSize(800, 600) << QPoint(100, 25) << QPoint(282, 563) << QPoint(0, 0);
}

void TestRarezDialog::layout()
{
    QFETCH(QSize, screen);
    QFETCH(QPoint, instruction);
    QFETCH(QPoint, start);
    QFETCH(QPoint, pictures);
    RarezDialog &d = dialog(screen);
    QCOMPARE(d.control(RarezDialog::IdInstruction)->geometry(), QRect(instruction, QSize(600, 550)));
    QCOMPARE(at(RarezDialog::IdStart), start);
    QCOMPARE(at(RarezDialog::IdEnd), start + QPoint(128, 0));
    // The title is centred at the width its text needs.
    QWidget *title = d.control(RarezDialog::IdTitle);
    QVERIFY2(title->width() >= title->sizeHint().width() && title->height() >= title->sizeHint().height(),
             qPrintable(QStringLiteral("%1x%2").arg(title->width()).arg(title->height())));
    // Before START the title is at y = 5, centred by its own width: (screen width - title width) /
    // 2.
    QCOMPARE(at(RarezDialog::IdTitle), QPoint((screen.width() - title->width()) / 2, 5));

    d.OnStart();
    // Every text has the room its size hint asks for, the design's size at
    // least.
    const QList<QPair<int, QSize>> designed{
        {RarezDialog::IdClock, QSize(104, 26)},        {RarezDialog::IdTitle, QSize(542, 56)},
        {RarezDialog::IdMusicCheck, QSize(48, 14)},    {RarezDialog::IdNarrationCheck, QSize(48, 14)},
        {RarezDialog::IdMusicLabel, QSize(38, 14)},    {RarezDialog::IdNarrationLabel, QSize(38, 14)}};
    for (const auto &control : designed) {
        const QWidget *widget = d.control(control.first);
        // Each width must equal the larger of the design's width and the size hint's width.
        // Heights need only reach that size.
        QVERIFY2(widget->width() == qMax(control.second.width(), widget->sizeHint().width())
                     && widget->height() >= qMax(control.second.height(), widget->sizeHint().height()),
                 qPrintable(widget->objectName()));
    }
    // The bar stands 10 pixels off the screen's right and bottom edges: END
    // on the right, the narration group 20 pixels left of it, the music group
    // 20 pixels left of that, the clock 10 pixels off the left edge; all on
    // one row.
    const int sw = screen.width();
    const int sh = screen.height();
    const QRect endButton = d.control(RarezDialog::IdEnd)->geometry();
    const QRect narration = d.control(RarezDialog::IdNarrationGroup)->geometry();
    const QRect music = d.control(RarezDialog::IdMusicGroup)->geometry();
    QCOMPARE(endButton.size(), QSize(108, 37));
    // QRect::right() is x + width - 1, so for 1024 the END button spans x 906..1013, which leaves
    // 10 free pixels at the edge. The narration group then ends at 906 - 21 = 885.
    QCOMPARE(endButton.right(), sw - 1 - 10);
    QCOMPARE(narration.bottom(), sh - 1 - 10);
    QCOMPARE(narration.right(), endButton.left() - 1 - 20);
    QCOMPARE(music.bottom(), sh - 1 - 10);
    QCOMPARE(music.right(), narration.left() - 1 - 20);
    QCOMPARE(at(RarezDialog::IdClock).x(), 10);
    QVERIFY(narration.width() >= 234 && narration.height() >= 38);
    QCOMPARE(music.size(), narration.size());
    const int row = d.control(RarezDialog::IdNarrationSlider)->geometry().center().y();
    QVERIFY(qAbs(d.control(RarezDialog::IdMusicSlider)->geometry().center().y() - row) <= 1);
    for (int id : {int(RarezDialog::IdEnd), int(RarezDialog::IdClock)}) {
        const QRect control = d.control(id)->geometry();
        QVERIFY2(control.bottom() <= sh - 1 - 10 && control.top() >= narration.top(),
                 qPrintable(d.control(id)->objectName()));
        // END and the clock either sit on the bar's bottom edge or are centred within 1 pixel of
        // the sliders' row.
        QVERIFY2(control.bottom() == sh - 1 - 10 || qAbs(control.center().y() - row) <= 1,
                 qPrintable(d.control(id)->objectName()));
    }
    // A volume label and its check box line up: as high, on one row.
    const int checkHeight = d.control(RarezDialog::IdMusicCheck)->height();
    for (const QPair<int, int> &pair : {qMakePair(int(RarezDialog::IdMusicLabel), int(RarezDialog::IdMusicCheck)),
                                        qMakePair(int(RarezDialog::IdNarrationLabel), int(RarezDialog::IdNarrationCheck))}) {
        QCOMPARE(d.control(pair.first)->height(), checkHeight);
        QCOMPARE(at(pair.first).y(), at(pair.second).y());
    }
    // Inside each group, left to right: check box, label, slider, none over
    // another, all of them inside the box's frame and below its title.
    for (const QList<int> &group : {QList<int>{RarezDialog::IdNarrationGroup, RarezDialog::IdNarrationCheck,
                                               RarezDialog::IdNarrationLabel, RarezDialog::IdNarrationSlider},
                                    QList<int>{RarezDialog::IdMusicGroup, RarezDialog::IdMusicCheck,
                                               RarezDialog::IdMusicLabel, RarezDialog::IdMusicSlider}}) {
        const QWidget *box = d.control(group.at(0));
        QVERIFY(QRect(QPoint(0, 0), screen).contains(box->geometry()));
        // The group's contents rectangle is in the group's own coordinates. Moving it by the
        // group's position puts it in the dialog's coordinates, the same as the children's
        // geometry.
        const QRect inside = box->contentsRect().translated(box->pos());
        for (int i = 1; i < group.size(); ++i) {
            const QRect control = d.control(group.at(i))->geometry();
            QVERIFY2(inside.contains(control), qPrintable(d.control(group.at(i))->objectName()));
            if (i + 1 < group.size())
                QVERIFY2(control.right() < d.control(group.at(i + 1))->x(),
                         qPrintable(d.control(group.at(i))->objectName()));
        }
    }
    // Laying out the bar after START must not move the title from its centred place.
    QCOMPARE(at(RarezDialog::IdTitle), QPoint((screen.width() - title->width()) / 2, 5));

    // The first picture tick decides the worker's origin, which is centred as in the picture
    // tests: (112, 84) at 1024x768.
    d.OnTimerTick(RarezDialog::PictureTimer);
    QCOMPARE(d.pictureWorker().origin(), pictures);
}

void TestRarezDialog::clockCountsAnHourRound()
{
    RarezDialog &d = dialog();
    d.OnStart();
    auto *clock = qobject_cast<QLabel *>(d.control(RarezDialog::IdClock));
    QCOMPARE(clock->font().family(), QStringLiteral("Liberation Serif"));
    d.OnTimerTick(RarezDialog::SecondTimer);
    // The first second tick shows 00:00 and the second shows 00:01.
    QCOMPARE(clock->text(), QStringLiteral("00:00"));
    d.OnTimerTick(RarezDialog::SecondTimer);
    QCOMPARE(clock->text(), QStringLiteral("00:01"));
    // This loop adds 3598 updates to the 1 second already shown, which reaches 3599 s, or 59:59.
    // One more update wraps to 00:00 rather than showing 60:00.
    for (int i = 2; i < 3600; ++i)
        d.UpdateClock();
    QCOMPARE(clock->text(), QStringLiteral("59:59"));
    d.UpdateClock();
    QCOMPARE(clock->text(), QStringLiteral("00:00"));
    d.UpdateClock();
    QCOMPARE(clock->text(), QStringLiteral("00:01"));
    // After the wrap, 1 + 600 updates make 601 s, which shows as 10:01.
    for (int i = 0; i < 600; ++i)
        d.UpdateClock();
    QCOMPARE(clock->text(), QStringLiteral("10:01"));
}

void TestRarezDialog::nothingIsRevealedBeforeStart()
{
    RarezDialog &d = dialog();
    // Before START, mouse moves, clicks and Enter reveal nothing and don't start the hide timer.
    d.OnMouseMoved(300, 300);
    d.OnMouseClicked(10, 10);
    d.OnEnter();
    QVERIFY(barHidden());
    QVERIFY(!d.timer(RarezDialog::HideBarTimer)->isActive());
    QVERIFY(!d.control(RarezDialog::IdInstruction)->isHidden());
}

void TestRarezDialog::revealsCountFromTheLastOne()
{
    RarezDialog &d = dialog();
    d.OnStart();
    d.OnTimerTick(RarezDialog::HideBarTimer);
    QVERIFY(barHidden());

    d.OnMouseMoved(49, 49);
    QVERIFY(barHidden());
    // (49, 49) stays hidden but (50, 0) reveals the bar. A move counts once one axis reaches 50
    // pixels; the diagonal distance doesn't matter.
    d.OnMouseMoved(50, 0);
    QVERIFY(barShown());
    QVERIFY(d.timer(RarezDialog::HideBarTimer)->isActive());
    QCOMPARE(d.timer(RarezDialog::HideBarTimer)->interval(), 5000);

    d.OnTimerTick(RarezDialog::HideBarTimer);
    QVERIFY(barHidden());
    // Counted from (50, 0) now, not from where the mouse was last seen.
    d.OnMouseMoved(99, 49);
    QVERIFY(barHidden());
    // Measured from (50, 0), (99, 49) and (50, 49) are both 49 away on each axis. Only (50, 50),
    // which is 50 away on y, reveals the bar.
    d.OnMouseMoved(50, 49);
    QVERIFY(barHidden());
    d.OnMouseMoved(50, 50);
    QVERIFY(barShown());

    d.OnTimerTick(RarezDialog::HideBarTimer);
    // A click reveals the bar wherever it is, and it becomes the new reference point. From (51,
    // 51), x = 100 is 49 away and stays hidden, while 101 is 50 away and reveals.
    d.OnMouseClicked(51, 51);
    QVERIFY(barShown());
    d.OnTimerTick(RarezDialog::HideBarTimer);
    d.OnMouseMoved(100, 51);
    QVERIFY(barHidden());
    d.OnMouseMoved(101, 51);
    QVERIFY(barShown());
}

void TestRarezDialog::enterRevealsAndNeverCloses()
{
    RarezDialog &d = dialog();
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Return on the instruction screen neither closes the dialog nor reveals the bar.
    QTest::keyClick(&d, Qt::Key_Return);
    QVERIFY(d.isVisible());
    QVERIFY(barHidden());

    QTest::mouseClick(d.control(RarezDialog::IdStart), Qt::LeftButton);
    QVERIFY(d.control(RarezDialog::IdInstruction)->isHidden());
    d.OnTimerTick(RarezDialog::HideBarTimer);
    QTest::keyClick(&d, Qt::Key_Enter);
    QVERIFY(d.isVisible());
    QVERIFY(barShown());
    QVERIFY(d.timer(RarezDialog::HideBarTimer)->isActive());
    d.accept();
    // accept() leaves the window open, and result() stays 0.
    QVERIFY(d.isVisible());
    QCOMPARE(d.result(), 0);
}

void TestRarezDialog::movingTheMouseOverTheWindowReveals()
{
    RarezDialog &d = dialog();
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTest::mouseClick(d.control(RarezDialog::IdStart), Qt::LeftButton);
    QVERIFY(d.control(RarezDialog::IdInstruction)->isHidden());
    d.OnTimerTick(RarezDialog::HideBarTimer);
    QVERIFY(barHidden());

    // Through the window system, as the trainee's mouse moves: over the
    // picture area, well away from where it was last seen.
    const QPoint centre = d.rect().center();
    // The first move sets a point 200 pixels off on each axis, and the move to the centre then
    // exceeds the 50-pixel threshold. QTRY_VERIFY waits for the events to arrive.
    QTest::mouseMove(d.windowHandle(), centre - QPoint(200, 200));
    QTest::mouseMove(d.windowHandle(), centre);
    QTRY_VERIFY(barShown());
    QVERIFY(d.timer(RarezDialog::HideBarTimer)->isActive());

    // Hidden again, the next move far enough reveals it again.
    d.OnTimerTick(RarezDialog::HideBarTimer);
    QVERIFY(barHidden());
    // A 120-pixel move along x alone is enough to reveal the bar again after it was hidden.
    QTest::mouseMove(d.windowHandle(), centre + QPoint(120, 0));
    QTRY_VERIFY(barShown());
}

void TestRarezDialog::barHidesWhenTimerZeroExpires()
{
    RarezDialog &d = dialog();
    d.OnStart();
    QCOMPARE(d.timer(RarezDialog::HideBarTimer)->interval(), 5000);
    // The picture timer starts at 1 ms so the first picture comes at once. The first tick then
    // sets it to 10000 ms.
    QCOMPARE(d.timer(RarezDialog::PictureTimer)->interval(), 1);
    QCOMPARE(d.timer(RarezDialog::SecondTimer)->interval(), 1000);
    QVERIFY(d.timer(RarezDialog::SecondTimer)->isActive());
    d.OnEnter();
    QVERIFY(barShown());
    d.OnTimerTick(RarezDialog::HideBarTimer);
    QVERIFY(barHidden());
    // Expiry hides the bar and stops the hide timer; nothing restarts it until the next action.
    QVERIFY(!d.timer(RarezDialog::HideBarTimer)->isActive());
    // Each action restarts the timer.
    for (const auto &action : {std::function<void()>([&] { d.OnVolumeSlider(); }),
                               std::function<void()>([&] { d.OnMusicCheck(); }),
                               std::function<void()>([&] { d.OnEnter(); })}) {
        d.timer(RarezDialog::HideBarTimer)->stop();
        action();
        QVERIFY(d.timer(RarezDialog::HideBarTimer)->isActive());
        QCOMPARE(d.timer(RarezDialog::HideBarTimer)->interval(), 5000);
    }
    // The picture timer runs every ten seconds after the first picture.
    d.OnTimerTick(RarezDialog::PictureTimer);
    QCOMPARE(d.timer(RarezDialog::PictureTimer)->interval(), 10000);
    QVERIFY(d.timer(RarezDialog::PictureTimer)->isActive());
}

void TestRarezDialog::tickReplaysOnlyFinishedPlayers()
{
    RarezDialog &d = dialog();
    FakeSoundBackend *music = m_devices->made.value(0);
    // Before START the narration player is not open: nothing to replay.
    music->finish();
    d.OnTimerTick(RarezDialog::SecondTimer);
    QCOMPARE(music->replays, 1);

    d.OnStart();
    FakeSoundBackend *narration = m_devices->made.value(1);
    QVERIFY(narration);
    narration->finish();
    d.OnTimerTick(RarezDialog::SecondTimer);
    QCOMPARE(narration->replays, 1);
    QCOMPARE(music->replays, 1);

    // Paused at its end: left alone.
    d.OnNarrationCheck();
    narration->finish();
    d.OnTimerTick(RarezDialog::SecondTimer);
    QCOMPARE(narration->replays, 1);
    d.OnNarrationCheck();
    d.OnTimerTick(RarezDialog::SecondTimer);
    QCOMPARE(narration->replays, 2);
}

void TestRarezDialog::slidersSetBothVolumes()
{
    RarezDialog &d = dialog();
    d.OnStart();
    FakeSoundBackend *music = m_devices->made.value(0);
    FakeSoundBackend *narration = m_devices->made.value(1);
    QCOMPARE(music->volume, 500);
    QCOMPARE(narration->volume, 500);
    auto *musicSlider = qobject_cast<QSlider *>(d.control(RarezDialog::IdMusicSlider));
    auto *narrationSlider = qobject_cast<QSlider *>(d.control(RarezDialog::IdNarrationSlider));
    // Sliders run from 10 to 100 and start at 50. Each device's volume is ten times its slider
    // value, so 80 gives 800 and 10 gives 100, and each slider changes only its own device.
    QCOMPARE(musicSlider->minimum(), 10);
    QCOMPARE(musicSlider->maximum(), 100);
    QCOMPARE(musicSlider->value(), 50);
    musicSlider->setValue(80);
    QCOMPARE(music->volume, 800);
    QCOMPARE(narration->volume, 500);
    narrationSlider->setValue(10);
    QCOMPARE(narration->volume, 100);
    QCOMPARE(music->volume, 800);
    QVERIFY(d.timer(RarezDialog::HideBarTimer)->isActive());
}

void TestRarezDialog::checkBoxPausesResumesAndDisablesItsSlider()
{
    RarezDialog &d = dialog();
    d.OnStart();
    d.OnEnter();
    FakeSoundBackend *narration = m_devices->made.value(1);
    narration->lengthValue = 1000;
    narration->positionValue = 321;
    auto *check = qobject_cast<QCheckBox *>(d.control(RarezDialog::IdNarrationCheck));
    QWidget *slider = d.control(RarezDialog::IdNarrationSlider);
    QVERIFY(check->isChecked());

    // Unticking pauses only the narration and disables only its slider; the music keeps playing.
    check->click();
    QVERIFY(!check->isChecked());
    QVERIFY(!narration->playing);
    QVERIFY(!slider->isEnabled());
    QVERIFY(d.control(RarezDialog::IdMusicSlider)->isEnabled());
    QVERIFY(m_devices->made.value(0)->playing);

    check->click();
    QVERIFY(check->isChecked());
    QVERIFY(narration->playing);
    QVERIFY(slider->isEnabled());
    // Ticking again resumes at the same position, 321 of 1000, with no replay from the start.
    QCOMPARE(narration->positionValue, 321);
    QCOMPARE(narration->replays, 0);
}

void TestRarezDialog::scratchFolderStaysEmptyWhileRunning()
{
    RarezDialog &d = dialog();
    QVERIFY(QFileInfo(tempPath()).isDir());
    QCOMPARE(QDir(tempPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    // Music comes from the :/MUSIC/169 resource and narration from :/MUSIC/170. Their data reaches
    // the devices while the scratch folder stays empty.
    QCOMPARE(m_devices->made.value(0)->data, readFile(QStringLiteral(":/MUSIC/169")));

    d.OnStart();
    QCOMPARE(QDir(tempPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    QCOMPARE(m_devices->made.value(1)->data, readFile(QStringLiteral(":/MUSIC/170")));

    d.OnTimerTick(RarezDialog::PictureTimer);
    const int picture = d.pictureWorker().state().drawingPicture;
    QVERIFY(picture >= 0);
    // A picture tick leaves exactly one file in the scratch folder, named 198 plus the picture's
    // index.
    QCOMPARE(QDir(tempPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{QStringLiteral("%1.bmp").arg(198 + picture)});
}

void TestRarezDialog::endRemovesOnlyItsOwnFiles()
{
    RarezDialog &d = dialog();
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.OnStart();
    d.OnTimerTick(RarezDialog::PictureTimer);
    QVERIFY(writeFile(tempPath(QStringLiteral("update.zip")), "the updater's"));
    QVERIFY(writeFile(tempPath(QStringLiteral("m.wma")), "left over"));

    // END closes the dialog as rejected and releases both players. In the scratch folder it
    // removes m.wma but keeps update.zip.
    d.OnEnd();
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    // The music's device was closed and released.
    QVERIFY(!m_devices->isAlive(0));
    QVERIFY(!d.musicPlayer().isOpen());
    QVERIFY(!d.narrationPlayer().isOpen());
    QCOMPARE(QDir(tempPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{QStringLiteral("update.zip")});
    QVERIFY(!d.timer(RarezDialog::SecondTimer)->isActive());

    QFile::remove(tempPath(QStringLiteral("update.zip")));
    // Once update.zip is gone, CleanUp() removes the scratch folder itself.
    d.CleanUp();
    QVERIFY(!QFileInfo::exists(tempPath()));
}

void TestRarezDialog::escapeBeforeStartEndsTheProgram()
{
    RarezDialog &d = dialog();
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Escape on the instruction screen closes the dialog as rejected and removes the scratch
    // folder before any narration device is made.
    QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(!QFileInfo::exists(tempPath()));
    // Only the music had been opened.
    QCOMPARE(m_devices->made.size(), 1);
}

void TestRarezDialog::unwritableScratchFolderGoesOnWithoutSound()
{
    // A file where the scratch folder should be.
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("temp")), "not a folder"));
    RarezDialog &d = dialog();
    QVERIFY(m_devices->made.value(0)->data.isEmpty());
    d.OnStart();
    QVERIFY(m_devices->made.value(1)->data.isEmpty());
    d.OnTimerTick(RarezDialog::PictureTimer);
    d.OnTimerTick(RarezDialog::PictureTimer);
    // A box for each picture that could not be written; nothing is shown.
    QCOMPARE(m_prompter->messages().size(), 2);
    QCOMPARE(m_prompter->titles().first(), QStringLiteral("CPicture Error"));
    QCOMPARE(d.pictureWorker().state().drawingPicture, -1);
    QVERIFY(d.timer(RarezDialog::PictureTimer)->isActive());
    d.OnEnd();
    // END leaves the file in the folder's place untouched.
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("temp"))), QByteArray("not a folder"));
}

void TestRarezDialog::windowMenuShowsTheAboutBox()
{
    RarezDialog &d = dialog();
    QString shown;
    // The scripted prompter answers the about box's exec() at once. Before accepting, it records
    // the version label's text.
    m_prompter->answerExec([&shown](QDialog *box) {
        auto *about = qobject_cast<QDialog *>(box);
        const auto labels = about->findChildren<QLabel *>(QStringLiteral("aboutVersion"));
        shown = labels.isEmpty() ? QString() : labels.first()->text();
        return int(QDialog::Accepted);
    });
    // Window-menu command 0x10 opens the about box once, and 0xF060 does not open it.
    d.OnWindowMenu(0x10);
    QCOMPARE(m_prompter->execCount(), 1);
    QCOMPARE(shown, AboutDialog::versionText);
    d.OnWindowMenu(0xF060);
    QCOMPARE(m_prompter->execCount(), 1);
    QCOMPARE(d.DragIcon().isNull(), false);
    QCOMPARE(RarezDialog::aboutMenuText, QStringLiteral("关于 Doder(&A)..."));
}

void TestRarezDialog::aboutBoxFitsItsTexts_data()
{
    QTest::addColumn<int>("pointSize");
    // The about box takes its font from its owner, so setting the owner's point size tests it at
    // 9, 14 and 22 pt.
    QTest::newRow("the design's 9 pt") << 9;
    QTest::newRow("14 pt") << 14;
    QTest::newRow("22 pt") << 22;
}

void TestRarezDialog::aboutBoxFitsItsTexts()
{
    QFETCH(int, pointSize);
    QWidget owner;
    QFont font = owner.font();
    font.setPointSize(pointSize);
    owner.setFont(font);
    AboutDialog about(&owner);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QStringList problems = LayoutCheck::problems(&about);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // Every part keeps a margin from the box's edges, and the button stands
    // below the texts rather than pressed against them.
    const QRect inside = about.rect().adjusted(16, 16, -16, -16);
    const auto *ok = about.findChild<QPushButton *>(QStringLiteral("aboutOk"));
    for (const QWidget *part : about.findChildren<QWidget *>()) {
        QVERIFY2(inside.contains(part->geometry()), qPrintable(part->objectName()));
        if (qobject_cast<const QLabel *>(part))
            QVERIFY2(part->geometry().bottom() + 8 < ok->y(), qPrintable(part->objectName()));
    }
}

void TestRarezDialog::aboutBoxLooksLikeTheMessageBoxes()
{
    // A message box as the three programs show them, for its button.
    QMessageBox message(QMessageBox::Information, QStringLiteral("Doder"), QStringLiteral("确定"));
    // The styled message box's default button serves as the reference for the about box's button
    // edge.
    MessageBoxStyle::apply(&message);
    message.setDefaultButton(message.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole));
    message.show();
    QVERIFY(QTest::qWaitForWindowExposed(&message));
    const QImage messageButton = message.defaultButton()->grab().toImage();

    // From the black program window, as the window menu opens it.
    AboutDialog about(&dialog());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QImage picture = about.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(Ink::in(picture).background, QColor(Qt::white));
    // Its texts read dark on that white.
    for (const char *name : {"aboutVersion", "aboutName"}) {
        const auto *label = about.findChild<QLabel *>(QLatin1String(name));
        const Ink text = Ink::in(picture.copy(label->geometry()), 0);
        QCOMPARE(text.background, QColor(Qt::white));
        // Each label is sampled on its own, and its text must reach a contrast of at least 4.5
        // against the white background.
        QVERIFY2(text.contrast() >= 4.5, name);
    }
    // And its button is edged as a message box's.
    auto *ok = about.findChild<QPushButton *>(QStringLiteral("aboutOk"));
    QVERIFY(ok->isDefault());
    const QImage okPicture = ok->grab().toImage();
    // The top two pixel rows in the middle column of each button must match, which compares their
    // edges.
    QCOMPARE(okPicture.pixelColor(okPicture.width() / 2, 0), messageButton.pixelColor(messageButton.width() / 2, 0));
    QCOMPARE(okPicture.pixelColor(okPicture.width() / 2, 1), messageButton.pixelColor(messageButton.width() / 2, 1));
}

// Share of the pixels of `area` in `image` lighter than `grey`.
double lightShare(const QImage &image, const QRect &area, int grey)
{
    // The area's bounds are inclusive, as QRect's are, so the area must lie inside the image. The
    // result is the share of its pixels whose grey value is above grey, from 0 to 1.
    int light = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            light += qGray(image.pixel(x, y)) > grey;
    return double(light) / (area.width() * area.height());
}

void TestRarezDialog::checkBoxesAndSlidersShowOnBlack()
{
    RarezDialog &d = dialog();
    d.OnStart();
    for (int id : {RarezDialog::IdMusicCheck, RarezDialog::IdNarrationCheck}) {
        auto *check = qobject_cast<QCheckBox *>(d.control(id));
        check->setChecked(false);
        QStyleOptionButton option;
        option.initFrom(check);
        // The indicator's square is taken from the style and shrunk by 1 pixel on each side so its
        // border is left out. More than half of it must be lighter than 128.
        const QRect box = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
        // The unticked square is light on the black window.
        const double share = lightShare(check->grab().toImage(), box.adjusted(1, 1, -1, -1), 128);
        QVERIFY2(share > 0.5, qPrintable(QString::number(share)));
    }
    for (int id : {RarezDialog::IdMusicSlider, RarezDialog::IdNarrationSlider}) {
        QWidget *slider = d.control(id);
        const QImage image = slider->grab().toImage();
        // Along its middle the groove shows from end to end.
        const double share = lightShare(image, QRect(4, image.height() / 2, image.width() - 8, 1), 64);
        QVERIFY2(share > 0.9, qPrintable(QString::number(share)));
    }
}

void TestRarezDialog::instructionMenuOffersAboutInChinese()
{
    // The application object is built over the temporary directory before the dialog is made.
    RarezApp app(m_dir->path());
    RarezDialog &d = dialog();
    auto *instruction = qobject_cast<QTextEdit *>(d.control(RarezDialog::IdInstruction));
    QStringList texts;
    QTimer closer;
    // Sending the context-menu event opens the menu and waits inside the menu's own event loop.
    // This timer, polling every 10 ms, records the open popup's entries and closes it so that the
    // event returns.
    connect(&closer, &QTimer::timeout, &closer, [&texts] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (const QAction *action : menu->actions())
            texts << action->text();
        menu->close();
    });
    closer.start(10);
    const QPoint inside(20, 20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, instruction->viewport()->mapToGlobal(inside));
    QApplication::sendEvent(instruction->viewport(), &event);
    closer.stop();
    // The menu must offer the about entry. The text box's own entries must appear in Chinese, with
    // no English "Copy".
    QVERIFY2(texts.contains(RarezDialog::aboutMenuText), qPrintable(texts.join(QLatin1Char('|'))));
    // The text's own entries, in Chinese.
    QVERIFY2(texts.join(QString()).contains(QStringLiteral("复制")), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(!texts.join(QString()).contains(QStringLiteral("Copy")));
}

QTEST_MAIN(TestRarezDialog)
#include "tst_rarezdialog.moc"
