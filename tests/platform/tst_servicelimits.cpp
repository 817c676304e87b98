// The local web service under abuse, on real loopback sockets: the
// documents and the HTTP it refuses or answers as the RFCs say, and a
// refusal that reaches its client whole.

#include "ServiceAbuse.h"

// Every test talks to m_service and uses helpers such as Client, envelope and loginSucceeds, which
// come from ServiceTest; each _data slot feeds its rows through the same test body.
class TestServiceLimits : public ServiceTest
{
    Q_OBJECT

private slots:
    void documentTypeIsRefusedUnexpanded_data();
    void documentTypeIsRefusedUnexpanded();
    void scanRefusalsAreFaults_data();
    void scanRefusalsAreFaults();
    void onlyAWholeEnvelopeIsACall_data();
    void onlyAWholeEnvelopeIsACall();
    void answersAsHttpSays_data();
    void answersAsHttpSays();
    void http10KeepAliveIsToldSo();
    void headIsGetWithoutBody();
    void continueIsSentForTheBody();
    void refusedRequestIsToldAndClosedWithAFin_data();
    void refusedRequestIsToldAndClosedWithAFin();
    void acknowledgedWritesSurviveAKill();
};

void TestServiceLimits::documentTypeIsRefusedUnexpanded_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("refused");

    const QByteArray plain = envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin);
    // Offset just past the 8 characters of "<userid>", inside the argument's text; prolog is just
    // past "?>" of the XML declaration, where a document type may legally stand.
    const int userid = plain.indexOf("<userid>") + 8;
    const int prolog = plain.indexOf("?>") + 2;
    QTest::newRow("no declaration") << plain << false;

    // One entity of 4,000 characters, referenced 50,000 times inside an
    // argument: 150 KB that expand to 200 M characters.
    QByteArray bomb = plain;
    // Inserted at the later offset first, so prolog, which lies before it, still points at the
    // same place for the next insert.
    bomb.insert(userid, QByteArray("&e;").repeated(50000));
    bomb.insert(prolog, "<!DOCTYPE soap:Envelope [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>");
    QTest::newRow("entity referenced 50,000 times") << bomb << true;

    // Parameter entities are expanded while the declaration is read, before
    // a reader reports that there is one.
    QByteArray parameters = plain;
    // The parameter entity's text is a comment of 4000 characters, and its 50,000 references sit
    // in the internal subset itself, with no general entity used in the body at all.
    parameters.insert(prolog, "<!DOCTYPE soap:Envelope [<!ENTITY % p \"<!-- " + QByteArray(4000, 'x') + " -->\">"
                                  + QByteArray("%p;").repeated(50000) + "]>");
    QTest::newRow("parameter entity referenced 50,000 times") << parameters << true;

    QByteArray small = plain;
    small.insert(prolog, "<!DOCTYPE soap:Envelope [<!ENTITY e \"trial\">]>");
    // A tiny, harmless declaration is refused as well: the refusal is of any document type, not of
    // its size.
    QTest::newRow("a small one") << small << true;
    QByteArray lower = plain;
    // Not well-formed as XML, yet expected to be refused with the same fault, so the check does
    // not depend on the keyword's case.
    lower.insert(prolog, "<!doctype soap:Envelope>");
    QTest::newRow("lower case") << lower << true;
    QByteArray inside = plain;
    // A declaration after the root element has begun is refused too, not only one in the prolog.
    inside.insert(userid, "<!DOCTYPE x>");
    QTest::newRow("inside the envelope") << inside << true;

    const QString text = QString::fromUtf8(small);
    // The declared encoding is replaced so that it matches the bytes; the scan then has to find
    // the declaration in two-byte and four-byte code units, where no byte run reads "<!DOCTYPE".
    QTest::newRow("UTF-16") << QTextCodec::codecForName("UTF-16")->fromUnicode(QString(text).replace(
                                   QLatin1String("utf-8"), QLatin1String("UTF-16")))
                            << true;
    QTest::newRow("UTF-32 with a byte order mark")
        << QTextCodec::codecForName("UTF-32")->fromUnicode(QString(text).replace(QLatin1String("utf-8"), QLatin1String("UTF-32")))
        << true;
}

