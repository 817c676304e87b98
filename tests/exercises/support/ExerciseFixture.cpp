/*
 * Builds and tears down the environment exercise-window tests run in, and offers helpers to read
 * stored results back and to drive timers and picture files. The constructor walks a chain of
 * setup steps and stops at the first failure, so ok() is true only when every step succeeded.
 * Global settings are changed last. The destructor puts AppConst::sessionLength back to the value
 * saved before any step ran. The static readers open a fresh service per call and delete the
 * history objects it returns.
 */
#include "ExerciseFixture.h"

#include "AppConst.h"
#include "BaseReadTrainWindow.h"
#include "SpeedLevels.h"
#include "TextScrambler.h"
#include "TrainHistory.h"
#include "TrainHistoryService.h"
#include "User.h"
#include "UserService.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMetaObject>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

ExerciseFixture::ExerciseFixture()
    : m_previousSessionLength(AppConst::sessionLength)
{
    if (!folder.isValid() || !folder.openDatabase() || !training.build())
        return;
    // Stored through UserService so code that reads the user back from the database also sees
    // level 20.
    training.user()->setLevel(20);
    if (!UserService().updateUser(training.user()))
        return;
    initSpeedLevels();
    AppConst::sessionLength = 120000;
    // Cleared in both constructor and destructor so no test starts or ends with the static flag
    // still set by another.
    BaseReadTrainWindow::trainingRunning = false;
    m_ok = true;
}

ExerciseFixture::~ExerciseFixture()
{
    AppConst::sessionLength = m_previousSessionLength;
    BaseReadTrainWindow::trainingRunning = false;
}

bool ExerciseFixture::ok() const
{
    return m_ok;
}

User *ExerciseFixture::user() const
{
    return training.user();
}

QStringList ExerciseFixture::scores(int trainItemId)
{
    QStringList result;
    const QList<TrainHistory *> histories = TrainHistoryService().getHistories(trainItemId);
    for (const TrainHistory *history : histories)
        result.append(history->trainScore());
    // The service's objects are deleted here once their texts have been copied.
    qDeleteAll(histories);
    return result;
}

std::unique_ptr<User> ExerciseFixture::storedUser(int id)
{
    return std::unique_ptr<User>(UserService().getUserById(id));
}

QString ExerciseFixture::numberCodesText(int n, const QList<int> &blank)
{
    QStringList items;
    // E.g. n=3 with blank {1} gives 词0, an empty item and 词2, joined by the 0x1E character.
    for (int k = 0; k < n; ++k)
        items.append(blank.contains(k) ? QString() : QStringLiteral("词%1").arg(k));
    return items.join(QChar(0x1E));
}

int ExerciseFixture::historyCount(int trainItemId) const
{
    const QList<TrainHistory *> histories = TrainHistoryService().getHistories(trainItemId);
    const int count = histories.size();
    qDeleteAll(histories);
    return count;
}

bool ExerciseFixture::waitForScreenSize(QWidget *window)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return false;
    const QSize screenSize = screens.first()->availableGeometry().size();
    // Polls with QTest::qWaitFor's default timeout; the lambda holds `window` by reference, so the
    // window must stay alive while it waits.
    return QTest::qWaitFor([&] { return window->size() == screenSize; });
}

void ExerciseFixture::fire(QTimer *timer)
{
    // Stopped first so the real timer does not fire again on its own; invoking the signal by name
    // then runs its connected slots now.
    timer->stop();
    QMetaObject::invokeMethod(timer, "timeout");
}

QRgb ExerciseFixture::pictureColour(int i)
{
    // E.g. i=2 gives red 20, green 241 and blue 106; the mask drops the alpha byte qRgb sets, so
    // only the colour bits remain.
    return qRgb(10 * i, 255 - 7 * i, (i * 53) % 256) & 0xFFFFFF;
}

bool ExerciseFixture::writePictures(int good, int broken, const QSize &size)
{
    const QDir pictures(folder.filePath(QStringLiteral("resource/xztp")));
    if (!QDir().mkpath(pictures.path()))
        return false;
    const TextScrambler scrambler;
    for (int i = 0; i < good + broken; ++i) {
        QByteArray bytes;
        if (i < good) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(pictureColour(i));
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (!image.save(&buffer, "PNG"))
                return false;
        } else {
            bytes = "this is no picture";
        }
        // Zero-padded to two digits: i=3 gives P03.png.
        QFile file(pictures.filePath(QStringLiteral("P%1.png").arg(i, 2, 10, QLatin1Char('0'))));
        // A failed open or short write returns at once, leaving the files already written in
        // place.
        if (!file.open(QIODevice::WriteOnly) || file.write(scrambler.xorBytes(bytes)) != bytes.size())
            return false;
    }
    return true;
}
