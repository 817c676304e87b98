#pragma once

#include <QString>
#include <QtGlobal>

// Scenes must come out the same on every machine and Qt version, so they use
// their own hash and generator rather than qHash or the global random source.
class SceneRandom
{
public:
    explicit SceneRandom(const QString &word)
    {
        quint64 h = 14695981039346656037ULL;
        for (const char c : word.toUtf8()) {
            h ^= quint8(c);
            h *= 1099511628211ULL;
        }
        m_state = h;
    }
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi).
    qreal real(qreal lo, qreal hi) { return lo + (hi - lo) * qreal(next() >> 11) / qreal(1ULL << 53); }
    int integer(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    bool chance(qreal p) { return real(0, 1) < p; }

private:
    quint64 m_state;
};
