#pragma once

#include "DaoBase.h"

#include <QList>

class Article;
class Question;

// Data access of the questions in "table4". Questions find their article by
// its local id (aId).
class QuestionDao : public DaoBase
{
public:
    QuestionDao();

    bool deleteByArticleId(const Article *article);
    // The caller owns the records of these selections.
    QList<Question *> findByArticleId(const Article *article);
    QList<Question *> findAll();
    Question *findById(int id);

protected:
    QMap<QString, FieldConfig *> fieldConfigs() override;
    QString tableName() override;
    const QMetaObject *entityMetaObject() override;
};
