#include "DeviceSoundEffects.h"

#include "WavSound.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QDebug>
#include <QFile>

const QString DeviceSoundEffects::tickSound = QStringLiteral(":/sounds/ta");
const QString DeviceSoundEffects::clapSound = QStringLiteral(":/sounds/pai");
const QString DeviceSoundEffects::rightSound = QStringLiteral(":/sounds/anwserOK");
const QString DeviceSoundEffects::wrongSound = QStringLiteral(":/sounds/anwserError");

// One decoded sound and the output that plays it from memory. The buffer
// outlives the output that reads it.
struct DeviceSoundEffects::Effect
{
    QByteArray samples;
    QBuffer buffer;
    std::unique_ptr<QAudioOutput> output;
};

namespace {

// Ends what an output plays at once, dropping what it still holds instead
// of letting it drain first, so that nothing waits for the device.
void silence(QAudioOutput &output)
{
    output.reset();
    output.stop();
}

} // namespace

DeviceSoundEffects::DeviceSoundEffects()
    : DeviceSoundEffects(QAudioDeviceInfo::defaultOutputDevice())
{
}

DeviceSoundEffects::DeviceSoundEffects(const QAudioDeviceInfo &device)
    : m_device(device)
{
    for (const QString &alias : {tickSound, clapSound, rightSound, wrongSound})
        effect(alias);
}

DeviceSoundEffects::~DeviceSoundEffects()
{
    for (auto &named : m_effects) {
        if (named.second->output)
            silence(*named.second->output);
    }
}

void DeviceSoundEffects::play(const QString &alias)
{
    Effect &sound = effect(alias);
    if (!sound.output)
        return;
    // A sound named again while it plays starts over, as a new beat must.
    silence(*sound.output);
    sound.buffer.seek(0);
    sound.output->start(&sound.buffer);
}

DeviceSoundEffects::Effect &DeviceSoundEffects::effect(const QString &alias)
{
    auto found = m_effects.find(alias);
    if (found != m_effects.end())
        return *found->second;
    auto made = std::make_unique<Effect>();
    QFile file(alias);
    QString error;
    const WavSound sound =
        file.open(QIODevice::ReadOnly) ? WavSound::decode(file.readAll(), &error) : WavSound();
    if (!file.isOpen())
        error = file.errorString();
    if (sound.isNull()) {
        // Named once and kept silent, so the warning is not repeated at
        // every beat.
        qWarning().noquote() << "sound not played:" << alias << error;
    } else {
        made->samples = sound.samples();
        made->buffer.setData(made->samples);
        made->buffer.open(QIODevice::ReadOnly);
        made->output = std::make_unique<QAudioOutput>(m_device, sound.format());
    }
    Effect &kept = *made;
    m_effects.emplace(alias, std::move(made));
    return kept;
}
