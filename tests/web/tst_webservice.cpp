/*
 * Drives the web service end to end from inside the test process. Each slot gets a fresh service
 * in a temporary program folder from init() and talks to it in one of three ways: as a SOAP client
 * through call(), over plain HTTP through get() and post(), or over bare sockets through RawClient
 * and soapHead(). RawClient and soapHead() let a test decide how a request is cut into writes, and
 * letServiceRead() processes events so the service sees each part. The checks cover replies, the
 * files the service keeps and the calls it records. Some tests bypass the network, editing the
 * service's store directly or handing a request to wholeAnswer() on its server object.
 */
#include "AccountReply.h"
#include "ProgramConfig.h"
#include "ServiceEndpoint.h"
#include "SoapHttp.h"
#include "SoapXmlDocument.h"
#include "TempProgramFolder.h"
#include "TestFiles.h"
#include "TestWebService.h"
#include "TextScrambler.h"
#include "WebServiceServer.h"
#include "WholeAnswer.h"

#include <QDomDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTextCodec>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

using Args = QMap<QString, QString>;

// The outcome of one call(): a parsed SOAP reply when document is true, otherwise the text of a
// fault; each signal handler in call() fills only its own fields.
struct Answer
{
    // True only when signalSoapResponse arrived. It is false both for a fault and for no answer
    // within the wait, and fault being empty or not tells those two apart.
    bool document = false;
    // Copied from the reply document; tip carries the service's message, which the refusal tests
    // compare with fixed texts.
    bool success = false;
    QString tip;
    // Set only by signalFault; it stays empty when the reply was a document or when nothing came.
    QString fault;
    QDomDocument data; // a copy of "NewDataSet"
    // Filled in the DataSetForm passed to call(); newPasswordLengthIsBounded reads them through
    // AccountReply.
    QVector<SoapXmlDocument::Fields> rows; // as a window's form keeps them

    // Text of element name inside the first element named record, so field("Table", "UserPwd")
    // reads NewDataSet/Table/UserPwd. Any absent step yields a null element and so an empty
    // string, which then fails the caller's comparison instead of crashing.
    QString field(const QString &record, const QString &name) const
    {
        return data.documentElement().firstChildElement(record).firstChildElement(name).text();
    }
    // Counts elements named record directly under NewDataSet; nextSiblingElement(record) skips
    // other names between them, and an empty data gives 0.
    int count(const QString &record) const
    {
        int n = 0;
        for (QDomElement e = data.documentElement().firstChildElement(record); !e.isNull();
             e = e.nextSiblingElement(record))
            ++n;
        return n;
    }
};

// By default the whole result, so that the test sees every record the
// service sent.
Answer call(const QString &operation, const Args &arguments,
            const SoapXmlDocument::DataSetForm &form = SoapXmlDocument::DataSetForm::wholeText())
{
    Answer answer;
    // Lives only for this call and is destroyed at return, so no signal can reach the by-reference
    // captured locals afterwards.
    SoapHttp client;
    bool done = false;
    // Set before sending, so the reply's rows are kept in the requested form.
    client.setDataSetForm(form);
    QObject::connect(&client, &SoapHttp::signalSoapResponse, [&](SoapXmlDocument *doc) {
        answer.document = true;
        answer.success = doc->success;
        answer.tip = doc->tip;
        answer.rows = doc->rows;
        // The result text is parsed again so that only the last NewDataSet under its root is kept;
        // a result without one leaves data empty.
        QDomDocument result;
        result.setContent(doc->resultText);
        const QDomElement dataSet = result.documentElement().lastChildElement(QStringLiteral("NewDataSet"));
        if (!dataSet.isNull())
            answer.data.appendChild(answer.data.importNode(dataSet, true));
        // Set last in both handlers, so the wait below ends only after every field of answer is
        // filled.
        done = true;
    });
    QObject::connect(&client, &SoapHttp::signalFault, [&](const QString &fault) {
        answer.fault = fault;
        done = true;
    });
    client.sendRequest(operation, arguments);
    // qWaitFor processes events while it waits, which is how the reply gets delivered. A timeout
    // does not fail the test here, but the returned Answer then has document false and an empty
    // fault, and the callers' checks reject that.
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("no answer in time");
    return answer;
}

// Status, body and Content-Length header of one plain HTTP exchange; only get() fills
// contentLength.
struct HttpAnswer
{
    int status = 0;
    QByteArray body;
    QByteArray contentLength;
};

HttpAnswer get(const QString &url)
{
    // One manager per request; the reply is deleted before the manager goes out of scope at
    // return.
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000))
        qWarning("no answer in time");
    // The status comes out as 0 when no HTTP status arrived, for example when the wait ran out.
    HttpAnswer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                      reply->rawHeader("Content-Length")};
    delete reply;
    return answer;
}

HttpAnswer post(const QString &url, const QByteArray &action, const QByteArray &body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    // A SOAP 1.1 style request: a text/xml body with the action in a SOAPAction header, sent
    // exactly as given. Here it goes without the quotes that soapHead() adds.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml;charset=utf-8"));
    request.setRawHeader("SOAPAction", action);
    QNetworkReply *reply = manager.post(request, body);
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000))
        qWarning("no answer in time");
    // The third field stays empty; only get() reads Content-Length.
    HttpAnswer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), {}};
    delete reply;
    return answer;
}

