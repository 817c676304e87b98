/*
 * Drives SoapHttp against local servers to check two things: what one call puts on the wire, and
 * how each kind of reply ends. A call ends either in signalSoapResponse with a SoapXmlDocument or
 * in signalFault with a text. Replies come from CannedHttpServer, which init makes anew for each
 * test, and from EndlessHttpServer, the SlowServer defined here and RecordingProxy; envelope,
 * enciphered and soapFault build the bodies, with results passed through TextScrambler. Most tests
 * go through call(), which gathers one Outcome and insists on exactly one answer. Limits set
 * through SoapHttp's static setters are shared by every client, so cleanup puts each back to 0
 * after every test.
 */
#include "CannedHttpServer.h"
#include "EndlessHttpServer.h"
#include "PeakMemory.h"
#include "PoolHold.h"
#include "ProgramConfig.h"
#include "RecordingProxy.h"
#include "SoapHttp.h"
#include "SoapXmlDocument.h"
#include "TempProgramFolder.h"
#include "TextScrambler.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Service namespace: the SOAPAction header must be this plus "/" and the operation, and every
// element of the request must be in it.
const QString ns = QStringLiteral("http://webservice.example.com/WebService/ZodidAvodService200");
const QString path = QStringLiteral("/WebService/ZodidAvodService200.asmx");

// The reply envelope of an ASMX service around an already enciphered result.
QByteArray envelope(const QString &operation, const QString &result)
{
    // Wraps result as the text of "<opResult>" inside "<opResponse>"; because the result is
    // HTML-escaped it travels as text, not markup, so rows that need raw nested markup build their
    // envelope by hand.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                          "<soap:Body><%1Response xmlns=\"%2\"><%1Result>%3</%1Result></%1Response>"
                          "</soap:Body></soap:Envelope>")
        .arg(operation, ns, result.toHtmlEscaped())
        .toUtf8();
}

QByteArray enciphered(const QString &operation, const QString &resultXml)
{
    // Enciphers resultXml with TextScrambler's keyed encoding, so the client has to decipher it
    // before it can parse it.
    return envelope(operation, TextScrambler().encodeWithKey(resultXml));
}

QByteArray soapFault(const QString &text)
{
    // A SOAP 1.1 fault with faultcode soap:Client; its text is escaped, so a string such as "服务器拒绝
    // <x>" must come back literally as the fault.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                          "<soap:Fault><faultcode>soap:Client</faultcode><faultstring>%1</faultstring>"
                          "<detail /></soap:Fault></soap:Body></soap:Envelope>")
        .arg(text.toHtmlEscaped())
        .toUtf8();
}

// <a><a>...</a></a>, depth levels.
QString nestedElements(int depth)
{
    // For example, depth 2 gives "<a><a></a></a>"; depths of 50,000 and 100,000 are used to reach
    // far beyond any nesting limit.
    return QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
}

// A server that takes every connection and never sends a byte; or, once
// told to trickle, sends its canned answer in pieces, one after each pause.
class SlowServer : public QObject
{
public:
    explicit SlowServer(QObject *parent = nullptr)
        : QObject(parent)
    {
        // Each accepted socket is parented to this object, so it stays open until the SlowServer
        // goes; with no pieces set, nothing is ever written and the client meets pure silence.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                if (m_pieces.isEmpty())
                    continue;
                // The timer belongs to the socket and dies with it; the counter is shared through
                // a pointer captured by value, so each connection keeps its own position across
                // timeouts.
                auto *timer = new QTimer(socket);
                auto next = std::make_shared<int>(0);
                connect(timer, &QTimer::timeout, socket, [this, socket, next] {
                    // One piece per tick, and the tick after the last piece closes the connection;
                    // 31 pieces at 20 ms take about 620 ms.
                    if (*next < m_pieces.size())
                        socket->write(m_pieces.at((*next)++));
                    else
                        socket->disconnectFromHost();
                });
                timer->start(m_pause);
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }
    // Read only when a connection is accepted, so it must be called before the client sends its
    // request.
    void trickle(const QList<QByteArray> &pieces, int pause)
    {
        m_pieces = pieces;
        m_pause = pause;
    }

private:
    QTcpServer m_server;
    QList<QByteArray> m_pieces;
    int m_pause = 0;
};

// What one call of a client ended with.
struct Outcome
{
    // True only when signalSoapResponse arrived; success, tip and dataSetTag are filled only in
    // that case.
    bool response = false;
    bool success = false;
    QString tip;
    // "NewDataSet" when the result has a data set with content.
    QString dataSetTag;
    // The fault text, or "answers: N" when a call produced anything other than exactly one answer.
    QString fault;
};

} // namespace

class TestSoapHttp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void requestOnTheWire();
    void blankValuesGoOutRaw();
    void replies_data();
    void replies();
    void hostileReplies_data();
    void hostileReplies();
    void floodedRepliesAreRefusedAtOnce_data();
    void floodedRepliesAreRefusedAtOnce();
    void longServerTextsAreCutForTheBox_data();
    void longServerTextsAreCutForTheBox();
    void refusedConnectionIsATransportFault();
    void silentServerIsATransportFault();
    void slowButSteadyServerIsNoFault();
    void documentIsFreedAfterTheSignal();
    void clientMayDieInsideItsSignal();
    void replyAfterTheClientDiedIsDropped();
    void resultIsReadOffTheGuiThread();
    void resultReadForACallGoneIsDropped_data();
    void resultReadForACallGoneIsDropped();
    void proxyOnlyWhenEnabledIsOne_data();
    void proxyOnlyWhenEnabledIsOne();
    void proxyChangeBetweenCallsCounts();