void TestServiceLimits::documentTypeIsRefusedUnexpanded()
{
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
    QFETCH(QByteArray, body);
    QFETCH(bool, refused);
    Client client(m_service->port());
    QTRY_VERIFY(client.connected());
    // Taken once connected and before the request is sent, so grownBytes covers only the handling
    // of this call.
    const PeakMemory peak;
    QVERIFY(peak.isValid());
    client.send(post(QStringLiteral("CheckUserAccountIsExistedToXml"), body));
    int status = 0;
    QByteArray reply;
    QVERIFY(client.waitReply(status, reply, 30000));
    const qint64 grownKb = peak.grownBytes() / 1024;
    if (!refused) {
        QCOMPARE(status, 200);
        QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
        return;
    }
    // The request itself is at most 300 KB; its expansion would be 400 MB.
    QVERIFY2(grownKb < 32 * 1024, qPrintable(QStringLiteral("grew by %1 KB").arg(grownKb)));
    QCOMPARE(status, 500);
    QVERIFY2(reply.contains("<faultcode>soap:Client</faultcode>") && reply.contains("Document Type Declaration"),
             reply.left(600).constData());
    // No operation ran: the fault is raised before the call is dispatched.
    QVERIFY(m_service->operations().calls().isEmpty());
    // The same connection then logs in, so the refusal leaves it usable.
    QVERIFY(loginSucceeds(client));
}

void TestServiceLimits::scanRefusalsAreFaults_data()
{
    QTest::addColumn<QByteArray>("body");
    // What the fault says, or nothing where the call is answered.
    QTest::addColumn<QByteArray>("fault");

    const QByteArray plain = envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin);
    const QString text = QString::fromUtf8(plain);
    const QByteArray encoding = "The request declares an encoding other than the one its bytes are in";
    QTest::newRow("UTF-8") << plain << QByteArray();
    QTest::newRow("UTF-16 declaring UTF-16")
        << QTextCodec::codecForName("UTF-16")->fromUnicode(QString(text).replace(QLatin1String("utf-8"), QLatin1String("UTF-16")))
        << QByteArray();
    // "<" spelt "+ADw-": no byte of it reads "<!DOCTYPE".
    QByteArray utf7 = plain;
    utf7.replace("encoding=\"utf-8\"", "encoding=\"UTF-7\"");
    utf7.insert(utf7.indexOf("?>") + 2, "+ADw-!DOCTYPE soap:Envelope+AD4-");
    QTest::newRow("UTF-7") << utf7 << encoding;
    // The rest, read in the declared encoding, is a document type.
    const int prolog = plain.indexOf("?>") + 2;
    // IgnoreHeader leaves out the byte order mark, so the bytes after the one-byte prolog are bare
    // UTF-16LE while the prolog itself stays single-byte ASCII.
    const std::unique_ptr<QTextEncoder> utf16(QTextCodec::codecForName("UTF-16LE")->makeEncoder(QTextCodec::IgnoreHeader));
    QTest::newRow("UTF-8 declaring UTF-16LE")
        << QByteArray(plain.left(prolog)).replace("utf-8", "UTF-16LE")
               + utf16->fromUnicode(QStringLiteral("<!DOCTYPE soap:Envelope [<!ENTITY % p \"<!-- x -->\">%1]>")
                                        .arg(QStringLiteral("%p;").repeated(50000))
                                    + text.mid(prolog))
        << encoding;
    // Offset just past "<userid>", the same place as in the previous data slot.
    const int userid = plain.indexOf("<userid>") + 8;
    // What lies between "<!--" and "-->" counts.
    QTest::newRow("comment at the limit") << QByteArray(plain).insert(userid, "<!--" + QByteArray(4096, 'x') + "-->")
                                          << QByteArray();
    QTest::newRow("comment one longer") << QByteArray(plain).insert(userid, "<!--" + QByteArray(4097, 'x') + "-->")
                                        << QByteArray("carries a comment or processing instruction longer than 4096 characters");
}