// Argument map for the seeded trial account. Entries in more are added and, for the same key,
// replace the defaults. For example, trial({{"userpwd","x"}}) gives userid=trial and userpwd=x.
Args trial(const Args &more = Args())
{
    Args args{{QStringLiteral("userid"), QStringLiteral("trial")}, {QStringLiteral("userpwd"), QStringLiteral("trial123")}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        args.insert(it.key(), it.value());
    return args;
}

// Namespace of every operation. A SOAPAction is this value followed by "/" and the operation's
// name, the way both the post() callers and soapHead() build it.
const QString ns = QStringLiteral("http://webservice.example.com/WebService/ZodidAvodService200");

// A request as QtSoap wrote it: SOAP-ENV prefix, xsi types, encoding style,
// the arguments in the method's default namespace.
QByteArray qtSoapShaped(const QString &operation, const Args &args, bool qualified)
{
    QString body = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<SOAP-ENV:Envelope xmlns:xsi=\"http://www.w3.org/1999/XMLSchema-instance\" "
                                  "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                                  "xmlns:xsd=\"http://www.w3.org/1999/XMLSchema\" "
                                  "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                                  "<SOAP-ENV:Body>");
    // With qualified, the namespace is the default on the operation element, so unprefixed
    // argument elements inherit it. Otherwise it is bound to prefix m and the arguments land in no
    // namespace, which strictLikeAsmx expects the service to refuse.
    body += qualified ? QStringLiteral("<%1 xmlns=\"%2\">").arg(operation, ns)
                      : QStringLiteral("<m:%1 xmlns:m=\"%2\">").arg(operation, ns);
    // QMap iterates in key order, so userid comes before userpwd. Keys go in unescaped as element
    // names, while each value is keyed by TextScrambler first; qtSoapShapedRequestIsAnswered
    // checks that the service records the plain values.
    for (auto it = args.cbegin(); it != args.cend(); ++it)
        body += QStringLiteral("<%1 xsi:type=\"xsd:string\">%2</%1>").arg(it.key(), TextScrambler().encodeWithKey(it.value()));
    body += qualified ? QStringLiteral("</%1>").arg(operation) : QStringLiteral("</m:%1>").arg(operation);
    body += QStringLiteral("</SOAP-ENV:Body></SOAP-ENV:Envelope>");
    return body.toUtf8();
}

// Gets the plain result out of a reply body with a namespace-aware parse. The path runs from
// Envelope to its first child element (Body when no Header comes first), then to the response
// element, then to that element's first child, whose keyed text is decoded. A body that is not XML
// gives a null chain and an empty string.
QString resultOf(const QByteArray &envelope)
{
    QDomDocument dom;
    dom.setContent(envelope, true);
    const QDomElement response = dom.documentElement().firstChildElement().firstChildElement();
    return TextScrambler().decodeWithKey(response.firstChildElement().text());
}


// A client on a bare socket, so that a test decides how a request is cut
// into writes and when each goes out.
class RawClient
{
public:
    // Connects at construction without waiting; tests poll socket.state() before sending.
    explicit RawClient(quint16 port)
    {
        // Every arriving byte is appended, so several replies can pile up in received; takeReply()
        // takes them off one at a time.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }

    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        // flush() pushes the bytes out now, so each send() is its own write as far as the test can
        // arrange it.
        socket.flush();
    }

    // The first whole reply received, taken off: its status and body.
    // False while none is whole yet.
    bool takeReply(int &status, QByteArray &body)
    {
        const int size = replySize();
        // -1 means no whole reply yet, and received is left as it is.
        if (size < 0)
            return false;
        // Reads the three digits after the fixed 9-byte "HTTP/1.1 " prefix: "HTTP/1.1 200 OK"
        // gives "200".
        status = received.mid(9, 3).toInt();
        // The body starts after the blank line and runs to size. For "HTTP/1.1 200
        // OK\r\nContent-Length: 5\r\n\r\nhello", the blank line is at 34, size is 43, and the body
        // is the 5 bytes starting at 38.
        body = received.mid(received.indexOf("\r\n\r\n") + 4, size - received.indexOf("\r\n\r\n") - 4);
        // Only this reply is removed; the bytes of a following pipelined reply stay for the next
        // call.
        received.remove(0, size);
        return true;
    }
    // The same test as takeReply() without taking anything, for use inside QTRY_VERIFY.
    bool hasReply() const { return replySize() >= 0; }

    // Public so that tests can poll the state, abort the connection, and check afterwards that
    // nothing is left in received.
    QTcpSocket socket;
    QByteArray received;

private:
    // The bytes of the first whole reply received, or -1.
    int replySize() const
    {
        // A reply counts only once its whole head is in.
        const int end = received.indexOf("\r\n\r\n");
        if (end < 0)
            return -1;
        // The head up to and including the last header line's CRLF, lowercased so the name matches
        // in any case. The leading \r\n in the search ties the match to the start of a line.
        const QByteArray head = received.left(end + 2).toLower();
        const int at = head.indexOf("\r\ncontent-length:");
        // A reply without Content-Length is never reported whole, so takeReply() keeps returning
        // false for it.
        if (at < 0)
            return -1;
        // The value starts 17 bytes on, the length of "\r\ncontent-length:", and ends at the next
        // CR of that line; trimmed() drops the blank after the colon.
        const int length = head.mid(at + 17, head.indexOf('\r', at + 2) - at - 17).trimmed().toInt();
        // The reply is whole only when all of its body bytes have arrived.
        return received.size() < end + 4 + length ? -1 : end + 4 + length;
    }
};

// Head of a SOAP POST to the service path, with a quoted SOAPAction and the given Content-Length.
// That length need not match what is sent later; oversizedBodyIsRefusedUnread declares 1 GiB. Each
// line in more must end with CRLF, and the final CRLF closes the head.
QByteArray soapHead(const QString &operation, int bodySize, const QByteArray &more = QByteArray())
{
    return "POST " + ServiceEndpoint::servicePath().toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: text/xml; charset=utf-8\r\nSOAPAction: \"" + (ns + QLatin1Char('/') + operation).toUtf8()
         + "\"\r\nContent-Length: " + QByteArray::number(bodySize) + "\r\n" + more + "\r\n";
}

// Lets the service read what the clients have written so far.
void letServiceRead()
{
    // A fixed number of event passes with no wait for a reply, so the next writes still reach the
    // service while it holds the request half read.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Whether the account check's plain result is the row of that account, or
// (for a wrong password) a refusal that names nobody.
bool answersItsOwnRequest(const QByteArray &envelope, int user, bool rightPassword)
{
    const QString result = resultOf(envelope);
    // A refusal must carry no UserID at all, so a reply holding someone else's row counts as
    // crossed.
    if (!rightPassword)
        return result.contains(QLatin1String("<success>FALSE</success>")) && !result.contains(QLatin1String("<UserID>"));
    // Both the id and the name must match what addAccounts() stored for that index, for example
    // user3 and 学员3.
    return result.contains(QLatin1String("<success>TRUE</success>"))
        && result.contains(QStringLiteral("<UserID>user%1</UserID>").arg(user))
        && result.contains(QStringLiteral("<UserNameCN>学员%1</UserNameCN>").arg(user));
}

} // namespace

// Each slot runs with its own service and program folder from init(), dropped again in cleanup(),
// so no test sees another's accounts, files or recorded calls.
class TestWebServiceProgram : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void seedServesTheTrialAccount();
    void eachOperationChecksThePassword_data();
    void eachOperationChecksThePassword();
    void coursewareLists();
    void accountRowAndSeparatorsSurvive();
    void downloadThenUpload();
    void levelRisesOnGoodTests_data();
    void levelRisesOnGoodTests();
    void stateSurvivesARestart();
    void newPasswordLengthIsBounded_data();
    void newPasswordLengthIsBounded();
    void qtSoapShapedRequestIsAnswered();
    void strictLikeAsmx_data();
    void strictLikeAsmx();
    void damagedFilesGiveFaultsAndStayUntouched();
    void hooksRecordAndRefuse();
    void picturesAndList();
    void getPaths_data();
    void getPaths();
    void updateListAndFiles();
    void statisticsPage();
    void requestsNeverCross_data();
    void requestsNeverCross();
    void clientGoneAfterItsHeadHarmsNoOther();
    void pipelinedRequestsAreAllAnswered();
    void oversizedBodyIsRefusedUnread();
    void deepNestingIsRefused_data();
    void deepNestingIsRefused();
    void floodsAreRefusedWhileOthersAreServed_data();
    void floodsAreRefusedWhileOthersAreServed();
    void bodyWithoutOperation_data();
    void bodyWithoutOperation();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void uploadsKeepOneFileEach();
    void updateListNamesNoLinks();
    void openModesNarrowedAtStart();
    void chosenCoursewareIsTheOneOffered();
    void connectionOutlivingTheServiceReadsNothing();

private:
    // Adds count accounts straight into the running service's store, bypassing SOAP: ids user0
    // onward, passwords pw0 onward, and names with the same number.
    void addAccounts(int count);

    // Created by init() and released by cleanup(); some tests stop, start, restart or reset the
    // service in between.
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<TestWebService> m_service;
};

void TestWebServiceProgram::init()
{
    // The folder is made first, then the service. start() must succeed and the data must load
    // (isReady), or the slot fails before its body runs.
    m_folder = std::make_unique<TempProgramFolder>();
    m_service = std::make_unique<TestWebService>();
    QVERIFY(m_service->start());
    QVERIFY(m_service->isReady());
}

void TestWebServiceProgram::cleanup()
{
    // The reverse of init's order: the service goes before the folder is released.
    m_service.reset();
    m_folder.reset();
}

void TestWebServiceProgram::seedServesTheTrialAccount()
{
    // Seed data: the trial account exists with its password stored keyed, and a download is
    // pending (NeedDownArticle is 1).
    const Answer answer = call(QStringLiteral("CheckUserAccountIsExistedToXml"), trial());
    QVERIFY2(answer.document, qPrintable(answer.fault));
    QVERIFY(answer.success);
    QCOMPARE(TextScrambler().decodeWithKey(answer.field(QStringLiteral("Table"), QStringLiteral("UserPwd"))),
             QStringLiteral("trial123"));
    QCOMPARE(answer.field(QStringLiteral("Table"), QStringLiteral("NeedDownArticle")), QStringLiteral("1"));

    const Answer list = call(QStringLiteral("GetWsktImagesListToXml"), trial());
    // The list comes as one keyed text element of names separated by '|'. There must be 24 names,
    // each A followed by ten digits and .jpg.
    const QStringList names = TextScrambler()
                                  .decodeWithKey(list.data.documentElement().firstChildElement(QStringLiteral("imageList")).text())
                                  .split(QLatin1Char('|'));
    QCOMPARE(names.size(), 24);
    for (const QString &name : names)
        QVERIFY2(QRegularExpression(QStringLiteral("^A\\d{10}\\.jpg$")).match(name).hasMatch(), qPrintable(name));
    // The first picture is fetched over HTTP. It must start with the JPEG start-of-image bytes and
    // decode to 800 by 600.
    const HttpAnswer picture = get(m_service->origin() + QStringLiteral("/Webservice/wsktImages/") + names.first());
    QVERIFY(picture.body.startsWith("\xFF\xD8"));
    QCOMPARE(QImage::fromData(picture.body).size(), QSize(800, 600));

    // Nobody but the owner may read the accounts.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                          | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Group and others may have no bit on the data folder or the accounts file. The owner keeps
    // exec on the folder, which is needed to enter it.
    QCOMPARE(QFileInfo(m_service->dataDir()).permissions() & others, QFileDevice::Permissions());
    QVERIFY(QFileInfo(m_service->dataDir()).permissions() & QFileDevice::ExeOwner);
    QCOMPARE(QFileInfo(m_service->dataPath(QStringLiteral("accounts.json"))).permissions() & others,
             QFileDevice::Permissions());
}

