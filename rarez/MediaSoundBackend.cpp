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
    return m_player.duration();
}

qint64 MediaSoundBackend::position() const
{
    // After the end the player reports the stopped position, not the length.
    if (m_player.mediaStatus() == QMediaPlayer::EndOfMedia)
        return m_player.duration();
    return m_player.position();
}

void MediaSoundBackend::playFromStart()
{
    m_player.setPosition(0);
    m_player.play();
}