void TestServiceLimits::scanRefusalsAreFaults()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, fault);
    Client client(m_service->port());
    QTRY_VERIFY(client.connected());
    client.send(post(QStringLiteral("CheckUserAccountIsExistedToXml"), body));
    int status = 0;
    QByteArray reply;
    QVERIFY(client.waitReply(status, reply, 30000));
    // An empty fault column marks a row that must be answered as a normal login.
    if (fault.isEmpty()) {
        QCOMPARE(status, 200);
        QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
        return;
    }
    QCOMPARE(status, 500);
    QVERIFY2(reply.contains("<faultcode>soap:Client</faultcode>") && reply.contains(fault), reply.left(600).constData());
    QVERIFY(m_service->operations().calls().isEmpty());
}

void TestServiceLimits::onlyAWholeEnvelopeIsACall_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("answered");

    const QString login = QStringLiteral("CheckUserAccountIsExistedToXml");
    const QByteArray whole = envelope(login, trialLogin);
    QTest::newRow("whole") << login << whole << true;
    // The 10 is the length of "</userpwd>": the cut falls right after that end tag, so every
    // argument is there but the envelope is never closed.
    QTest::newRow("cut after the password") << login << whole.left(whole.indexOf("</userpwd>") + 10) << false;
    // Two characters before the end tag: the password itself is cut short.
    QTest::newRow("cut inside the password") << login << whole.left(whole.indexOf("</userpwd>") - 2) << false;
    QTest::newRow("cut before the envelope's end") << login << whole.left(whole.indexOf("</soap:Envelope>")) << false;
    // A second root after a whole envelope makes the document ill-formed even though the first
    // envelope is complete.
    QTest::newRow("more after the envelope") << login << whole + "<soap:Envelope/>" << false;
    QTest::newRow("end tags crossed") << login << QByteArray(whole).replace("</soap:Body></soap:Envelope>",
                                                                          "</soap:Envelope></soap:Body>")
                                    << false;

    const QString change = QStringLiteral("ChangePasswordToXml");
    const QByteArray changing = envelope(change, {{QStringLiteral("userid"), QStringLiteral("trial")},
                                                  {QStringLiteral("oldpwd"), QStringLiteral("trial123")},
                                                  {QStringLiteral("newpwd"), QStringLiteral("taken999")}});
    // The 9 is the length of "</newpwd>": all three arguments are present, so taking this as a
    // call would change the password.
    QTest::newRow("password change cut after the new password")
        << change << changing.left(changing.indexOf("</newpwd>") + 9) << false;
}

void TestServiceLimits::onlyAWholeEnvelopeIsACall()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, body);
    QFETCH(bool, answered);
    // Read before the request, so the comparison after it shows nothing was written.
    const QString accountsFile = QDir(m_service->store().dataDir()).filePath(QStringLiteral("accounts.json"));
    const QByteArray accounts = readFile(accountsFile);

    Client client(m_service->port());
    QTRY_VERIFY(client.connected());
    client.send(post(operation, body));
    int status = 0;
    QByteArray reply;
    QVERIFY(client.waitReply(status, reply));
    if (answered) {
        QCOMPARE(status, 200);
        QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
        return;
    }
    QCOMPARE(status, 500);
    QVERIFY2(reply.contains("<faultcode>soap:Client</faultcode>") && reply.contains("no well-formed XML"),
             reply.constData());
    QVERIFY(m_service->operations().calls().isEmpty());
    QCOMPARE(readFile(accountsFile), accounts);
    // The in-memory account is checked too, not only the file on disk.
    QCOMPARE(m_service->store().accounts.value(QStringLiteral("trial")).value(QStringLiteral("password")).toString(),
             QStringLiteral("trial123"));
    QVERIFY(loginSucceeds(client));
}

