/*
 * Tests PictureWorker, which picks a picture and a transition effect from one random number seeded
 * by the start second, draws the effect step by step on a timed clock, and keeps a composite image
 * of the screen. Each test moves a ManualClock to a chosen second, calls start(), then drives
 * steps either by calling step() directly or by advancing the clock so that pending pauses expire.
 * The results are checked against the worker's state, against a from-scratch rebuild of the same
 * state, and against the picture files it writes to the scratch folder. The helper secondPicking
 * supplies start seconds whose pick gives a wanted effect kind.
 */
#include "DoderResources.h"
#include "ManualClock.h"
#include "PictureWorker.h"
#include "RarezGlobals.h"
#include "ScriptedPrompter.h"
#include "TestFiles.h"
#include "TransitionEffect.h"

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

class TestPictureWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void runtimeGeneratorSequence();
    void oneNumberPicksPictureAndEffect();
    void compositeEqualsRebuild_data();
    void compositeEqualsRebuild();
    void stepsWaitTheirPause();
    void pictureDueMidEffectCompletesThePreviousOne();
    void unloadablePictureKeepsThePrevious();
    void picturesAreCentred_data();
    void picturesAreCentred();

private:
    void startAt(qint64 second);

    // Each test gets fresh instances from init(), and cleanup() releases them.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<PictureWorker> m_worker;
};

void TestPictureWorker::initTestCase()
{
    initDoderResources();
}

void TestPictureWorker::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    g_baseFolder = m_dir->path();
    QVERIFY(QDir().mkpath(tempFolderPath()));
    m_clock = std::make_unique<ManualClock>();
    m_window = std::make_unique<QWidget>();
    m_window->resize(1024, 768);
    // The window is sized 1024x768 before the worker is given it, so the tests that don't resize
    // it see that size.
    m_worker = std::make_unique<PictureWorker>(m_window.get());
}

void TestPictureWorker::cleanup()
{
    // The worker is destroyed before the window it was given, and the base folder is cleared
    // before the directory it names is deleted.
    m_worker.reset();
    m_window.reset();
    m_clock.reset();
    g_baseFolder.clear();
    m_dir.reset();
}

void TestPictureWorker::startAt(qint64 second)
{
    // advance() takes a delta in milliseconds, so subtracting the current time lands the clock
    // exactly on second * 1000. For example, from 0 ms a call with 1700000000 advances by
    // 1700000000000 ms. Only then does start() make its pick at that time.
    m_clock->advance(second * 1000 - m_clock->msecsSinceEpoch());
    m_worker->start();
}

void TestPictureWorker::runtimeGeneratorSequence()
{
    // The runtime's first numbers after seeding with 1 and with 0.
    QCOMPARE(PictureWorker::firstRandom(1), 41);
    QCOMPARE(PictureWorker::firstRandom(0), 38);
    // Whatever the seed, from 7 up to the largest unsigned value, the first number stays within
    // 0..32767.
    for (unsigned seed : {7u, 1700000000u, 4294967295u}) {
        const int r = PictureWorker::firstRandom(seed);
        QVERIFY(r >= 0 && r <= 32767);
    }
}

void TestPictureWorker::oneNumberPicksPictureAndEffect()
{
    ScriptedPrompter prompter;
    const qint64 second = 1700000123;
    // r comes from the same second the clock is set to, so the test can predict the worker's pick.
    const int r = PictureWorker::firstRandom(unsigned(second));
    startAt(second);
    const SlideshowState state = m_worker->state();
    QCOMPARE(state.drawingPicture, r % 18);
    QCOMPARE(state.effectKind, r % 10 + 1);
    // Both values come from one r, and 18 and 10 are even, so both keep r's parity. With r = 41,
    // the picture is 41 % 18 = 5 and the kind is 41 % 10 + 1 = 2, and 5 % 2 equals (2 - 1) % 2.
    QCOMPARE(state.drawingPicture % 2, (state.effectKind - 1) % 2);
    QCOMPARE(state.shownPicture, -1);
    // The first step is drawn at once, over black.
    QCOMPARE(state.effectStep, 0);
    QVERIFY(m_worker->isDrawing());
    // The picked picture's file is named 198 plus its index, so r % 18 = 5 gives 203.bmp.
    QVERIFY(QFile::exists(tempFilePath(QStringLiteral("%1.bmp").arg(198 + r % 18))));
    QVERIFY(prompter.messages().isEmpty());
}

