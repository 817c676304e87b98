#pragma once

#include "DaoBase.h"

#include <QList>

class Article;
class User;

// Data access of the articles in "table5". Only "id" and the use count are
// stored plain; every other criterion compares encoded texts for equality.
class ArticleDao : public DaoBase
{
public:
    ArticleDao();

    // The server ids listed in ids (comma-separated, each part read as a
    // decimal number), in order. Empty parts, other text and "0" are left
    // out: the user's own articles carry the server id 0.
    static QList<int> originalIds(const QString &ids);
    // Deletes the user's articles whose server id is listed, as read by
    // originalIds(). False when a statement failed.
    bool deleteByOriginalIds(const User *user, const QString &ids);
    // Every article of the user, own articles included; questions stay.
    bool deleteByUser(const User *user);
    bool hasUnusedArticles(const User *user, const QString &category);
    // The user's articles of the category at the category's lowest use count,
    // in the order the database yields them.
    QList<int> findLeastUsedIds(const User *user, const QString &category);
    QList<Article *> findLeastUsed(const User *user, const QString &category);

    // The caller owns the records of these selections.
    QList<Article *> findAll();
    Article *findById(int id);
    Article *findByOriginalId(int uid, int originalId);
    QList<Article *> findUsed(const User *user, const QString &category);
    // Least used first, then highest id first. Without content the records
    // carry every field but the text, and are marked as such.
    QList<Article *> findByCategory(const User *user, const QString &category, bool withContent);

    // Lets a caller that runs statements elsewhere inside this object's
    // transaction make it roll back at its end.
    void markFailed(const QSqlError &error);

protected:
    QMap<QString, FieldConfig *> fieldConfigs() override;
    QString tableName() override;
    const QMetaObject *entityMetaObject() override;
    // A record read without its text keeps the stored text.
    QString keptOnUpdate(const QObject *entity) const override;

private:
    QString leastUsedCondition() const;
};
