#pragma once

#include "SoundBackend.h"

#include <QList>

#include <memory>

// A sound device without audio: it records what it was told and plays only
// as far as a test moves it. Install a FakeSoundBackendFactory to make every
// sound player of the test use one.
class FakeSoundBackend : public SoundBackend
{
public:
    ~FakeSoundBackend() override { *alive = false; }

    void open(const QByteArray &bytes) override
    {
        data = bytes;
        playing = true;
        ++opens;
    }
    void pause() override { playing = false; }
    void resume() override { playing = true; }
    void close() override
    {
        playing = false;
        closed = true;
    }
    void setVolume(int value) override { volume = value; }
    qint64 length() const override { return lengthValue; }
    qint64 position() const override { return positionValue; }
    void playFromStart() override
    {
        positionValue = 0;
        playing = true;
        ++replays;
    }

    // Plays to the end of a recording of that length.
    void finish(qint64 length = 1000)
    {
        lengthValue = length;
        positionValue = length;
        playing = false;
    }

    QByteArray data;
    bool playing = false;
    bool closed = false;
    int opens = 0;
    int replays = 0;
    int volume = -1;
    qint64 lengthValue = 0;
    qint64 positionValue = 0;
    // Outlives the device, so that a test can ask after it once its player
    // has released it.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// Installs itself for its lifetime; remembers every device it made.
class FakeSoundBackendFactory
{
public:
    FakeSoundBackendFactory()
    {
        SoundBackend::install([this] {
            auto device = std::make_unique<FakeSoundBackend>();
            made.append(device.get());
            aliveFlags.append(device->alive);
            return device;
        });
    }
    ~FakeSoundBackendFactory() { SoundBackend::install({}); }

    FakeSoundBackendFactory(const FakeSoundBackendFactory &) = delete;
    FakeSoundBackendFactory &operator=(const FakeSoundBackendFactory &) = delete;

    // Whether the device made as number index still exists; read what
    // made holds only while it does.
    bool isAlive(int index) const { return index >= 0 && index < aliveFlags.size() && *aliveFlags.at(index); }

    QList<FakeSoundBackend *> made;

private:
    QList<std::shared_ptr<const bool>> aliveFlags;
};
