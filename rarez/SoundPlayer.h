#pragma once

#include "SoundBackend.h"

#include <QString>

#include <memory>

class QWidget;

// One recording that plays while the exercise runs. The dialog loops it by
// asking once a second whether it has come to its end. Nothing is reported:
// a recording that cannot be opened simply stays silent.
class SoundPlayer
{
public:
    explicit SoundPlayer(QWidget *owner);
    // Closing is the owner's call of Close().
    ~SoundPlayer();

    SoundPlayer(const SoundPlayer &) = delete;
    SoundPlayer &operator=(const SoundPlayer &) = delete;

    // Reads the whole file and starts playing it at volume 500.
    void Open(const QString &path);
    void Pause();
    void Resume();
    void Close();
    // Without an open recording only the value is kept.
    void SetVolume(int volume);
    bool IsFinished() const;
    void ReplayFromStart();

    bool isOpen() const;
    bool isPaused() const;
    int volume() const;
    // The device while open, for tests to look at; null otherwise.
    SoundBackend *device() const;

private:
    std::unique_ptr<SoundBackend> m_window;
    QWidget *m_owner;
    int m_paused = 0;
    int m_volume = 500;
};
