#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class UploadIndex;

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
//   uploads.index     what the service keeps of each upload (UploadIndex):
//                     the uploads themselves are not read at the start
//   articles/*.json   the articles (seed format)
//   pages/*.html      feedback, thanks, site and forum pages
//   wsktImages/       the exercise pictures
//   update/           the files the update list names
// An empty or missing folder is first filled from the seed built into the
// service (folder 0700, files 0600); an existing folder is narrowed to
// those modes when it is loaded. A damaged file is reported and never
// overwritten: load() fails and save() refuses. An upload the index did
// not hold is read after the start, so a damaged one is found then: from
// that moment save() refuses, and the damaged handler is told.
class ServiceStore
{
public:
    explicit ServiceStore(const QString &dataDir);
    ~ServiceStore();

    // Seeds an empty folder, then reads it. False with error() on failure.
    bool load();
    QString error() const;
    QString dataDir() const;
    QString path(const QString &relative) const;

    QMap<QString, QJsonObject> accounts;
    QJsonArray coursewares;
    QList<ServiceArticle> articles;

    // Every upload's summary, oldest first: the service keeps no upload in
    // memory. Whole once uploadsKnown(); until then, those the index held
    // and those received since.
    QList<UploadSummary> uploadSummaries() const;
    bool uploadsKnown() const;
    // Called on the event loop once every upload's summary is known (or an
    // upload was found damaged); at once when that is so already.
    void whenUploadsKnown(std::function<void()> done);
    // Called on the event loop when an upload read after the start is
    // found damaged, with the error.
    void setDamagedHandler(std::function<void(const QString &)> handler);
    // For tests: called on a worker with an upload's path in the folder
    // before it is read. Set before load().
    void setBeforeReadingUpload(std::function<void(const QString &)> hook);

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
    void narrowModes();

    QString m_dir;
    mutable QString m_error;
    bool m_loaded = false;
    // The number the next upload's file takes.
    int m_nextUpload = 1;
    std::unique_ptr<UploadIndex> m_uploads;
    std::function<void(const QString &)> m_damaged;
    std::function<void(const QString &)> m_beforeReadingUpload;
};

// Writes a file through QSaveFile, owner read/write only.
bool writePrivateFile(const QString &path, const QByteArray &content);