private:
    Outcome call(const QString &operation, const QMap<QString, QString> &arguments);

    // Created before each test and dropped after it.
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<CannedHttpServer> m_server;
};

// Registering SoapXmlDocument* lets QSignalSpy record the argument of signalSoapResponse.
void TestSoapHttp::init()
{
    qRegisterMetaType<SoapXmlDocument *>();
    m_folder = std::make_unique<TempProgramFolder>();
    m_server = std::make_unique<CannedHttpServer>();
    QVERIFY(m_server->listen());
}

// The static limits go back to 0 before the servers are destroyed, so the next test starts from
// the client's defaults.
void TestSoapHttp::cleanup()
{
    SoapHttp::setSilenceTimeout(0);
    SoapHttp::setCallTimeout(0);
    SoapHttp::setReplySizeLimit(0);
    m_server.reset();
    m_folder.reset();
}

Outcome TestSoapHttp::call(const QString &operation, const QMap<QString, QString> &arguments)
{
    Outcome outcome;
    SoapHttp client;
    client.setup(QStringLiteral("127.0.0.1"), m_server->port(), ns, path);
    int answers = 0;
    // Fields are copied inside the slot, because the document does not outlive the signal (see
    // documentIsFreedAfterTheSignal).
    connect(&client, &SoapHttp::signalSoapResponse, this, [&](SoapXmlDocument *doc) {
        ++answers;
        outcome.response = true;
        outcome.success = doc->success;
        outcome.tip = doc->tip;
        outcome.dataSetTag = doc->hasDataSetContent() ? QStringLiteral("NewDataSet") : QString();
    });
    connect(&client, &SoapHttp::signalFault, this, [&](const QString &fault) {
        ++answers;
        outcome.fault = fault;
    });
    client.sendRequest(operation, arguments);
    // qWaitFor turns the event loop for up to 10 s; a timeout only warns, and the count check
    // below then turns it into a fault.
    if (!QTest::qWaitFor([&] { return answers > 0; }, 10000))
        qWarning("no answer");
    // Exactly one answer per call, even after more event processing.
    QCoreApplication::processEvents();
    // A second pass gives a late, duplicate signal the chance to show before the count is judged.
    QCoreApplication::processEvents();
    if (answers != 1)
        outcome.fault = QStringLiteral("answers: %1").arg(answers);
    return outcome;
}

void TestSoapHttp::requestOnTheWire()
{
    // The arguments mix non-ASCII text and markup characters, so both escaping and enciphering are
    // exercised.
    m_server->enqueue(CannedReply::ok(enciphered(QStringLiteral("ChangePasswordToXml"),
                                                 QStringLiteral("<resultXml><success>true</success></resultXml>"))));
    QMap<QString, QString> arguments;
    arguments.insert(QStringLiteral("userid"), QStringLiteral("trial"));
    arguments.insert(QStringLiteral("oldpwd"), QStringLiteral("旧密码 1"));
    arguments.insert(QStringLiteral("newpwd"), QStringLiteral("new<&>pwd"));
    const Outcome outcome = call(QStringLiteral("ChangePasswordToXml"), arguments);
    QVERIFY(outcome.response);
    QVERIFY(outcome.success);

    QCOMPARE(m_server->requests().size(), 1);
    const RecordedRequest request = m_server->requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, path.toLatin1());
    // Lower-cased with blanks removed, so "text/xml; charset=UTF-8" and similar spellings pass.
    QCOMPARE(request.headers.value("content-type").toLower().replace(" ", ""), QByteArray("text/xml;charset=utf-8"));
    QByteArray action = request.headers.value("soapaction");
    // SOAPAction may come quoted or bare; the quotes are stripped before comparing.
    if (action.startsWith('"') && action.endsWith('"'))
        action = action.mid(1, action.size() - 2);
    QCOMPARE(action, (ns + QStringLiteral("/ChangePasswordToXml")).toUtf8());

    QDomDocument dom;
    // The parse is namespace-aware, so localName and namespaceURI are filled in.
    QVERIFY2(dom.setContent(request.body, true), request.body.constData());
    const QDomElement root = dom.documentElement();
    QCOMPARE(root.localName(), QStringLiteral("Envelope"));
    QCOMPARE(root.namespaceURI(), QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
    const QDomElement body = root.firstChildElement();
    QCOMPARE(body.localName(), QStringLiteral("Body"));
    const QDomElement method = body.firstChildElement();
    QCOMPARE(method.localName(), QStringLiteral("ChangePasswordToXml"));
    QCOMPARE(method.namespaceURI(), ns);

    QStringList names;
    QStringList values;
    // Each argument must be in the service namespace, and its text must differ from the value it
    // decodes to, which shows it was enciphered.
    for (QDomElement e = method.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        names << e.localName();
        QCOMPARE(e.namespaceURI(), ns);
        values << TextScrambler().decodeWithKey(e.text());
        QVERIFY(e.text() != values.last());
    }
    // QMap iterates in key order, so the arguments go out as newpwd, oldpwd, userid whatever order
    // they were inserted in.
    QCOMPARE(names, (QStringList{QStringLiteral("newpwd"), QStringLiteral("oldpwd"), QStringLiteral("userid")}));
    QCOMPARE(values, (QStringList{QStringLiteral("new<&>pwd"), QStringLiteral("旧密码 1"), QStringLiteral("trial")}));
}

