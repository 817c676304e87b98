// A reply's result is deciphered and read on a worker thread. glibc raises
// the size from which it gives freed blocks back to the system to the
// largest block freed so far, and keeps twice that free on each thread's
// heap: a 21 MB reply left the trainer some 30 MB larger, a 61 MB one some
// 50 MB, for as long as it ran. The trainer sets a fixed size first thing
// (ProgramMemory); then what a reply took comes back once its document is
// freed. A test of its own, so that no other test's blocks count.
#include "AccountReply.h"
#include "CannedHttpServer.h"
#include "PeakMemory.h"
#include "ProgramMemory.h"
#include "SoapHttp.h"
#include "TempProgramFolder.h"
#include "TextScrambler.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString ns = QStringLiteral("http://webservice.example.com/WebService/ZodidAvodService200");

// The account check's reply, `elements` empty elements in its row.
QByteArray reply(int elements)
{
    const QString result = QStringLiteral("<resultXml><success>TRUE</success><tip/><NewDataSet><Table>"
                                          "<UserNameCN>甲</UserNameCN>%1</Table></NewDataSet></resultXml>")
                               .arg(QStringLiteral("<a/>").repeated(elements));
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                          "<CheckUserAccountIsExistedToXmlResponse xmlns=\"%1\"><CheckUserAccountIsExistedToXmlResult>"
                          "%2</CheckUserAccountIsExistedToXmlResult></CheckUserAccountIsExistedToXmlResponse>"
                          "</soap:Body></soap:Envelope>")
        .arg(ns, TextScrambler().encodeWithKey(result))
        .toUtf8();
}

} // namespace

class TestReplyMemory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void largeReplyLeavesNothingBehind();
};

void TestReplyMemory::initTestCase()
{
    // As the trainer's main() does first.
    ProgramMemory::returnLargeBlocks();
}

void TestReplyMemory::largeReplyLeavesNothingBehind()
{
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
    TempProgramFolder folder;
    CannedHttpServer server;
    QVERIFY(server.listen());
    const auto call = [&](int elements) {
        server.enqueue(CannedReply::ok(reply(elements)));
        SoapHttp client;
        client.setup(QStringLiteral("127.0.0.1"), server.port(), ns, QStringLiteral("/service.asmx"));
        client.setDataSetForm(AccountReply::form());
        QString name;
        QObject::connect(&client, &SoapHttp::signalSoapResponse, [&](SoapXmlDocument *document) {
            name = AccountReply::read(document->rows, client.scrambler).nameCN;
        });
        QSignalSpy answers(&client, &SoapHttp::signalSoapResponse);
        client.sendRequest(QStringLiteral("CheckUserAccountIsExistedToXml"), {});
        return answers.wait(60000) && name == QStringLiteral("甲");
    };
    // What the first call loads stays for every later one.
    QVERIFY(call(1000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qint64 before = anonymousResidentBytes();
    QVERIFY(before > 0);

    QVERIFY(call(4 * 1000 * 1000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qint64 grown = anonymousResidentBytes() - before;
    QVERIFY2(grown < 8 * 1024 * 1024, QByteArray::number(grown).constData());
}

QTEST_GUILESS_MAIN(TestReplyMemory)
#include "tst_replymemory.moc"