// Seven operations, each in three rows: right password, wrong password and unknown user. With the
// three rows for ChangePasswordToXml, which checks oldpwd instead of userpwd, that makes 24 rows.
void TestWebServiceProgram::eachOperationChecksThePassword_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Args>("args");
    QTest::addColumn<bool>("success");

    const QString wrong = QStringLiteral("trial124");
    const QList<QPair<QString, Args>> operations{
        {QStringLiteral("CheckAndGetDictInfoToXml"), {{QStringLiteral("showAll"), QStringLiteral("false")}}},
        {QStringLiteral("CheckUserAccountIsExistedToXml"), {}},
        {QStringLiteral("DownLoadArticleToXml"), {{QStringLiteral("dictid"), QStringLiteral("1")}}},
        {QStringLiteral("ReceiveUpLoadDataToXml"), {{QStringLiteral("dictid"), QStringLiteral("1")}}},
        {QStringLiteral("SubmitPasswordProtectionToXml"),
         {{QStringLiteral("question"), QStringLiteral("问")}, {QStringLiteral("anwser"), QStringLiteral("答")}}},
        {QStringLiteral("SubmitAccountOtherInfoToXml"), {{QStringLiteral("nameCN"), QStringLiteral("张三")}}},
        {QStringLiteral("GetWsktImagesListToXml"), {}}};
    for (const auto &op : operations) {
        QTest::newRow(qPrintable(op.first + QStringLiteral(" right"))) << op.first << trial(op.second) << true;
        Args bad = trial(op.second);
        // insert replaces the trial() default for the same key.
        bad.insert(QStringLiteral("userpwd"), wrong);
        QTest::newRow(qPrintable(op.first + QStringLiteral(" wrong"))) << op.first << bad << false;
        bad = trial(op.second);
        bad.insert(QStringLiteral("userid"), QStringLiteral("nobody"));
        QTest::newRow(qPrintable(op.first + QStringLiteral(" unknown"))) << op.first << bad << false;
    }
    QTest::newRow("ChangePasswordToXml right")
        << QStringLiteral("ChangePasswordToXml")
        << Args{{QStringLiteral("userid"), QStringLiteral("trial")}, {QStringLiteral("oldpwd"), QStringLiteral("trial123")},
                {QStringLiteral("newpwd"), QStringLiteral("newpass1")}}
        << true;
    QTest::newRow("ChangePasswordToXml wrong")
        << QStringLiteral("ChangePasswordToXml")
        << Args{{QStringLiteral("userid"), QStringLiteral("trial")}, {QStringLiteral("oldpwd"), wrong},
                {QStringLiteral("newpwd"), QStringLiteral("newpass1")}}
        << false;
    // Only userpwd is given, with no oldpwd: the right password under the wrong name must not
    // count.
    QTest::newRow("ChangePasswordToXml userpwd is not oldpwd")
        << QStringLiteral("ChangePasswordToXml")
        << Args{{QStringLiteral("userid"), QStringLiteral("trial")}, {QStringLiteral("userpwd"), QStringLiteral("trial123")},
                {QStringLiteral("newpwd"), QStringLiteral("newpass1")}}
        << false;
}

void TestWebServiceProgram::eachOperationChecksThePassword()
{
    QFETCH(QString, operation);
    QFETCH(Args, args);
    QFETCH(bool, success);
    const Answer answer = call(operation, args);
    // Both outcomes must come back as a document, not a fault. Every refusal, whether for a wrong
    // password or an unknown user, carries the same fixed tip.
    QVERIFY2(answer.document, qPrintable(answer.fault));
    QCOMPARE(answer.success, success);
    if (!success)
        QCOMPARE(answer.tip, QStringLiteral("帐号或密码错误！"));
}

void TestWebServiceProgram::coursewareLists()
{
    // showAll false offers 2 entries and true offers all 3. Every entry of the full list needs a
    // positive ID, a name, and a Memo that is not only blanks.
    Answer some = call(QStringLiteral("CheckAndGetDictInfoToXml"), trial({{QStringLiteral("showAll"), QStringLiteral("false")}}));
    QCOMPARE(some.count(QStringLiteral("Table")), 2);
    Answer all = call(QStringLiteral("CheckAndGetDictInfoToXml"), trial({{QStringLiteral("showAll"), QStringLiteral("true")}}));
    QCOMPARE(all.count(QStringLiteral("Table")), 3);
    for (QDomElement t = all.data.documentElement().firstChildElement(); !t.isNull(); t = t.nextSiblingElement()) {
        QVERIFY(t.firstChildElement(QStringLiteral("ID")).text().toInt() > 0);
        QVERIFY(!t.firstChildElement(QStringLiteral("DictRootName")).text().isEmpty());
        QVERIFY(!t.firstChildElement(QStringLiteral("Memo")).text().trimmed().isEmpty());
    }
}

void TestWebServiceProgram::accountRowAndSeparatorsSurvive()
{
    // Fields are separated by U+001E. The literal is split before a following hex digit: written
    // as one piece, "\x1Ef" or "\x1E18" would be read as a single longer escape.
    const QString settings = QStringLiteral("NULL\x1ENULL\x1E" "NULL\x1E" "NULL\x1Etrue\x1E" "false\x1E" "18");
    QVERIFY(call(QStringLiteral("ReceiveUpLoadDataToXml"),
                 trial({{QStringLiteral("dictid"), QStringLiteral("1")}, {QStringLiteral("localData"), settings}}))
                .success);
    // Text with CRLF, markup characters and a * must come back from the account row exactly as
    // sent.
    QVERIFY(call(QStringLiteral("SubmitAccountOtherInfoToXml"),
                 trial({{QStringLiteral("otherInfo"), QStringLiteral("QQ：1\r\n通讯地址：<b>&")},
                        {QStringLiteral("city"), QStringLiteral("浙江*杭州")}}))
                .success);
    QVERIFY(call(QStringLiteral("SubmitPasswordProtectionToXml"),
                 trial({{QStringLiteral("question"), QStringLiteral("宠物？")}, {QStringLiteral("anwser"), QStringLiteral("猫")}}))
                .success);
    // Question and Anwser come back keyed and are compared after decoding; the other fields come
    // back plain. DuplicateUploadScore starts at 0.
    const Answer row = call(QStringLiteral("CheckUserAccountIsExistedToXml"), trial());
    QCOMPARE(row.field(QStringLiteral("Table"), QStringLiteral("LocalData")), settings);
    QCOMPARE(row.field(QStringLiteral("Table"), QStringLiteral("OtherInfo")), QStringLiteral("QQ：1\r\n通讯地址：<b>&"));
    QCOMPARE(row.field(QStringLiteral("Table"), QStringLiteral("City")), QStringLiteral("浙江*杭州"));
    QCOMPARE(TextScrambler().decodeWithKey(row.field(QStringLiteral("Table"), QStringLiteral("Question"))), QStringLiteral("宠物？"));
    QCOMPARE(TextScrambler().decodeWithKey(row.field(QStringLiteral("Table"), QStringLiteral("Anwser"))), QStringLiteral("猫"));
    QCOMPARE(row.field(QStringLiteral("Table"), QStringLiteral("DuplicateUploadScore")), QStringLiteral("0"));
}

void TestWebServiceProgram::downloadThenUpload()
{
    // dictid 2 with an empty usedtestid: the first download of a package.
    const Answer first = call(QStringLiteral("DownLoadArticleToXml"),
                              trial({{QStringLiteral("dictid"), QStringLiteral("2")}, {QStringLiteral("usedtestid"), QString()}}));
    QVERIFY(first.success);
    QCOMPARE(first.field(QStringLiteral("UserInfo"), QStringLiteral("UserID")), QStringLiteral("trial"));
    // Nothing held yet: the lists name no article, so the trainer keeps the
    // user's own ones.
    QCOMPARE(first.field(QStringLiteral("UsedArticle"), QStringLiteral("Usedtestid")), QStringLiteral("0"));
    const int tests = first.count(QStringLiteral("TestArticle"));
    // At least one test article and no more than packageSize. Every article brings exactly five
    // Questions, and the first question belongs to the first article.
    QVERIFY(tests > 0 && tests <= ServiceOperations::packageSize);
    QCOMPARE(first.count(QStringLiteral("Questions")), tests * 5);
    const QString firstTest = first.field(QStringLiteral("TestArticle"), QStringLiteral("ID"));
    QCOMPARE(first.field(QStringLiteral("Questions"), QStringLiteral("ArticleID")), firstTest);

    Answer row = call(QStringLiteral("CheckUserAccountIsExistedToXml"), trial());
    // The download clears the seed's pending flag.
    QCOMPARE(row.field(QStringLiteral("Table"), QStringLiteral("NeedDownArticle")), QStringLiteral("0"));

    // The upload names the used article; the reply echoes it and brings exactly one new article,
    // with a different ID, in its place.
    const Answer upload = call(QStringLiteral("ReceiveUpLoadDataToXml"),
                               trial({{QStringLiteral("dictid"), QStringLiteral("2")},
                                      {QStringLiteral("usedtestid"), firstTest},
                                      {QStringLiteral("speedlevel"), QStringLiteral("1")}}));
    QVERIFY(upload.success);
    QCOMPARE(upload.field(QStringLiteral("UsedArticle"), QStringLiteral("Usedtestid")), firstTest);
    // The used article is replaced by one the account has not been given.
    QCOMPARE(upload.count(QStringLiteral("TestArticle")), 1);
    QVERIFY(upload.field(QStringLiteral("TestArticle"), QStringLiteral("ID")) != firstTest);
    QVERIFY(upload.field(QStringLiteral("UpgradeInfo"), QStringLiteral("FbtUrl")).endsWith(QLatin1String("/feedback.html")));
    // NewLevel is keyed; here it decodes to 1, and SysMessage is empty.
    QCOMPARE(TextScrambler().decodeWithKey(upload.field(QStringLiteral("UpgradeInfo"), QStringLiteral("NewLevel"))),
             QStringLiteral("1"));
    QCOMPARE(upload.field(QStringLiteral("UpgradeInfo"), QStringLiteral("SysMessage")), QString());
}

