#pragma once

#include "FieldConfig.h"

#include <QMap>
#include <QObject>
#include <QString>

// A multiple-choice question of a reading-test article, stored in "table4".
// The right options come first; type is how many of them are right (0 counts
// as one).
class Question : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id READ id WRITE setId)
    Q_PROPERTY(int aId READ aId WRITE setAId)
    Q_PROPERTY(int articleOriginalId READ articleOriginalId WRITE setArticleOriginalId)
    Q_PROPERTY(int type READ type WRITE setType)
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString option1 READ option1 WRITE setOption1)
    Q_PROPERTY(QString option2 READ option2 WRITE setOption2)
    Q_PROPERTY(QString option3 READ option3 WRITE setOption3)
    Q_PROPERTY(QString option4 READ option4 WRITE setOption4)

public:
    Q_INVOKABLE Question();

    int id() const;
    void setId(int id);
    int aId() const;
    void setAId(int aId);
    int articleOriginalId() const;
    void setArticleOriginalId(int articleOriginalId);
    int type() const;
    void setType(int type);
    QString title() const;
    void setTitle(const QString &title);
    QString option1() const;
    void setOption1(const QString &option);
    QString option2() const;
    void setOption2(const QString &option);
    QString option3() const;
    void setOption3(const QString &option);
    QString option4() const;
    void setOption4(const QString &option);

    // A fresh column map at every call; the caller owns the descriptors.
    static QMap<QString, FieldConfig *> fieldConfigs();

private:
    int m_id = 0;
    int m_aId = 0;
    int m_articleOriginalId = 0;
    int m_type = 0;
    QString m_title;
    QString m_option1;
    QString m_option2;
    QString m_option3;
    QString m_option4;
};
