#include "ChildRun.h"
#include "DoderResources.h"
#include "FakeSoundBackend.h"
#include "MediaSoundBackend.h"
#include "SoundPlayer.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// Seconds of a PCM WAV recording, from its header; 0 when it is none.
double wavSeconds(const QByteArray &wav)
{
    if (!wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return 0;
    int at = 12;
    quint32 byteRate = 0;
    while (at + 8 <= wav.size()) {
        const QByteArray id = wav.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(wav.constData() + at + 4);
        if (id == "fmt ")
            byteRate = qFromLittleEndian<quint32>(wav.constData() + at + 16);
        else if (id == "data")
            return byteRate ? double(size) / byteRate : 0;
        at += 8 + int(size);
    }
    return 0;
}

// A mono 16-bit PCM WAV recording of a square tone, `ms` long.
QByteArray toneWav(int ms)
{
    const int rate = 8000;
    const int samples = rate * ms / 1000;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(i % 40 < 20 ? 6000 : -6000, pcm.data() + 2 * i);
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) {
        char bytes[4];
        qToLittleEndian(v, bytes);
        wav.append(bytes, 4);
    };
    const auto u16 = [&wav](quint16 v) {
        char bytes[2];
        qToLittleEndian(v, bytes);
        wav.append(bytes, 2);
    };
    wav += "RIFF";
    u32(36 + quint32(pcm.size()));
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav += "data";
    u32(quint32(pcm.size()));
    return wav + pcm;
}

// The media player, but the framework never learns the recording's length.
class LengthlessBackend : public MediaSoundBackend
{
protected:
    qint64 reportedLength() const override { return 0; }
};

// Runs in a child process: the device made, started on the recording and
// destroyed again and again, some rounds while the media framework is still
// setting up, some while it plays, some after a pause. It must end.
int churn()
{
    initDoderResources();
    const QByteArray recording = readFile(QStringLiteral(":/MUSIC/170"));
    for (int round = 0; round < 40; ++round) {
        auto device = std::make_unique<MediaSoundBackend>();
        device->open(recording);
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < (round % 4) * 15)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (round % 3 == 1)
            device->pause();
        if (round % 5 == 2)
            device->close();
        device.reset();
        QCoreApplication::processEvents();
    }
    std::printf("done\n");
    return 0;
}

} // namespace

class TestSoundPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void volumeBeforeOpenIsOnlyRecorded();
    void openPlaysTheBytesFromMemory();
    void finishedOnlyAtTheEndOfAnOpenRecording();
    void pauseAndResumeKeepThePosition();
    void closeLetsGoOfTheDevice();
    void unplayableRecordingNeverFinishes();
    void recordingsAreWavesOfTheirLength();
    void realBackendLoopsAPiece_data();
    void realBackendLoopsAPiece();
    void makingPlayingAndDestroyingManyTimesEnds();
};

void TestSoundPlayer::initTestCase()
{
    initDoderResources();
}

void TestSoundPlayer::volumeBeforeOpenIsOnlyRecorded()
{
    FakeSoundBackendFactory devices;
    SoundPlayer player(nullptr);
    QCOMPARE(player.volume(), 500);
    player.SetVolume(300);
    QCOMPARE(player.volume(), 300);
    QVERIFY(!player.isOpen());
    QVERIFY(devices.made.isEmpty());

    player.Open(QStringLiteral("no such file"));
    QCOMPARE(devices.made.size(), 1);
    QCOMPARE(devices.made.first()->volume, 500);
    QCOMPARE(player.volume(), 500);
    player.SetVolume(700);
    QCOMPARE(devices.made.first()->volume, 700);
    player.Close();
}

void TestSoundPlayer::openPlaysTheBytesFromMemory()
{
    FakeSoundBackendFactory devices;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.wma"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("RIFF-recording");
    file.close();

    SoundPlayer player(nullptr);
    player.Open(path);
    // The file may go at once: the recording is in memory.
    QVERIFY(QFile::remove(path));
    FakeSoundBackend *device = devices.made.value(0);
    QVERIFY(device);
    QCOMPARE(device->data, QByteArray("RIFF-recording"));
    QVERIFY(device->playing);
    device->finish();
    QVERIFY(player.IsFinished());
    player.ReplayFromStart();
    QCOMPARE(device->replays, 1);
    QVERIFY(device->playing);
    QVERIFY(!player.IsFinished());
    player.Close();
}