void TestWebServiceProgram::levelRisesOnGoodTests_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QList<int>>("averages");
    QTest::addColumn<int>("newLevel");
    // The mean of the averages decides. 80 raises the level by one, 79 (from 90 and 68) keeps it,
    // no records keep it, and 63 is not exceeded even at 100.
    QTest::newRow("80 raises") << 5 << QList<int>{80} << 6;
    QTest::newRow("mean 79 keeps") << 5 << QList<int>{90, 68} << 5;
    QTest::newRow("no tests keeps") << 5 << QList<int>{} << 5;
    QTest::newRow("63 is the top") << 63 << QList<int>{100} << 63;
}

void TestWebServiceProgram::levelRisesOnGoodTests()
{
    QFETCH(int, level);
    QFETCH(QList<int>, averages);
    QFETCH(int, newLevel);
    // The level is set straight into the account in the store, so each row starts from its own
    // level without earlier uploads.
    m_service->server()->store().accounts[QStringLiteral("trial")].insert(QStringLiteral("level"), level);

    QStringList records;
    // Each record has five fields joined by U+001E: account, test name, average, time and 0.
    for (int average : averages)
        records << QStringList{QStringLiteral("trial"), QStringLiteral("水平测试"), QString::number(average),
                               QStringLiteral("2026-01-01 10:00:00"), QStringLiteral("0")}
                       .join(QChar(0x1E));
    // The records are joined by U+001F, followed by two more U+001F and a last part of "1,2",
    // U+001E and "0"; the literal is split so that \x1E does not absorb the 0. With no averages,
    // the string starts with the two separators.
    const QString trainData = records.join(QChar(0x1F)) + QString(2, QChar(0x1F)) + QStringLiteral("1,2\x1E" "0");
    const Answer upload = call(QStringLiteral("ReceiveUpLoadDataToXml"),
                               trial({{QStringLiteral("dictid"), QStringLiteral("1")},
                                      {QStringLiteral("trainDataString"), trainData}}));
    QVERIFY(upload.success);
    QCOMPARE(TextScrambler().decodeWithKey(upload.field(QStringLiteral("UpgradeInfo"), QStringLiteral("NewLevel"))).toInt(),
             newLevel);
    // A system message is present exactly when the level changed.
    QCOMPARE(upload.field(QStringLiteral("UpgradeInfo"), QStringLiteral("SysMessage")).isEmpty(), newLevel == level);
}

void TestWebServiceProgram::stateSurvivesARestart()
{
    // The new password must reach disk: after the restart the old one is refused and only secret99
    // works.
    QVERIFY(call(QStringLiteral("ChangePasswordToXml"),
                 {{QStringLiteral("userid"), QStringLiteral("trial")}, {QStringLiteral("oldpwd"), QStringLiteral("trial123")},
                  {QStringLiteral("newpwd"), QStringLiteral("secret99")}})
                .success);
    QVERIFY(m_service->restart());
    QVERIFY(!call(QStringLiteral("CheckUserAccountIsExistedToXml"), trial()).success);
    QVERIFY(call(QStringLiteral("CheckUserAccountIsExistedToXml"),
                 {{QStringLiteral("userid"), QStringLiteral("trial")}, {QStringLiteral("userpwd"), QStringLiteral("secret99")}})
                .success);
}

void TestWebServiceProgram::newPasswordLengthIsBounded_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("taken");

    // U+10FFFD lies beyond the basic plane, so each one takes two UTF-16 units in QString.
    // Sixty-four of them make 128 units yet are accepted while 65 letters are not, which shows the
    // bound counts characters, not units.
    const QString wide = QString::fromUcs4(U"\U0010FFFD");
    QTest::newRow("64 letters") << QString(64, QLatin1Char('a')) << true;
    QTest::newRow("64 characters beyond the basic plane") << wide.repeated(64) << true;
    QTest::newRow("65 letters") << QString(65, QLatin1Char('a')) << false;
    QTest::newRow("65 characters beyond the basic plane") << wide.repeated(65) << false;
    // What locked a trainee out: its keyed form came to 1,033 characters.
    QTest::newRow("760 letters") << QString(760, QLatin1Char('a')) << false;
}

void TestWebServiceProgram::newPasswordLengthIsBounded()
{
    QFETCH(QString, password);
    QFETCH(bool, taken);
    const Answer change = call(QStringLiteral("ChangePasswordToXml"),
                               {{QStringLiteral("userid"), QStringLiteral("trial")},
                                {QStringLiteral("oldpwd"), QStringLiteral("trial123")},
                                {QStringLiteral("newpwd"), password}});
    // A password that is too long still gets a document with success false, not a fault.
    QVERIFY2(change.document, qPrintable(change.fault));
    QCOMPARE(change.success, taken);
    if (!taken) {
        QCOMPARE(change.tip, QStringLiteral("新密码不能超过64个字符！"));
        // After a refusal the old password must still work.
        QVERIFY(call(QStringLiteral("CheckUserAccountIsExistedToXml"), trial()).success);
        return;
    }
    // The account check with the new password: its reply carries the
    // password keyed, and the trainer takes it.
    const Answer check = call(QStringLiteral("CheckUserAccountIsExistedToXml"),
                              {{QStringLiteral("userid"), QStringLiteral("trial")},
                               {QStringLiteral("userpwd"), password}},
                              AccountReply::form());
    QVERIFY2(check.success, qPrintable(check.tip));
    const AccountReply reply = AccountReply::read(check.rows, TextScrambler());
    QCOMPARE(reply.password, password);
}

void TestWebServiceProgram::qtSoapShapedRequestIsAnswered()
{
    // Posted through QNetworkAccessManager in the QtSoap shape, with an unquoted SOAPAction.
    const QString url = m_service->origin() + ServiceEndpoint::servicePath();
    const HttpAnswer answer = post(url, (ns + QStringLiteral("/CheckUserAccountIsExistedToXml")).toUtf8(),
                                   qtSoapShaped(QStringLiteral("CheckUserAccountIsExistedToXml"), trial(), true));
    QCOMPARE(answer.status, 200);
    const QString result = resultOf(answer.body);
    QVERIFY2(result.contains(QLatin1String("<success>TRUE</success>")), qPrintable(result));
    // The recorded call holds the decoded, plain arguments equal to trial(), though the request
    // carried them keyed.
    QCOMPARE(m_service->calls().last().arguments, trial());
}

// Each row breaks one rule: unqualified arguments, an action naming another operation, no action,
// or an operation the service does not have.
void TestWebServiceProgram::strictLikeAsmx_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<bool>("qualified");
    QTest::addColumn<QString>("operation");
    const QByteArray right = (ns + QStringLiteral("/CheckUserAccountIsExistedToXml")).toUtf8();
    QTest::newRow("unqualified arguments") << right << false << QStringLiteral("CheckUserAccountIsExistedToXml");
    QTest::newRow("wrong action") << (ns + QStringLiteral("/ChangePasswordToXml")).toUtf8() << true
                                  << QStringLiteral("CheckUserAccountIsExistedToXml");
    QTest::newRow("no action") << QByteArray() << true << QStringLiteral("CheckUserAccountIsExistedToXml");
    QTest::newRow("unknown operation") << (ns + QStringLiteral("/DropTables")).toUtf8() << true << QStringLiteral("DropTables");
}

void TestWebServiceProgram::strictLikeAsmx()
{
    QFETCH(QByteArray, action);
    QFETCH(bool, qualified);
    QFETCH(QString, operation);
    const HttpAnswer answer = post(m_service->origin() + ServiceEndpoint::servicePath(), action,
                                   qtSoapShaped(operation, trial(), qualified));
    // Every row gets a 500 with a SOAP fault, and the service records no call.
    QCOMPARE(answer.status, 500);
    QVERIFY2(answer.body.contains("<faultstring>"), answer.body.constData());
    QVERIFY(m_service->calls().isEmpty());
}

