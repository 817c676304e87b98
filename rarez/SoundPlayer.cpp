/*
 * Wraps one SoundBackend device per opened file. Open stops any earlier device, reads the whole
 * file into memory and hands the bytes to a fresh device. The pause flag and the volume live on
 * the player, so they stay readable whether or not a device exists. IsFinished and ReplayFromStart
 * let the dialog's once-a-second check loop the recording.
 */
#include "SoundPlayer.h"

#include <QFile>

SoundPlayer::SoundPlayer(QWidget *owner)
    : m_owner(owner)
{
}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::Open(const QString &path)
{
    // The previous recording is stopped and dropped before a new device takes its place.
    Close();
    QByteArray data;
    QFile file(path);
    // A file that cannot be read leaves data empty, which the device is still handed, so the
    // player counts as open but stays silent.
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    m_window = SoundBackend::create();
    m_window->open(data);
    // Going through SetVolume sends 500 to the new device and also replaces any volume kept while
    // closed.
    SetVolume(500);
}

void SoundPlayer::Pause()
{
    m_paused = 1;
    if (m_window)
        m_window->pause();
}

void SoundPlayer::Resume()
{
    m_paused = 0;
    if (m_window)
        m_window->resume();
}

void SoundPlayer::Close()
{
    if (!m_window)
        return;
    m_window->close();
    m_window.reset();
}

void SoundPlayer::SetVolume(int volume)
{
    if (m_window)
        m_window->setVolume(volume);
    m_volume = volume;
}

bool SoundPlayer::IsFinished() const
{
    // A recording paused at its very end would otherwise be started again
    // by the next tick although the user switched it off.
    if (!m_window || m_paused)
        return false;
    const qint64 length = m_window->length();
    // Length 0 means unknown, so a recording that cannot be played never counts as finished.
    return length != 0 && length == m_window->position();
}

void SoundPlayer::ReplayFromStart()
{
    if (m_window)
        m_window->playFromStart();
}

bool SoundPlayer::isOpen() const
{
    return m_window != nullptr;
}

bool SoundPlayer::isPaused() const
{
    return m_paused != 0;
}

int SoundPlayer::volume() const
{
    return m_volume;
}

SoundBackend *SoundPlayer::device() const
{
    return m_window.get();
}