void TestSoapHttp::blankValuesGoOutRaw()
{
    m_server->enqueue(CannedReply::ok(enciphered(QStringLiteral("DownLoadArticleToXml"),
                                                 QStringLiteral("<resultXml><success>true</success></resultXml>"))));
    QMap<QString, QString> arguments;
    // A null value must go out as an empty element.
    arguments.insert(QStringLiteral("usedtestid"), QString());
    arguments.insert(QStringLiteral("usedreadid"), QStringLiteral("   "));
    arguments.insert(QStringLiteral("dictid"), QStringLiteral("2"));
    call(QStringLiteral("DownLoadArticleToXml"), arguments);
    QCOMPARE(m_server->requests().size(), 1);
    QDomDocument dom;
    QVERIFY(dom.setContent(m_server->requests().first().body, true));
    const QDomElement method = dom.documentElement().firstChildElement().firstChildElement();
    QCOMPARE(method.firstChildElement(QStringLiteral("usedtestid")).text(), QString());
    // QDom drops text made of blanks only; look at the raw body.
    QVERIFY2(QRegularExpression(QStringLiteral(":?usedreadid[^>]*>   </"))
                 .match(QString::fromUtf8(m_server->requests().first().body)).hasMatch(),
             m_server->requests().first().body.constData());
    // A non-blank value is still enciphered, unlike the blank-only one checked in the raw body
    // just above.
    QCOMPARE(TextScrambler().decodeWithKey(method.firstChildElement(QStringLiteral("dictid")).text()),
             QStringLiteral("2"));
}

// response tells which signal is expected; tip and fault are prefixes of the expected text;
// dataSet is "NewDataSet" or empty.
void TestSoapHttp::replies_data()
{
    QTest::addColumn<CannedReply>("reply");
    QTest::addColumn<bool>("response");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("fault");

    const QString op = QStringLiteral("CheckUserAccountIsExistedToXml");
    auto ok = [&](const QString &xml) { return CannedReply::ok(enciphered(op, xml)); };

    // Success is read case-insensitively and with blanks trimmed: "TRUE" and " true " count, "yes"
    // and "1" do not.
    QTest::newRow("success") << ok(QStringLiteral("<resultXml><success>TRUE</success><tip>好</tip>"
                                                  "<NewDataSet><Table/></NewDataSet></resultXml>"))
                             << true << true << QStringLiteral("好") << QStringLiteral("NewDataSet") << QString();
    QTest::newRow("true with blanks") << ok(QStringLiteral("<resultXml><success> true </success></resultXml>"))
                                      << true << true << QString() << QString() << QString();
    QTest::newRow("yes") << ok(QStringLiteral("<resultXml><success>yes</success></resultXml>"))
                         << true << false << QString() << QString() << QString();
    QTest::newRow("one") << ok(QStringLiteral("<resultXml><success>1</success></resultXml>"))
                         << true << false << QString() << QString() << QString();
    QTest::newRow("no success") << ok(QStringLiteral("<resultXml><tip>x</tip></resultXml>"))
                                << true << false << QStringLiteral("x") << QString() << QString();
    // With two tips, the last one is the one kept.
    QTest::newRow("two tips") << ok(QStringLiteral("<resultXml><success>FALSE</success><tip>一</tip><tip>二</tip></resultXml>"))
                              << true << false << QStringLiteral("二") << QString() << QString();
    QTest::newRow("no NewDataSet") << ok(QStringLiteral("<resultXml><success>true</success></resultXml>"))
                                   << true << true << QString() << QString() << QString();
    // The root name is case-sensitive: "ResultXml" is refused through the tip, not through a
    // fault.
    QTest::newRow("ResultXml") << ok(QStringLiteral("<ResultXml><success>true</success></ResultXml>"))
                               << true << false << QStringLiteral("Not a 'resultXml' root element") << QString()
                               << QString();
    // Unparsable or empty results still come as a response, with success false and a parse-error
    // tip.
    QTest::newRow("non-XML") << ok(QStringLiteral("<resultXml><success>"))
                             << true << false << QStringLiteral("Parse error at line") << QString() << QString();
    QTest::newRow("empty result") << CannedReply::ok(envelope(op, QString()))
                                  << true << false << QStringLiteral("Parse error at line") << QString() << QString();
    // An XML fault on status 500 yields its faultstring, unescaped, as the fault.
    QTest::newRow("fault 500") << CannedReply::error(500, "Internal Server Error", soapFault(QStringLiteral("服务器拒绝 <x>")),
                                                     "text/xml; charset=utf-8")
                               << false << false << QString() << QString() << QStringLiteral("服务器拒绝 <x>");
    // HTML on a 500, a 404 and a dropped connection all become transport faults of the form
    // "Network transport error (N): ...".
    QTest::newRow("HTML 500") << CannedReply::error(500, "Internal Server Error", "<html><body>oops</body></html>")
                              << false << false << QString() << QString()
                              << QStringLiteral("Network transport error (");
    QTest::newRow("404") << CannedReply::error(404, "Not Found", "<html>no</html>")
                         << false << false << QString() << QString() << QStringLiteral("Network transport error (");
    QTest::newRow("dropped") << CannedReply::dropped() << false << false << QString() << QString()
                             << QStringLiteral("Network transport error (");
    // Nesting that would overflow the stack of the readers after the transport.
    QTest::newRow("deep envelope")
        << CannedReply::ok(QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                          "<soap:Body>%1</soap:Body></soap:Envelope>")
                               .arg(nestedElements(100000))
                               .toUtf8())
        << true << false << QStringLiteral("Parse error at line 1, column ") << QString() << QString();
    // The nesting sits as raw markup inside the Result element of the envelope and is refused with
    // a column-bearing parse error.
    QTest::newRow("deep result element")
        << CannedReply::ok(QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                          "<soap:Body><%1Response xmlns=\"%2\"><%1Result>%3</%1Result></%1Response>"
                                          "</soap:Body></soap:Envelope>")
                               .arg(op, ns, nestedElements(50000))
                               .toUtf8())
        << true << false << QStringLiteral("Parse error at line 1, column ") << QString() << QString();
    // Even on status 500, an over-deep body ends as a response carrying a parse-error tip, not as
    // a fault.
    QTest::newRow("deep fault 500")
        << CannedReply::error(500, "Internal Server Error",
                              soapFault(QString()).replace("<detail />", nestedElements(100000).toUtf8()),
                              "text/xml; charset=utf-8")
        << true << false << QStringLiteral("Parse error at line 1, column ") << QString() << QString();
    // Here the nesting lies inside the deciphered result, so it meets the result's parser rather
    // than the envelope's.
    QTest::newRow("deep result text")
        << ok(QStringLiteral("<resultXml><success>true</success><NewDataSet>%1</NewDataSet></resultXml>")
                  .arg(nestedElements(50000)))
        << true << false << QStringLiteral("Parse error at line 1, column ") << QString() << QString();
    // SOAP 1.1 forbids a document type in a message; its entities are never
    // expanded.
    const QString laughs = QStringLiteral("<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>");
    // A declaration and DOCTYPE are put in front of the envelope, &c; goes into the Body, and the
    // envelope's own declaration is removed so only one stands; c would expand to 10 × 10 × 10 =
    // 1,000 characters.
    QTest::newRow("document type in the envelope")
        << CannedReply::ok(laughs.toUtf8().replace("<!DOCTYPE r", "<?xml version=\"1.0\"?><!DOCTYPE soap:Envelope")
                           + enciphered(op, QStringLiteral("<resultXml><success>true</success></resultXml>"))
                                 .replace("<?xml version=\"1.0\" encoding=\"utf-8\"?>", "").replace("<soap:Body>", "<soap:Body>&c;"))
        << true << false << QStringLiteral("Parse error at line 1, column ") << QString() << QString();
    // The same declarations inside the deciphered result, with &c; in the tip.
    QTest::newRow("document type in the result")
        << ok(laughs + QStringLiteral("<resultXml><success>true</success><tip>&c;</tip></resultXml>"))
        << true << false << QStringLiteral("Parse error at line 1, column ") << QString() << QString();
    // An empty 200, and a Body with no result element, both end as the fault "Invalid return
    // value".
    QTest::newRow("empty 200") << CannedReply::ok(QByteArray()) << false << false << QString() << QString()
                               << QStringLiteral("Invalid return value");
    QTest::newRow("body without result")
        << CannedReply::ok("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body/></soap:Envelope>")
        << false << false << QString() << QString() << QStringLiteral("Invalid return value");
}

