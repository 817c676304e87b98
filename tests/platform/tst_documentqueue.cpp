// Calls whose bodies came in files, read as documents one at a time: the
// queue on its own, with a reader that records what it reads, and the
// service with such calls beside calls whose bodies are in memory.

#include "DocumentQueue.h"
#include "ServiceEndpoint.h"
#include "ServiceStore.h"
#include "TestFiles.h"
#include "TextScrambler.h"
#include "WebServiceServer.h"
#include "WholeAnswer.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

using Args = QList<QPair<QString, QString>>;

// A body as the connections hand over a large one: written whole to a
// file of its own, removed when the last holder lets it go.
std::shared_ptr<QFile> fileWith(const QByteArray &bytes)
{
    auto file = std::make_shared<QTemporaryFile>();
    if (!file->open() || file->write(bytes) != bytes.size() || !file->flush() || !file->seek(0))
        return nullptr;
    return file;
}

QByteArray envelope(const QString &operation, const Args &args)
{
    QString body = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                                  "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><%1 xmlns=\"%2\">")
                       .arg(operation, ServiceEndpoint().serviceNamespace());
    for (const auto &arg : args)
        body += QStringLiteral("<%1>%2</%1>").arg(arg.first, TextScrambler().encodeWithKey(arg.second));
    return (body + QStringLiteral("</%1></soap:Body></soap:Envelope>").arg(operation)).toUtf8();
}

const Args trialLogin{{QStringLiteral("userid"), QStringLiteral("trial")}, {QStringLiteral("userpwd"), QStringLiteral("trial123")}};

HttpRequest soapRequest(const QString &operation, const QByteArray &body, bool inFile)
{
    HttpRequest request;
    request.headers = {{"_requestType", "POST"},
                       {"_path", ServiceEndpoint::servicePath().toLatin1()},
                       {"host", "127.0.0.1"},
                       {"content-type", "text/xml; charset=utf-8"},
                       {"soapaction", "\"" + (ServiceEndpoint().serviceNamespace() + QLatin1Char('/') + operation).toUtf8() + "\""}};
    if (inFile)
        request.bodyFile = fileWith(body);
    else
        request.body = body;
    return request;
}

HttpRequest loginRequest()
{
    return soapRequest(QStringLiteral("CheckUserAccountIsExistedToXml"),
                       envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin), false);
}

// An upload of a few hundred kilobytes, told apart by its speed level.
HttpRequest uploadRequest(int speedlevel)
{
    const Args args{{QStringLiteral("userid"), QStringLiteral("trial")},
                    {QStringLiteral("userpwd"), QStringLiteral("trial123")},
                    {QStringLiteral("dictid"), QStringLiteral("1")},
                    {QStringLiteral("speedlevel"), QString::number(speedlevel)},
                    {QStringLiteral("trainDataString"), QString(200 * 1000, QLatin1Char('7'))}};
    return soapRequest(QStringLiteral("ReceiveUpLoadDataToXml"), envelope(QStringLiteral("ReceiveUpLoadDataToXml"), args),
                       true);
}

// The deciphered result of an answer (head and body), or nothing.
QString resultOf(const QByteArray &reply)
{
    QXmlStreamReader reader(reply.mid(reply.indexOf("\r\n\r\n") + 4));
    while (reader.readNextStartElement()) {
        if (reader.name().endsWith(QLatin1String("Result")))
            return TextScrambler().decodeWithKey(reader.readElementText());
    }
    return QString();
}

bool succeeded(const QByteArray &reply)
{
    return reply.startsWith("HTTP/1.1 200 ") && resultOf(reply).contains(QLatin1String("<success>TRUE</success>"));
}

// Stands for the service's reader: records each document it is given.
struct Recorder
{
    DocumentQueue::Read read()
    {
        return [this](QFile &document, const QByteArray &soapAction) {
            document.seek(0);
            documents << document.readAll();
            return "answer to " + soapAction;
        };
    }
    QByteArrayList documents;
};

} // namespace

class TestDocumentQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void readsOneDocumentPerTurn();
    void callGoneLeavesTheQueueWithItsFile();
    void largeCallsInOrderSmallOnesAtOnce();
    void bodyFileAsHandedOver_data();
    void bodyFileAsHandedOver();
    void serviceGoesWithCallsWaiting();

private:
    void startService();

    QTemporaryDir m_seeded;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<WebServiceServer> m_service;
};

void TestDocumentQueue::initTestCase()
{
    QString why;
    QVERIFY2(ServiceStore::seed(m_seeded.path(), &why), qPrintable(why));
}

void TestDocumentQueue::cleanup()
{
    m_service.reset();
    m_dir.reset();
}

void TestDocumentQueue::startService()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_service = std::make_unique<WebServiceServer>(copyFolder(m_seeded.path(), m_dir->filePath(QStringLiteral("service"))));
    QVERIFY(m_service->start());
    QVERIFY(m_service->isReady());
    m_service->operations().setRecording(true);
}

// Nothing is read when a call is added; each turn of the event loop reads
// the next one, in the order they came, and gives its reply.
void TestDocumentQueue::readsOneDocumentPerTurn()
{
    Recorder recorder;
    DocumentQueue queue(recorder.read());
    std::vector<std::shared_ptr<LaterReply>> replies;
    for (const QByteArray name : {"a", "b", "c"})
        replies.push_back(queue.add(fileWith("document " + name), "action " + name));
    QCOMPARE(queue.waiting(), 3);
    QVERIFY(recorder.documents.isEmpty());
    for (int turn = 1; turn <= 3; ++turn) {
        QCoreApplication::processEvents();
        QCOMPARE(recorder.documents.size(), turn);
        QCOMPARE(queue.waiting(), 3 - turn);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(replies.at(size_t(i))->isReady(), i < turn);
    }
    QCoreApplication::processEvents();
    QCOMPARE(recorder.documents, QByteArrayList({"document a", "document b", "document c"}));
    QCOMPARE(replies.at(1)->bytes(), QByteArray("answer to action b"));
}

// A call whose reply goes (its connection closed) leaves the queue at
// once, its file removed, and takes no turn.
void TestDocumentQueue::callGoneLeavesTheQueueWithItsFile()
{
    Recorder recorder;
    DocumentQueue queue(recorder.read());
    std::vector<std::shared_ptr<LaterReply>> replies;
    std::vector<std::shared_ptr<QFile>> files;
    for (const QByteArray name : {"a", "b", "c"}) {
        files.push_back(fileWith("document " + name));
        replies.push_back(queue.add(files.back(), name));
    }
    const QString gone = files.at(1)->fileName();
    QVERIFY(QFile::exists(gone));
    files.at(1).reset();
    replies.at(1).reset();
    QVERIFY(!QFile::exists(gone));
    QCOMPARE(queue.waiting(), 2);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(recorder.documents, QByteArrayList({"document a", "document c"}));
    QVERIFY(replies.at(2)->isReady());
    QCOMPARE(queue.waiting(), 0);
}