void TestWebServiceProgram::damagedFilesGiveFaultsAndStayUntouched()
{
    // Truncated JSON.
    const QByteArray damaged = "{ \"trial\": { \"password\": ";
    // The service is stopped before the file is replaced. start() still succeeds afterwards, but
    // isReady() is false.
    m_service->stop();
    QVERIFY(writeFile(m_service->dataPath(QStringLiteral("accounts.json")), damaged));
    QVERIFY(m_service->start());
    QVERIFY(!m_service->isReady());
    const Answer answer = call(QStringLiteral("ChangePasswordToXml"),
                               {{QStringLiteral("userid"), QStringLiteral("trial")}, {QStringLiteral("oldpwd"), QStringLiteral("trial123")},
                                {QStringLiteral("newpwd"), QStringLiteral("secret99")}});
    // Requests then get a fault mentioning damage, and the password change does not overwrite the
    // damaged file, which stays byte for byte the same.
    QVERIFY(!answer.document);
    QVERIFY(answer.fault.contains(QLatin1String("damaged")));
    QCOMPARE(readFile(m_service->dataPath(QStringLiteral("accounts.json"))), damaged);
}

void TestWebServiceProgram::hooksRecordAndRefuse()
{
    // refuseNext affects only the next call to that operation: that call gets the given tip, and
    // the call after it succeeds.
    m_service->refuseNext(QStringLiteral("DownLoadArticleToXml"), QStringLiteral("课件维护中"));
    const Answer refused = call(QStringLiteral("DownLoadArticleToXml"), trial({{QStringLiteral("dictid"), QStringLiteral("1")}}));
    QVERIFY(!refused.success);
    QCOMPARE(refused.tip, QStringLiteral("课件维护中"));
    QVERIFY(call(QStringLiteral("DownLoadArticleToXml"), trial({{QStringLiteral("dictid"), QStringLiteral("1")}})).success);
    // Both calls, refused or not, are recorded in order with their plain arguments.
    QCOMPARE(m_service->calls().size(), 2);
    QCOMPARE(m_service->calls().first().operation, QStringLiteral("DownLoadArticleToXml"));
    QCOMPARE(m_service->calls().first().arguments.value(QStringLiteral("dictid")), QStringLiteral("1"));

    // A score set through the hook shows up in the account row.
    m_service->setDuplicateUploadScore(QStringLiteral("trial"), 1);
    QCOMPARE(call(QStringLiteral("CheckUserAccountIsExistedToXml"), trial()).field(QStringLiteral("Table"),
                                                                                    QStringLiteral("DuplicateUploadScore")),
             QStringLiteral("1"));
}

void TestWebServiceProgram::picturesAndList()
{
    // The files are written in reverse name order, yet the list must still name A0000000001 before
    // A0000000002.
    QVERIFY(writeFile(m_service->dataPath(QStringLiteral("wsktImages/A0000000002.jpg")), "second"));
    QVERIFY(writeFile(m_service->dataPath(QStringLiteral("wsktImages/A0000000001.jpg")), "first"));
    const Answer list = call(QStringLiteral("GetWsktImagesListToXml"), trial());
    const QStringList names = TextScrambler().decodeWithKey(list.field(QStringLiteral("imageList"), QString()).isEmpty()
                                                                 ? list.data.documentElement().firstChildElement(QStringLiteral("imageList")).text()
                                                                 : QString())
                                  .split(QLatin1Char('|'));
    QVERIFY(names.contains(QStringLiteral("A0000000001.jpg")));
    QVERIFY(names.indexOf(QStringLiteral("A0000000001.jpg")) < names.indexOf(QStringLiteral("A0000000002.jpg")));
    // The picture URL is pictureBase() with its host part replaced by the test service's origin,
    // followed by the file name; the body must be the bytes written.
    const HttpAnswer picture = get(ServiceEndpoint().pictureBase().replace(QStringLiteral("http://webservice.example.com:80"),
                                                                           m_service->origin())
                                   + QStringLiteral("A0000000002.jpg"));
    QCOMPARE(picture.status, 200);
    QCOMPARE(picture.body, QByteArray("second"));
}

void TestWebServiceProgram::getPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    // Served pages return 200. Every path that would leave the served folders returns 404, whether
    // plain or percent-encoded in either case and including encoded slashes, and so do the data
    // file at the root and a bare folder.
    QTest::newRow("feedback") << "/feedback.html" << 200;
    QTest::newRow("thanks") << "/thanks.html" << 200;
    QTest::newRow("site") << "/" << 200;
    QTest::newRow("dot-dot") << "/update/../accounts.json" << 404;
    QTest::newRow("encoded dot-dot") << "/update/%2e%2e/accounts.json" << 404;
    QTest::newRow("encoded upper") << "/Webservice/wsktImages/%2E%2E/accounts.json" << 404;
    QTest::newRow("encoded slash") << "/update/sub%2f..%2f..%2faccounts.json" << 404;
    QTest::newRow("data file") << "/accounts.json" << 404;
    QTest::newRow("folder") << "/update/" << 404;
}

void TestWebServiceProgram::getPaths()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    // The pages are written under pages/ in the data folder for each row.
    QVERIFY(writeFile(m_service->dataPath(QStringLiteral("pages/feedback.html")), "<html>反馈</html>"));
    QVERIFY(writeFile(m_service->dataPath(QStringLiteral("pages/thanks.html")), "<html>谢谢</html>"));
    QVERIFY(writeFile(m_service->dataPath(QStringLiteral("pages/site.html")), "<html>站点</html>"));
    // QUrl would tidy the path; send it as written.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_service->port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write("GET " + path.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // Waits until the whole head is in; peek() leaves the bytes for readAll().
    QTRY_VERIFY_WITH_TIMEOUT(socket.bytesAvailable() > 0 && socket.peek(4096).contains("\r\n\r\n"), 5000);
    const QByteArray head = socket.readAll();
    QVERIFY2(head.startsWith("HTTP/1.1 " + QByteArray::number(status)), head.constData());
    // Even a 404 must carry a Content-Length.
    QVERIFY(head.contains("Content-Length: "));
}

void TestWebServiceProgram::updateListAndFiles()
{
    // Files in the update folder, one of them nested.
    const QByteArray program = "program bytes";
    QVERIFY(writeFile(m_service->updateDir() + QStringLiteral("/Redudade"), program));
    QVERIFY(QDir(m_service->updateDir()).mkpath(QStringLiteral("resource")));
    QVERIFY(writeFile(m_service->updateDir() + QStringLiteral("/resource/说明.txt"), "x"));
    const HttpAnswer list = get(m_service->origin() + QStringLiteral("/update/list"));
    QCOMPARE(list.status, 200);
    // The list is GBK text. Records are separated by U+001E, and each has three '|' fields.
    const QString text = QTextCodec::codecForName("GBK")->toUnicode(list.body);
    const QStringList records = text.split(QChar(0x1E));
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex());
    // A record holds the first 16 hex digits of the file's SHA-256, its path relative to the
    // update folder, and the full hex digest. A digest d gives d.left(16) + "|Redudade|" + d.
    QVERIFY(records.contains(digest.left(16) + QStringLiteral("|Redudade|") + digest));
    // A nested file appears once, by its relative path with a forward slash.
    QCOMPARE(records.filter(QStringLiteral("|resource/说明.txt|")).size(), 1);
    for (const QString &record : records)
        QCOMPARE(record.split(QLatin1Char('|')).size(), 3);

    // A listed file downloads under /update/ with its exact bytes and a matching Content-Length.
    const HttpAnswer file = get(m_service->origin() + QStringLiteral("/update/Redudade"));
    QCOMPARE(file.body, program);
    QCOMPARE(file.contentLength, QByteArray::number(program.size()));
}

void TestWebServiceProgram::statisticsPage()
{
    // Markup stored through SOAP must appear escaped on the statistics page, never as live tags.
    QVERIFY(call(QStringLiteral("SubmitAccountOtherInfoToXml"),
                 trial({{QStringLiteral("nameCN"), QStringLiteral("<script>x</script>")}}))
                .success);
    QVERIFY(call(QStringLiteral("ReceiveUpLoadDataToXml"),
                 trial({{QStringLiteral("dictid"), QStringLiteral("1")}, {QStringLiteral("speedlevel"), QStringLiteral("<b>7</b>")}}))
                .success);
    const QString base = m_service->origin() + QStringLiteral("/ZidudUzuDede/UserInfo/trainStatistic.html?userid=%1&userpwd=%2");
    const HttpAnswer page = get(base.arg(QStringLiteral("trial"), QStringLiteral("trial123")));
    const QString html = QString::fromUtf8(page.body);
    QVERIFY(html.contains(QLatin1String("&lt;script&gt;")));
    QVERIFY(!html.contains(QLatin1String("<script>")));
    QVERIFY(html.contains(QLatin1String("&lt;b&gt;7&lt;/b&gt;")));
    // A wrong password gets the refusal text and none of the account's data, not even the escaped
    // script name.
    const QString refused = QString::fromUtf8(get(base.arg(QStringLiteral("trial"), QStringLiteral("nope"))).body);
    QVERIFY(refused.contains(QStringLiteral("帐号或密码错误")));
    QVERIFY(!refused.contains(QLatin1String("script")));
}

