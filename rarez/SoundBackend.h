#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <memory>

// What the sound player needs of a playing device: one opened recording
// that plays from memory. Lengths and positions are in the device's own
// unit; only their equality matters. Tests install a factory of their own
// so that no audio device is needed.
class SoundBackend
{
public:
    using Factory = std::function<std::unique_ptr<SoundBackend>()>;

    virtual ~SoundBackend();

    // Takes the recording's bytes and starts playing them.
    virtual void open(const QByteArray &data) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Stops and lets go of the recording.
    virtual void close() = 0;
    // 0 is silent, 1000 the device's normal volume.
    virtual void setVolume(int volume) = 0;
    // 0 while the length is unknown or the recording cannot be played.
    virtual qint64 length() const = 0;
    // Equal to length() once playing has come to the end.
    virtual qint64 position() const = 0;
    virtual void playFromStart() = 0;

    // A new device from the installed factory, or a media player.
    static std::unique_ptr<SoundBackend> create();
    // Installs a factory; an empty one restores the media player.
    static void install(Factory factory);
};
