/*
 * Hands DaoBase the question table, column map and meta-object, and adds selections and deletion
 * of the questions of one article.
 */
#include "QuestionDao.h"

#include "Article.h"
#include "Question.h"

QuestionDao::QuestionDao()
{
    // Runs init() once the overrides can be reached; every query below relies on the map and table
    // it sets.
    init();
}

QMap<QString, FieldConfig *> QuestionDao::fieldConfigs()
{
    return Question::fieldConfigs();
}

QString QuestionDao::tableName()
{
    return QStringLiteral("table4");
}

const QMetaObject *QuestionDao::entityMetaObject()
{
    return &Question::staticMetaObject;
}

bool QuestionDao::deleteByArticleId(const Article *article)
{
    if (!article)
        return false;
    // aId is an encoded column, so execPrepared binds the encoded text of the article's id, the
    // form in which it was stored.
    ParamValuePair byArticle(QStringLiteral("aId"), article->id());
    return execPrepared(QStringLiteral("delete from ") + table + QStringLiteral(" where ")
                            + column(QStringLiteral("aId")) + QStringLiteral(" = ?"),
                        {&byArticle});
}

QList<Question *> QuestionDao::findByArticleId(const Article *article)
{
    if (!article)
        return {};
    ParamValuePair byArticle(QStringLiteral("aId"), article->id());
    if (!execPrepared(QStringLiteral("select * from ") + table + QStringLiteral(" where ")
                          + column(QStringLiteral("aId")) + QStringLiteral(" = ?"),
                      {&byArticle}))
        return {};
    return takeRows<Question>();
}

QList<Question *> QuestionDao::findAll()
{
    // An unprepared statement: nothing is bound, so nothing passes through the encoder.
    if (!exec(QStringLiteral("select * from ") + table))
        return {};
    return takeRows<Question>();
}

Question *QuestionDao::findById(int id)
{
    return findRecordById<Question>(id);
}
