/*
 * Checks the WAV decoder against the built-in sounds and against files assembled byte by byte in
 * memory, both well formed and broken, and checks that the sound-effect player can be made, played
 * and destroyed many times without hanging. The RIFF helpers compose a file from chunks so each
 * row can change one field, size or order. The hang check runs this executable again with --churn
 * in a child process, so a stuck destructor fails that one test instead of freezing the whole run;
 * main sends the child to churn before any test starts.
 */
#include "ChildRun.h"
#include "DeviceSoundEffects.h"
#include "WavSound.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// Writes the low 16 bits little-endian, as WAV headers store them: 22050 becomes the bytes 0x22
// 0x56.
QByteArray le16(int value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian<quint16>(quint16(value), bytes.data());
    return bytes;
}

// The cast keeps only the low 32 bits of the value.
QByteArray le32(qint64 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(quint32(value), bytes.data());
    return bytes;
}

// statedSize lets a row state a false length, such as 4000 for a 4-byte body, to build a chunk
// that runs past the end; an odd body gets one pad byte that the stated size does not count.
QByteArray chunk(const QByteArray &id, const QByteArray &body, qint64 statedSize = -1)
{
    QByteArray bytes = id + le32(statedSize < 0 ? body.size() : statedSize) + body;
    if (body.size() % 2)
        bytes += '\0';
    return bytes;
}

// The block align is bytes per frame: 2 channels of 16 bits give 4, so the byte rate at 22050 Hz
// is 88200.
QByteArray fmtChunk(int encoding, int channels, int rate, int bits)
{
    const int align = channels * bits / 8;
    return chunk("fmt ", le16(encoding) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits));
}

QByteArray riff(const QByteArray &chunks)
{
    // The RIFF size counts the 4-byte WAVE tag plus the chunks, but not the 8 bytes of the RIFF
    // header itself.
    return "RIFF" + le32(4 + chunks.size()) + "WAVE" + chunks;
}

// Runs in a child process: effects made, played and destroyed again and
// again with events processed between, as exercises come and go. It must
// end; a destructor that waits for a loader thread never does.
int churn()
{
    int played = 0;
    for (int round = 0; round < 200; ++round) {
        auto effects = std::make_unique<DeviceSoundEffects>();
        // Some rounds end while the sounds are still being set up, some
        // while they play, some after they ended.
        for (int beat = 0; beat < round % 4; ++beat) {
            effects->play(DeviceSoundEffects::clapSound);
            effects->play(DeviceSoundEffects::tickSound);
            effects->play(DeviceSoundEffects::rightSound);
            ++played;
            QCoreApplication::processEvents();
        }
        // Every third round pumps events for about 20 ms, letting playback get under way before
        // the effects are destroyed.
        if (round % 3 == 0) {
            QElapsedTimer elapsed;
            elapsed.start();
            while (elapsed.elapsed() < 20)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // Destroyed before events are processed, so events still queued for these effects are
        // delivered after they are gone.
        effects.reset();
        QCoreApplication::processEvents();
    }
    // The parent checks the child's output for this line.
    std::printf("played %d\n", played);
    return 0;
}

} // namespace

class TestDeviceSoundEffects : public QObject
{
    Q_OBJECT

private slots:
    void builtInSoundsDecode_data();
    void builtInSoundsDecode();
    void wavIsDecoded_data();
    void wavIsDecoded();
    void brokenWavIsRefusedWithItsReason_data();
    void brokenWavIsRefusedWithItsReason();
    void makingPlayingAndDestroyingManyTimesEnds();
    void unknownSoundStaysSilent();
};

void TestDeviceSoundEffects::builtInSoundsDecode_data()
{
    QTest::addColumn<QString>("alias");
    QTest::newRow("tick") << DeviceSoundEffects::tickSound;
    QTest::newRow("clap") << DeviceSoundEffects::clapSound;
    QTest::newRow("right answer") << DeviceSoundEffects::rightSound;
    QTest::newRow("wrong answer") << DeviceSoundEffects::wrongSound;
}

void TestDeviceSoundEffects::builtInSoundsDecode()
{
    QFETCH(QString, alias);
    QFile file(alias);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString error;
    const WavSound sound = WavSound::decode(file.readAll(), &error);
    QVERIFY2(!sound.isNull(), qPrintable(error));
    QVERIFY(sound.format().isValid());
    // A short sound: a whole number of frames, under a second.
    QCOMPARE(sound.samples().size() % sound.format().bytesPerFrame(), 0);
    // durationForBytes gives microseconds, so 1000000 is the one-second limit.
    QVERIFY(sound.format().durationForBytes(sound.samples().size()) < 1000000);
}