void TestSoapHttp::replies()
{
    QFETCH(CannedReply, reply);
    QFETCH(bool, response);
    QFETCH(bool, success);
    QFETCH(QString, tip);
    QFETCH(QString, dataSet);
    QFETCH(QString, fault);

    m_server->enqueue(reply);
    QMap<QString, QString> arguments;
    arguments.insert(QStringLiteral("userid"), QStringLiteral("trial"));
    const Outcome outcome = call(QStringLiteral("CheckUserAccountIsExistedToXml"), arguments);
    QCOMPARE(outcome.response, response);
    if (response) {
        QCOMPARE(outcome.fault, QString());
        QCOMPARE(outcome.success, success);
        // Prefix check on the tip; the second condition stops an empty expected tip from matching
        // any tip, since every text starts with "".
        QVERIFY2(outcome.tip.startsWith(tip) && (tip.isEmpty() == outcome.tip.isEmpty()), qPrintable(outcome.tip));
        QCOMPARE(outcome.dataSetTag, dataSet);
    } else {
        QVERIFY2(outcome.fault.startsWith(fault), qPrintable(outcome.fault));
        // Transport faults must have the full shape: a number in brackets, a colon and a non-empty
        // reason.
        if (fault.startsWith(QLatin1String("Network transport error (")))
            QVERIFY2(QRegularExpression(QStringLiteral("^Network transport error \\(\\d+\\): .+")).match(outcome.fault).hasMatch(),
                     qPrintable(outcome.fault));
    }
}

// Replies a few hundred kilobytes long that a reader takes gigabytes or
// tens of seconds over: refused from their bytes before the reader meets
// them, while the event loop keeps turning.
void TestSoapHttp::floodedRepliesAreRefusedAtOnce_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("tip");

    const QByteArray reply = enciphered(QStringLiteral("X"), QStringLiteral("<resultXml><success>true</success></resultXml>"));
    // The position just after the "?>" of the XML declaration, where the document type is
    // inserted.
    const int prolog = reply.indexOf("?>") + 2;
    // 200 KB: 50,000 references to an entity of 4,000 characters, expanded
    // as the declaration is read (400 MB).
    QByteArray parameters = reply;
    // Entity p holds a 4,000-character comment and is referenced 50,000 times: 200 million
    // characters if expanded.
    parameters.insert(prolog, "<!DOCTYPE soap:Envelope [<!ENTITY % p \"<!-- " + QByteArray(4000, 'x') + " -->\">"
                                  + QByteArray("%p;").repeated(50000) + "]>");
    QTest::newRow("50,000 parameter entity references")
        << parameters << QStringLiteral("Parse error at line 1, column 39: document type declarations are not accepted");

    // 0.7 MB: each attribute is compared with all those before it.
    QByteArray attributes;
    for (int i = 0; i < 60000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"v\"";
    // The first "Result>" is the one in "<XResult>", and +6 lands on its closing '>', so the
    // attributes go onto XResult.
    const int result = reply.indexOf("Result>") + 6;
    QByteArray attributeFlood = reply;
    attributeFlood.insert(result, attributes);
    // The reply is one line, so the 0-based offset of XResult's '<', plus 1, is the column the tip
    // must name.
    const int resultColumn = reply.lastIndexOf('<', result) + 1;
    QTest::newRow("60,000 attributes on one element")
        << attributeFlood
        << QStringLiteral("Parse error at line 1, column %1: more than 64 attributes on one element").arg(resultColumn);

    // 1.1 MB: 20,000 declarations on the envelope, and 60,000 names whose
    // prefix is looked up through all of them.
    QByteArray declarations;
    for (int i = 0; i < 20000; ++i)
        declarations += " xmlns:p" + QByteArray::number(i) + "=\"urn:p\"";
    QByteArray declarationFlood = reply;
    const int envelopeEnd = declarationFlood.indexOf('>', declarationFlood.indexOf("<soap:Envelope"));
    // The header goes in after the '>' first and the declarations go in before it second; the
    // other order would shift envelopeEnd.
    declarationFlood.insert(envelopeEnd + 1, "<soap:Header>" + QByteArray("<soap:h/>").repeated(60000) + "</soap:Header>");
    declarationFlood.insert(envelopeEnd, declarations);
    // The XML declaration is 38 characters long, so column 39 is where soap:Envelope (or, in the
    // first row, the DOCTYPE) starts.
    QTest::newRow("20,000 namespace declarations")
        << declarationFlood
        << QStringLiteral("Parse error at line 1, column 39: more than 32 namespace declarations in scope");
}