// Three uploads from files, then a login from memory: the login is
// answered at once, before any upload, and again between two of them; the
// uploads are answered in the order they came.
void TestDocumentQueue::largeCallsInOrderSmallOnesAtOnce()
{
    startService();
    std::vector<std::shared_ptr<LaterReply>> uploads;
    QList<int> answered;
    for (int level = 1; level <= 3; ++level) {
        const HttpRequest request = uploadRequest(level);
        QVERIFY(request.bodyFile);
        const WebServiceServer::Answer answer = m_service->answer(request);
        QVERIFY(answer.later && !answer.later->isReady());
        connect(answer.later.get(), &LaterReply::ready, this, [&answered, level] { answered << level; });
        uploads.push_back(answer.later);
    }
    const auto loginAtOnce = [this] {
        const WebServiceServer::Answer login = m_service->answer(loginRequest());
        return !login.later && succeeded(login.bytes);
    };
    QVERIFY(loginAtOnce());
    QVERIFY(answered.isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(answered, QList<int>{1});
    QVERIFY(loginAtOnce());
    QTRY_COMPARE(answered.size(), 3);
    QCOMPARE(answered, QList<int>({1, 2, 3}));
    for (const auto &upload : uploads)
        QVERIFY2(succeeded(upload->bytes()), upload->bytes().left(300).constData());
    QStringList operations;
    QStringList levels;
    for (const ServiceOperations::Call &call : m_service->operations().calls()) {
        operations << call.operation;
        levels << call.arguments.value(QStringLiteral("speedlevel"));
    }
    QCOMPARE(operations, QStringList({QStringLiteral("CheckUserAccountIsExistedToXml"), QStringLiteral("ReceiveUpLoadDataToXml"),
                                      QStringLiteral("CheckUserAccountIsExistedToXml"), QStringLiteral("ReceiveUpLoadDataToXml"),
                                      QStringLiteral("ReceiveUpLoadDataToXml")}));
    QCOMPARE(levels.mid(3) , QStringList({QStringLiteral("2"), QStringLiteral("3")}));
    QCOMPARE(levels.at(1), QStringLiteral("1"));
}

void TestDocumentQueue::bodyFileAsHandedOver_data()
{
    QTest::addColumn<QString>("state");
    // The fault code, or nothing where the call is answered.
    QTest::addColumn<QString>("faultCode");
    QTest::newRow("at its end") << QStringLiteral("at its end") << QString();
    QTest::newRow("open for writing alone") << QStringLiteral("write-only") << QString();
    QTest::newRow("closed") << QStringLiteral("closed") << QString();
    // Not the call's fault: the server's.
    QTest::newRow("gone") << QStringLiteral("gone") << QStringLiteral("soap:Server");
}

// The call is read from the file's start whatever state it is handed over
// in; a file that cannot be read answers a fault and calls nothing.
void TestDocumentQueue::bodyFileAsHandedOver()
{
    QFETCH(QString, state);
    QFETCH(QString, faultCode);
    startService();
    HttpRequest request = loginRequest();
    const QString path = m_dir->filePath(QStringLiteral("body"));
    QFile written(path);
    QVERIFY(written.open(QIODevice::WriteOnly) && written.write(request.body) == request.body.size() && written.flush());
    request.body.clear();
    auto file = std::make_shared<QFile>(path);
    if (state == QLatin1String("at its end"))
        QVERIFY(file->open(QIODevice::ReadOnly) && file->seek(file->size()));
    else if (state == QLatin1String("write-only"))
        QVERIFY(file->open(QIODevice::WriteOnly | QIODevice::Append));
    else if (state == QLatin1String("gone"))
        QVERIFY(QFile::remove(path));
    request.bodyFile = file;
    const QByteArray reply = wholeAnswer(*m_service, request);
    if (faultCode.isEmpty()) {
        QVERIFY2(succeeded(reply), reply.left(300).constData());
        QCOMPARE(m_service->operations().calls().size(), 1);
        return;
    }
    QVERIFY2(reply.startsWith("HTTP/1.1 500 ") && reply.contains("<faultcode>" + faultCode.toUtf8() + "</faultcode>"),
             reply.constData());
    QVERIFY(m_service->operations().calls().isEmpty());
}

// The service closed with calls waiting: they are never answered, and
// their files go with their last holder.
void TestDocumentQueue::serviceGoesWithCallsWaiting()
{
    startService();
    const HttpRequest request = uploadRequest(1);
    const QString path = request.bodyFile->fileName();
    std::shared_ptr<LaterReply> reply = m_service->answer(request).later;
    QVERIFY(reply);
    m_service.reset();
    QCoreApplication::processEvents();
    QVERIFY(!reply->isReady());
    QVERIFY(QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestDocumentQueue)
#include "tst_documentqueue.moc"
