/*
 * Hands out the installed effects, or a silent default whose play() does nothing.
 */
#include "SoundEffects.h"

namespace {

SoundEffects *installed = nullptr;

} // namespace

SoundEffects::~SoundEffects() = default;

void SoundEffects::play(const QString &)
{
}

SoundEffects *SoundEffects::current()
{
    // Built on first call, so a program that never asks never makes it.
    static SoundEffects silent;
    return installed ? installed : &silent;
}

void SoundEffects::install(SoundEffects *effects)
{
    installed = effects;
}