void TestSoapHttp::floodedRepliesAreRefusedAtOnce()
{
    // Skipped where resident memory cannot be bounded, since the memory check below depends on it.
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
    QFETCH(QByteArray, body);
    QFETCH(QString, tip);
    m_server->enqueue(CannedReply::ok(body));
    SoapHttp client;
    client.setup(QStringLiteral("127.0.0.1"), m_server->port(), ns, path);
    QSignalSpy faults(&client, &SoapHttp::signalFault);
    QString answer;
    int responses = 0;
    connect(&client, &SoapHttp::signalSoapResponse, this, [&](SoapXmlDocument *document) {
        ++responses;
        QVERIFY(!document->success);
        answer = document->tip;
    });
    // The longest the event loop stood still during the call.
    QElapsedTimer sinceTick;
    qint64 longestStill = 0;
    QTimer ticker;
    // Each tick records the longest gap since the one before, which shows how long the event loop
    // stood still.
    connect(&ticker, &QTimer::timeout, this, [&] {
        longestStill = qMax(longestStill, sinceTick.restart());
    });
    ticker.start(10);

    // The memory baseline is taken before the request, so growth counts only the call.
    const PeakMemory peak;
    QVERIFY(peak.isValid());
    QElapsedTimer elapsed;
    elapsed.start();
    sinceTick.start();
    client.sendRequest(QStringLiteral("X"), {});
    QTRY_VERIFY_WITH_TIMEOUT(responses + faults.size() > 0, 60000);
    const qint64 took = elapsed.elapsed();
    const qint64 grownKb = peak.grownBytes() / 1024;
    // Folds in the gap since the last tick, which no tick recorded.
    longestStill = qMax(longestStill, sinceTick.elapsed());
    qInfo("answered after %lld ms, resident peak grew by %lld KB, event loop still for up to %lld ms", took, grownKb,
          longestStill);

    QCOMPARE(faults.size(), 0);
    QCOMPARE(responses, 1);
    QCOMPARE(answer, tip);
    // Without the scan: 390 MB and 5 s, 12 s for the attributes, 3 s for
    // the declarations, the loop still all that time.
    // The tip names the scan's refusal; a parser that met the flood would
    // give its own, or none. The times printed above are figures only: on
    // a busy machine they say nothing; bench_xmlscan holds their goals.
    QVERIFY2(grownKb < 64 * 1024, qPrintable(QStringLiteral("grew by %1 KB").arg(grownKb)));
}

// Rows give EndlessHttpServer a head, a piece and a pause; unreadable rows expect a response tip,
// and the others expect a fault text.
void TestSoapHttp::hostileReplies_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<int>("pause");
    // A transport fault, or (when unreadable) the tip of the document that
    // did not parse.
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<QString>("answer");

    // No Content-Length, and an envelope left open inside XResult, so nothing in the head tells
    // the client where the body ends.
    const QByteArray endlessHead = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\n\r\n"
                                   "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                                   "<XResponse xmlns=\"" + ns.toUtf8() + "\"><XResult>";
    // The result's text is kept as it comes: a body that never ends would
    // be held until memory runs out.
    QTest::newRow("endless result") << endlessHead << QByteArray(64 * 1024, 'A') << 2 << false
                                    << QStringLiteral("Network transport error (299): the reply is larger than 1 MB");
    // Refused from its first bytes: the call ends there, long before the
    // size limit.
    QTest::newRow("endless document type")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n<?xml version=\"1.0\"?><!DOCTYPE x [")
        << QByteArray("<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">").repeated(1000) << 2 << true
        << QStringLiteral("Parse error at line 1, column 22: document type declarations are not accepted");
    // The announced length is 1,073,741,824 (1024³), far above the 1 MB limit set below, so the
    // header alone must end the call.
    QTest::newRow("announced too large")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 1073741824\r\n\r\n<") << QByteArray("a")
        << 200 << false << QStringLiteral("Network transport error (299): the reply is larger than 1 MB");
    // Every byte is a sign of life: only the limit on the whole call ends it.
    QTest::newRow("one byte at a time") << endlessHead << QByteArray("A") << 50 << false
                                        << QStringLiteral("Network transport error (4): the reply took longer than 1.5 s");
}