void TestPictureWorker::compositeEqualsRebuild_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("step");
    // Each kind gets three rows for an 800x600 picture: the first step, the middle one and the
    // last. For the wipe, kind 5, whose last step is 800, the rows are 0, 400 and 800.
    for (int kind = 1; kind <= TransitionEffect::kindCount; ++kind) {
        const int last = TransitionEffect::lastStep(kind, 800, 600);
        for (int step : {0, last / 2, last}) {
            QTest::newRow(qPrintable(QStringLiteral("kind %1 step %2").arg(kind).arg(step))) << kind << step;
        }
    }
}

void TestPictureWorker::compositeEqualsRebuild()
{
    QFETCH(int, kind);
    QFETCH(int, step);
    ScriptedPrompter prompter;
    // A first picture in full, then the one under test over it.
    const qint64 first = PictureWorker::secondPicking(1, 1700000000);
    startAt(first);
    // Stepping until drawing stops completes the first effect, which leaves a shown picture for
    // the second one to draw over.
    while (m_worker->isDrawing())
        m_worker->step();
    const int shown = m_worker->state().shownPicture;
    // The second start comes after first + 10 and is chosen with the shown picture passed in, so
    // that it yields the kind under test.
    startAt(PictureWorker::secondPicking(kind, first + 10, shown));
    while (m_worker->state().effectStep < step)
        m_worker->step();

    const SlideshowState state = m_worker->state();
    QCOMPARE(state.effectKind, kind);
    QCOMPARE(state.effectStep, step);
    QCOMPARE(state.shownPicture, shown);
    const QImage rebuilt = PictureWorker::rebuild(state, PictureWorker::loadPicture(state.shownPicture),
                                                  PictureWorker::loadPicture(state.drawingPicture));
    // The composite, built up one step at a time, must equal what rebuild() makes from the state
    // alone, with both pictures loaded again.
    QCOMPARE(m_worker->composite(), rebuilt);
    // Once the effect has begun, the composite differs from the old picture. Step 0 is exempt
    // because it may still look like the old picture.
    QVERIFY(m_worker->composite() != PictureWorker::loadPicture(state.shownPicture) || step == 0);

    // The step after the last one makes the picture the shown one.
    if (step == TransitionEffect::lastStep(kind, 800, 600)) {
        m_worker->step();
        QVERIFY(!m_worker->isDrawing());
        QCOMPARE(m_worker->state().shownPicture, state.drawingPicture);
        QCOMPARE(m_worker->composite(), PictureWorker::loadPicture(state.drawingPicture));
    }
}

void TestPictureWorker::stepsWaitTheirPause()
{
    ScriptedPrompter prompter;
    // A wipe: 801 steps with 10 ms after each.
    startAt(PictureWorker::secondPicking(5, 1700000000));
    QCOMPARE(m_worker->state().effectStep, 0);
    m_clock->advance(9);
    QCOMPARE(m_worker->state().effectStep, 0);
    m_clock->advance(1);
    QCOMPARE(m_worker->state().effectStep, 1);
    m_clock->advance(7990);
    // The wipe steps every 10 ms: step 1 comes at 10 ms and step 800 at 8000 ms, which is 9 + 1 +
    // 7990.
    QCOMPARE(m_worker->state().effectStep, 800);
    // The last step's pause is part of the effect too.
    m_clock->advance(9);
    QVERIFY(m_worker->isDrawing());
    QCOMPARE(m_worker->state().shownPicture, -1);
    m_clock->advance(1);
    // The effect ends only after the last step's 10 ms pause, at 8010 ms, and then no timed shots
    // remain.
    QVERIFY(!m_worker->isDrawing());
    QCOMPARE(m_worker->state().shownPicture, m_worker->state().drawingPicture);
    QCOMPARE(m_clock->pendingShots(), 0);
}

