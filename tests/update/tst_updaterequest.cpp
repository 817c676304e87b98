// One request of the updater: it ends once, and only while it is the one
// out; a request let go of or replaced says nothing more, even when its end
// was already on its way.
#include "CannedHttpServer.h"
#include "UpdateRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

class TestUpdateRequest : public QObject
{
    Q_OBJECT

private slots:
    void requestEndsOnceWithWhatCame();
    void requestLetGoOfAsItEndsSaysNothing_data();
    void requestLetGoOfAsItEndsSaysNothing();
};

void TestUpdateRequest::requestEndsOnceWithWhatCame()
{
    CannedHttpServer server;
    QVERIFY(server.listen());
    server.setRoute("/list", CannedReply::ok("the list", "text/plain"));
    QNetworkAccessManager manager;
    UpdateRequest request(&manager);
    QByteArray body;
    connect(&request, &UpdateRequest::readyRead, this, [&] {
        QByteArray data;
        if (request.take(&data))
            body += data;
    });
    QSignalSpy ended(&request, &UpdateRequest::finished);
    request.send(server.url(QStringLiteral("/list")), 1024, 60000);
    QVERIFY(request.isOut());
    QVERIFY(ended.wait(20000));
    QByteArray rest;
    request.take(&rest);
    QCOMPARE(body + rest, QByteArray("the list"));
    QVERIFY(!request.failed());
    QCOMPARE(request.status(), 200);
    QCOMPARE(request.announcedLength(), qint64(8));
    request.release();
    QVERIFY(!request.isOut());
    for (int turn = 0; turn < 50; ++turn)
        QCoreApplication::processEvents();
    QCOMPARE(ended.count(), 1);
}

void TestUpdateRequest::requestLetGoOfAsItEndsSaysNothing_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::newRow("let go of") << false;
    QTest::newRow("replaced by the next") << true;
}

void TestUpdateRequest::requestLetGoOfAsItEndsSaysNothing()
{
    QFETCH(bool, replaced);
    CannedHttpServer server;
    QVERIFY(server.listen());
    server.setRoute("/first", CannedReply::ok("first", "text/plain"));
    CannedReply held = CannedReply::ok("second", "text/plain");
    held.mode = CannedReply::Hold;
    server.setRoute("/second", held);
    QNetworkAccessManager manager;
    UpdateRequest request(&manager);
    QSignalSpy ended(&request, &UpdateRequest::finished);
    request.send(server.url(QStringLiteral("/first")), 1024, 60000);
    // Told of the end after the request: its own word of it is on its way
    // when it is let go of.
    QNetworkReply *first = manager.findChild<QNetworkReply *>();
    QVERIFY(first);
    bool letGo = false;
    connect(first, &QNetworkReply::finished, this, [&] {
        if (replaced)
            request.send(server.url(QStringLiteral("/second")), 1024, 60000);
        else
            request.release();
        letGo = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(letGo, 20000);
    QCOMPARE(request.isOut(), replaced);
    if (replaced)
        QTRY_COMPARE_WITH_TIMEOUT(server.heldCount(), 1, 20000);
    for (int turn = 0; turn < 50; ++turn)
        QCoreApplication::processEvents();
    QCOMPARE(ended.count(), 0);
    if (!replaced)
        return;
    // The next one ends as its own answer does.
    server.releaseHeld();
    QVERIFY(ended.wait(20000));
    QCOMPARE(ended.count(), 1);
    QByteArray body;
    request.take(&body);
    QCOMPARE(body, QByteArray("second"));
}

QTEST_MAIN(TestUpdateRequest)
#include "tst_updaterequest.moc"