void TestSoapHttp::hostileReplies()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, piece);
    QFETCH(int, pause);
    QFETCH(bool, unreadable);
    QFETCH(QString, answer);

    EndlessHttpServer server(head, piece, pause);
    QVERIFY(server.listen());
    // The limits are 1 MB, 400 ms of silence and 1,500 ms for the whole call; the expected texts
    // quote them as "1 MB", "0.3 s"-style figures and "1.5 s".
    SoapHttp::setReplySizeLimit(1024 * 1024);
    SoapHttp::setSilenceTimeout(400);
    SoapHttp::setCallTimeout(1500);
    SoapHttp client;
    client.setup(QStringLiteral("127.0.0.1"), server.port(), ns, path);
    QSignalSpy faults(&client, &SoapHttp::signalFault);
    QStringList responses;
    connect(&client, &SoapHttp::signalSoapResponse, this,
            [&responses](SoapXmlDocument *document) { responses << document->tip; });
    client.sendRequest(QStringLiteral("X"), {});
    QTRY_VERIFY_WITH_TIMEOUT(faults.size() + responses.size() > 0, 10000);
    // The answer names the limit that ended the call.
    if (unreadable) {
        QCOMPARE(faults.size(), 0);
        QCOMPARE(responses, QStringList{answer});
    } else {
        QCOMPARE(responses.size(), 0);
        QCOMPARE(faults.size(), 1);
        QCOMPARE(faults.first().first().toString(), answer);
    }
    // Ended at its limit, not megabytes later (what loopback buffers hold
    // comes on top).
    QVERIFY2(server.written() < 16 * 1024 * 1024, QByteArray::number(server.written()).constData());
}

void TestSoapHttp::longServerTextsAreCutForTheBox_data()
{
    QTest::addColumn<CannedReply>("reply");
    QTest::addColumn<QString>("start");

    const QString op = QStringLiteral("X");
    // Four characters repeated 250,000 times: a tip of 1,000,000 characters.
    const QString longTip = QStringLiteral("提示很长").repeated(250000);
    QTest::newRow("tip") << CannedReply::ok(enciphered(op, QStringLiteral("<resultXml><success>FALSE</success><tip>%1</tip></resultXml>").arg(longTip)))
                         << QStringLiteral("提示很长");
    // Short in characters but 100 lines long, to check that line breaks are limited too.
    QTest::newRow("tip of many lines")
        << CannedReply::ok(enciphered(op, QStringLiteral("<resultXml><tip>%1</tip></resultXml>").arg(QStringLiteral("行\n").repeated(100))))
        << QStringLiteral("行\n行");
    QTest::newRow("fault") << CannedReply::error(500, "Internal Server Error", soapFault(longTip), "text/xml; charset=utf-8")
                           << QStringLiteral("提示很长");
}

void TestSoapHttp::longServerTextsAreCutForTheBox()
{
    QFETCH(CannedReply, reply);
    QFETCH(QString, start);

    m_server->enqueue(reply);
    const Outcome outcome = call(QStringLiteral("X"), {});
    const QString text = outcome.response ? outcome.tip : outcome.fault;
    // The text is cut to at most 501 characters, keeps its start, ends in "…" (U+2026) and keeps
    // fewer than 20 line breaks.
    QVERIFY2(text.size() <= 501, QByteArray::number(text.size()).constData());
    QVERIFY(text.startsWith(start));
    QVERIFY(text.endsWith(QChar(0x2026)));
    QVERIFY(text.count(QLatin1Char('\n')) < 20);
}

void TestSoapHttp::refusedConnectionIsATransportFault()
{
    // The port of a server just destroyed, so the connection is refused; 1 is
    // QNetworkReply::ConnectionRefusedError.
    const quint16 port = m_server->port();
    m_server.reset();
    SoapHttp client;
    client.setup(QStringLiteral("127.0.0.1"), port, ns, path);
    QSignalSpy faults(&client, &SoapHttp::signalFault);
    client.sendRequest(QStringLiteral("GetWsktImagesListToXml"), {});
    QVERIFY(faults.wait(10000));
    QVERIFY2(faults.first().first().toString().startsWith(QLatin1String("Network transport error (1): ")),
             qPrintable(faults.first().first().toString()));
}

void TestSoapHttp::silentServerIsATransportFault()
{
    // With no trickle set, SlowServer accepts and never writes; 4 is QNetworkReply::TimeoutError,
    // and the text quotes 300 ms as 0.3 s.
    SlowServer silent;
    QVERIFY(silent.listen());
    SoapHttp::setSilenceTimeout(300);
    SoapHttp client;
    client.setup(QStringLiteral("127.0.0.1"), silent.port(), ns, path);
    QSignalSpy faults(&client, &SoapHttp::signalFault);
    client.sendRequest(QStringLiteral("GetWsktImagesListToXml"), {});
    QVERIFY(faults.wait(20000));
    QCOMPARE(faults.first().first().toString(),
             QStringLiteral("Network transport error (4): the server's headers did not arrive whole within 0.3 s"));
}

void TestSoapHttp::slowButSteadyServerIsNoFault()
{
    // The time-out counts silence, not the length of the whole call: the
    // body comes in 30 pieces, 20 ms apart, 600 ms in all.
    const QByteArray body = enciphered(QStringLiteral("X"), QStringLiteral("<resultXml><success>true</success></resultXml>"));
    QList<QByteArray> pieces{"HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\n"
                             "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"};
    // The +1 keeps the pieces to at most 30; for a body of 600 bytes the step is 21, giving 29
    // pieces.
    const int step = body.size() / 30 + 1;
    for (int at = 0; at < body.size(); at += step)
        pieces << body.mid(at, step);
    SlowServer slow;
    QVERIFY(slow.listen());
    const int pause = 20;
    slow.trickle(pieces, pause);
    // Each 20 ms gap is far below the 300 ms silence timeout.
    SoapHttp::setSilenceTimeout(300);
    SoapHttp client;
    client.setup(QStringLiteral("127.0.0.1"), slow.port(), ns, path);
    QSignalSpy responses(&client, &SoapHttp::signalSoapResponse);
    QSignalSpy faults(&client, &SoapHttp::signalFault);
    QElapsedTimer elapsed;
    elapsed.start();
    client.sendRequest(QStringLiteral("X"), {});
    QTRY_VERIFY_WITH_TIMEOUT(responses.size() + faults.size() > 0, 60000);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.value(0).value(0).toString()));
    // A call longer than the silence timeout that still succeeds shows the timer restarts on each
    // byte.
    QVERIFY(elapsed.elapsed() > SoapHttp::silenceTimeout());
}

