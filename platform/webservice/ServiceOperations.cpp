/*
 * Answers the trainer's eight web-service operations against a ServiceStore, each returning a
 * resultXml text whose success and tip fields tell the client how it went. handleEnciphered
 * decodes the keyed arguments with m_scrambler and passes them to handle, which applies the test
 * hooks (recording, one-shot refusals and empty answers) and then calls the operation's method.
 * Each operation first finds the account by user id and password and edits its JSON object inside
 * m_store.accounts in place. Operations that change data end in stored, which saves the store and,
 * on failure, puts the accounts back to the copy handle took before the call. package builds the
 * article download shared by the download and upload operations, and records in the account which
 * articles it holds and which it has been given.
 */
#include "ServiceOperations.h"

#include "PasswordRule.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QSet>

namespace {

// The tip returned whenever the account lookup fails, whether the user id is unknown or the
// password does not match.
const QString rejected = QStringLiteral("帐号或密码错误！");
const QChar recordSeparator(0x1E);
const QChar unitSeparator(0x1F);

// Text for the inside of an element. Control characters (the record and
// unit separators of the settings and training texts, a carriage return)
// go out as character references: a plain XML writer would drop them and
// a parser would fold "\r\n".
void appendEscaped(QString &out, const QString &text)
{
    // Escapes one character at a time into the caller's string. For example "a<b\r" becomes
    // "a&lt;b&#13;", while a newline or a tab stays as it is.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else if (u < 0x20 && u != '\n' && u != '\t')
            out += QStringLiteral("&#%1;").arg(u);
        else
            out += c;
    }
}

// Builds XML by appending to one string. It does not check nesting, so each open must be matched
// by a close with the same name, in order.
class Result
{
public:
    // Written in place: a field may be megabytes (an account's local data),
    // and each joined piece would be a copy of it.
    void field(const QString &name, const QString &value)
    {
        open(name);
        appendEscaped(m_text, value);
        close(name);
    }
    void open(const QString &name)
    {
        m_text += QLatin1Char('<');
        m_text += name;
        m_text += QLatin1Char('>');
    }
    void close(const QString &name)
    {
        m_text += QLatin1String("</");
        m_text += name;
        m_text += QLatin1Char('>');
    }
    // Appends text that is already XML, unescaped: used for a data set or upgrade block that
    // another Result built.
    void raw(const QString &xml) { m_text += xml; }
    QString text() const { return m_text; }

private:
    QString m_text;
};

// A failed result: success FALSE and the tip, with no data set.
QString failure(const QString &tip)
{
    Result r;
    r.open(QStringLiteral("resultXml"));
    r.field(QStringLiteral("success"), QStringLiteral("FALSE"));
    r.field(QStringLiteral("tip"), tip);
    r.close(QStringLiteral("resultXml"));
    return r.text();
}

// A successful result. A null dataSet leaves out NewDataSet entirely. An empty but non-null one
// (as in answerEmptyNext) gives an empty NewDataSet element.
QString success(const QString &dataSet, const QString &tip = QString())
{
    Result r;
    r.open(QStringLiteral("resultXml"));
    r.field(QStringLiteral("success"), QStringLiteral("TRUE"));
    r.field(QStringLiteral("tip"), tip);
    if (!dataSet.isNull()) {
        r.open(QStringLiteral("NewDataSet"));
        r.raw(dataSet);
        r.close(QStringLiteral("NewDataSet"));
    }
    r.close(QStringLiteral("resultXml"));
    return r.text();
}

// Sorts an article category into the three package kinds. Any category other than the two named
// ones counts as "short".
QString kindOf(const QString &category)
{
    if (category == QStringLiteral("测试类"))
        return QStringLiteral("test");
    if (category == QStringLiteral("阅读类"))
        return QStringLiteral("read");
    return QStringLiteral("short");
}

// Reads a JSON array of ids from the account. A missing value gives an empty list, and non-numeric
// entries become 0.
QList<int> idList(const QJsonValue &value)
{
    QList<int> ids;
    for (const QJsonValue &v : value.toArray())
        ids.append(v.toInt());
    return ids;
}

QJsonArray idArray(const QList<int> &ids)
{
    QJsonArray array;
    for (int id : ids)
        array.append(id);
    return array;
}