void TestWebServiceProgram::addAccounts(int count)
{
    for (int i = 0; i < count; ++i) {
        const QString userid = QStringLiteral("user%1").arg(i);
        m_service->server()->store().accounts.insert(
            userid, QJsonObject{{QStringLiteral("userid"), userid},
                                {QStringLiteral("password"), QStringLiteral("pw%1").arg(i)},
                                {QStringLiteral("nameCN"), QStringLiteral("学员%1").arg(i)},
                                {QStringLiteral("level"), 1}});
    }
}

void TestWebServiceProgram::requestsNeverCross_data()
{
    QTest::addColumn<int>("clients");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("pieces");
    // Every second client gives a wrong password: it must never be answered
    // with another's row.
    QTest::newRow("A's head, B's head, both bodies") << 2 << 1 << 1;
    QTest::newRow("2 clients, head and body in two writes") << 2 << 60 << 1;
    QTest::newRow("40 clients, bodies in 3 writes") << 40 << 5 << 3;
}

// Clients all write their heads, then their bodies piece by piece, so that
// the service always holds many requests half read at once.
void TestWebServiceProgram::requestsNeverCross()
{
    QFETCH(int, clients);
    QFETCH(int, rounds);
    QFETCH(int, pieces);
    addAccounts(clients);
    // unique_ptr keeps each RawClient at a fixed address, which its this-capturing readyRead
    // handler needs; a vector of plain objects could move them as it grows.
    std::vector<std::unique_ptr<RawClient>> sockets;
    for (int i = 0; i < clients; ++i)
        sockets.push_back(std::make_unique<RawClient>(m_service->port()));
    // All clients must be connected before any request goes out.
    QTRY_VERIFY(std::all_of(sockets.begin(), sockets.end(), [](const std::unique_ptr<RawClient> &c) {
        return c->socket.state() == QAbstractSocket::ConnectedState;
    }));

    int crossed = 0;
    int answered = 0;
    for (int round = 0; round < rounds; ++round) {
        QList<QByteArray> bodies;
        for (int i = 0; i < clients; ++i) {
            // Even indices give their own password, odd ones give "wrong".
            const bool right = i % 2 == 0;
            const Args args{{QStringLiteral("userid"), QStringLiteral("user%1").arg(i)},
                            {QStringLiteral("userpwd"), right ? QStringLiteral("pw%1").arg(i) : QStringLiteral("wrong")}};
            bodies << qtSoapShaped(QStringLiteral("CheckUserAccountIsExistedToXml"), args, true);
            // All heads go out before any body.
            sockets[i]->send(soapHead(QStringLiteral("CheckUserAccountIsExistedToXml"), bodies.last().size()));
        }
        letServiceRead();
        for (int piece = 0; piece < pieces; ++piece) {
            for (int i = 0; i < clients; ++i) {
                // Bodies are cut into equal pieces except the last, which takes the rest: a
                // 700-byte body in 3 pieces gives 233, 233 and 234 bytes.
                const int size = bodies.at(i).size() / pieces;
                sockets[i]->send(piece + 1 == pieces ? bodies.at(i).mid(piece * size) : bodies.at(i).mid(piece * size, size));
            }
            letServiceRead();
        }
        // done limits each client to one reply per round.
        QVector<bool> done(clients, false);
        const auto collect = [&] {
            bool all = true;
            for (int i = 0; i < clients; ++i) {
                int status = 0;
                QByteArray body;
                // A reply counts as crossed if it is not a 200 or does not answer that client's
                // own request.
                if (!done[i] && sockets[i]->takeReply(status, body)) {
                    done[i] = true;
                    ++answered;
                    if (status != 200 || !answersItsOwnRequest(body, i, i % 2 == 0))
                        ++crossed;
                }
                all = all && done[i];
            }
            return all;
        };
        // QTRY reruns collect() until every client has its reply.
        QTRY_VERIFY_WITH_TIMEOUT(collect(), 20000);
    }
    QCOMPARE(crossed, 0);
    // Exactly one reply per client per round, with nothing left over in any buffer afterwards, so
    // no request was answered twice.
    QCOMPARE(answered, clients * rounds);
    for (const std::unique_ptr<RawClient> &c : sockets)
        QCOMPARE(c->received, QByteArray());
    // Still serving.
    QVERIFY(call(QStringLiteral("CheckUserAccountIsExistedToXml"), trial()).success);
}

void TestWebServiceProgram::clientGoneAfterItsHeadHarmsNoOther()
{
    // Both clients send heads, and gone is aborted while its request is half read. staying's body
    // must still be answered with user0's own row, and the service keeps serving.
    addAccounts(2);
    RawClient gone(m_service->port());
    RawClient staying(m_service->port());
    QTRY_VERIFY(gone.socket.state() == QAbstractSocket::ConnectedState
                && staying.socket.state() == QAbstractSocket::ConnectedState);
    const QByteArray body = qtSoapShaped(QStringLiteral("CheckUserAccountIsExistedToXml"),
                                         {{QStringLiteral("userid"), QStringLiteral("user0")},
                                          {QStringLiteral("userpwd"), QStringLiteral("pw0")}},
                                         true);
    gone.send(soapHead(QStringLiteral("CheckUserAccountIsExistedToXml"), body.size()));
    staying.send(soapHead(QStringLiteral("CheckUserAccountIsExistedToXml"), body.size()));
    letServiceRead();
    gone.socket.abort();
    letServiceRead();
    staying.send(body);
    int status = 0;
    QByteArray reply;
    QTRY_VERIFY(staying.hasReply());
    QVERIFY(staying.takeReply(status, reply));
    QCOMPARE(status, 200);
    QVERIFY(answersItsOwnRequest(reply, 0, true));
    QVERIFY(call(QStringLiteral("CheckUserAccountIsExistedToXml"), trial()).success);
}

void TestWebServiceProgram::pipelinedRequestsAreAllAnswered()
{
    // Two POSTs and a GET go out in a single write. The replies must come back in the same order,
    // each matching its request.
    addAccounts(2);
    RawClient client(m_service->port());
    QTRY_COMPARE(client.socket.state(), QAbstractSocket::ConnectedState);
    QByteArray both;
    for (int i = 0; i < 2; ++i) {
        const QByteArray body = qtSoapShaped(QStringLiteral("CheckUserAccountIsExistedToXml"),
                                             {{QStringLiteral("userid"), QStringLiteral("user%1").arg(i)},
                                              {QStringLiteral("userpwd"), QStringLiteral("pw%1").arg(i)}},
                                             true);
        both += soapHead(QStringLiteral("CheckUserAccountIsExistedToXml"), body.size()) + body;
    }
    // The last request asks to close.
    both += "GET /update/list HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    client.send(both);
    for (int i = 0; i < 2; ++i) {
        int status = 0;
        QByteArray reply;
        QTRY_VERIFY(client.hasReply());
        QVERIFY(client.takeReply(status, reply));
        QCOMPARE(status, 200);
        QVERIFY(answersItsOwnRequest(reply, i, true));
    }
    int status = 0;
    QByteArray reply;
    // The reply to the list request.
    QTRY_VERIFY(client.hasReply());
    QVERIFY(client.takeReply(status, reply));
    QCOMPARE(status, 200);
    // It asked to close after its last request.
    QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
}

void TestWebServiceProgram::oversizedBodyIsRefusedUnread()
{
    RawClient client(m_service->port());
    QTRY_COMPARE(client.socket.state(), QAbstractSocket::ConnectedState);
    // The head declares 1 GiB (1,073,741,824 bytes), but only 256 KiB follow. The service must
    // answer 413 and drop the connection without waiting for the rest, and no call is recorded.
    client.send(soapHead(QStringLiteral("ReceiveUpLoadDataToXml"), 1024 * 1024 * 1024));
    client.send(QByteArray(256 * 1024, 'x'));
    QTRY_VERIFY(client.received.startsWith("HTTP/1.1 413"));
    QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(m_service->calls().isEmpty());
    // Other clients are still served afterwards.
    QVERIFY(call(QStringLiteral("CheckUserAccountIsExistedToXml"), trial()).success);
}