void TestSoundPlayer::finishedOnlyAtTheEndOfAnOpenRecording()
{
    FakeSoundBackendFactory devices;
    SoundPlayer player(nullptr);
    QVERIFY(!player.IsFinished());
    player.ReplayFromStart(); // nothing to replay, nothing happens

    player.Open(QStringLiteral("missing"));
    FakeSoundBackend *device = devices.made.value(0);
    // Length 0: a recording that did not open is never finished.
    QVERIFY(!player.IsFinished());
    device->lengthValue = 1000;
    device->positionValue = 999;
    QVERIFY(!player.IsFinished());
    device->positionValue = 1000;
    QVERIFY(player.IsFinished());
    // Switched off at its very end: it stays off.
    player.Pause();
    QVERIFY(!player.IsFinished());
    player.Resume();
    QVERIFY(player.IsFinished());
    player.Close();
    QVERIFY(!player.IsFinished());
}

void TestSoundPlayer::pauseAndResumeKeepThePosition()
{
    FakeSoundBackendFactory devices;
    SoundPlayer player(nullptr);
    player.Pause();
    QVERIFY(player.isPaused());
    player.Resume();
    QVERIFY(!player.isPaused());

    player.Open(QStringLiteral("missing"));
    FakeSoundBackend *device = devices.made.value(0);
    device->lengthValue = 1000;
    device->positionValue = 400;
    player.Pause();
    QVERIFY(player.isPaused());
    QVERIFY(!device->playing);
    player.Resume();
    QVERIFY(device->playing);
    QCOMPARE(device->positionValue, 400);
    QCOMPARE(device->replays, 0);
    player.Close();
}

void TestSoundPlayer::closeLetsGoOfTheDevice()
{
    FakeSoundBackendFactory devices;
    SoundPlayer player(nullptr);
    player.Close(); // closing a player never opened is harmless
    player.Open(QStringLiteral("missing"));
    QVERIFY(player.isOpen());
    player.Close();
    QVERIFY(!player.isOpen());
    QVERIFY(player.device() == nullptr);
    player.SetVolume(200);
    QCOMPARE(player.volume(), 200);
}

void TestSoundPlayer::unplayableRecordingNeverFinishes()
{
    MediaSoundBackend device;
    device.open(QByteArray("this is no recording at all"));
    device.setVolume(500);
    // Whatever the media framework makes of it, it has no length.
    QCoreApplication::processEvents();
    QCOMPARE(device.length(), qint64(0));
    QCOMPARE(device.position(), qint64(0));
    device.close();
}

void TestSoundPlayer::recordingsAreWavesOfTheirLength()
{
    const double music = wavSeconds(readFile(QStringLiteral(":/MUSIC/169")));
    const double narration = wavSeconds(readFile(QStringLiteral(":/MUSIC/170")));
    QVERIFY2(music >= 50 && music <= 70, qPrintable(QString::number(music)));
    QVERIFY2(narration > 30, qPrintable(QString::number(narration)));
}

void TestSoundPlayer::realBackendLoopsAPiece_data()
{
    QTest::addColumn<bool>("lengthReported");
    QTest::newRow("length reported") << true;
    QTest::newRow("length never reported") << false;
}

void TestSoundPlayer::realBackendLoopsAPiece()
{
    QFETCH(bool, lengthReported);
    if (!lengthReported)
        SoundBackend::install([] { return std::make_unique<LengthlessBackend>(); });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("piece.wav"));
    QVERIFY(writeFile(path, toneWav(400)));
    SoundPlayer player(nullptr);
    player.Open(path);
    // The dialog's tick, only more often: a finished piece starts again.
    // Counted are the ends of rounds that were heard playing.
    int heardEnds = 0;
    bool playing = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (player.IsFinished()) {
            heardEnds += playing ? 1 : 0;
            playing = false;
            player.ReplayFromStart();
        } else if (player.device()->position() > 0) {
            playing = true;
        }
    });
    tick.start(50);
    // The first round and two more.
    QTRY_VERIFY_WITH_TIMEOUT(heardEnds >= 3, 20000);
    tick.stop();
    player.Close();
    SoundBackend::install({});
}

void TestSoundPlayer::makingPlayingAndDestroyingManyTimesEnds()
{
    // Far more than the rounds take; a child still running then hangs.
    const ChildRun run = ChildRun::ofThisProgram(QStringLiteral("--churn"), 90000);
    QVERIFY2(run.ended, "making, playing and destroying the sound device hung");
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.output.startsWith("done"));
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--churn") == 0)
        return churn();
    TestSoundPlayer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_soundplayer.moc"
