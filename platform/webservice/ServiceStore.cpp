/*
 * Keeps the service's data folder on disk and in memory: load() seeds an empty folder from the
 * built-in resources, narrows file modes, then reads the accounts, coursewares and articles into
 * public members and opens the UploadIndex, which catches up with unindexed uploads after the
 * start. Callers change accounts in memory and call save(), which writes a new upload's own
 * numbered file first and then the whole accounts file. writePrivateFile is the one write path for
 * every file, owner-only. A damage report from the index clears m_loaded, so later saves refuse
 * until load() succeeds again.
 */
#include "ServiceStore.h"

#include "UploadIndex.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Modes for every file written or narrowed here: owner read and write only.
const QFileDevice::Permissions ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                         | QFileDevice::ReadUser | QFileDevice::WriteUser;
// Folders also need the execute bit so they can be entered.
const QFileDevice::Permissions ownerFolder = ownerFile | QFileDevice::ExeOwner | QFileDevice::ExeUser;

// The only categories an article may name; fromJson rejects any other.
const QStringList categories{QStringLiteral("测试类"), QStringLiteral("阅读类"), QStringLiteral("短篇类")};

} // namespace

// Q_INIT_RESOURCE must be called outside any namespace, hence this plain static helper; seed()
// calls it before reading ":/seed".
static void initSeedResource()
{
    Q_INIT_RESOURCE(seed);
    Q_INIT_RESOURCE(seedpictures);
}

// Returns false at the first failed step; QSaveFile discards its temporary file when it is not
// committed, so the old file at path stays as it was.
bool writePrivateFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before any content is written, so the passwords never sit in a file more open than 0600.
    file.setPermissions(ownerFile);
    // A short write counts as failure, not as a smaller file.
    if (file.write(content) != content.size())
        return false;
    if (!file.commit())
        return false;
    // The commit put the file's bytes on disk and renamed it into place; the
    // rename is in the folder, which a power cut could still lose after the
    // client was told the write was done.
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder < 0)
        return false;
    const bool synced = ::fsync(folder) == 0;
    ::close(folder);
    return synced;
}

// error must not be null: it is written on every failure. The article is assigned only at the end,
// so on failure the caller's article is left untouched.
bool ServiceArticle::fromJson(const QByteArray &json, ServiceArticle &article, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // A JSON array or scalar parses without error but is still refused, hence the fallback reason.
    if (!document.isObject()) {
        *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                               : QStringLiteral("not an object");
        return false;
    }
    const QJsonObject object = document.object();
    ServiceArticle parsed;
    parsed.id = object.value(QStringLiteral("id")).toInt();
    parsed.category = object.value(QStringLiteral("category")).toString();
    parsed.title = object.value(QStringLiteral("title")).toString();
    parsed.content = object.value(QStringLiteral("content")).toString();
    // A missing "id" reads as 0 and a missing category as an empty string, so both fall into this
    // check.
    if (parsed.id <= 0 || !categories.contains(parsed.category) || parsed.content.trimmed().isEmpty()) {
        *error = QStringLiteral("id, category or content missing");
        return false;
    }
    const QJsonArray questions = object.value(QStringLiteral("questions")).toArray();
    for (const QJsonValue &value : questions) {
        const QJsonObject q = value.toObject();
        Question question;
        question.title = q.value(QStringLiteral("title")).toString();
        question.type = q.value(QStringLiteral("type")).toInt();
        for (const QJsonValue &option : q.value(QStringLiteral("options")).toArray())
            question.options.append(option.toString());
        // type counts the right options, so it must lie between 1 and the number of options: with
        // 3 options, type 2 means the first two are right and type 4 is refused.
        if (question.title.isEmpty() || question.options.size() < 2 || question.options.size() > 4
            || question.type < 1 || question.type > question.options.size()) {
            *error = QStringLiteral("a question needs a title, 2 to 4 options and 1 to that many right ones");
            return false;
        }
        parsed.questions.append(question);
    }
    article = parsed;
    return true;
}

