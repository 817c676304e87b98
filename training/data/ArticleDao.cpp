/*
 * Maps Article records onto table5 and builds per-user queries on top of the DaoBase helpers. Each
 * query binds its values by property name through ParamValuePair, runs with execPrepared or exec,
 * and turns result rows into new Article objects with takeRows or recordToObject. The columns f1
 * to f7 are assigned in fieldConfigs, and the queries reach them by property name through
 * column(). The queries that take a User filter on its uid and return false or an empty result for
 * a null user before any statement runs. keptOnUpdate connects findByCategory's text-less reads to
 * later updates, so those updates leave the stored text alone.
 */
#include "ArticleDao.h"

#include "Article.h"
#include "User.h"

ArticleDao::ArticleDao()
{
    // Virtual calls made during this constructor reach ArticleDao's own overrides below, which a
    // call from the base-class constructor would not.
    init();
}

QMap<QString, FieldConfig *> ArticleDao::fieldConfigs()
{
    // A fresh map with newly allocated configs is built on each call. The keys are Article's
    // Q_PROPERTY names, and the first argument is the column in table5.
    QMap<QString, FieldConfig *> map;
    map.insert(QStringLiteral("id"), new FieldConfig(QStringLiteral("id"), false, true));
    map.insert(QStringLiteral("originalId"), new FieldConfig(QStringLiteral("f1"), true, false));
    map.insert(QStringLiteral("uid"), new FieldConfig(QStringLiteral("f2"), true, false));
    map.insert(QStringLiteral("category"), new FieldConfig(QStringLiteral("f3"), true, false));
    map.insert(QStringLiteral("content"), new FieldConfig(QStringLiteral("f4"), true, false));
    map.insert(QStringLiteral("usedCount"), new FieldConfig(QStringLiteral("f5"), false, false));
    map.insert(QStringLiteral("bookmarkPosition"), new FieldConfig(QStringLiteral("f6"), true, false));
    map.insert(QStringLiteral("title"), new FieldConfig(QStringLiteral("f7"), true, false));
    return map;
}

QString ArticleDao::tableName()
{
    return QStringLiteral("table5");
}

const QMetaObject *ArticleDao::entityMetaObject()
{
    return &Article::staticMetaObject;
}

QList<int> ArticleDao::originalIds(const QString &ids)
{
    QList<int> numbers;
    // Empty parts are kept only to be dropped by the check below. For example, "3,,x,0, 5" gives
    // [3, 5]. A failed read returns 0 and false, so the zero check also removes text that is not a
    // number.
    const QStringList parts = ids.split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (const QString &part : parts) {
        // Read as a number, so that " 5" names article 5 for its questions
        // and for the article itself alike.
        bool isNumber = false;
        const int originalId = part.toInt(&isNumber, 10);
        if (isNumber && originalId != 0)
            numbers.append(originalId);
    }
    return numbers;
}

bool ArticleDao::deleteByOriginalIds(const User *user, const QString &ids)
{
    if (!user)
        return false;
    // One statement is reused for every id. The uid condition keeps other users' articles that
    // have the same server id out of reach.
    const QString sql = QStringLiteral("delete from ") + table + QStringLiteral(" where ") + column(QStringLiteral("uid"))
                      + QStringLiteral(" = ? and ") + column(QStringLiteral("originalId")) + QStringLiteral(" = ?");
    // A failing id does not stop the loop, so the other listed articles are still deleted. An ids
    // text with no usable number runs no statement and returns true.
    bool allDone = true;
    const QList<int> numbers = originalIds(ids);
    for (const int originalId : numbers) {
        ParamValuePair byUser(QStringLiteral("uid"), user->id());
        ParamValuePair byOriginal(QStringLiteral("originalId"), originalId);
        if (!execPrepared(sql, {&byUser, &byOriginal}))
            allDone = false;
    }
    return allDone;
}

bool ArticleDao::deleteByUser(const User *user)
{
    if (!user)
        return false;
    ParamValuePair byUser(QStringLiteral("uid"), user->id());
    return execPrepared(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + column(QStringLiteral("uid"))
                            + QStringLiteral(" = ?"),
                        {&byUser});
}

bool ArticleDao::hasUnusedArticles(const User *user, const QString &category)
{
    if (!user)
        return false;
    ParamValuePair byUser(QStringLiteral("uid"), user->id());
    ParamValuePair byCategory(QStringLiteral("category"), category);
    // The use count is compared with a literal 0 because it is stored plain, while uid and
    // category are bound.
    const QString sql = QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ")
                      + column(QStringLiteral("uid")) + QStringLiteral(" = ? and ") + column(QStringLiteral("category"))
                      + QStringLiteral(" = ? and ") + column(QStringLiteral("usedCount")) + QStringLiteral("=0");
    // A failed statement or a missing result row reads as no unused article. isCategoryUsedUp in
    // ArticleService turns that into used up.
    if (!execPrepared(sql, {&byUser, &byCategory}) || !next())
        return false;
    return value(0).toInt() > 0;
}

QString ArticleDao::leastUsedCondition() const
{
    // Builds the shared tail of both least-used selections. It holds four placeholders: uid and
    // category for the outer filter, then again for the subquery, so callers bind both pairs twice
    // in that order. Example: use counts 2, 1, 1 and 3 in the category select the two rows at 1.
    // With no matching row the subquery yields NULL, the equality matches nothing, and the result
    // is empty.
    const QString uidColumn = column(QStringLiteral("uid"));
    const QString categoryColumn = column(QStringLiteral("category"));
    const QString usedColumn = column(QStringLiteral("usedCount"));
    const QString minimum = QStringLiteral("select Min(") + usedColumn + QStringLiteral(") from ") + table
                          + QStringLiteral(" where ") + uidColumn + QStringLiteral(" = ? and ") + categoryColumn
                          + QStringLiteral(" = ? ");
    return QStringLiteral(" from ") + table + QStringLiteral(" where ") + uidColumn + QStringLiteral(" = ? and ")
         + categoryColumn + QStringLiteral(" = ? and ") + usedColumn + QStringLiteral(" = (") + minimum
         + QStringLiteral(") ");
}

