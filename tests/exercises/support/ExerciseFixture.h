#pragma once

#include "ManualClock.h"
#include "RecordingSoundEffects.h"
#include "ScriptedPrompter.h"
#include "TempProgramFolder.h"
#include "TrainingFixture.h"

#include <QList>
#include <QRgb>
#include <QSize>
#include <QStringList>

#include <memory>

class QTimer;
class QWidget;
class User;

// What an exercise-window test stands on: a fresh program folder with its
// database, the trainee of TrainingFixture (level 20) logged in, runs of
// 120000 ms, the speed levels, a scripted prompter, recorded sounds and a
// manual clock. Make it first in a test function (or in init()) and check
// ok(); everything is undone when it goes.
class ExerciseFixture
{
public:
    ExerciseFixture();
    ~ExerciseFixture();

    ExerciseFixture(const ExerciseFixture &) = delete;
    ExerciseFixture &operator=(const ExerciseFixture &) = delete;

    bool ok() const;
    User *user() const;
    // The stored history rows of one training item for the trainee.
    int historyCount(int trainItemId) const;

    // The score texts stored for one training item, in the order the
    // history service gives them.
    static QStringList scores(int trainItemId);
    // The user's row as stored, read back from the database.
    static std::unique_ptr<User> storedUser(int id);
    // A stored number-code list of n items, item k coded "词k", with the
    // items in `blank` left empty.
    static QString numberCodesText(int n, const QList<int> &blank = QList<int>());
    // Half a second after opening an exercise window takes the screen's size
    // and keeps it: a drill begun before that measures an area about to
    // change. Waits for that size; false if it never came.
    static bool waitForScreenSize(QWidget *window);
    // Stops a drill's timer and runs its timeout now, as if its time had come.
    static void fire(QTimer *timer);
    // The colour of the i-th picture writePictures() writes.
    static QRgb pictureColour(int i);
    // Writes the picture set of the picture drill into the program folder's
    // "resource/xztp": `good` scrambled pictures of `size`, filled with
    // pictureColour(i), then `broken` files that are no pictures, named
    // P00.png, P01.png, ... in that order. False if one could not be written.
    bool writePictures(int good, int broken = 0, const QSize &size = QSize(32, 24));

    TempProgramFolder folder;
    TrainingFixture training;
    ScriptedPrompter prompter;
    RecordingSoundEffects sounds;
    ManualClock clock;

private:
    bool m_ok = false;
    int m_previousSessionLength;
};
