#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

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

// What the statistics page shows of one upload: a few words, where the
// upload itself is a training record of up to a megabyte or two.
struct UploadSummary
{
    QString userid;
    QString time;
    QString speedlevel;
    int levelTests = 0; // level tests in its training data
    int levelSum = 0;   // their scores added up

    static UploadSummary of(const QJsonObject &upload);
    static constexpr int maxSpeedlevel = 64;
};

// The data folder of the stand-in service:
//   accounts.json     the accounts and what each has been given
//   coursewares.json  the coursewares
//   uploads/*.json    every upload received, one file each, in order
//                     (older folders: uploads.json, all in one, read first)
//   articles/*.json   the articles (seed format)
//   pages/*.html      feedback, thanks, site and forum pages
//   wsktImages/       the exercise pictures
//   update/           the files the update list names
// An empty or missing folder is first filled from the seed built into the
// service (folder 0700, files 0600); an existing folder is narrowed to
// those modes when it is loaded. A damaged file is reported and never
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
    QList<ServiceArticle> articles;

    // Every upload, oldest first, read from the folder one at a time: the
    // service keeps none in memory, only its summary. False when one cannot
    // be read.
    bool readUploads(const std::function<void(const QJsonObject &)> &each) const;
    QList<UploadSummary> uploadSummaries;

    const ServiceArticle *article(int id) const;

    // Writes the accounts back (QSaveFile, 0600), after a new upload when
    // one is given: its own file, which stays only when the accounts were
    // written too, and only then does it count as received. On false nothing of
    // it is stored; the caller puts back what it changed in accounts.
    bool save(const QJsonObject &newUpload = QJsonObject());

    // The built-in seed written into an empty folder.
    static bool seed(const QString &dataDir, QString *error);

private:
    bool readJson(const QString &name, QJsonDocument &document) const;
    bool checkUploads();
    void narrowModes();

    QString m_dir;
    mutable QString m_error;
    bool m_loaded = false;
    // The number the next upload's file takes.
    int m_nextUpload = 1;
};

// Writes a file through QSaveFile, owner read/write only.
bool writePrivateFile(const QString &path, const QByteArray &content);
