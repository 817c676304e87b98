#pragma once

#include "SoundEffects.h"

#include <QString>

#include <map>
#include <memory>

class QSoundEffect;

// The exercises' short sounds through the sound device. Each sound is
// decoded once, when it is first named (the prompt tick and the clap when
// this is made), so a clap at a 130 ms beat starts without a load.
class DeviceSoundEffects : public SoundEffects
{
public:
    DeviceSoundEffects();
    ~DeviceSoundEffects() override;

    DeviceSoundEffects(const DeviceSoundEffects &) = delete;
    DeviceSoundEffects &operator=(const DeviceSoundEffects &) = delete;

    void play(const QString &alias) override;

    static const QString tickSound;
    static const QString clapSound;

private:
    QSoundEffect *effect(const QString &alias);

    std::map<QString, std::unique_ptr<QSoundEffect>> m_effects;
};