ServiceStore::ServiceStore(const QString &dataDir)
    : m_dir(QDir(dataDir).absolutePath())
{
}

ServiceStore::~ServiceStore() = default;

QString ServiceStore::error() const
{
    return m_error;
}

QString ServiceStore::dataDir() const
{
    return m_dir;
}

QString ServiceStore::path(const QString &relative) const
{
    return QDir(m_dir).filePath(relative);
}

const ServiceArticle *ServiceStore::article(int id) const
{
    for (const ServiceArticle &a : articles) {
        if (a.id == id)
            return &a;
    }
    return nullptr;
}

// Existing files under dataDir with the same relative paths are replaced; each seed file goes
// through writePrivateFile.
bool ServiceStore::seed(const QString &dataDir, QString *error)
{
    initSeedResource();
    QDir dir(dataDir);
    if (!dir.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot make %1").arg(dataDir);
        return false;
    }
    QFile::setPermissions(dir.absolutePath(), ownerFolder);

    QDirIterator it(QStringLiteral(":/seed"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Strips the ":/seed/" prefix, so ":/seed/pages/a.html" becomes "pages/a.html" under
        // dataDir.
        const QString relative = source.mid(QStringLiteral(":/seed/").size());
        // service.json is not copied as it is: its parts become accounts.json and coursewares.json
        // below.
        if (relative == QLatin1String("service.json"))
            continue;
        const QString target = dir.filePath(relative);
        const QString folder = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(folder)) {
            *error = QStringLiteral("cannot make %1").arg(folder);
            return false;
        }
        QFile::setPermissions(folder, ownerFolder);
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly) || !writePrivateFile(target, file.readAll())) {
            *error = QStringLiteral("cannot write %1").arg(target);
            return false;
        }
    }
    // These folders exist even when the seed holds no file for them, so the service can list them.
    for (const char *folder : {"articles", "pages", "wsktImages", "update"}) {
        dir.mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(dir.filePath(QString::fromLatin1(folder)), ownerFolder);
    }

    // The seed's own coursewares and accounts become the service's files.
    QFile service(QStringLiteral(":/seed/service.json"));
    if (!service.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the built-in seed has no service.json");
        return false;
    }
    // A service.json that does not parse gives an empty object here, and so an empty accounts file
    // and an empty courseware list.
    const QJsonObject object = QJsonDocument::fromJson(service.readAll()).object();
    QJsonObject accounts;
    for (const QJsonValue &value : object.value(QStringLiteral("accounts")).toArray()) {
        QJsonObject account = value.toObject();
        // Every seeded account starts out flagged to receive articles.
        account.insert(QStringLiteral("needDownArticle"), true);
        // Accounts are keyed by userid; a later seed account with the same userid replaces the
        // earlier one.
        accounts.insert(account.value(QStringLiteral("userid")).toString(), account);
    }
    if (!writePrivateFile(dir.filePath(QStringLiteral("accounts.json")), QJsonDocument(accounts).toJson())
        || !writePrivateFile(dir.filePath(QStringLiteral("coursewares.json")),
                             QJsonDocument(object.value(QStringLiteral("coursewares")).toArray()).toJson())) {
        *error = QStringLiteral("cannot write the service files in %1").arg(dataDir);
        return false;
    }
    return true;
}

// const because only m_error, which is mutable, changes; on failure m_error names the file and,
// for a parse error, Qt's reason.
bool ServiceStore::readJson(const QString &name, QJsonDocument &document) const
{
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read %1").arg(path(name));
        return false;
    }
    QJsonParseError parseError;
    document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (document.isNull()) {
        m_error = QStringLiteral("%1 is damaged: %2").arg(path(name), parseError.errorString());
        return false;
    }
    return true;
}