// Requests as standard clients send them, in raw bytes, and the head of
// the answer they expect.
void TestServiceLimits::answersAsHttpSays_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArrayList>("headers");
    QTest::addColumn<bool>("closed");

    // Answered with 405 and an Allow header, with the connection left open; the later login on the
    // same client proves it.
    QTest::newRow("other method") << QByteArray("DELETE /update/list HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                                  << QByteArray("405") << QByteArrayList{"allow: get, head, post"} << false;
    // HTTP/1.1 requires Host, so its absence gets a 400 and a close.
    QTest::newRow("HTTP/1.1 without Host") << QByteArray("GET /update/list HTTP/1.1\r\n\r\n") << QByteArray("400")
                                           << QByteArrayList{"connection: close"} << true;
    // Two Host headers are refused the same way as none.
    QTest::newRow("two Hosts")
        << QByteArray("GET /update/list HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: example.com\r\n\r\n")
        << QByteArray("400") << QByteArrayList{"connection: close"} << true;
    // HTTP/1.0 needs no Host, so the list is served, but the connection is closed as 1.0 does by
    // default.
    QTest::newRow("HTTP/1.0 without Host") << QByteArray("GET /update/list HTTP/1.0\r\n\r\n") << QByteArray("200")
                                           << QByteArrayList{"connection: close"} << true;
    // The client waits for a 100 before sending; the declared length is refused at once with 413
    // and no body is ever read.
    QTest::newRow("too large, waiting for 100")
        << QByteArray("POST " + ServiceEndpoint::servicePath().toLatin1()
                      + " HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\nContent-Length: 99999999\r\n\r\n")
        << QByteArray("413") << QByteArrayList{"connection: close"} << true;
}

void TestServiceLimits::answersAsHttpSays()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, status);
    QFETCH(QByteArrayList, headers);
    QFETCH(bool, closed);
    Client client(m_service->port());
    QTRY_VERIFY(client.connected());
    client.send(request);
    QByteArray head;
    QVERIFY(waitUntil([&] { return takeHead(client.received, head); }, 5000));
    // The expected heads are written in lower case, the form in which takeHead yields them,
    // whereas the raw client later sees "HTTP/1.1".
    QVERIFY2(head.startsWith("http/1.1 " + status + ' '), head.constData());
    for (const QByteArray &header : headers)
        QVERIFY2(head.contains("\r\n" + header + "\r\n"), head.constData());
    if (closed) {
        QTRY_VERIFY_WITH_TIMEOUT(client.closed(), 5000);
    } else {
        // A connection kept open must not announce that it will close.
        QVERIFY(!head.contains("connection: close"));
        QVERIFY(loginSucceeds(client));
    }
}