void TestSoapHttp::documentIsFreedAfterTheSignal()
{
    m_server->enqueue(CannedReply::ok(enciphered(QStringLiteral("X"), QStringLiteral("<resultXml/>"))));
    SoapHttp client;
    client.setup(QStringLiteral("127.0.0.1"), m_server->port(), ns, path);
    QPointer<SoapXmlDocument> seen;
    bool parentless = false;
    connect(&client, &SoapHttp::signalSoapResponse, this, [&](SoapXmlDocument *doc) {
        seen = doc;
        // The document arrives without a parent, and the QPointer going null once the wait returns
        // shows it was freed after the signal.
        parentless = doc->parent() == nullptr;
    });
    QSignalSpy responses(&client, &SoapHttp::signalSoapResponse);
    client.sendRequest(QStringLiteral("X"), {});
    QVERIFY(responses.wait(10000));
    QVERIFY(parentless);
    QVERIFY(seen.isNull());
}

void TestSoapHttp::clientMayDieInsideItsSignal()
{
    m_server->enqueue(CannedReply::ok(enciphered(QStringLiteral("X"), QStringLiteral("<resultXml/>"))));
    auto *client = new SoapHttp;
    client->setup(QStringLiteral("127.0.0.1"), m_server->port(), ns, path);
    QPointer<SoapHttp> guard(client);
    bool answered = false;
    connect(client, &SoapHttp::signalSoapResponse, this, [&](SoapXmlDocument *) {
        answered = true;
        // Deleting the client inside its own signal must neither crash nor bring a second answer.
        delete client;
    });
    client->sendRequest(QStringLiteral("X"), {});
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
    QVERIFY(guard.isNull());
}

void TestSoapHttp::replyAfterTheClientDiedIsDropped()
{
    CannedReply held = CannedReply::ok(enciphered(QStringLiteral("X"), QStringLiteral("<resultXml/>")));
    held.mode = CannedReply::Hold;
    held.heldBytes = 10;
    // The server keeps this reply back until releaseHeld; a heldCount of 1 shows the request
    // arrived.
    m_server->enqueue(held);
    int answers = 0;
    {
        SoapHttp client;
        client.setup(QStringLiteral("127.0.0.1"), m_server->port(), ns, path);
        connect(&client, &SoapHttp::signalSoapResponse, this, [&](SoapXmlDocument *) { ++answers; });
        connect(&client, &SoapHttp::signalFault, this, [&](const QString &) { ++answers; });
        client.sendRequest(QStringLiteral("X"), {});
        QTRY_COMPARE(m_server->heldCount(), 1);
    }
    // The client is already gone by the time the held reply is let go, so nothing may answer.
    m_server->releaseHeld();
    // Posted events are delivered first, then the loop is turned, so that a queued answer would
    // have every chance to show.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(answers, 0);
}

// The result's text is deciphered and parsed while the window goes on: held
// back from the worker, it answers nothing, however often the event loop
// turns, and answers once let go.
void TestSoapHttp::resultIsReadOffTheGuiThread()
{
    m_server->enqueue(CannedReply::ok(enciphered(
        QStringLiteral("X"), QStringLiteral("<resultXml><success>true</success><tip>read</tip></resultXml>"))));
    SoapHttp client;
    client.setup(QStringLiteral("127.0.0.1"), m_server->port(), ns, path);
    QSignalSpy responses(&client, &SoapHttp::signalSoapResponse);
    QSignalSpy faults(&client, &SoapHttp::signalFault);
    QString tip;
    connect(&client, &SoapHttp::signalSoapResponse, this, [&](SoapXmlDocument *doc) { tip = doc->tip; });
    PoolHold hold;
    client.sendRequest(QStringLiteral("X"), {});
    // The reply is found as the client's child; the QPointer is there because the client may
    // delete it once it finishes.
    const QPointer<QNetworkReply> reply = client.findChild<QNetworkReply *>();
    QVERIFY(reply);
    QTRY_VERIFY_WITH_TIMEOUT(!reply || reply->isFinished(), 10000);
    int turns = 0;
    QTimer turn;
    connect(&turn, &QTimer::timeout, this, [&] { ++turns; });
    // A zero-interval timer counts turns of the loop; 20 turns without an answer show the result
    // waits on the held worker.
    turn.start(0);
    QTRY_VERIFY(turns >= 20);
    QCOMPARE(responses.size() + faults.size(), 0);
    hold.release();
    QTRY_COMPARE(responses.size(), 1);
    QCOMPARE(tip, QStringLiteral("read"));
    // One more pass shows no second signal follows.
    QCoreApplication::processEvents();
    QCOMPARE(responses.size() + faults.size(), 1);
}

void TestSoapHttp::resultReadForACallGoneIsDropped_data()
{
    QTest::addColumn<bool>("clientDeleted");
    // The window and its client went away meanwhile.
    QTest::newRow("client deleted") << true;
    // A new call forgets the one before: only its own answer comes, here a
    // fault that needs no worker.
    QTest::newRow("new call") << false;
}