void TestWebServiceProgram::deepNestingIsRefused_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("answered");
    // Depth 0 inserts nothing, 5 levels are answered, and 80,000 levels are refused.
    QTest::newRow("flat call") << 0 << true;
    QTest::newRow("a few levels in an argument") << 5 << true;
    QTest::newRow("80,000 levels in an argument") << 80000 << false;
}

// Straight through the service's request handling, as a unit.
void TestWebServiceProgram::deepNestingIsRefused()
{
    QFETCH(int, depth);
    QFETCH(bool, answered);
    QByteArray body = qtSoapShaped(QStringLiteral("CheckUserAccountIsExistedToXml"), trial(), true);
    const int at = body.indexOf("</userid>");
    // The nested elements go inside userid, just before its closing tag and after the keyed value;
    // depth 2 gives <a><a></a></a>.
    body.insert(at, QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth));
    // Header names in the shape handed to wholeAnswer() here: lowercase, plus _requestType and
    // _path for the request line. The SOAPAction value keeps its quotes.
    const QMap<QByteArray, QByteArray> headers{
        {"_requestType", "POST"},
        {"_path", ServiceEndpoint::servicePath().toLatin1()},
        {"soapaction", "\"" + (ns + QStringLiteral("/CheckUserAccountIsExistedToXml")).toUtf8() + "\""}};
    // No socket is involved; the reply bytes come from the server object directly.
    const QByteArray reply = wholeAnswer(*m_service->server(), headers, body);
    QCOMPARE(reply.startsWith("HTTP/1.1 200"), answered);
    QCOMPARE(reply.contains("nested too deeply"), !answered);
    // A refused request records no call.
    QCOMPARE(m_service->calls().size(), answered ? 1 : 0);
}

void TestWebServiceProgram::floodsAreRefusedWhileOthersAreServed_data()
{
    QTest::addColumn<QByteArray>("flood");
    QTest::addColumn<QByteArray>("fault");

    const QByteArray plain = qtSoapShaped(QStringLiteral("CheckUserAccountIsExistedToXml"), trial(), true);
    // Each attribute is compared with all those before it.
    for (const int count : {20000, 50000}) {
        QByteArray attributes;
        for (int i = 0; i < count; ++i)
            attributes += " a" + QByteArray::number(i) + "=\"v\"";
        QByteArray flood = plain;
        flood.insert(flood.indexOf("<userid") + 7, attributes);
        QTest::newRow(qPrintable(QStringLiteral("%1 attributes").arg(count)))
            << flood << QByteArray("carries more than 64 attributes");
    }
    // 20,000 declarations on the envelope, and 60,000 names whose prefix
    // is looked up through all of them.
    QByteArray declarations;
    // Declarations p0 up to p19999, all bound to the same URN.
    for (int i = 0; i < 20000; ++i)
        declarations += " xmlns:p" + QByteArray::number(i) + "=\"urn:p\"";
    QByteArray flood = plain;
    // Position of the '>' that closes the Envelope start tag.
    const int envelopeEnd = flood.indexOf('>', flood.indexOf("<SOAP-ENV:Envelope"));
    // The Header goes in after that '>' first, so envelopeEnd still points at the '>' for the
    // second insert. Inserting the declarations first would shift it.
    flood.insert(envelopeEnd + 1, "<SOAP-ENV:Header>" + QByteArray("<SOAP-ENV:h/>").repeated(60000) + "</SOAP-ENV:Header>");
    // The declarations go just before the '>', inside the start tag.
    flood.insert(envelopeEnd, declarations);
    QTest::newRow("20,000 namespace declarations") << flood << QByteArray("declares more than 32 namespaces");
}

// A flood on one connection, a login on another right behind it: the
// service has one event loop, so the login waits for whatever the flood
// costs (without the scan: seconds).
void TestWebServiceProgram::floodsAreRefusedWhileOthersAreServed()
{
    QFETCH(QByteArray, flood);
    QFETCH(QByteArray, fault);
    const QString login = QStringLiteral("CheckUserAccountIsExistedToXml");
    const QByteArray plain = qtSoapShaped(login, trial(), true);

    RawClient flooding(m_service->port());
    RawClient other(m_service->port());
    QTRY_COMPARE(flooding.socket.state(), QAbstractSocket::ConnectedState);
    QTRY_COMPARE(other.socket.state(), QAbstractSocket::ConnectedState);
    // The flood's head and body go out in one write; then the timer starts and the login follows
    // on its own connection.
    flooding.send(soapHead(login, flood.size()) + flood);
    QElapsedTimer elapsed;
    elapsed.start();
    other.send(soapHead(login, plain.size()) + plain);
    // Up to two minutes are allowed; the time is only logged, never compared.
    QTRY_VERIFY_WITH_TIMEOUT(other.hasReply(), 120000);
    const qint64 answeredAfter = elapsed.elapsed();
    qInfo("the login beside the flood was answered after %lld ms", answeredAfter);
    int status = 0;
    QByteArray reply;
    QVERIFY(other.takeReply(status, reply));
    QCOMPARE(status, 200);
    QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));

    QTRY_VERIFY_WITH_TIMEOUT(flooding.hasReply(), 120000);
    QVERIFY(flooding.takeReply(status, reply));
    // The flood gets a client fault naming the limit it hit.
    QCOMPARE(status, 500);
    QVERIFY2(reply.contains("<faultcode>soap:Client</faultcode>") && reply.contains(fault), reply.constData());
    // Only the login reached an operation.
    QCOMPARE(m_service->calls().size(), 1);
}

void TestWebServiceProgram::bodyWithoutOperation_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("fault");
    const QByteArray open = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                            "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">";
    // Four envelopes without an operation. The first two have a Body that is empty or holds only
    // blanks; the last two have no Body at all.
    QTest::newRow("empty body element") << open + "<soap:Body/></soap:Envelope>"
                                        << QByteArray("The SOAP body carries no operation.");
    QTest::newRow("body with blanks only") << open + "<soap:Body> \n </soap:Body></soap:Envelope>"
                                           << QByteArray("The SOAP body carries no operation.");
    QTest::newRow("header only") << open + "<soap:Header><x/></soap:Header></soap:Envelope>"
                                 << QByteArray("No SOAP body element.");
    // open with its final '>' replaced by "/>": an Envelope with no children.
    QTest::newRow("empty envelope") << open.left(open.size() - 1) + "/>" << QByteArray("No SOAP body element.");
}

// Well-formed, so no "no well-formed XML": the fault says what is missing.
void TestWebServiceProgram::bodyWithoutOperation()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, fault);
    const QMap<QByteArray, QByteArray> headers{
        {"_requestType", "POST"},
        {"_path", ServiceEndpoint::servicePath().toLatin1()},
        {"soapaction", "\"" + (ns + QStringLiteral("/CheckUserAccountIsExistedToXml")).toUtf8() + "\""}};
    const QByteArray reply = wholeAnswer(*m_service->server(), headers, body);
    // Each case gets a 500 client fault with its specific text, and no call is recorded.
    QVERIFY2(reply.startsWith("HTTP/1.1 500"), reply.constData());
    QVERIFY2(reply.contains("<faultcode>soap:Client</faultcode>") && reply.contains(fault), reply.constData());
    QVERIFY(m_service->calls().isEmpty());
}

void TestWebServiceProgram::failedSaveChangesNothing_data()
{
    QTest::addColumn<bool>("upload");
    QTest::newRow("password change") << false;
    QTest::newRow("upload") << true;
}

