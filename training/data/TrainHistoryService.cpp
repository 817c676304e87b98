/*
 * Carries the current user's training-history operations. Each reads CurrentUser and returns
 * empty, 0 or false when nobody is logged in. It works through a history DAO and a catalogue
 * service that it owns, and saves best-score changes through a user service. trainDataString walks
 * the catalogue to build the text sent to the server. updateBestScore folds the best stored score
 * into the user's best-score text.
 */
#include "TrainHistoryService.h"

#include "BestScoreText.h"
#include "CurrentUser.h"
#include "TrainHistory.h"
#include "TrainHistoryDao.h"
#include "TrainItem.h"
#include "TrainItemService.h"
#include "TrainScoreText.h"
#include "User.h"
#include "UserService.h"

#include <utility>

namespace {

// Catalogue names looked up by getByName to find the level-test and speed-reading nodes.
const QString levelTestName = QStringLiteral("水平测试");
const QString speedReadingName = QStringLiteral("速读训练");

// The children of a catalogue node, or nothing when the node is missing;
// found tells which.
QList<TrainItem *> childrenOf(TrainItemService &service, const QString &name, bool *found)
{
    // Only the looked-up node is freed here; the children returned belong to the caller.
    std::unique_ptr<TrainItem> node(service.getByName(name));
    *found = bool(node);
    return node ? service.getChildren(node->id()) : QList<TrainItem *>();
}

} // namespace

// Fields inside a record are split by 0x1E and records by 0x1F.
TrainHistoryService::TrainHistoryService(QObject *parent)
    : ServiceBase(parent)
    , dao(std::make_unique<TrainHistoryDao>())
    , trainItemService(std::make_unique<TrainItemService>())
    , userService(std::make_unique<UserService>())
    , recordSeparator(QChar(0x1E))
    , unitSeparator(QChar(0x1F))
{
}

TrainHistoryService::~TrainHistoryService() = default;

QString TrainHistoryService::message()
{
    return m_message;
}

bool TrainHistoryService::addTrainHistory(TrainHistory *history)
{
    if (!history) {
        m_message = QStringLiteral("无法添加训练历史！");
        return false;
    }
    // A result below 1 counts as failure.
    if (dao->insert(history) < 1) {
        m_message = QStringLiteral("训练历史添加失败！");
        return false;
    }
    m_message = QStringLiteral("训练历史添加成功！");
    return true;
}

QList<TrainHistory *> TrainHistoryService::getHistories(int trainItemId)
{
    if (!CurrentUser::isLoggedIn())
        return {};
    return dao->findByItem(CurrentUser::user->id(), trainItemId);
}

QList<TrainHistory *> TrainHistoryService::getHistoryPage(int trainItemId, int offset, int limit)
{
    if (!CurrentUser::isLoggedIn())
        return {};
    return dao->findPageByItem(CurrentUser::user->id(), trainItemId, offset, limit);
}

int TrainHistoryService::countHistories(int trainItemId)
{
    if (!CurrentUser::isLoggedIn())
        return 0;
    return dao->countOfItem(CurrentUser::user->id(), trainItemId);
}

QHash<int, int> TrainHistoryService::countsByCourse()
{
    if (!CurrentUser::isLoggedIn())
        return {};
    return dao->countByItem(CurrentUser::user->id());
}

int TrainHistoryService::levelTestCount()
{
    if (!CurrentUser::isLoggedIn())
        return 0;
    bool found = false;
    // A missing node and a node without courses both give 0.
    const QList<TrainItem *> courses = childrenOf(*trainItemService, levelTestName, &found);
    if (courses.isEmpty())
        return 0;
    const QHash<int, int> counts = countsByCourse();
    int count = 0;
    // A course with no records adds 0.
    for (const TrainItem *course : courses)
        count += counts.value(course->id());
    qDeleteAll(courses);
    return count;
}

