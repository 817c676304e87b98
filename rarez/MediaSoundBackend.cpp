#include "MediaSoundBackend.h"

#include <QMediaContent>

MediaSoundBackend::MediaSoundBackend()
    : m_player(nullptr, QMediaPlayer::StreamPlayback)
{
}

MediaSoundBackend::~MediaSoundBackend()
{
    close();
}

void MediaSoundBackend::open(const QByteArray &data)
{
    close();
    m_data = data;
    m_buffer.setData(m_data);
    if (!m_buffer.open(QIODevice::ReadOnly))
        return;
    m_player.setMedia(QMediaContent(), &m_buffer);
    m_player.play();
}

void MediaSoundBackend::pause()
{
    m_player.pause();
}

void MediaSoundBackend::resume()
{
    m_player.play();
}

void MediaSoundBackend::close()
{
    m_player.stop();
    m_player.setMedia(QMediaContent());
    m_buffer.close();
    m_data.clear();
}

void MediaSoundBackend::setVolume(int volume)
{
    m_player.setVolume(qBound(0, volume / 10, 100));
}

qint64 MediaSoundBackend::length() const
{
    const qint64 reported = reportedLength();
    // A recording that came to its end has a length even when the framework
    // never reported one; without it the dialog would never loop it and
    // the music would fall silent after the first round.
    if (m_player.mediaStatus() == QMediaPlayer::EndOfMedia)
        return qMax<qint64>(qMax<qint64>(reported, m_player.position()), 1);
    return reported;
}

qint64 MediaSoundBackend::position() const
{
    // After the end the player reports the stopped position, not the length.
    if (m_player.mediaStatus() == QMediaPlayer::EndOfMedia)
        return length();
    return m_player.position();
}

qint64 MediaSoundBackend::reportedLength() const
{
    return m_player.duration();
}

void MediaSoundBackend::playFromStart()
{
    m_player.setPosition(0);
    m_player.play();
}
