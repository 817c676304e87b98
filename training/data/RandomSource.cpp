/*
 * Serves the static RandomSource calls. While a fixed list is set, every thread takes its numbers
 * from that list in turn, through one position guarded by the shared mutex. Otherwise each thread
 * draws from its own generator. fix() and release() replace the list and send the position back to
 * its first entry.
 */
#include "RandomSource.h"

#include <QMutex>
#include <QRandomGenerator>

#include <limits>

namespace {

QMutex fixedMutex;
QList<int> fixedNumbers;
int fixedPosition = 0;

QRandomGenerator &threadGenerator()
{
    // Being thread_local, the generator is built and seeded the first time each thread calls, and
    // is not shared between threads.
    thread_local QRandomGenerator generator(QRandomGenerator::system()->generate());
    return generator;
}

} // namespace

int RandomSource::next()
{
    {
        QMutexLocker lock(&fixedMutex);
        if (!fixedNumbers.isEmpty()) {
            const int number = fixedNumbers.at(fixedPosition);
            // Wraps after the last entry: with three fixed numbers the positions run 0, 1, 2, 0,
            // and so on.
            fixedPosition = (fixedPosition + 1) % fixedNumbers.size();
            return number;
        }
    }
    // The bound is exclusive, so INT_MAX + 1, taken as quint32 to avoid int overflow, lets results
    // run from 0 through INT_MAX.
    return int(threadGenerator().bounded(quint32(std::numeric_limits<int>::max()) + 1));
}

int RandomSource::pickIndex(int count)
{
    if (count < 1)
        return 0;
    const int number = next();
    // A fixed negative number must still land inside the list.
    return ((number % count) + count) % count;
}

void RandomSource::fix(const QList<int> &numbers)
{
    QMutexLocker lock(&fixedMutex);
    fixedNumbers = numbers;
    fixedPosition = 0;
}

void RandomSource::release()
{
    fix({});
}
