#pragma once

#include "SoundEffects.h"

#include <QAudioDeviceInfo>
#include <QString>

#include <map>
#include <memory>

class QAudioOutput;
class QBuffer;

// The exercises' short sounds through the sound device. Each sound is read
// and decoded into memory once, when it is first named (the prompt tick,
// the clap and the answer sounds when this is made), so a clap at a 130 ms
// beat starts without a load. Nothing here runs a thread or waits for one:
// playing, stopping and destroying return at once whatever a sound is
// doing, also without any sound device.
class DeviceSoundEffects : public SoundEffects
{
public:
    // Plays through the system's default output.
    DeviceSoundEffects();
    explicit DeviceSoundEffects(const QAudioDeviceInfo &device);
    ~DeviceSoundEffects() override;

    DeviceSoundEffects(const DeviceSoundEffects &) = delete;
    DeviceSoundEffects &operator=(const DeviceSoundEffects &) = delete;

    void play(const QString &alias) override;

    static const QString tickSound;
    static const QString clapSound;
    static const QString rightSound;
    static const QString wrongSound;

private:
    struct Effect;

    Effect &effect(const QString &alias);

    QAudioDeviceInfo m_device;
    std::map<QString, std::unique_ptr<Effect>> m_effects;
};