// "3,7" from a client's list; anything that is not a positive number is no id.
QList<int> parseIds(const QString &text)
{
    QList<int> ids;
    // Example: " 3,7,x,3,-1" gives [3, 7]. The spaces are trimmed, "x" and "-1" are not positive
    // numbers, and the second 3 is a duplicate.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok && id > 0 && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

// The trainer deletes every article of the user, its own chosen ones too,
// when all three lists are empty; "0" names no article and deletes nothing.
QString joinIds(const QList<int> &ids)
{
    // Example: [3, 7] gives "3,7", and an empty list gives "0".
    if (ids.isEmpty())
        return QStringLiteral("0");
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

// The averages of the level tests in a training-data text: its first part,
// records joined by U+001F, fields by U+001E, the second field "水平测试".
QList<int> levelTestAverages(const QString &trainData)
{
    QList<int> averages;
    // Only the text before the first pair of U+001F counts. Example: "a␞L␞85␟b␞L␞72␟␟rest", with L
    // the level-test name, gives [85, 72].
    const QString first = trainData.section(QString(2, unitSeparator), 0, 0);
    for (const QString &record : first.split(unitSeparator, Qt::SkipEmptyParts)) {
        const QStringList fields = record.split(recordSeparator);
        bool ok = false;
        const int average = fields.value(2).toInt(&ok);
        // A record counts only if it has at least three fields, its second field is the level-test
        // name, and its third field is a number.
        if (fields.size() >= 3 && fields.at(1) == QStringLiteral("水平测试") && ok)
            averages.append(average);
    }
    return averages;
}

} // namespace

ServiceOperations::ServiceOperations(ServiceStore &store, const QString &origin)
    : m_store(store)
    , m_origin(origin)
{
}

// The one list of operation names. handle and handleEnciphered return false for any other name, so
// the server can answer it some other way.
const QStringList &ServiceOperations::operations()
{
    static const QStringList names{
        QStringLiteral("CheckAndGetDictInfoToXml"),     QStringLiteral("CheckUserAccountIsExistedToXml"),
        QStringLiteral("DownLoadArticleToXml"),         QStringLiteral("ReceiveUpLoadDataToXml"),
        QStringLiteral("ChangePasswordToXml"),          QStringLiteral("SubmitPasswordProtectionToXml"),
        QStringLiteral("SubmitAccountOtherInfoToXml"), QStringLiteral("GetWsktImagesListToXml")};
    return names;
}

// Test hook: while on, every call that reaches the dispatch in handle is kept with its decoded
// arguments.
void ServiceOperations::setRecording(bool on)
{
    m_recording = on;
}

QList<ServiceOperations::Call> ServiceOperations::calls() const
{
    return m_calls;
}

void ServiceOperations::clearCalls()
{
    m_calls.clear();
}

// Test hook: the next call of this operation fails with this tip, and only that one call, because
// handle takes the entry out.
void ServiceOperations::refuseNext(const QString &operation, const QString &tip)
{
    m_refusals.insert(operation, tip);
}

// Test hook: the next call of this operation succeeds with an empty data set, once.
void ServiceOperations::answerEmptyNext(const QString &operation)
{
    m_empties.insert(operation);
}

// The score checkUserAccount reports for this user. Users with no entry report 0.
void ServiceOperations::setDuplicateUploadScore(const QString &userid, int value)
{
    m_duplicates.insert(userid, value);
}

bool ServiceOperations::handle(const QString &operation, QMap<QString, QString> arguments, QString &resultXml)
{
    // Hooks and recording come before the account check, so a refused or emptied call needs no
    // valid account.
    if (!operations().contains(operation))
        return false;
    if (m_recording)
        m_calls.append({operation, arguments});
    if (m_refusals.contains(operation)) {
        resultXml = failure(m_refusals.take(operation));
        return true;
    }
    if (m_empties.remove(operation)) {
        resultXml = success(QStringLiteral(""));
        return true;
    }
    // Only a call that may save keeps the accounts as they were, to put
    // back when the save fails. The copy shares the table until an account
    // is looked up, which then copies every account: a cost that a call
    // which only reads must not pay.
    const bool saves = operation != QLatin1String("CheckAndGetDictInfoToXml")
                    && operation != QLatin1String("CheckUserAccountIsExistedToXml")
                    && operation != QLatin1String("GetWsktImagesListToXml");
    // Must happen before the operation edits the account in place, because stored restores exactly
    // this copy.
    if (saves)
        m_accountsBefore = m_store.accounts;
    if (operation == QLatin1String("CheckAndGetDictInfoToXml"))
        resultXml = checkAndGetDictInfo(arguments);
    else if (operation == QLatin1String("CheckUserAccountIsExistedToXml"))
        resultXml = checkUserAccount(arguments);
    else if (operation == QLatin1String("DownLoadArticleToXml"))
        resultXml = downLoadArticle(arguments);
    else if (operation == QLatin1String("ReceiveUpLoadDataToXml"))
        resultXml = receiveUpLoadData(std::move(arguments));
    else if (operation == QLatin1String("ChangePasswordToXml"))
        resultXml = changePassword(arguments);
    else if (operation == QLatin1String("SubmitPasswordProtectionToXml"))
        resultXml = submitPasswordProtection(arguments);
    else if (operation == QLatin1String("SubmitAccountOtherInfoToXml"))
        resultXml = submitAccountOtherInfo(arguments);
    else
        resultXml = getWsktImagesList(arguments);
    // Releasing the copy right away keeps the accounts' table shared by only one holder between
    // calls.
    m_accountsBefore.clear();
    return true;
}

bool ServiceOperations::handleEnciphered(const QString &operation, QMap<QString, QString> enciphered, QString &resultXml)
{
    if (!operations().contains(operation))
        return false;
    // Every operation first looks up the account. The test hooks see each
    // call whole, so with them the call goes the long way.
    if (!m_recording && !m_refusals.contains(operation) && !m_empties.contains(operation)) {
        // Only the change-password operation carries its password under "oldpwd". Every other
        // operation uses "userpwd".
        const QString key = operation == QLatin1String("ChangePasswordToXml") ? QStringLiteral("oldpwd")
                                                                              : QStringLiteral("userpwd");
        QMap<QString, QString> credentials;
        credentials.insert(QStringLiteral("userid"), m_scrambler.decodeWithKey(enciphered.value(QStringLiteral("userid"))));
        credentials.insert(key, m_scrambler.decodeWithKey(enciphered.value(key)));
        // A failed check here returns before the other arguments, such as an upload's large texts,
        // are decoded at all. handle still looks the account up again when the check passes.
        if (!account(credentials, key)) {
            resultXml = failure(rejected);
            return true;
        }
    }
    // Each enciphered text goes as soon as it is read: an upload's is twice
    // the size of its body, and would otherwise be held through the
    // operation and its save.
    QMap<QString, QString> arguments;
    for (auto it = enciphered.begin(); it != enciphered.end(); ++it) {
        arguments.insert(it.key(), m_scrambler.decodeWithKey(it.value()));
        it.value() = QString();
    }
    // Passing the arguments by move lets receiveUpLoadData take its large texts out without
    // copying them.
    return handle(operation, std::move(arguments), resultXml);
}

QJsonObject *ServiceOperations::account(const QMap<QString, QString> &args, const QString &passwordKey)
{
    // The user id is trimmed before the lookup, but the password is compared exactly, without
    // trimming.
    const QString userid = args.value(QStringLiteral("userid")).trimmed();
    auto it = m_store.accounts.find(userid);
    if (userid.isEmpty() || it == m_store.accounts.end())
        return nullptr;
    const QString password = it->value(QStringLiteral("password")).toString();
    // An account with an empty stored password never matches, even when the client sends an empty
    // password too.
    if (password.isEmpty() || args.value(passwordKey) != password)
        return nullptr;
    return &it.value();
}

QString ServiceOperations::stored(const QString &resultXml, const QJsonObject &newUpload)
{
    // On success the result is returned unchanged. newUpload is given to the store's save along
    // with the accounts.
    if (m_store.save(newUpload))
        return resultXml;
    // What the client is told failed must not hold until the next restart,
    // nor be written by the next save.
    m_store.accounts = m_accountsBefore;
    return failure(QStringLiteral("服务器保存数据失败，请稍后重试！"));
}

QString ServiceOperations::checkAndGetDictInfo(const QMap<QString, QString> &args)
{
    const QJsonObject *a = account(args);
    if (!a)
        return failure(rejected);
    const bool showAll = args.value(QStringLiteral("showAll")).trimmed().toLower() == QLatin1String("true");
    // Outside an upload the courseware cannot change: an account that has
    // chosen one is offered that one alone (so the trainer preselects it),
    // one that has not yet chosen gets the first choice.
    const int chosen = a->value(QStringLiteral("dictId")).toInt();
    bool chosenExists = false;
    // A chosen id counts only if it is positive and a courseware with that id exists. Otherwise
    // the account is treated as not having chosen.
    for (const QJsonValue &value : m_store.coursewares)
        chosenExists = chosenExists || (chosen > 0 && value.toObject().value(QStringLiteral("id")).toInt() == chosen);
    Result rows;
    for (const QJsonValue &value : m_store.coursewares) {
        const QJsonObject c = value.toObject();
        // Example, with coursewares 1, 2 and 3 where 3 is marked showAll: dictId 2 lists only 2;
        // dictId 0 or 9 lists 1 and 2; showAll=true in the request lists all three.
        if (!showAll && chosenExists && c.value(QStringLiteral("id")).toInt() != chosen)
            continue;
        if (!showAll && !chosenExists && c.value(QStringLiteral("showAll")).toBool())
            continue;
        rows.open(QStringLiteral("Table"));
        rows.field(QStringLiteral("ID"), QString::number(c.value(QStringLiteral("id")).toInt()));
        rows.field(QStringLiteral("DictRootName"), c.value(QStringLiteral("name")).toString());
        rows.field(QStringLiteral("DictRoot"), QString::number(c.value(QStringLiteral("root")).toInt()));
        rows.field(QStringLiteral("Memo"), c.value(QStringLiteral("memo")).toString());
        rows.close(QStringLiteral("Table"));
    }
    return success(rows.text());
}

QString ServiceOperations::checkUserAccount(const QMap<QString, QString> &args)
{
    QJsonObject *a = account(args);
    if (!a)
        return failure(rejected);
    const auto text = [a](const char *key) { return a->value(QString::fromLatin1(key)).toString(); };
    Result row;
    row.open(QStringLiteral("Table"));
    row.field(QStringLiteral("UserID"), text("userid"));
    // The password, level, security question and answer go out keyed with m_scrambler. The other
    // fields go out as plain text.
    row.field(QStringLiteral("UserPwd"), m_scrambler.encodeWithKey(text("password")));
    row.field(QStringLiteral("UserNameCN"), text("nameCN"));
    row.field(QStringLiteral("SpeedLevel"),
              m_scrambler.encodeWithKey(QString::number(a->value(QStringLiteral("level")).toInt(1))));
    // An account without the flag is told to download articles: the default is true, sent as "1".
    row.field(QStringLiteral("NeedDownArticle"), a->value(QStringLiteral("needDownArticle")).toBool(true)
                                                     ? QStringLiteral("1") : QStringLiteral("0"));
    row.field(QStringLiteral("LocalData"), text("localData"));
    row.field(QStringLiteral("DuplicateUploadScore"), QString::number(m_duplicates.value(text("userid"))));
    row.field(QStringLiteral("Question"), m_scrambler.encodeWithKey(text("question")));
    row.field(QStringLiteral("Anwser"), m_scrambler.encodeWithKey(text("answer")));
    row.field(QStringLiteral("UserEmail"), text("email"));
    row.field(QStringLiteral("City"), text("city"));
    row.field(QStringLiteral("WantSpeed"), text("wantSpeed"));
    row.field(QStringLiteral("MyObject"), text("myObject"));
    row.field(QStringLiteral("OtherInfo"), text("otherInfo"));
    row.close(QStringLiteral("Table"));
    return success(row.text());
}

QString ServiceOperations::package(QJsonObject &account, const QMap<QString, QString> &used,
                                   const QString &upgradeInfo)
{
    // Works on copies of the held and used objects and writes them back at the end, because
    // QJsonObject::value returns a copy, not a reference.
    QJsonObject held = account.value(QStringLiteral("held")).toObject();
    QJsonObject given = account.value(QStringLiteral("used")).toObject();
    Result records;

    records.open(QStringLiteral("UserInfo"));
    records.field(QStringLiteral("UserID"), account.value(QStringLiteral("userid")).toString());
    records.field(QStringLiteral("UserPwd"), m_scrambler.encodeWithKey(account.value(QStringLiteral("password")).toString()));
    records.field(QStringLiteral("UserNameCN"), account.value(QStringLiteral("nameCN")).toString());
    records.field(QStringLiteral("SpeedLevel"),
                  m_scrambler.encodeWithKey(QString::number(account.value(QStringLiteral("level")).toInt(1))));
    records.field(QStringLiteral("LocalData"), account.value(QStringLiteral("localData")).toString());
    records.close(QStringLiteral("UserInfo"));
    // upgradeInfo is XML that is already built (receiveUpLoadData's UpgradeInfo block) or empty,
    // and it is inserted between the account and the used-article records.
    records.raw(upgradeInfo);

    records.open(QStringLiteral("UsedArticle"));
    records.field(QStringLiteral("Usedtestid"), used.value(QStringLiteral("test")));
    records.field(QStringLiteral("Usedreadid"), used.value(QStringLiteral("read")));
    records.field(QStringLiteral("Usedshortid"), used.value(QStringLiteral("short")));
    records.close(QStringLiteral("UsedArticle"));

    // Top every category up to the package size with articles the account
    // does not hold, those not yet given in this round first; once every
    // article has been given, a new round starts.
    const QList<QPair<QString, QString>> kinds{{QStringLiteral("test"), QStringLiteral("TestArticle")},
                                               {QStringLiteral("read"), QStringLiteral("ReadArticle")},
                                               {QStringLiteral("short"), QStringLiteral("ShortArticle")}};
    // An account may hold more (the benchmarks' large packages).
    const int size = qMax(1, account.value(QStringLiteral("packageSize")).toInt(packageSize));
    // Each kind draws only from its own pool, in the store's article order, so the same state
    // always gives the same package.
    for (const auto &kind : kinds) {
        QList<int> holding = idList(held.value(kind.first));
        QList<int> round = idList(given.value(kind.first));
        QList<const ServiceArticle *> pool;
        for (const ServiceArticle &a : m_store.articles) {
            if (kindOf(a.category) == kind.first)
                pool.append(&a);
        }
        // Example with size 2, pool [1, 2, 3], holding [] and round [1, 2]. Pass 0 adds 3, leaving
        // holding short, so the round is cleared. Pass 1 then adds 1, giving holding [3, 1] and
        // round [1]. Two passes are enough, because after the clear, only articles already held
        // are skipped.
        for (int pass = 0; pass < 2 && holding.size() < size; ++pass) {
            for (const ServiceArticle *a : pool) {
                if (holding.size() >= size)
                    break;
                if (holding.contains(a->id) || round.contains(a->id))
                    continue;
                holding.append(a->id);
                round.append(a->id);
                records.open(kind.second);
                records.field(QStringLiteral("ID"), QString::number(a->id));
                records.field(QStringLiteral("Category"), a->category);
                records.field(QStringLiteral("Title"), a->title);
                records.field(QStringLiteral("Content"), a->content);
                records.close(kind.second);
                // Each question is its own Questions record, linked to the article by ArticleID.
                for (const ServiceArticle::Question &q : a->questions) {
                    records.open(QStringLiteral("Questions"));
                    records.field(QStringLiteral("ArticleID"), QString::number(a->id));
                    records.field(QStringLiteral("QuestionType"), QString::number(q.type));
                    records.field(QStringLiteral("Question"), q.title);
                    // Always four option fields; a question with fewer options sends empty ones.
                    for (int i = 0; i < 4; ++i)
                        records.field(QStringLiteral("Option%1").arg(i + 1), q.options.value(i));
                    records.close(QStringLiteral("Questions"));
                }
            }
            if (holding.size() < size)
                round.clear(); // every article given once: the next round
        }
        held.insert(kind.first, idArray(holding));
        given.insert(kind.first, idArray(round));
    }
    account.insert(QStringLiteral("held"), held);
    account.insert(QStringLiteral("used"), given);
    return success(records.text());
}

QString ServiceOperations::downLoadArticle(const QMap<QString, QString> &args)
{
    QJsonObject *a = account(args);
    if (!a)
        return failure(rejected);
    // A dictid that is not a number becomes 0, which matches a courseware only if one has id 0.
    const int dictId = args.value(QStringLiteral("dictid")).trimmed().toInt();
    QString dictName;
    for (const QJsonValue &value : m_store.coursewares) {
        // If several coursewares share the id, the last one's name is used. A courseware with an
        // empty name is refused as missing.
        if (value.toObject().value(QStringLiteral("id")).toInt() == dictId)
            dictName = value.toObject().value(QStringLiteral("name")).toString();
    }
    if (dictName.isEmpty())
        return failure(QStringLiteral("所选的训练课件不存在，请重新选择！"));

    // A new courseware replaces what the account holds: the trainer removes
    // the listed articles before it stores the new ones.
    QMap<QString, QString> used;
    QJsonObject held = a->value(QStringLiteral("held")).toObject();
    for (const QString &kind : {QStringLiteral("test"), QStringLiteral("read"), QStringLiteral("short")}) {
        // The ids held before are reported as used so the trainer removes them, and "0" stands for
        // a kind where nothing was held.
        used.insert(kind, joinIds(idList(held.value(kind))));
        held.insert(kind, QJsonArray());
    }
    a->insert(QStringLiteral("held"), held);
    a->insert(QStringLiteral("dictId"), dictId);
    a->insert(QStringLiteral("dictName"), dictName);
    // From now on checkUserAccount tells the trainer that no download is needed.
    a->insert(QStringLiteral("needDownArticle"), false);
    return stored(package(*a, used, QString()));
}

QString ServiceOperations::receiveUpLoadData(QMap<QString, QString> args)
{
    QJsonObject *a = account(args);
    if (!a)
        return failure(rejected);

    // Level tests averaging 80 or more raise the level by one.
    const QList<int> averages = levelTestAverages(args.value(QStringLiteral("trainDataString")));
    // A blank localData leaves the account's stored data as it was, although the upload below
    // records what was sent.
    if (!args.value(QStringLiteral("localData")).trimmed().isEmpty())
        a->insert(QStringLiteral("localData"), args.value(QStringLiteral("localData")));

    // The training data (megabytes) is given to the upload, not copied:
    // the save makes a text of it again.
    QJsonObject upload;
    upload.insert(QStringLiteral("userid"), a->value(QStringLiteral("userid")));
    upload.insert(QStringLiteral("time"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    for (const char *key : {"dictid", "speedlevel", "trainDataString", "localData", "usedtestid", "usedreadid",
                            "usedshortid"}) {
        const QString name = QString::fromLatin1(key);
        const bool large = name == QLatin1String("trainDataString") || name == QLatin1String("localData");
        // Moving the two large texts out of args avoids a copy. The other keys stay readable, and
        // dictid is read again after this loop.
        upload.insert(name, large ? args.take(name) : args.value(name));
    }
    const int dictId = args.value(QStringLiteral("dictid")).trimmed().toInt();
    for (const QJsonValue &value : m_store.coursewares) {
        // An unknown courseware id leaves the account's chosen courseware as it was.
        if (value.toObject().value(QStringLiteral("id")).toInt() == dictId) {
            a->insert(QStringLiteral("dictId"), dictId);
            a->insert(QStringLiteral("dictName"), value.toObject().value(QStringLiteral("name")));
        }
    }

    // Articles reported as read leave what the account holds.
    QMap<QString, QString> used;
    QJsonObject held = a->value(QStringLiteral("held")).toObject();
    const QMap<QString, QString> keys{{QStringLiteral("test"), QStringLiteral("usedtestid")},
                                      {QStringLiteral("read"), QStringLiteral("usedreadid")},
                                      {QStringLiteral("short"), QStringLiteral("usedshortid")}};
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const QList<int> reported = parseIds(args.value(it.value()));
        QList<int> holding = idList(held.value(it.key()));
        // Only reported ids the account holds are removed. The reported list is passed on to the
        // client as it was parsed, held or not.
        for (int id : reported)
            holding.removeAll(id);
        held.insert(it.key(), idArray(holding));
        used.insert(it.key(), joinIds(reported));
    }
    a->insert(QStringLiteral("held"), held);

    // A stored level outside 1 to maxLevel is clamped first, so the message compares clamped
    // levels.
    const int level = qBound(1, a->value(QStringLiteral("level")).toInt(1), maxLevel);
    int newLevel = level;
    if (!averages.isEmpty()) {
        int sum = 0;
        for (int average : averages)
            sum += average;
        // Integer division: averages 85 and 76 give 161 / 2 = 80, which raises the level. Averages
        // 85 and 74 give 79, which does not.
        if (sum / averages.size() >= 80)
            newLevel = qMin(maxLevel, level + 1);
    }
    a->insert(QStringLiteral("level"), newLevel);

    Result upgrade;
    upgrade.open(QStringLiteral("UpgradeInfo"));
    upgrade.field(QStringLiteral("NewLevel"), m_scrambler.encodeWithKey(QString::number(newLevel)));
    upgrade.field(QStringLiteral("SysMessage"),
                  newLevel != level ? QStringLiteral("恭喜您！根据您的水平测试成绩，您的速度等级已从第%1级升至第%2级。")
                                          .arg(level)
                                          .arg(newLevel)
                                    : QString());
    // The feedback link is built from the origin given to the constructor.
    upgrade.field(QStringLiteral("FbtUrl"), m_origin + QStringLiteral("/feedback.html"));
    upgrade.close(QStringLiteral("UpgradeInfo"));
    // package runs before the save, so the articles given and held are saved together with the
    // upload, or rolled back with it.
    return stored(package(*a, used, upgrade.text()), upload);
}

QString ServiceOperations::changePassword(const QMap<QString, QString> &args)
{
    QJsonObject *a = account(args, QStringLiteral("oldpwd"));
    if (!a)
        return failure(rejected);
    // The new password is stored trimmed. Empty and too-long values are refused before anything
    // changes.
    const QString newPassword = args.value(QStringLiteral("newpwd")).trimmed();
    if (newPassword.isEmpty())
        return failure(QStringLiteral("新密码不能为空！"));
    // Past the bound the account reply would carry a keyed password the
    // trainer refuses, and with it the account check and every download.
    if (PasswordRule::tooLong(newPassword))
        return failure(QStringLiteral("新密码不能超过%1个字符！").arg(PasswordRule::maxLength));
    a->insert(QStringLiteral("password"), newPassword);
    return stored(success(QString()));
}

QString ServiceOperations::submitPasswordProtection(const QMap<QString, QString> &args)
{
    QJsonObject *a = account(args);
    if (!a)
        return failure(rejected);
    // Only the question is required. The answer, sent under the key "anwser", is stored as given,
    // even if it is empty.
    if (args.value(QStringLiteral("question")).trimmed().isEmpty())
        return failure(QStringLiteral("请设置密保问题和答案！"));
    a->insert(QStringLiteral("question"), args.value(QStringLiteral("question")));
    a->insert(QStringLiteral("answer"), args.value(QStringLiteral("anwser")));
    return stored(success(QString()));
}

QString ServiceOperations::submitAccountOtherInfo(const QMap<QString, QString> &args)
{
    QJsonObject *a = account(args);
    if (!a)
        return failure(rejected);
    const QMap<QString, QString> fields{{QStringLiteral("nameCN"), QStringLiteral("nameCN")},
                                        {QStringLiteral("email"), QStringLiteral("email")},
                                        {QStringLiteral("city"), QStringLiteral("city")},
                                        {QStringLiteral("wantSpeed"), QStringLiteral("wantSpeed")},
                                        {QStringLiteral("myObject"), QStringLiteral("myObject")},
                                        {QStringLiteral("otherInfo"), QStringLiteral("otherInfo")}};
    // All six fields are overwritten. A field the client leaves out becomes an empty string.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        a->insert(it.value(), args.value(it.key()));
    return stored(success(QString()));
}

QString ServiceOperations::getWsktImagesList(const QMap<QString, QString> &args)
{
    if (!account(args))
        return failure(rejected);
    // The image file names, sorted by name, are joined with '|' and keyed into a single field.
    // This call saves nothing, so handle takes no copy of the accounts for it.
    const QStringList names = QDir(m_store.path(QStringLiteral("wsktImages")))
                                  .entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    Result list;
    list.field(QStringLiteral("imageList"), m_scrambler.encodeWithKey(names.join(QLatin1Char('|'))));
    return success(list.text());
}