void TestDeviceSoundEffects::wavIsDecoded_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("sampleType");
    QTest::addColumn<QByteArray>("samples");

    const QByteArray four("\x01\x02\x03\x04", 4);
    // The four bytes are two 16-bit mono frames.
    QTest::newRow("16-bit mono") << riff(fmtChunk(1, 1, 22050, 16) + chunk("data", four)) << 1 << 16
                                 << int(QAudioFormat::SignedInt) << four;
    // 8-bit WAV samples are unsigned, so the format must say UnSignedInt where 16-bit says
    // SignedInt.
    QTest::newRow("8-bit stereo is unsigned") << riff(fmtChunk(1, 2, 8000, 8) + chunk("data", four)) << 2 << 8
                                              << int(QAudioFormat::UnSignedInt) << four;
    // A chunk of odd length is padded; what follows must still be found.
    QTest::newRow("odd chunk before the samples")
        << riff(fmtChunk(1, 1, 22050, 16) + chunk("LIST", "abc") + chunk("data", four)) << 1 << 16
        << int(QAudioFormat::SignedInt) << four;
    // A 16-bit stereo frame is 4 bytes; six bytes hold one and a half frames, so the last two are
    // dropped and four remain.
    QTest::newRow("half a frame at the end is dropped")
        << riff(fmtChunk(1, 2, 22050, 16) + chunk("data", four + "\x05\x06")) << 2 << 16
        << int(QAudioFormat::SignedInt) << four;
    // Encoding 0xFFFE marks the extensible header; here it carries no extension and must still
    // decode as 16-bit PCM.
    QTest::newRow("extensible header") << riff(fmtChunk(0xFFFE, 1, 44100, 16) + chunk("data", four)) << 1 << 16
                                       << int(QAudioFormat::SignedInt) << four;
}

void TestDeviceSoundEffects::wavIsDecoded()
{
    QFETCH(QByteArray, file);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, sampleType);
    QFETCH(QByteArray, samples);

    QString error;
    const WavSound sound = WavSound::decode(file, &error);
    QVERIFY2(!sound.isNull(), qPrintable(error));
    QCOMPARE(sound.format().channelCount(), channels);
    QCOMPARE(sound.format().sampleSize(), bits);
    QCOMPARE(int(sound.format().sampleType()), sampleType);
    QCOMPARE(sound.format().byteOrder(), QAudioFormat::LittleEndian);
    QCOMPARE(sound.samples(), samples);
}

void TestDeviceSoundEffects::brokenWavIsRefusedWithItsReason_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");

    const QByteArray four("\x01\x02\x03\x04", 4);
    QTest::newRow("empty") << QByteArray() << "not a WAV file";
    QTest::newRow("another format") << QByteArray("ID3\x03\x00 an mp3 file, not a wave file") << "not a WAV file";
    QTest::newRow("chunk past the end") << riff(fmtChunk(1, 1, 22050, 16) + chunk("data", four, 4000))
                                        << "runs past the end";
    QTest::newRow("samples before their format") << riff(chunk("data", four) + fmtChunk(1, 1, 22050, 16))
                                                 << "before their format";
    QTest::newRow("compressed") << riff(fmtChunk(2, 1, 22050, 4) + chunk("data", four)) << "not PCM";
    // Six bytes are two whole 24-bit frames, so only the sample depth is refused.
    QTest::newRow("24-bit") << riff(fmtChunk(1, 1, 22050, 24) + chunk("data", four + "\x05\x06")) << "24 bits";
    QTest::newRow("no channels") << riff(fmtChunk(1, 0, 22050, 16) + chunk("data", four)) << "out of range";
    QTest::newRow("no samples") << riff(fmtChunk(1, 1, 22050, 16)) << "without samples";
    // Two bytes are less than one 4-byte stereo frame, so nothing is left once the partial frame
    // is dropped.
    QTest::newRow("less than a frame") << riff(fmtChunk(1, 2, 22050, 16) + chunk("data", "\x01\x02"))
                                       << "without samples";
    QTest::newRow("no format") << riff(chunk("LIST", four)) << "without a format";
}

void TestDeviceSoundEffects::brokenWavIsRefusedWithItsReason()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);

    QString error;
    const WavSound sound = WavSound::decode(file, &error);
    QVERIFY(sound.isNull());
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestDeviceSoundEffects::makingPlayingAndDestroyingManyTimesEnds()
{
    // Far more than the rounds take; a child still running then hangs.
    const ChildRun run = ChildRun::ofThisProgram(QStringLiteral("--churn"), 90000);
    // ended is false when the child was still running at the timeout.
    QVERIFY2(run.ended, "making, playing and destroying sound effects hung");
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.output.startsWith("played "));
}

void TestDeviceSoundEffects::unknownSoundStaysSilent()
{
    DeviceSoundEffects effects;
    // The warning is expected for the first play only.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^sound not played: :/sounds/none")));
    effects.play(QStringLiteral(":/sounds/none"));
    // Named again it is not read again, nor warned about.
    effects.play(QStringLiteral(":/sounds/none"));
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Checked before QTest reads the arguments, so the child never runs the test functions.
    if (argc == 2 && qstrcmp(argv[1], "--churn") == 0)
        return churn();
    TestDeviceSoundEffects test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_devicesoundeffects.moc"
