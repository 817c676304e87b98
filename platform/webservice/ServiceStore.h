#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One article of the service as the seed holds it.
struct ServiceArticle
{
    struct Question
    {
        QString title;
        int type = 1; // how many options are right; the right ones come first
        QStringList options;
    };

    int id = 0;
    QString category;
    QString title;
    QString content;
    QList<Question> questions;

    // Reads one seed article; on failure returns false with the reason.
    static bool fromJson(const QByteArray &json, ServiceArticle &article, QString *error);
};

// The data folder of the stand-in service:
//   accounts.json     the accounts and what each has been given
//   coursewares.json  the coursewares
//   uploads.json      every upload received
//   articles/*.json   the articles (seed format)
//   pages/*.html      feedback, thanks, site and forum pages
//   wsktImages/       the exercise pictures
//   update/           the files the update list names
// An empty or missing folder is first filled from the seed built into the
// service (folder 0700, files 0600). A damaged file is reported and never
// overwritten: load() fails and save() refuses.
class ServiceStore
{
public:
    explicit ServiceStore(const QString &dataDir);

    // Seeds an empty folder, then reads it. False with error() on failure.
    bool load();
    QString error() const;
    QString dataDir() const;
    QString path(const QString &relative) const;

    QMap<QString, QJsonObject> accounts;
    QJsonArray coursewares;
    QJsonArray uploads;
    QList<ServiceArticle> articles;

    const ServiceArticle *article(int id) const;

    // Writes the accounts and the uploads back (QSaveFile, 0600).
    bool save();

    // The built-in seed written into an empty folder.
    static bool seed(const QString &dataDir, QString *error);

private:
    bool readJson(const QString &name, QJsonDocument &document);

    QString m_dir;
    QString m_error;
    bool m_loaded = false;
};

// Writes a file through QSaveFile, owner read/write only.
bool writePrivateFile(const QString &path, const QByteArray &content);