// A 1.0 client asking to keep the connection is told it stays, and it
// does: a second request on it is answered.
void TestServiceLimits::http10KeepAliveIsToldSo()
{
    Client client(m_service->port());
    QTRY_VERIFY(client.connected());
    for (int i = 0; i < 2; ++i) {
        // An HTTP/1.0 request with no Host, asking to keep the connection.
        client.send("GET /update/list HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
        QByteArray head;
        QVERIFY(waitUntil([&] { return takeHead(client.received, head); }, 5000));
        QVERIFY2(head.startsWith("http/1.1 200 ") && head.contains("\r\nconnection: keep-alive\r\n"), head.constData());
        // The 15 is the length of "content-length:"; the value runs up to the next CR, and the
        // body is then consumed so the next head is taken from the start of the next answer.
        const int at = head.indexOf("content-length:") + 15;
        const int length = head.mid(at, head.indexOf('\r', at) - at).trimmed().toInt();
        QTRY_VERIFY(client.received.size() >= length);
        client.received.remove(0, length);
        // Still open after a full answer, so the second request goes over the same connection.
        QVERIFY(client.connected());
    }
}

// HEAD answers what GET does, without a byte of the body: the next answer
// on the connection follows its head at once.
void TestServiceLimits::headIsGetWithoutBody()
{
    const QString picture = QDir(m_service->store().dataDir()).filePath(QStringLiteral("wsktImages/A0000000001.jpg"));
    // The expected length is that of the picture on disk, as a GET would send it.
    const QByteArray size = QByteArray::number(QFileInfo(picture).size());
    Client client(m_service->port());
    QTRY_VERIFY(client.connected());
    // Two HEADs pipelined: if the first answer carried a body, the second head would have to be
    // read from inside those bytes.
    client.send("HEAD /Webservice/wsktImages/A0000000001.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                "HEAD /Webservice/wsktImages/none.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray head;
    QVERIFY(waitUntil([&] { return takeHead(client.received, head); }, 5000));
    QVERIFY2(head.startsWith("http/1.1 200 ") && head.contains("\r\ncontent-length: " + size + "\r\n")
                 && head.contains("\r\ncontent-type: image/jpeg\r\n"),
             head.constData());
    QVERIFY(waitUntil([&] { return takeHead(client.received, head); }, 5000));
    QVERIFY2(head.startsWith("http/1.1 404 "), head.constData());
    // Nothing after the 404's head either: a missing file's HEAD carries no body.
    QVERIFY(client.received.isEmpty());
    QVERIFY(loginSucceeds(client));
}

// A client that asks before sending its body gets a 100 for it, and then
// the answer of the call.
void TestServiceLimits::continueIsSentForTheBody()
{
    const QByteArray request = loginCall();
    // The head ends at the blank line; the Expect header is inserted before it, and end + 4 skips
    // the four bytes of "\r\n\r\n" to reach the body.
    const int end = request.indexOf("\r\n\r\n");
    Client client(m_service->port());
    QTRY_VERIFY(client.connected());
    client.send(request.left(end) + "\r\nExpect: 100-continue\r\n\r\n");
    QByteArray head;
    QElapsedTimer took;
    took.start();
    QVERIFY(waitUntil([&] { return takeHead(client.received, head); }, 5000));
    // The time to the 100 is only logged, never checked.
    qInfo("100 after %lld ms", took.elapsed());
    // Compared exactly: the 100 carries no headers at all.
    QCOMPARE(head, QByteArray("http/1.1 100 continue\r\n\r\n"));
    client.send(request.mid(end + 4));
    int status = 0;
    QByteArray reply;
    QVERIFY(client.waitReply(status, reply));
    QCOMPARE(status, 200);
    QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
}

// A refused request whose client goes on sending its body (too large, or
// its file past what the disk holds): the status arrives whole, then a
// FIN; what the client sent after is read and dropped, never left to turn
// the close into a reset, and nothing of it stays on the disk.
void TestServiceLimits::refusedRequestIsToldAndClosedWithAFin_data()
{
    QTest::addColumn<qint64>("declared");
    // Bytes a body's file may take before its disk is full.
    QTest::addColumn<qint64>("diskRoom");
    QTest::addColumn<QByteArray>("status");
    // Unlimited disk room, so only the declared size refuses this row.
    QTest::newRow("too large") << qint64(99999999) << qint64(LLONG_MAX) << QByteArray("413");
    // 3 MB declared against 1 MB of room: the body's file fills the disk partway, and that gives
    // 507.
    QTest::newRow("its disk full") << qint64(3 * 1024 * 1024) << qint64(1024 * 1024) << QByteArray("507");
}

void TestServiceLimits::refusedRequestIsToldAndClosedWithAFin()
{
    QFETCH(qint64, declared);
    QFETCH(qint64, diskRoom);
    QFETCH(QByteArray, status);
    m_service->setBodyWriteLimit(diskRoom);
    // The client never closes: the service lets it go after this long.
    m_service->setLingerLimit(300);
    // 3 MB of body are sent in each row, whatever is declared.
    const QByteArray request = bodyHead(declared) + QByteArray(3 * 1024 * 1024, 'x');
    RawClient client(m_service->port());
    qint64 sent = 0;
    RawClient::End end = RawClient::Open;
    QVERIFY(waitUntil(
        [&] {
            // Sending resumes from the last offset, and each pass also reads, so the answer is
            // taken while the body still flows; the loop stops once the connection has ended
            // either way.
            sent = client.sendSome(request, sent);
            end = client.read();
            return end != RawClient::Open;
        },
        30000));
    QVERIFY2(client.received.startsWith("HTTP/1.1 " + status + ' '), client.received.left(200).constData());
    QVERIFY(client.received.contains("\r\nConnection: close\r\n"));
    // A FIN, not a reset: a reset could discard the answer before the client reads it.
    QVERIFY2(end == RawClient::Fin, "closed with a reset");
    // The connection is let go after the linger limit, since the client never closes it.
    QVERIFY(waitUntil([&] { return m_service->load().connections == 0; }, 30000));
    // Nothing of the body is left on the disk.
    QVERIFY(QDir(m_service->bodySpool()->folder()).entryList(QDir::Files | QDir::System | QDir::Hidden).isEmpty());
    // A new client still logs in after the refusal.
    Client next(m_service->port());
    QVERIFY(loginSucceeds(next));
}

// A call answered as done is in the data folder: the program killed right
// after its answer and started again has it.
void TestServiceLimits::acknowledgedWritesSurviveAKill()
{
    // A separate program process on its own data folder, so it can be killed without taking down
    // this test.
    const QString dataDir = freshDataDir(QStringLiteral("program"));
    {
        ServiceProgram program;
        QVERIFY(program.start(dataDir));
        Client client(program.port);
        QTRY_VERIFY(client.connected());
        client.send(post(QStringLiteral("ChangePasswordToXml"),
                         envelope(QStringLiteral("ChangePasswordToXml"), {{QStringLiteral("userid"), QStringLiteral("trial")},
                                                                          {QStringLiteral("oldpwd"), QStringLiteral("trial123")},
                                                                          {QStringLiteral("newpwd"), QStringLiteral("kept4567")}})));
        int status = 0;
        QByteArray reply;
        QVERIFY(client.waitReply(status, reply));
        QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
        client.send(post(QStringLiteral("ReceiveUpLoadDataToXml"),
                         envelope(QStringLiteral("ReceiveUpLoadDataToXml"),
                                  {{QStringLiteral("userid"), QStringLiteral("trial")},
                                   {QStringLiteral("userpwd"), QStringLiteral("kept4567")},
                                   {QStringLiteral("dictid"), QStringLiteral("1")},
                                   {QStringLiteral("speedlevel"), QStringLiteral("uploaded-before-the-kill")}})));
        QVERIFY(client.waitReply(status, reply));
        QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
        // Killed at once after both answers; CrashExit confirms no orderly shutdown ran that could
        // have saved anything late.
        program.kill();
        QCOMPARE(program.process.exitStatus(), QProcess::CrashExit);
    }
    // Started again on the same folder: only what was on disk before the kill can be found now.
    ServiceProgram again;
    QVERIFY(again.start(dataDir));
    Client client(again.port);
    // The new password works, so the change answered before the kill was kept.
    const Args kept{{QStringLiteral("userid"), QStringLiteral("trial")}, {QStringLiteral("userpwd"), QStringLiteral("kept4567")}};
    client.send(post(QStringLiteral("CheckUserAccountIsExistedToXml"), envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), kept)));
    int status = 0;
    QByteArray reply;
    QVERIFY(client.waitReply(status, reply));
    QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
    const QStringList uploads = QDir(QDir(dataDir).filePath(QStringLiteral("uploads"))).entryList(QDir::Files);
    // Exactly one upload, the one answered before the kill, holding its marker.
    QCOMPARE(uploads.size(), 1);
    QVERIFY(readFile(QDir(dataDir).filePath(QStringLiteral("uploads/")) + uploads.first()).contains("uploaded-before-the-kill"));
}

QTEST_GUILESS_MAIN(TestServiceLimits)
#include "tst_servicelimits.moc"
