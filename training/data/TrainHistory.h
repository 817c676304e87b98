#pragma once

#include "FieldConfig.h"

#include <QMap>
#include <QObject>
#include <QString>

// One finished run of one course by one user, stored in "table7".
class TrainHistory : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id READ id WRITE setId)
    Q_PROPERTY(int uid READ uid WRITE setUid)
    Q_PROPERTY(int trainItemId READ trainItemId WRITE setTrainItemId)
    Q_PROPERTY(QString trainDateTime READ trainDateTime WRITE setTrainDateTime)
    Q_PROPERTY(QString trainScore READ trainScore WRITE setTrainScore)
    Q_PROPERTY(int isUploaded READ isUploaded WRITE setIsUploaded)

public:
    Q_INVOKABLE TrainHistory();

    int id() const;
    void setId(int id);
    int uid() const;
    void setUid(int uid);
    int trainItemId() const;
    void setTrainItemId(int trainItemId);
    QString trainDateTime() const;
    void setTrainDateTime(const QString &trainDateTime);
    QString trainScore() const;
    void setTrainScore(const QString &trainScore);
    int isUploaded() const;
    void setIsUploaded(int isUploaded);

    // A fresh column map at every call; the caller owns the descriptors.
    static QMap<QString, FieldConfig *> fieldConfigs();

private:
    int m_id = 0;
    int m_uid = 0;
    int m_trainItemId = 0;
    QString m_trainDateTime;
    QString m_trainScore;
    int m_isUploaded = 0;
};