QList<int> ArticleDao::findLeastUsedIds(const User *user, const QString &category)
{
    QList<int> ids;
    if (!user)
        return ids;
    ParamValuePair byUser(QStringLiteral("uid"), user->id());
    ParamValuePair byCategory(QStringLiteral("category"), category);
    if (!execPrepared(QStringLiteral("select id") + leastUsedCondition(), {&byUser, &byCategory, &byUser, &byCategory}))
        return ids;
    // Each row carries only the id, in column 0.
    while (next())
        ids.append(value(0).toInt());
    return ids;
}

QList<Article *> ArticleDao::findLeastUsed(const User *user, const QString &category)
{
    if (!user)
        return {};
    ParamValuePair byUser(QStringLiteral("uid"), user->id());
    ParamValuePair byCategory(QStringLiteral("category"), category);
    if (!execPrepared(QStringLiteral("select *") + leastUsedCondition(), {&byUser, &byCategory, &byUser, &byCategory}))
        return {};
    return takeRows<Article>();
}

QList<Article *> ArticleDao::findAll()
{
    // Every user's records are returned, with no uid filter.
    if (!exec(QStringLiteral("select * from ") + table))
        return {};
    return takeRows<Article>();
}

Article *ArticleDao::findById(int id)
{
    return findRecordById<Article>(id);
}

// It takes a plain uid rather than a User, so there is no null check. When several rows match,
// only the first becomes a record and the rest of the result stays unread.
Article *ArticleDao::findByOriginalId(int uid, int originalId)
{
    ParamValuePair byUser(QStringLiteral("uid"), uid);
    ParamValuePair byOriginal(QStringLiteral("originalId"), originalId);
    const QString sql = QStringLiteral("select * from ") + table + QStringLiteral(" where ") + column(QStringLiteral("uid"))
                      + QStringLiteral(" = ? and ") + column(QStringLiteral("originalId")) + QStringLiteral(" = ?");
    if (!execPrepared(sql, {&byUser, &byOriginal}))
        return nullptr;
    return next() ? recordToObject<Article>() : nullptr;
}

QList<Article *> ArticleDao::findUsed(const User *user, const QString &category)
{
    if (!user)
        return {};
    ParamValuePair byUser(QStringLiteral("uid"), user->id());
    ParamValuePair byCategory(QStringLiteral("category"), category);
    // A count above 0 means the article was read at least once. This is the complement of the
    // count in hasUnusedArticles.
    const QString sql = QStringLiteral("select * from ") + table + QStringLiteral(" where ") + column(QStringLiteral("uid"))
                      + QStringLiteral(" = ? and ") + column(QStringLiteral("category")) + QStringLiteral(" = ? and ")
                      + column(QStringLiteral("usedCount")) + QStringLiteral(">0");
    if (!execPrepared(sql, {&byUser, &byCategory}))
        return {};
    return takeRows<Article>();
}

QList<Article *> ArticleDao::findByCategory(const User *user, const QString &category, bool withContent)
{
    if (!user)
        return {};
    QString selector = QStringLiteral("select *");
    // Without content the selection lists every column except the text. id is written as is
    // because its config keeps the column name "id".
    if (!withContent) {
        const QStringList columns = {QStringLiteral("id"),
                                     column(QStringLiteral("originalId")),
                                     column(QStringLiteral("uid")),
                                     column(QStringLiteral("category")),
                                     column(QStringLiteral("usedCount")),
                                     column(QStringLiteral("bookmarkPosition")),
                                     column(QStringLiteral("title"))};
        selector = QStringLiteral("select ") + columns.join(QLatin1Char(','));
    }
    ParamValuePair byUser(QStringLiteral("uid"), user->id());
    ParamValuePair byCategory(QStringLiteral("category"), category);
    // Example order: use counts 0, 0 and 2 with ids 5, 9 and 3 come back as 9, 5, 3.
    const QString sql = selector + QStringLiteral(" from ") + table + QStringLiteral(" where ")
                      + column(QStringLiteral("uid")) + QStringLiteral(" = ? and ") + column(QStringLiteral("category"))
                      + QStringLiteral(" = ? order by ") + column(QStringLiteral("usedCount")) + QStringLiteral(" asc,")
                      + column(QStringLiteral("id")) + QStringLiteral(" desc");
    if (!execPrepared(sql, {&byUser, &byCategory}))
        return {};
    QList<Article *> articles = takeRows<Article>();
    if (!withContent) {
        // These records are marked so that keptOnUpdate asks update to keep their stored text.
        for (Article *article : articles)
            article->setContentLoaded(false);
    }
    return articles;
}

QString ArticleDao::keptOnUpdate(const QObject *entity) const
{
    const Article *article = qobject_cast<const Article *>(entity);
    // Names the property to leave out of an update. An empty string, also returned for an object
    // that is not an Article, holds nothing back.
    return article && !article->isContentLoaded() ? QStringLiteral("content") : QString();
}

void ArticleDao::markFailed(const QSqlError &error)
{
    // Only appends to the shared error list. The empty QSqlError that ArticleService passes is
    // enough, because the entry's presence is what marks the failure.
    errorList.append(error);
}
