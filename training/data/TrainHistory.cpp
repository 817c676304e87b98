/*
 * Holds one stored training run as Qt properties, so the generic data layer can read and write it
 * through its meta object. fieldConfigs() maps each property name to its column in "table7".
 */
#include "TrainHistory.h"

TrainHistory::TrainHistory() = default;

int TrainHistory::id() const
{
    return m_id;
}

void TrainHistory::setId(int id)
{
    m_id = id;
}

int TrainHistory::uid() const
{
    return m_uid;
}

void TrainHistory::setUid(int uid)
{
    m_uid = uid;
}

int TrainHistory::trainItemId() const
{
    return m_trainItemId;
}

void TrainHistory::setTrainItemId(int trainItemId)
{
    m_trainItemId = trainItemId;
}

QString TrainHistory::trainDateTime() const
{
    return m_trainDateTime;
}

void TrainHistory::setTrainDateTime(const QString &trainDateTime)
{
    m_trainDateTime = trainDateTime;
}

QString TrainHistory::trainScore() const
{
    return m_trainScore;
}

void TrainHistory::setTrainScore(const QString &trainScore)
{
    m_trainScore = trainScore;
}

// Kept as an int, 0 by default, rather than a bool.
int TrainHistory::isUploaded() const
{
    return m_isUploaded;
}

void TrainHistory::setIsUploaded(int isUploaded)
{
    m_isUploaded = isUploaded;
}

// "id" keeps its own column name; the other five properties map to f1 through f5. The two flags of
// "id" are set the other way round from the rest. Each call allocates new descriptors, which the
// caller must free.
QMap<QString, FieldConfig *> TrainHistory::fieldConfigs()
{
    QMap<QString, FieldConfig *> map;
    map.insert(QStringLiteral("id"), new FieldConfig(QStringLiteral("id"), false, true));
    map.insert(QStringLiteral("uid"), new FieldConfig(QStringLiteral("f1"), true, false));
    map.insert(QStringLiteral("trainItemId"), new FieldConfig(QStringLiteral("f2"), true, false));
    map.insert(QStringLiteral("trainDateTime"), new FieldConfig(QStringLiteral("f3"), true, false));
    map.insert(QStringLiteral("trainScore"), new FieldConfig(QStringLiteral("f4"), true, false));
    map.insert(QStringLiteral("isUploaded"), new FieldConfig(QStringLiteral("f5"), true, false));
    return map;
}
