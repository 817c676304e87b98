/*
 * Keeps one process-wide factory that create() tries first, falling back to a media-player device
 * when none, or an empty one, is installed.
 */
#include "SoundBackend.h"

#include "MediaSoundBackend.h"

namespace {

SoundBackend::Factory &installedFactory()
{
    static SoundBackend::Factory factory;
    return factory;
}

} // namespace

SoundBackend::~SoundBackend() = default;

std::unique_ptr<SoundBackend> SoundBackend::create()
{
    if (installedFactory())
        return installedFactory()();
    return std::make_unique<MediaSoundBackend>();
}

void SoundBackend::install(Factory factory)
{
    installedFactory() = std::move(factory);
}
