#pragma once

#include <QString>
#include <QTimer>

// The rhythm clap of the exercises: a precise timer whose interval changes
// after every beat. It walks lists of five intervals (three long beats, two
// short), one list per rhythm level, up from level 2 to the fastest and
// back down to the slowest, each end list played twice; or, with
// varyingRhythm off, repeats level 2. A beat claps and emits signalTimeout
// only while some exercise run is in progress; otherwise it passes
// silently and the timer keeps its rhythm until stopped.
class Timer1 : public QTimer
{
    Q_OBJECT

public:
    explicit Timer1(QObject *parent = nullptr);

    // Restarts the rhythm at level 2, going up. Hides QTimer::start().
    void start();

    // Milliseconds of beat `beat` (0-4) of list `level` (0-5).
    static int intervalOf(int level, int beat);

    QString soundPath;
    int beatIndex = 0;
    int rhythmLevel = 0;
    bool goingUp = true;
    bool varyingRhythm = false;

    static constexpr int levelCount = 6;
    static constexpr int beatsPerList = 5;
    static constexpr int startLevel = 2;

signals:
    void signalTimeout();

public slots:
    void playSound();

private:
    quint64 m_startCount = 0;
};
