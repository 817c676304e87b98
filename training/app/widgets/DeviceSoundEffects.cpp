#include "DeviceSoundEffects.h"

#include <QSoundEffect>
#include <QUrl>

const QString DeviceSoundEffects::tickSound = QStringLiteral(":/sounds/ta");
const QString DeviceSoundEffects::clapSound = QStringLiteral(":/sounds/pai");

DeviceSoundEffects::DeviceSoundEffects()
{
    effect(tickSound);
    effect(clapSound);
}

DeviceSoundEffects::~DeviceSoundEffects() = default;

void DeviceSoundEffects::play(const QString &alias)
{
    effect(alias)->play();
}

QSoundEffect *DeviceSoundEffects::effect(const QString &alias)
{
    auto found = m_effects.find(alias);
    if (found != m_effects.end())
        return found->second.get();
    auto sound = std::make_unique<QSoundEffect>();
    // A resource path becomes a "qrc:" address; a file path a local one.
    sound->setSource(alias.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + alias)
                                                        : QUrl::fromLocalFile(alias));
    QSoundEffect *made = sound.get();
    m_effects.emplace(alias, std::move(sound));
    return made;
}
