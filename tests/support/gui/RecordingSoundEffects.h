#pragma once

#include "SoundEffects.h"

#include <QStringList>

// Sound effects that play nothing and record what was asked for. They
// install themselves for their lifetime.
class RecordingSoundEffects : public SoundEffects
{
public:
    RecordingSoundEffects();
    ~RecordingSoundEffects() override;

    RecordingSoundEffects(const RecordingSoundEffects &) = delete;
    RecordingSoundEffects &operator=(const RecordingSoundEffects &) = delete;

    void play(const QString &alias) override;

    QStringList played() const;
    int count(const QString &alias) const;
    void clear();

private:
    QStringList m_played;
};
