#pragma once

#include <QObject>
#include <QString>

// A reading text of one user, stored in "table5": downloaded material
// ("测试类", "短篇类", "阅读类") or the user's own ("自选类").
class Article : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id READ id WRITE setId)
    Q_PROPERTY(int originalId READ originalId WRITE setOriginalId)
    Q_PROPERTY(int uid READ uid WRITE setUid)
    Q_PROPERTY(QString category READ category WRITE setCategory)
    Q_PROPERTY(QString content READ content WRITE setContent)
    Q_PROPERTY(int usedCount READ usedCount WRITE setUsedCount)
    Q_PROPERTY(int bookmarkPosition READ bookmarkPosition WRITE setBookmarkPosition)
    Q_PROPERTY(QString title READ title WRITE setTitle)

public:
    Q_INVOKABLE Article();

    int id() const;
    void setId(int id);
    int originalId() const;
    void setOriginalId(int originalId);
    int uid() const;
    void setUid(int uid);
    QString category() const;
    void setCategory(const QString &category);
    QString content() const;
    void setContent(const QString &content);
    int usedCount() const;
    void setUsedCount(int usedCount);
    int bookmarkPosition() const;
    void setBookmarkPosition(int bookmarkPosition);
    QString title() const;
    void setTitle(const QString &title);

    // False for a record read without its text and whose text nobody has set
    // since: writing it back must leave the stored text alone.
    bool isContentLoaded() const;
    void setContentLoaded(bool loaded);

private:
    int m_id = 0;
    int m_originalId = 0;
    int m_uid = 0;
    QString m_category;
    QString m_content;
    int m_usedCount = 0;
    int m_bookmarkPosition = 0;
    QString m_title;
    bool m_contentLoaded = true;
};
