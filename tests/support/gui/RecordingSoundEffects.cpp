#include "RecordingSoundEffects.h"

RecordingSoundEffects::RecordingSoundEffects()
{
    SoundEffects::install(this);
}

RecordingSoundEffects::~RecordingSoundEffects()
{
    // A newer instance installed later stays in place.
    if (SoundEffects::current() == this)
        SoundEffects::install(nullptr);
}

void RecordingSoundEffects::play(const QString &alias)
{
    m_played.append(alias);
}

QStringList RecordingSoundEffects::played() const
{
    return m_played;
}

int RecordingSoundEffects::count(const QString &alias) const
{
    // Counts exact matches, so "a" played twice gives 2.
    return m_played.count(alias);
}

void RecordingSoundEffects::clear()
{
    m_played.clear();
}
