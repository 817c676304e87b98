#pragma once

#include <QString>

// Short sounds of the exercises (the prompt tick, the rhythm clap) go
// through the installed SoundEffects, so that tests can count them and no
// test needs an audio device. The default plays nothing; the trainer
// installs one that plays through the sound device.
class SoundEffects
{
public:
    virtual ~SoundEffects();

    // Plays the sound at a resource path such as ":/sounds/pai" and returns
    // at once; a sound still playing is not waited for.
    virtual void play(const QString &alias);

    // The installed effects, or the silent default.
    static SoundEffects *current();
    // Installs effects (not owned); nullptr restores the silent default.
    static void install(SoundEffects *effects);
};
