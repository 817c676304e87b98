#pragma once

#include <QList>

// Random numbers for the data layer's picks. Each thread draws from its own
// generator, seeded once from the system's entropy the first time that
// thread draws, so a worker thread never repeats the GUI thread's sequence.
// Tests fix the numbers for every thread until they release them.
class RandomSource
{
public:
    // A non-negative number.
    static int next();
    // The index that number picks among count choices; 0 when count < 1.
    static int pickIndex(int count);

    // Every thread then draws these numbers in turn, from the first again
    // after the last; an empty list releases them.
    static void fix(const QList<int> &numbers);
    static void release();
};
