#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QString>

// A WAV recording of integer PCM samples, decoded once into memory so that
// it can be played again and again without touching a file or a loader.
class WavSound
{
public:
    WavSound() = default;

    // The sound in a RIFF WAVE file; a null sound when it is none, with the
    // reason in error.
    static WavSound decode(const QByteArray &file, QString *error = nullptr);

    bool isNull() const;
    QAudioFormat format() const;
    // Whole frames only, in the file's own sample format.
    QByteArray samples() const;

private:
    QAudioFormat m_format;
    QByteArray m_samples;
};