void TestWebServiceProgram::failedSaveChangesNothing()
{
    QFETCH(bool, upload);
    const QString accounts = m_service->dataPath(QStringLiteral("accounts.json"));
    // The file's bytes and the in-memory account are kept for comparing after the failed call.
    const QByteArray before = readFile(accounts);
    const QJsonObject account = m_service->server()->store().accounts.value(QStringLiteral("trial"));
    // A folder where the file goes: every write of it fails.
    QVERIFY(QFile::remove(accounts));
    QVERIFY(QDir().mkpath(accounts));

    // Either an upload with dictid 3 and localData, or a password change.
    const Answer answer = upload
                              ? call(QStringLiteral("ReceiveUpLoadDataToXml"),
                                     trial({{QStringLiteral("dictid"), QStringLiteral("3")},
                                            {QStringLiteral("localData"), QStringLiteral("设置")}}))
                              : call(QStringLiteral("ChangePasswordToXml"),
                                     {{QStringLiteral("userid"), QStringLiteral("trial")},
                                      {QStringLiteral("oldpwd"), QStringLiteral("trial123")},
                                      {QStringLiteral("newpwd"), QStringLiteral("secret99")}});
    // The failure comes as a document with a fixed tip, not a fault. Neither memory nor the
    // uploads folder keeps anything of the call.
    QVERIFY(answer.document);
    QVERIFY(!answer.success);
    QCOMPARE(answer.tip, QStringLiteral("服务器保存数据失败，请稍后重试！"));
    QCOMPARE(m_service->server()->store().accounts.value(QStringLiteral("trial")), account);
    QCOMPARE(QDir(m_service->dataPath(QStringLiteral("uploads"))).entryList(QDir::Files), QStringList());

    // Writes work again: the next save holds nothing of the failed call.
    QVERIFY(QDir(accounts).removeRecursively());
    QVERIFY(writeFile(accounts, before));
    // With the file back, a check and a save succeed. After a restart the stored account has no
    // dictId, so the failed upload's dictid was not carried into the later save.
    QVERIFY(call(QStringLiteral("CheckUserAccountIsExistedToXml"), trial()).success);
    QVERIFY(call(QStringLiteral("SubmitAccountOtherInfoToXml"), trial({{QStringLiteral("nameCN"), QStringLiteral("张三")}}))
                .success);
    QVERIFY(m_service->restart());
    QVERIFY(call(QStringLiteral("CheckUserAccountIsExistedToXml"), trial()).success);
    QCOMPARE(QDir(m_service->dataPath(QStringLiteral("uploads"))).entryList(QDir::Files), QStringList());
    QVERIFY(!m_service->server()->store().accounts.value(QStringLiteral("trial")).contains(QStringLiteral("dictId")));
}

void TestWebServiceProgram::uploadsKeepOneFileEach()
{
    // A folder of an older service: every upload in one file, which stays
    // as it is.
    m_service->stop();
    // An older single-file upload log with one entry.
    const QByteArray older = "[{\"userid\": \"trial\", \"time\": \"2025-01-01 08:00:00\", \"speedlevel\": \"older\"}]";
    QVERIFY(writeFile(m_service->dataPath(QStringLiteral("uploads.json")), older));
    QVERIFY(m_service->start());
    for (const QString &level : {QStringLiteral("first"), QStringLiteral("second")})
        QVERIFY(call(QStringLiteral("ReceiveUpLoadDataToXml"),
                     trial({{QStringLiteral("dictid"), QStringLiteral("1")}, {QStringLiteral("speedlevel"), level}}))
                    .success);
    // New uploads never rewrite that file; each goes into its own file under uploads/, two of them
    // here.
    QCOMPARE(readFile(m_service->dataPath(QStringLiteral("uploads.json"))), older);
    QCOMPARE(QDir(m_service->dataPath(QStringLiteral("uploads"))).entryList(QDir::Files).size(), 2);

    // All three, in order, on the statistics page after a restart.
    QVERIFY(m_service->restart());
    // The page must list the old entry and then the two new ones.
    const QString page = QString::fromUtf8(
        get(m_service->origin() + QStringLiteral("/ZidudUzuDede/UserInfo/trainStatistic.html?userid=trial&userpwd=trial123"))
            .body);
    // levels only collects the three positions for the failure message.
    QStringList levels;
    for (const QString &level : {QStringLiteral("older"), QStringLiteral("first"), QStringLiteral("second")})
        levels << QString::number(page.indexOf(QStringLiteral("<td>%1</td>").arg(level)));
    // indexOf greater than 0 also requires the older entry to be on the page at all.
    QVERIFY2(page.indexOf(QStringLiteral("<td>older</td>")) > 0
                 && page.indexOf(QStringLiteral("<td>older</td>")) < page.indexOf(QStringLiteral("<td>first</td>"))
                 && page.indexOf(QStringLiteral("<td>first</td>")) < page.indexOf(QStringLiteral("<td>second</td>")),
             qPrintable(levels.join(QLatin1Char(' '))));
}

void TestWebServiceProgram::updateListNamesNoLinks()
{
    // A file outside the update folder, and three links inside it: one to that file, one to a real
    // file inside, and one to the outside folder.
    QTemporaryDir outside;
    QVERIFY(writeFile(outside.filePath(QStringLiteral("secret.txt")), "outside"));
    QVERIFY(writeFile(m_service->updateDir() + QStringLiteral("/Redudade"), "program"));
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("secret.txt")), m_service->updateDir() + QStringLiteral("/out.txt")));
    QVERIFY(QFile::link(m_service->updateDir() + QStringLiteral("/Redudade"), m_service->updateDir() + QStringLiteral("/again")));
    QVERIFY(QFile::link(outside.path(), m_service->updateDir() + QStringLiteral("/folder")));
    // Only the real file is listed: no link appears, nothing appears through the linked folder,
    // and the link to the outside file is not served either.
    const QString text = QTextCodec::codecForName("GBK")->toUnicode(get(m_service->origin() + QStringLiteral("/update/list")).body);
    QVERIFY(text.contains(QLatin1String("|Redudade|")));
    QVERIFY2(!text.contains(QLatin1String("|out.txt|")) && !text.contains(QLatin1String("|again|"))
                 && !text.contains(QLatin1String("|folder/")),
             qPrintable(text));
    QCOMPARE(get(m_service->origin() + QStringLiteral("/update/out.txt")).status, 404);
}

void TestWebServiceProgram::openModesNarrowedAtStart()
{
    m_service->stop();
    const QString accounts = m_service->dataPath(QStringLiteral("accounts.json"));
    const QByteArray content = readFile(accounts);
    // In Qt's flags, 0x7755 gives owner and user read, write and exec, and group and others read
    // and exec. 0x6644 gives owner and user read and write, and group and others read.
    QVERIFY(QFile::setPermissions(m_service->dataDir(), QFileDevice::Permissions(0x7755)));
    QVERIFY(QFile::setPermissions(accounts, QFileDevice::Permissions(0x6644)));
    // start() must strip every group and other bit from both without rewriting the file.
    QVERIFY(m_service->start());
    QVERIFY(m_service->isReady());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                          | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFileInfo(m_service->dataDir()).permissions() & others, QFileDevice::Permissions());
    QCOMPARE(QFileInfo(accounts).permissions() & others, QFileDevice::Permissions());
    // Narrowed, not written.
    QCOMPARE(readFile(accounts), content);
}

void TestWebServiceProgram::chosenCoursewareIsTheOneOffered()
{
    // An upload with dictid 3 narrows the offered list to courseware 3.
    QVERIFY(call(QStringLiteral("ReceiveUpLoadDataToXml"), trial({{QStringLiteral("dictid"), QStringLiteral("3")}})).success);
    const Answer check = call(QStringLiteral("CheckAndGetDictInfoToXml"), trial({{QStringLiteral("showAll"), QStringLiteral("false")}}));
    QCOMPARE(check.count(QStringLiteral("Table")), 1);
    QCOMPARE(check.field(QStringLiteral("Table"), QStringLiteral("ID")), QStringLiteral("3"));
    QCOMPARE(check.field(QStringLiteral("Table"), QStringLiteral("DictRootName")), QStringLiteral("职场精读课件"));
    // At an upload the courseware may change.
    const Answer upload = call(QStringLiteral("CheckAndGetDictInfoToXml"), trial({{QStringLiteral("showAll"), QStringLiteral("true")}}));
    QCOMPARE(upload.count(QStringLiteral("Table")), 3);

    // A download with dictid 2 switches the offered courseware to 2.
    QVERIFY(call(QStringLiteral("DownLoadArticleToXml"), trial({{QStringLiteral("dictid"), QStringLiteral("2")}})).success);
    const Answer after = call(QStringLiteral("CheckAndGetDictInfoToXml"), trial({{QStringLiteral("showAll"), QStringLiteral("false")}}));
    QCOMPARE(after.count(QStringLiteral("Table")), 1);
    QCOMPARE(after.field(QStringLiteral("Table"), QStringLiteral("ID")), QStringLiteral("2"));
}

// Defines main(). The slot defined after it is declared in the class, so its place after the macro
// does not matter.
QTEST_MAIN(TestWebServiceProgram)
void TestWebServiceProgram::connectionOutlivingTheServiceReadsNothing()
{
    // A client that connected but has not sent a whole request when the
    // service ends, then sends the rest.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_service->port());
    QVERIFY(socket.waitForConnected(5000));
    // A head without its closing blank line, so the request stays incomplete.
    socket.write("POST /service HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    QVERIFY(socket.waitForBytesWritten(5000));
    // The service takes the connection and reads the part in its own turn.
    QTest::qWait(100);
    // The service is destroyed while the connection is open. The rest of the head is sent
    // afterwards, and the socket must end up closed within five seconds.
    m_service.reset();
    socket.write("Content-Length: 0\r\n\r\n");
    socket.waitForBytesWritten(1000);
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 5000);
    // Deletes objects queued with deleteLater() now, before the test function returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

#include "tst_webservice.moc"
