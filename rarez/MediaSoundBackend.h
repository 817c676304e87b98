#pragma once

#include "SoundBackend.h"

#include <QBuffer>
#include <QMediaPlayer>

// A sound device on QMediaPlayer, playing the recording from a buffer in
// memory: the file it came from may be deleted at once, and a replay needs
// no file.
class MediaSoundBackend : public SoundBackend
{
public:
    MediaSoundBackend();
    ~MediaSoundBackend() override;

    void open(const QByteArray &data) override;
    void pause() override;
    void resume() override;
    void close() override;
    void setVolume(int volume) override;
    qint64 length() const override;
    qint64 position() const override;
    void playFromStart() override;

protected:
    // The length the media framework reports, 0 while it knows none. Some
    // streams end without it ever learning one.
    virtual qint64 reportedLength() const;

private:
    QByteArray m_data;
    QBuffer m_buffer;
    QMediaPlayer m_player;
};
