/*
 * Parses a WAV file held in memory into a QAudioFormat and its PCM sample bytes. decode() checks
 * the RIFF header, walks the chunks until the first data chunk and reports each failure through
 * the optional error string. A failure returns a default WavSound, whose empty samples make
 * isNull() true.
 */
#include "WavSound.h"

#include <QtEndian>

namespace {

quint16 read16(const char *at)
{
    // Reads from any byte address, aligned or not, so fields can be read straight out of the file
    // bytes.
    return qFromLittleEndian<quint16>(at);
}

quint32 read32(const char *at)
{
    return qFromLittleEndian<quint32>(at);
}

WavSound fail(QString *error, const QString &reason)
{
    // The error pointer may be null when the caller needs only success or failure.
    if (error)
        *error = reason;
    return {};
}

} // namespace

WavSound WavSound::decode(const QByteArray &file, QString *error)
{
    // The 12-byte header is "RIFF", a 32-bit size and "WAVE"; the size field itself is not used.
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return fail(error, QStringLiteral("not a WAV file"));
    QAudioFormat format;
    bool haveFormat = false;
    // Chunks follow the header, each an id, a size and its bytes, padded
    // to an even length; the format must come before the samples.
    qint64 at = 12;
    // Each chunk needs at least its 8-byte id and size before its body can be looked at.
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(int(at), 4);
        const qint64 size = read32(file.constData() + at + 4);
        const qint64 body = at + 8;
        // Sizes are compared as 64-bit values, so a 32-bit size near 4 GiB cannot wrap the sum.
        if (size > file.size() - body)
            return fail(error, QStringLiteral("WAV chunk \"%1\" runs past the end of the file").arg(QString::fromLatin1(id)));
        if (id == "fmt ") {
            if (size < 16)
                return fail(error, QStringLiteral("WAV format chunk too short"));
            const char *fmt = file.constData() + body;
            const quint16 encoding = read16(fmt);
            const quint16 channels = read16(fmt + 2);
            const quint32 rate = read32(fmt + 4);
            // Bits per sample sit at offset 14, after the byte rate at 8 and the block align at
            // 12, which are not read.
            const quint16 bits = read16(fmt + 14);
            // 1 is plain PCM; 0xFFFE the extensible header, used for PCM too.
            if (encoding != 1 && encoding != 0xFFFE)
                return fail(error, QStringLiteral("WAV samples are not PCM (encoding %1)").arg(encoding));
            if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000)
                return fail(error, QStringLiteral("WAV format out of range (%1 channels, %2 Hz)").arg(channels).arg(rate));
            if (bits != 8 && bits != 16 && bits != 32)
                return fail(error, QStringLiteral("WAV samples of %1 bits are not supported").arg(bits));
            format.setCodec(QStringLiteral("audio/pcm"));
            format.setChannelCount(channels);
            format.setSampleRate(int(rate));
            format.setSampleSize(bits);
            format.setByteOrder(QAudioFormat::LittleEndian);
            // WAV's 8-bit samples are unsigned, wider ones signed.
            format.setSampleType(bits == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt);
            // A later format chunk would replace this one; the first data chunk ends the walk.
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return fail(error, QStringLiteral("WAV samples before their format"));
            // Never zero here, since the format checks ensure at least one channel of at least 8
            // bits.
            const qint64 frame = format.bytesPerFrame();
            WavSound sound;
            sound.m_format = format;
            // A trailing partial frame is dropped: 16-bit stereo has 4-byte frames, so a 1001-byte
            // chunk keeps 1000 bytes.
            sound.m_samples = file.mid(int(body), int(size - size % frame));
            if (sound.m_samples.isEmpty())
                return fail(error, QStringLiteral("WAV file without samples"));
            return sound;
        }
        // Odd sizes skip a pad byte: a 3-byte chunk at 12 puts the next one at 12 + 8 + 3 + 1 =
        // 24.
        at = body + size + (size & 1);
    }
    // The loop ends without a sound only when no data chunk was found, and the message says
    // whether a format was seen.
    return fail(error, haveFormat ? QStringLiteral("WAV file without samples") : QStringLiteral("WAV file without a format"));
}

bool WavSound::isNull() const
{
    return m_samples.isEmpty();
}

QAudioFormat WavSound::format() const
{
    return m_format;
}

QByteArray WavSound::samples() const
{
    return m_samples;
}