QString TrainHistoryService::trainDataString()
{
    if (!CurrentUser::isLoggedIn())
        return QString();
    const User *user = CurrentUser::user;

    bool levelTestFound = false;
    bool speedReadingFound = false;
    const QList<TrainItem *> levelTests = childrenOf(*trainItemService, levelTestName, &levelTestFound);
    const QList<TrainItem *> exercises = childrenOf(*trainItemService, speedReadingName, &speedReadingFound);
    // Both nodes must exist; the lists are freed before returning empty text.
    if (!levelTestFound || !speedReadingFound) {
        // Half a text would be read by the server as real counts.
        qDeleteAll(levelTests);
        qDeleteAll(exercises);
        return QString();
    }

    // Every level test's records and every course's count in one pass over
    // the table (a pass for each would read the whole table each time),
    // then listed course by course, newest first within each.
    QList<int> levelTestIds;
    for (const TrainItem *course : levelTests)
        levelTestIds << course->id();
    QHash<int, int> counts;
    const QVector<TrainHistoryDao::ScoreRow> allRecords = dao->findScores(user->id(), levelTestIds, &counts);
    QHash<int, QVector<int>> recordsByCourse;
    // Groups row indexes by course; rows keep their newest-first order within each group.
    for (int i = 0; i < allRecords.size(); ++i)
        recordsByCourse[allRecords.at(i).trainItemId].append(i);
    QString levelRecords;
    const QString account = user->account();
    for (const TrainItem *course : levelTests) {
        const QVector<int> records = recordsByCourse.value(course->id());
        for (const int i : records) {
            const TrainHistoryDao::ScoreRow &record = allRecords.at(i);
            // One record reads account, 0x1E, "水平测试", 0x1E, score value, 0x1E, date, 0x1E, upload
            // flag; records are joined by 0x1F.
            if (!levelRecords.isEmpty())
                levelRecords += unitSeparator;
            levelRecords += account;
            levelRecords += recordSeparator;
            levelRecords += levelTestName;
            levelRecords += recordSeparator;
            levelRecords += QString::number(TrainScoreText::levelTestValue(record.trainScore));
            levelRecords += recordSeparator;
            levelRecords += record.trainDateTime;
            levelRecords += recordSeparator;
            levelRecords += QString::number(record.isUploaded);
        }
    }

    // Starts with the account, so every exercise group after it is preceded by 0x1E. For example:
    // account, 0x1E "3,0,1", 0x1E "2,5", and so on.
    QString courseCounts = user->account();
    for (const TrainItem *exercise : exercises) {
        const QList<TrainItem *> courses = trainItemService->getChildren(exercise->id());
        QStringList courseGroup;
        // Counts come from the single findScores pass; a course without records gives "0".
        for (const TrainItem *course : courses)
            courseGroup << QString::number(counts.value(course->id()));
        qDeleteAll(courses);
        if (!courseCounts.isEmpty())
            courseCounts += recordSeparator;
        courseCounts += courseGroup.join(QLatin1Char(','));
    }
    qDeleteAll(levelTests);
    qDeleteAll(exercises);

    // Appended in place: the records can run to megabytes, and each
    // operator+ would copy them again.
    QString text = std::move(levelRecords);
    // Two unit separators end the records part, even when it is empty. The text always ends with a
    // record separator and "0".
    text += unitSeparator;
    text += unitSeparator;
    text += courseCounts;
    text += recordSeparator;
    text += QLatin1Char('0');
    return text;
}

int TrainHistoryService::updateBestScore(int trainItemId)
{
    if (!CurrentUser::isLoggedIn())
        return 0;
    // The scores alone: a record object a row would cost more than them.
    const int best = dao->bestPlainNumber(CurrentUser::user->id(), trainItemId);
    // -1 means the user has no records of this course; the best-score text is left as it is.
    if (best < 0)
        return 0;

    User *user = CurrentUser::user;
    QString text = user->bestScore();
    bool changed = false;
    // The user is saved only when merge reports that the text changed.
    const int result = BestScoreText::merge(text, trainItemId, best, &changed);
    if (changed) {
        user->setBestScore(text);
        userService->updateUser(user);
    }
    return result;
}

bool TrainHistoryService::deleteUserHistories()
{
    if (!CurrentUser::isLoggedIn())
        return false;
    // Deletes the current user's records of every course.
    return dao->deleteByUser(CurrentUser::user);
}
