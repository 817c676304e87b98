#pragma once

#include "FieldConfig.h"

#include <QMap>
#include <QObject>
#include <QString>

// One node of the training catalogue (a training kind, an exercise or a
// course), one row of "table6" pointing to its parent by id.
class TrainItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id READ id WRITE setId)
    Q_PROPERTY(int parentId READ parentId WRITE setParentId)
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QString brief READ brief WRITE setBrief)
    Q_PROPERTY(int levels READ levels WRITE setLevels)
    Q_PROPERTY(QString buttonIcon READ buttonIcon WRITE setButtonIcon)
    Q_PROPERTY(QString windowClassName READ windowClassName WRITE setWindowClassName)

public:
    Q_INVOKABLE TrainItem();

    // A fresh column map on every call; the caller owns the descriptors.
    static QMap<QString, FieldConfig *> fieldConfigs();

    int id() const;
    void setId(int id);
    int parentId() const;
    void setParentId(int parentId);
    QString name() const;
    void setName(const QString &name);
    QString brief() const;
    void setBrief(const QString &brief);
    int levels() const;
    void setLevels(int levels);
    QString buttonIcon() const;
    void setButtonIcon(const QString &buttonIcon);
    QString windowClassName() const;
    void setWindowClassName(const QString &windowClassName);

private:
    int m_id = 0;
    int m_parentId = 0;
    QString m_name;
    QString m_brief;
    int m_levels = 0;
    QString m_buttonIcon;
    QString m_windowClassName;
};