bool ServiceStore::load()
{
    m_loaded = false;
    m_error.clear();
    // Drops the index of an earlier load, so uploadsKnown() holds and save() has no stale index to
    // add to if this load fails early.
    m_uploads.reset();
    const QDir dir(m_dir);
    // Hidden files count too, so a folder holding only a dot-file is not seeded over.
    if (!dir.exists() || dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!seed(m_dir, &m_error))
            return false;
    } else if (!dir.exists(QStringLiteral("accounts.json"))) {
        m_error = QStringLiteral("%1 is neither empty nor a service data folder").arg(m_dir);
        return false;
    }

    QJsonDocument document;
    if (!readJson(QStringLiteral("accounts.json"), document) || !document.isObject()) {
        // readJson sets its own message; this one only covers valid JSON of the wrong kind.
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 is damaged").arg(path(QStringLiteral("accounts.json")));
        return false;
    }
    accounts.clear();
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One account that is not an object fails the whole load rather than being skipped.
        if (!it.value().isObject()) {
            m_error = QStringLiteral("%1 is damaged").arg(path(QStringLiteral("accounts.json")));
            return false;
        }
        accounts.insert(it.key(), it.value().toObject());
    }
    if (!readJson(QStringLiteral("coursewares.json"), document) || !document.isArray()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 is damaged").arg(path(QStringLiteral("coursewares.json")));
        return false;
    }
    coursewares = document.array();
    // The uploads are not read here: the index says what is kept of them,
    // and those it lacks are read once the service runs.
    m_uploads = std::make_unique<UploadIndex>(m_dir);
    // The hook has to reach the index before open(), which may begin reading.
    m_uploads->setBeforeReading(m_beforeReadingUpload);
    if (!m_uploads->open(&m_error))
        return false;
    // New upload files are numbered from the index's next number; save() still steps past any name
    // already taken.
    m_nextUpload = m_uploads->nextNumber();
    // The index is the receiver context, so this handler goes away with the index when load()
    // resets it.
    QObject::connect(m_uploads.get(), &UploadIndex::damaged, m_uploads.get(), [this](const QString &error) {
        // Clearing m_loaded makes every later save() refuse.
        m_loaded = false;
        m_error = error;
        if (m_damaged)
            m_damaged(error);
    });

    articles.clear();
    // Sorted by name, so the articles list has the same order on every load.
    const QStringList names = QDir(path(QStringLiteral("articles")))
                                  .entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile file(path(QStringLiteral("articles/") + name));
        ServiceArticle article;
        QString why;
        // One unreadable or invalid article fails the whole load, with the file and the reason
        // from fromJson.
        if (!file.open(QIODevice::ReadOnly) || !ServiceArticle::fromJson(file.readAll(), article, &why)) {
            m_error = QStringLiteral("article %1 is damaged: %2").arg(file.fileName(), why);
            return false;
        }
        articles.append(article);
    }
    narrowModes();
    m_loaded = true;
    // m_loaded is set first, so a damage report that catchUp() raises at once clears it and is not
    // overwritten.
    m_uploads->catchUp();
    return true;
}

QList<UploadSummary> ServiceStore::uploadSummaries() const
{
    return m_uploads ? m_uploads->summaries() : QList<UploadSummary>();
}

bool ServiceStore::uploadsKnown() const
{
    // With no index (before load() or after a failed one) there is nothing to wait for, so this
    // answers true.
    return !m_uploads || m_uploads->isComplete();
}

void ServiceStore::whenUploadsKnown(std::function<void()> done)
{
    // With no index done runs at once, inside this call.
    if (m_uploads)
        m_uploads->whenComplete(std::move(done));
    else
        done();
}

void ServiceStore::setDamagedHandler(std::function<void(const QString &)> handler)
{
    m_damaged = std::move(handler);
}

void ServiceStore::setBeforeReadingUpload(std::function<void(const QString &)> hook)
{
    m_beforeReadingUpload = std::move(hook);
}