void TestSoapHttp::resultReadForACallGoneIsDropped()
{
    QFETCH(bool, clientDeleted);
    m_server->enqueue(CannedReply::ok(enciphered(
        QStringLiteral("X"), QStringLiteral("<resultXml><success>true</success><tip>first</tip></resultXml>"))));
    // The second reply is a plain 500, whose fault comes without going through the worker.
    m_server->enqueue(CannedReply::error(500, "Internal Server Error"));
    auto client = std::make_unique<SoapHttp>();
    client->setup(QStringLiteral("127.0.0.1"), m_server->port(), ns, path);
    QStringList tips;
    connect(client.get(), &SoapHttp::signalSoapResponse, this, [&](SoapXmlDocument *doc) { tips << doc->tip; });
    connect(client.get(), &SoapHttp::signalFault, this, [&](const QString &fault) { tips << fault; });
    auto hold = std::make_unique<PoolHold>();
    client->sendRequest(QStringLiteral("X"), {});
    QPointer<QNetworkReply> reply = client->findChild<QNetworkReply *>();
    QVERIFY(reply);
    // The answer is read as the reply ends: then the call goes.
    QTRY_VERIFY_WITH_TIMEOUT(!reply || reply->isFinished(), 10000);
    QCoreApplication::processEvents();
    if (clientDeleted) {
        // The client goes while the worker is held, and is let go after; the result read for it
        // must reach nobody.
        client.reset();
        hold.reset();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(tips, QStringList());
        return;
    }
    // A second call while the first result is still held; only this call's fault may arrive, and
    // releasing the hold must not add "first".
    client->sendRequest(QStringLiteral("X"), {});
    reply = client->findChild<QNetworkReply *>();
    QVERIFY(reply);
    QTRY_VERIFY_WITH_TIMEOUT(!tips.isEmpty(), 10000);
    hold.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(tips.size(), 1);
    QVERIFY2(tips.first().startsWith(QLatin1String("Network transport error")), qPrintable(tips.first()));
}

// Only 1, as a number or as text, turns the proxy on; "true", 2, 0 and no value do not.
void TestSoapHttp::proxyOnlyWhenEnabledIsOne_data()
{
    QTest::addColumn<QVariant>("enable");
    QTest::addColumn<bool>("proxied");
    QTest::newRow("1") << QVariant(1) << true;
    QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << true;
    QTest::newRow("true") << QVariant(QStringLiteral("true")) << false;
    QTest::newRow("2") << QVariant(2) << false;
    QTest::newRow("0") << QVariant(0) << false;
    QTest::newRow("absent") << QVariant() << false;
}

void TestSoapHttp::proxyOnlyWhenEnabledIsOne()
{
    QFETCH(QVariant, enable);
    QFETCH(bool, proxied);
    RecordingProxy proxy;
    QVERIFY(proxy.listen());
    // The absent row writes no Enable key at all.
    if (enable.isValid())
        ProgramConfig::setValue(QStringLiteral("PROXY/Enable"), enable);
    ProgramConfig::setValue(QStringLiteral("PROXY/Host"), QStringLiteral("127.0.0.1"));
    ProgramConfig::setValue(QStringLiteral("PROXY/Port"), proxy.port());
    ProgramConfig::setValue(QStringLiteral("PROXY/User"), QStringLiteral("proxyuser"));
    ProgramConfig::setValue(QStringLiteral("PROXY/Pwd"), QStringLiteral("proxypwd"));

    m_server->enqueue(CannedReply::ok(enciphered(QStringLiteral("X"), QStringLiteral("<resultXml><success>true</success></resultXml>"))));
    const Outcome outcome = call(QStringLiteral("X"), {});
    QVERIFY(outcome.response);
    QCOMPARE(proxy.requests().size(), proxied ? 1 : 0);
    // The target server gets the request either way; through the proxy it comes with an absolute
    // target starting with the host and port.
    QCOMPARE(m_server->requests().size(), 1);
    if (proxied)
        QVERIFY(proxy.requests().first().target.startsWith("http://127.0.0.1:"));
}

void TestSoapHttp::proxyChangeBetweenCallsCounts()
{
    RecordingProxy proxy;
    QVERIFY(proxy.listen());
    ProgramConfig::setValue(QStringLiteral("PROXY/Enable"), 0);
    ProgramConfig::setValue(QStringLiteral("PROXY/Host"), QStringLiteral("127.0.0.1"));
    ProgramConfig::setValue(QStringLiteral("PROXY/Port"), proxy.port());

    const QByteArray ok = enciphered(QStringLiteral("X"), QStringLiteral("<resultXml><success>true</success></resultXml>"));
    m_server->enqueue(CannedReply::ok(ok));
    m_server->enqueue(CannedReply::ok(ok));
    SoapHttp client;
    client.setup(QStringLiteral("127.0.0.1"), m_server->port(), ns, path);
    QSignalSpy responses(&client, &SoapHttp::signalSoapResponse);
    client.sendRequest(QStringLiteral("X"), {});
    QVERIFY(responses.wait(10000));
    QCOMPARE(proxy.requests().size(), 0);

    // The setting is read again for each call, so the same client goes through the proxy once
    // Enable becomes 1.
    ProgramConfig::setValue(QStringLiteral("PROXY/Enable"), 1);
    client.sendRequest(QStringLiteral("X"), {});
    QVERIFY(responses.wait(10000));
    QCOMPARE(proxy.requests().size(), 1);
    QCOMPARE(m_server->requests().size(), 2);
}

QTEST_MAIN(TestSoapHttp)
#include "tst_soaphttp.moc"
