/*
 * A plain value record of one question with property accessors; its fieldConfigs() tells DaoBase
 * how each property maps to a column of the question table.
 */
#include "Question.h"

// Declared Q_INVOKABLE, so the constructor is registered with the meta-object and DaoBase can
// build questions without arguments.
Question::Question() = default;

int Question::id() const
{
    return m_id;
}

void Question::setId(int id)
{
    m_id = id;
}

int Question::aId() const
{
    return m_aId;
}

void Question::setAId(int aId)
{
    m_aId = aId;
}

int Question::articleOriginalId() const
{
    return m_articleOriginalId;
}

void Question::setArticleOriginalId(int articleOriginalId)
{
    m_articleOriginalId = articleOriginalId;
}

int Question::type() const
{
    return m_type;
}

void Question::setType(int type)
{
    m_type = type;
}

QString Question::title() const
{
    return m_title;
}

void Question::setTitle(const QString &title)
{
    m_title = title;
}

QString Question::option1() const
{
    return m_option1;
}

void Question::setOption1(const QString &option)
{
    m_option1 = option;
}

QString Question::option2() const
{
    return m_option2;
}

void Question::setOption2(const QString &option)
{
    m_option2 = option;
}

QString Question::option3() const
{
    return m_option3;
}

void Question::setOption3(const QString &option)
{
    m_option3 = option;
}

QString Question::option4() const
{
    return m_option4;
}

void Question::setOption4(const QString &option)
{
    m_option4 = option;
}

QMap<QString, FieldConfig *> Question::fieldConfigs()
{
    // id is the plain key, and every other property is stored encoded. Each descriptor is a new
    // object, freed by the DAO that takes the map.
    QMap<QString, FieldConfig *> map;
    map.insert(QStringLiteral("id"), new FieldConfig(QStringLiteral("id"), false, true));
    // Properties and columns do not share an order: aId is f1, type f2, the four options f3 to f6,
    // title f7 and articleOriginalId f8.
    map.insert(QStringLiteral("aId"), new FieldConfig(QStringLiteral("f1"), true, false));
    map.insert(QStringLiteral("type"), new FieldConfig(QStringLiteral("f2"), true, false));
    map.insert(QStringLiteral("option1"), new FieldConfig(QStringLiteral("f3"), true, false));
    map.insert(QStringLiteral("option2"), new FieldConfig(QStringLiteral("f4"), true, false));
    map.insert(QStringLiteral("option3"), new FieldConfig(QStringLiteral("f5"), true, false));
    map.insert(QStringLiteral("option4"), new FieldConfig(QStringLiteral("f6"), true, false));
    map.insert(QStringLiteral("title"), new FieldConfig(QStringLiteral("f7"), true, false));
    map.insert(QStringLiteral("articleOriginalId"), new FieldConfig(QStringLiteral("f8"), true, false));
    return map;
}
