#include "ExerciseFixture.h"

#include "AppConst.h"
#include "BaseReadTrainWindow.h"
#include "SpeedLevels.h"
#include "TrainHistory.h"
#include "TrainHistoryService.h"
#include "User.h"
#include "UserService.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

ExerciseFixture::ExerciseFixture()
    : m_previousSessionLength(AppConst::sessionLength)
{
    if (!folder.isValid() || !folder.openDatabase() || !training.build())
        return;
    training.user()->setLevel(20);
    if (!UserService().updateUser(training.user()))
        return;
    initSpeedLevels();
    AppConst::sessionLength = 120000;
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
    return QTest::qWaitFor([&] { return window->size() == screenSize; });
}