void TestPictureWorker::pictureDueMidEffectCompletesThePreviousOne()
{
    ScriptedPrompter prompter;
    startAt(PictureWorker::secondPicking(7, 1700000000));
    m_clock->advance(500);
    const SlideshowState before = m_worker->state();
    // Kind 7 is also paced at 10 ms a step, so 500 ms gives step 50.
    QCOMPARE(before.effectStep, 50);
    QCOMPARE(before.shownPicture, -1);

    // Due again within the same second: the same picture over the whole
    // of itself, the previous effect completed first.
    m_worker->start();
    const SlideshowState after = m_worker->state();
    QCOMPARE(after.shownPicture, before.drawingPicture);
    QCOMPARE(after.drawingPicture, before.drawingPicture);
    QCOMPARE(after.effectKind, 7);
    QCOMPARE(after.effectStep, 0);
    // The old effect is completed first, and the new effect starts with the same picture already
    // in place, so the composite is that picture whole.
    QCOMPARE(m_worker->composite(), PictureWorker::loadPicture(before.drawingPicture));
    // Only the new effect's steps are still to come.
    m_clock->advance(10);
    // Only 10 ms after the restart, one new step is due, not any step left over from the old
    // effect.
    QCOMPARE(m_worker->state().effectStep, 1);
}

void TestPictureWorker::unloadablePictureKeepsThePrevious()
{
    ScriptedPrompter prompter;
    const qint64 first = PictureWorker::secondPicking(3, 1700000000);
    startAt(first);
    while (m_worker->isDrawing())
        m_worker->step();
    const SlideshowState before = m_worker->state();
    const QImage shown = m_worker->composite();

    const qint64 second = PictureWorker::secondPicking(4, first + 10, before.shownPicture);
    // The next pick is predicted the way the worker makes it, so that the file it will load can be
    // replaced by one that isn't a bitmap.
    const int next = PictureWorker::firstRandom(unsigned(second)) % 18;
    QVERIFY(writeFile(tempFilePath(QStringLiteral("%1.bmp").arg(198 + next)), "not a bitmap"));
    startAt(second);
    // A picture that can't be loaded leaves the whole state, the drawing flag and the composite as
    // they were, and it raises no message.
    QCOMPARE(m_worker->state(), before);
    QVERIFY(!m_worker->isDrawing());
    QCOMPARE(m_worker->composite(), shown);
    QVERIFY(prompter.messages().isEmpty());
}

void TestPictureWorker::picturesAreCentred_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("origin");
    // An 800x600 picture is centred on the screen. At 1024x768 the origin is ((1024-800)/2,
    // (768-600)/2) = (112, 84). On a 640x480 screen it goes negative, to (-80, -60), and on a
    // 1366-wide screen it is 283.
    QTest::newRow("1024x768") << QSize(1024, 768) << QPoint(112, 84);
    QTest::newRow("640x480") << QSize(640, 480) << QPoint(-80, -60);
    QTest::newRow("1366x768") << QSize(1366, 768) << QPoint(283, 84);
}

void TestPictureWorker::picturesAreCentred()
{
    QFETCH(QSize, screen);
    QFETCH(QPoint, origin);
    ScriptedPrompter prompter;
    m_window->resize(screen);
    startAt(1700000000);
    QCOMPARE(m_worker->origin(), origin);
}

QTEST_MAIN(TestPictureWorker)
#include "tst_pictureworker.moc"
