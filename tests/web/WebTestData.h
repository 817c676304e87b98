#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// A small data folder for the local web service, written before it starts:
// three coursewares (one with a blank description, one with "&" in its name
// and markup in its description), a few accounts and four short articles,
// two of them test articles with questions (server ids 101, 102, 201, 301).
namespace WebTestData {

QJsonArray threeCoursewares();
// "课件1" .. "课件<count>", ids 1 .. count, each with a description.
QJsonArray manyCoursewares(int count);
QJsonObject account(const QString &userid, const QString &password, int level, bool needDownArticle,
                    const QString &localData = QString());
// Writes the folder; every account in `accounts` replaces the defaults.
bool write(const QString &dir, const QJsonArray &coursewares, const QList<QJsonObject> &accounts);

} // namespace WebTestData