// Only the first part of trainDataString, up to the first pair of 0x1F characters, is scanned. It
// splits into records at 0x1F and each record into fields at 0x1E; a record whose second field is
// the level-test label adds its third field to levelSum. For example,
// "a\x1E水平测试\x1E42\x1Fb\x1E水平测试\x1E7" gives levelTests 2 and levelSum 49.
UploadSummary UploadSummary::of(const QJsonObject &upload)
{
    UploadSummary summary;
    summary.userid = upload.value(QStringLiteral("userid")).toString();
    summary.time = upload.value(QStringLiteral("time")).toString();
    // The level is a number or two; what a client sends beyond that would
    // be held for every upload.
    summary.speedlevel = upload.value(QStringLiteral("speedlevel")).toString().left(maxSpeedlevel);
    const QString data = upload.value(QStringLiteral("trainDataString")).toString();
    for (const QString &record : data.section(QString(2, QChar(0x1F)), 0, 0).split(QChar(0x1F), Qt::SkipEmptyParts)) {
        const QStringList fields = record.split(QChar(0x1E));
        if (fields.size() >= 3 && fields.at(1) == QStringLiteral("水平测试")) {
            ++summary.levelTests;
            // A score that is not a number adds 0 but still counts as a test.
            summary.levelSum += fields.at(2).toInt();
        }
    }
    return summary;
}

// A folder made by hand or by an older service may be open to everyone;
// it holds passwords.
void ServiceStore::narrowModes()
{
    QFile::setPermissions(m_dir, ownerFolder);
    for (const char *name : {"accounts.json", "coursewares.json", "uploads.json", "uploads.index"}) {
        const QString file = path(QString::fromLatin1(name));
        // Files that are absent are skipped, so a fresh seed without uploads.json is fine.
        if (QFileInfo(file).isFile())
            QFile::setPermissions(file, ownerFile);
    }
    // The uploads in it are narrowed by the UploadIndex's worker, after the
    // start: a call for each.
    const QString folder = path(QStringLiteral("uploads"));
    if (QFileInfo(folder).isDir())
        QFile::setPermissions(folder, ownerFolder);
}

bool ServiceStore::save(const QJsonObject &newUpload)
{
    // Refuses before load() succeeds and after the index reports damage.
    if (!m_loaded)
        return false;
    // Each upload has its own file, so that the hundredth costs what the
    // first did; numbered after the highest held, so they read back in
    // order.
    QString uploadFile;
    if (!newUpload.isEmpty()) {
        const QDir folder(path(QStringLiteral("uploads")));
        if (!folder.exists()) {
            if (!QDir().mkpath(folder.path()))
                return false;
            QFile::setPermissions(folder.path(), ownerFolder);
        }
        int n = m_nextUpload;
        // Steps past any name already on disk. With m_nextUpload 5 and 00000005.json free, the
        // file is 00000005.json and n ends at 6; if 00000005.json exists, it is 00000006.json and
        // n ends at 7.
        for (; uploadFile.isEmpty() || QFileInfo::exists(uploadFile); ++n)
            uploadFile = folder.filePath(QStringLiteral("%1.json").arg(n, 8, 10, QLatin1Char('0')));
        // Kept advanced even if the write below fails, so a failed number is not reused.
        m_nextUpload = n;
        if (!writePrivateFile(uploadFile, QJsonDocument(newUpload).toJson(QJsonDocument::Compact)))
            return false;
    }
    // The whole accounts map is written each time, not only the accounts the call changed.
    QJsonObject object;
    for (auto it = accounts.cbegin(); it != accounts.cend(); ++it)
        object.insert(it.key(), it.value());
    if (!writePrivateFile(path(QStringLiteral("accounts.json")), QJsonDocument(object).toJson())) {
        if (!uploadFile.isEmpty())
            QFile::remove(uploadFile);
        return false;
    }
    if (!newUpload.isEmpty())
        m_uploads->add(QFileInfo(uploadFile).fileName(), UploadSummary::of(newUpload));
    return true;
}
