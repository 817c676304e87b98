/*
 * Builds JSON fixture records and writes them out as a data folder. The anonymous-namespace
 * helpers each shape one record: a course, a question or an article. The public functions combine
 * these into courseware lists and account objects. write() then saves accounts.json,
 * coursewares.json, an empty uploads.json and one file per built-in article under articles/,
 * reporting false if any folder or file step fails.
 */
#include "WebTestData.h"

#include "TestFiles.h"

#include <QDir>
#include <QJsonDocument>

namespace WebTestData {

namespace {

// Every course gets root 1 and showAll false; only id, name and memo vary between courses.
QJsonObject course(int id, const QString &name, const QString &memo)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("root"), 1},
                       {QStringLiteral("memo"), memo}, {QStringLiteral("showAll"), false}};
}

// The options list becomes a JSON array in the given order, e.g. {"对", "错"} gives ["对", "错"].
QJsonObject question(const QString &title, int type, const QStringList &options)
{
    return QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("type"), type},
                       {QStringLiteral("options"), QJsonArray::fromStringList(options)}};
}

// The title is derived from the id, e.g. id 101 gives "第101篇". Questions default to an empty
// array, so articles 201 and 301 are written with "questions": [].
QJsonObject article(int id, const QString &category, const QString &content, const QJsonArray &questions = {})
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("category"), category},
                       {QStringLiteral("title"), QStringLiteral("第%1篇").arg(id)},
                       {QStringLiteral("content"), content}, {QStringLiteral("questions"), questions}};
}

} // namespace

QJsonArray threeCoursewares()
{
    return QJsonArray{course(1, QStringLiteral("甲课件"), QStringLiteral("甲课件的说明。")),
                      course(2, QStringLiteral("乙&丙课件"), QStringLiteral("<b>乙</b> & 丙的说明")),
                      course(3, QStringLiteral("空说明课件"), QStringLiteral("   "))};
}

// A count of zero or less gives an empty array; otherwise ids run 1..count and each name and memo
// carries its id, e.g. id 3 gives "课件3".
QJsonArray manyCoursewares(int count)
{
    QJsonArray coursewares;
    for (int id = 1; id <= count; ++id)
        coursewares.append(course(id, QStringLiteral("课件%1").arg(id), QStringLiteral("第%1个课件的说明。").arg(id)));
    return coursewares;
}

// nameCN is always set to the same fixed value here; callers can replace it, and the window test
// does so with insert().
QJsonObject account(const QString &userid, const QString &password, int level, bool needDownArticle,
                    const QString &localData)
{
    return QJsonObject{{QStringLiteral("userid"), userid},
                       {QStringLiteral("password"), password},
                       {QStringLiteral("nameCN"), QStringLiteral("服务器名")},
                       {QStringLiteral("level"), level},
                       {QStringLiteral("needDownArticle"), needDownArticle},
                       {QStringLiteral("localData"), localData}};
}

bool write(const QString &dir, const QJsonArray &coursewares, const QList<QJsonObject> &accounts)
{
    QDir folder(dir);
    // mkpath also creates dir itself if needed. "pages" is created but no file is put in it here.
    // A failure returns before any file is written.
    if (!folder.mkpath(QStringLiteral("articles")) || !folder.mkpath(QStringLiteral("pages")))
        return false;
    // Accounts are keyed by userid, so two accounts with the same userid leave only the later one
    // in accounts.json.
    QJsonObject byId;
    for (const QJsonObject &a : accounts)
        byId.insert(a.value(QStringLiteral("userid")).toString(), a);
    const QList<QJsonObject> articles{
        article(101, QStringLiteral("测试类"), QStringLiteral("测试文章一的正文。"),
                QJsonArray{question(QStringLiteral("一问一"), 1, {QStringLiteral("对"), QStringLiteral("错")}),
                           question(QStringLiteral("一问二"), 2,
                                    {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")})}),
        article(102, QStringLiteral("测试类"), QStringLiteral("测试文章二的正文。"),
                QJsonArray{question(QStringLiteral("二问一"), 1, {QStringLiteral("是"), QStringLiteral("否")})}),
        article(201, QStringLiteral("短篇类"), QStringLiteral("短篇的正文。")),
        article(301, QStringLiteral("阅读类"), QStringLiteral("阅读文章的正文。"))};
    // The && chain stops at the first failed write. Once ok is false, the article loop below also
    // skips every remaining write, so the result stays false.
    bool ok = writeFile(folder.filePath(QStringLiteral("accounts.json")), QJsonDocument(byId).toJson())
           && writeFile(folder.filePath(QStringLiteral("coursewares.json")), QJsonDocument(coursewares).toJson())
           && writeFile(folder.filePath(QStringLiteral("uploads.json")), "[]");
    for (const QJsonObject &a : articles)
        ok = ok && writeFile(folder.filePath(QStringLiteral("articles/%1.json").arg(a.value(QStringLiteral("id")).toInt())),
                             QJsonDocument(a).toJson());
    return ok;
}

} // namespace WebTestData
