/*
 * Tests UpdateWsktImageWindow, which fetches an image list through the web service, downloads each
 * listed picture into a staging folder and then replaces the local picture folder. Before each
 * test, init serves A, B and C from a TestWebService and seeds the local folder with old.jpg and a
 * stale A.jpg. A failed or abandoned update is shown by those two files remaining unchanged and
 * the staging folder being gone. Some tests point the configured host and port at a
 * CannedHttpServer or EndlessHttpServer instead, and m_prompter answers and records each message
 * box. checkImageList's name rules and the updater installed by Startup are tested on their own.
 */
#include "AppConst.h"
#include "CannedHttpServer.h"
#include "EndlessHttpServer.h"
#include "EliminatePronunciationWindow.h"
#include "ProgramConfig.h"
#include "ServiceEndpoint.h"
#include "Startup.h"
#include "TestWebService.h"
#include "TextScrambler.h"
#include "TrainingFixture.h"
#include "UpdateWsktImageWindow.h"
#include "User.h"
#include "UserService.h"
#include "WindowTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

QByteArray readAll(const QString &path)
{
    // Gives an empty array when the file cannot be opened, so a missing file fails the comparison
    // instead of stopping the test.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray scrambled(QByteArray bytes)
{
    // XORs each byte with 0x0E, the form the local pictures are expected in. Applying it twice
    // gives the bytes back.
    for (char &c : bytes)
        c = char(c ^ 0x0E);
    return bytes;
}

// Three small pictures with bytes that XOR visibly, 0x0E and 0x00 among them.
QByteArray picture(char seed)
{
    QByteArray bytes;
    // 300 bytes that wrap around from seed in steps of 7. The trailing 0x0E scrambles to 0 and the
    // 0 scrambles to 0x0E.
    for (int i = 0; i < 300; ++i)
        bytes.append(char(seed + i * 7));
    bytes.append('\x0E').append('\0');
    return bytes;
}

QByteArray listEnvelope(const QString &plainList)
{
    // The response's namespace is built on the default service host.
    const QString ns = QStringLiteral("http://%1/WebService/ZodidAvodService200")
                           .arg(QString::fromLatin1(ServiceEndpoint::defaultHost));
    // The image list is scrambled with TextScrambler inside the result, and the whole result is
    // scrambled again inside the envelope. Each layer is HTML-escaped to sit in the XML as text.
    const QString result =
        QStringLiteral("<resultXml><success>true</success><NewDataSet><imageList>%1</imageList></NewDataSet></resultXml>")
            .arg(TextScrambler().encodeWithKey(plainList).toHtmlEscaped());
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                          "<soap:Body><GetWsktImagesListToXmlResponse xmlns=\"%1\"><GetWsktImagesListToXmlResult>%2"
                          "</GetWsktImagesListToXmlResult></GetWsktImagesListToXmlResponse></soap:Body></soap:Envelope>")
        .arg(ns, TextScrambler().encodeWithKey(result).toHtmlEscaped())
        .toUtf8();
}

} // namespace

class TestUpdateWsktImageWindow : public WindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listCheck_data();
    void listCheck();
    void downloadsEveryListedPicture();
    void failedPictureKeepsTheOldSet();
    void unwritableFirstPictureEndsTheWindow();
    void badListChangesNothing_data();
    void badListChangesNothing();
    void refusalAndFaultChangeNothing_data();
    void refusalAndFaultChangeNothing();
    void abandonKeepsTheOldSet();
    void hostilePictureFailsAndKeepsTheOldSet_data();
    void hostilePictureFailsAndKeepsTheOldSet();
    void startUpSetsThePictureUpdater();

private:
    // Path of a file in the live picture folder, the one the window replaces.
    QString local(const QString &name) const { return QDir(UpdateWsktImageWindow::pictureFolder()).filePath(name); }
    void useCannedServer();

    // m_user is pointed to by AppConst::currentUser, so cleanup releases it only after
    // WindowTest::cleanup. m_canned is set only by useCannedServer.
    std::unique_ptr<TestWebService> m_service;
    std::unique_ptr<CannedHttpServer> m_canned;
    std::unique_ptr<User> m_user;
};

void TestUpdateWsktImageWindow::init()
{
    WindowTest::init();
    m_service = std::make_unique<TestWebService>();
    // The served picture folder is emptied and filled with A, B and C, so the list the service
    // gives names these three.
    QVERIFY(m_service->start());
    QDir served(m_service->dataPath(QStringLiteral("wsktImages")));
    for (const QString &name : served.entryList(QDir::Files))
        QVERIFY(served.remove(name));
    QVERIFY(writeFile(served.filePath(QStringLiteral("A.jpg")), picture('a')));
    QVERIFY(writeFile(served.filePath(QStringLiteral("B.jpg")), picture('b')));
    QVERIFY(writeFile(served.filePath(QStringLiteral("C.jpg")), picture('c')));

    // old.jpg and the stale A.jpg stand for the set a failed update must leave unchanged.
    QVERIFY(QDir().mkpath(UpdateWsktImageWindow::pictureFolder()));
    QVERIFY(writeFile(local(QStringLiteral("old.jpg")), "old picture"));
    QVERIFY(writeFile(local(QStringLiteral("A.jpg")), "stale"));

    // The user's password, trial123, is later expected as the userpwd argument of the list call.
    const int id = TrainingFixture::addUser(QStringLiteral("trial"), QStringLiteral("trial123"));
    QVERIFY(id > 0);
    m_user.reset(UserService().getUserById(id));
    AppConst::currentUser = m_user.get();
}

void TestUpdateWsktImageWindow::cleanup()
{
    // Resets the limits with zeros after hostilePictureFailsAndKeepsTheOldSet changed them.
    UpdateWsktImageWindow::setDownloadLimits(0, 0, 0);
    m_canned.reset();
    m_service.reset();
    // Clears the static updater that Startup sets in startUpSetsThePictureUpdater, so it does not
    // leak into the next test.
    EliminatePronunciationWindow::pictureUpdater = nullptr;
    WindowTest::cleanup();
    m_user.reset();
}

void TestUpdateWsktImageWindow::useCannedServer()
{
    m_canned = std::make_unique<CannedHttpServer>();
    QVERIFY(m_canned->listen());
    // Points the configured host and port at the canned server, so the window's calls go there
    // instead of to TestWebService.
    ProgramConfig::setValue(QString::fromLatin1(ServiceEndpoint::keyHost), QStringLiteral("127.0.0.1"));
    ProgramConfig::setValue(QString::fromLatin1(ServiceEndpoint::keyPort), m_canned->port());
}

void TestUpdateWsktImageWindow::listCheck_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("names");

    // Empty parts are skipped and duplicates kept. One bad name, whether a parent, a path part, a
    // backslash, a leading dot, a control character or a NUL, rejects the whole list.
    QTest::newRow("plain") << "A.jpg|B.jpg" << QStringList{"A.jpg", "B.jpg"};
    QTest::newRow("empty parts skipped") << "|A.jpg||B.jpg|" << QStringList{"A.jpg", "B.jpg"};
    QTest::newRow("twice stays twice") << "A.jpg|A.jpg" << QStringList{"A.jpg", "A.jpg"};
    QTest::newRow("inner dot") << "a.b.jpg" << QStringList{"a.b.jpg"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("separators only") << "||" << QStringList{};
    QTest::newRow("parent") << "A.jpg|../x.jpg" << QStringList{};
    QTest::newRow("dots alone") << ".." << QStringList{};
    QTest::newRow("slash") << "A.jpg|sub/x.jpg" << QStringList{};
    QTest::newRow("absolute") << "/etc/passwd" << QStringList{};
    QTest::newRow("backslash") << "..\\x.jpg|A.jpg" << QStringList{};
    QTest::newRow("hidden") << ".hidden" << QStringList{};
    QTest::newRow("control") << QStringLiteral("A\njpg") << QStringList{};
    QTest::newRow("nul") << QStringLiteral("A.jpg") + QChar(0) << QStringList{};
    // 251 + 4 = 255 bytes, the longest name accepted.
    const QString longest = QString(251, QLatin1Char('a')) + QStringLiteral(".jpg");
    QTest::newRow("255 bytes") << longest << QStringList{longest};
    QTest::newRow("300 characters") << QStringLiteral("A.jpg|") + QString(296, QLatin1Char('a')) + QStringLiteral(".jpg")
                                    << QStringList{};
    // U+56FE takes three bytes in UTF-8, so 90 characters are 270 bytes, past the 255 allowed.
    QTest::newRow("90 characters, 270 bytes") << QString(90, QChar(0x56FE)) << QStringList{};
}

void TestUpdateWsktImageWindow::listCheck()
{
    QFETCH(QString, list);
    QFETCH(QStringList, names);
    // The leftover entry shows that checkImageList replaces the list, and empties it when it
    // rejects.
    QStringList accepted{QStringLiteral("left over")};
    QCOMPARE(UpdateWsktImageWindow::checkImageList(list, &accepted), !names.isEmpty());
    QCOMPARE(accepted, names);
}

void TestUpdateWsktImageWindow::downloadsEveryListedPicture()
{
    // The dialog that start runs is answered Accepted, so the update goes on.
    m_prompter->answerExec(QDialog::Accepted);
    QPointer<UpdateWsktImageWindow> window = new UpdateWsktImageWindow;
    auto *overall = window->findChild<QProgressBar *>(QStringLiteral("overallBar"));
    QList<QPair<int, int>> steps; // value, maximum
    // Each step records the value together with the maximum at that moment, so three pictures give
    // (1,3), (2,3) and (3,3).
    connect(overall, &QProgressBar::valueChanged, [&](int value) { steps.append({value, overall->maximum()}); });
    window->start();
    // The QPointer turns null once the window deletes itself at the end of the update.
    QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);

    QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("图片资源已经成功更新！您可以继续进行训练了。")});
    const QList<QPair<int, int>> expected{{1, 3}, {2, 3}, {3, 3}};
    QCOMPARE(steps, expected);
    QCOMPARE(readAll(local(QStringLiteral("A.jpg"))), scrambled(picture('a')));
    QCOMPARE(readAll(local(QStringLiteral("B.jpg"))), scrambled(picture('b')));
    QCOMPARE(readAll(local(QStringLiteral("C.jpg"))), scrambled(picture('c')));
    // old.jpg is gone because the downloaded set replaces the folder whole rather than merging
    // into it.
    QVERIFY(!QFile::exists(local(QStringLiteral("old.jpg"))));
    QVERIFY(!QFileInfo::exists(UpdateWsktImageWindow::stagingFolder()));
    const auto calls = m_service->calls();
    // The pictures are fetched outside the service, so the list is its only call.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().arguments.value(QStringLiteral("userpwd")), QStringLiteral("trial123"));
}

void TestUpdateWsktImageWindow::failedPictureKeepsTheOldSet()
{
    // Listed by the service but not served: it points outside its folder.
    QDir served(m_service->dataPath(QStringLiteral("wsktImages")));
    QVERIFY(served.remove(QStringLiteral("B.jpg")));
    // B.jpg becomes a link to config.ini outside the served folder, so B fails after A has been
    // fetched.
    QVERIFY(QFile::link(m_folder->filePath(QStringLiteral("config.ini")), served.filePath(QStringLiteral("B.jpg"))));

    m_prompter->answerExec(QDialog::Accepted);
    QPointer<UpdateWsktImageWindow> window = new UpdateWsktImageWindow;
    window->start();
    QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);

    QCOMPARE(m_prompter->titles(), QStringList{QStringLiteral("提示")});
    QVERIFY(m_prompter->texts().first().startsWith(QStringLiteral("更新图片资源失败，可能是网络问题，请重试！\n错误：")));
    QCOMPARE(QDir(UpdateWsktImageWindow::pictureFolder()).entryList(QDir::Files),
             (QStringList{QStringLiteral("A.jpg"), QStringLiteral("old.jpg")}));
    QCOMPARE(readAll(local(QStringLiteral("A.jpg"))), QByteArray("stale"));
    QCOMPARE(readAll(local(QStringLiteral("old.jpg"))), QByteArray("old picture"));
    QVERIFY(!QFileInfo::exists(UpdateWsktImageWindow::stagingFolder()));
}

void TestUpdateWsktImageWindow::unwritableFirstPictureEndsTheWindow()
{
    // A file where the new pictures would be gathered: not one can be written.
    QVERIFY(writeFile(UpdateWsktImageWindow::stagingFolder(), "in the way"));
    m_prompter->answerExec(QDialog::Accepted);
    QPointer<UpdateWsktImageWindow> window = new UpdateWsktImageWindow;
    bool shown = false;
    QTimer poll;
    // Polling every 10 ms notes whether the window ever became visible.
    connect(&poll, &QTimer::timeout, [&] {
        if (window && window->isVisible()) {
            shown = true;
            window->close(); // ends the modal loop, so that the test can fail
        }
    });
    poll.start(10);
    window->start();
    QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);

    // The window ended without ever being shown.
    QVERIFY(!shown);
    QCOMPARE(m_prompter->titles(), QStringList{QStringLiteral("提示")});
    QCOMPARE(readAll(local(QStringLiteral("A.jpg"))), QByteArray("stale"));
    QCOMPARE(readAll(local(QStringLiteral("old.jpg"))), QByteArray("old picture"));
}

void TestUpdateWsktImageWindow::badListChangesNothing_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("traversal") << "A.jpg|../../config.ini";
    QTest::newRow("absolute") << "A.jpg|/tmp/x";
    QTest::newRow("empty") << "";
    QTest::newRow("separators only") << "||";
    QTest::newRow("name too long") << QStringLiteral("A.jpg|") + QString(296, QLatin1Char('a')) + QStringLiteral(".jpg");
}

void TestUpdateWsktImageWindow::badListChangesNothing()
{
    QFETCH(QString, list);
    useCannedServer();
    // The one canned reply answers the list call; any picture request would find nothing queued.
    m_canned->enqueue(CannedReply::ok(listEnvelope(list)));
    m_prompter->answerExec(QDialog::Accepted);
    QPointer<UpdateWsktImageWindow> window = new UpdateWsktImageWindow;
    window->start();
    QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);

    QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("服务器返回的图片资源列表无效，图片资源未更新！")});
    QCOMPARE(m_prompter->titles(), QStringList{QStringLiteral("温馨提示")});
    QCOMPARE(m_canned->requests().size(), 1); // the list only, no picture
    QCOMPARE(readAll(local(QStringLiteral("old.jpg"))), QByteArray("old picture"));
    QCOMPARE(readAll(local(QStringLiteral("A.jpg"))), QByteArray("stale"));
}

void TestUpdateWsktImageWindow::refusalAndFaultChangeNothing_data()
{
    QTest::addColumn<bool>("fault");
    QTest::newRow("refused") << false;
    QTest::newRow("fault") << true;
}

void TestUpdateWsktImageWindow::refusalAndFaultChangeNothing()
{
    QFETCH(bool, fault);
    // With the service stopped the call fails on the network. refuseNext makes the list call come
    // back refused with a tip that holds markup.
    if (fault)
        m_service->stop();
    else
        m_service->refuseNext(QStringLiteral("GetWsktImagesListToXml"), QStringLiteral("<i>暂停更新</i>"));
    m_prompter->answerExec(QDialog::Accepted);
    QPointer<UpdateWsktImageWindow> window = new UpdateWsktImageWindow;
    window->start();
    QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);

    QCOMPARE(m_prompter->messages().size(), 1);
    // Shown as plain text, so the markup in the refusal's tip stays literal, as the exact text
    // comparison below also requires.
    QVERIFY(m_prompter->messages().first().plainText);
    QCOMPARE(m_prompter->titles().first(), fault ? QStringLiteral("联网错误") : QStringLiteral("温馨提示"));
    if (!fault)
        QCOMPARE(m_prompter->texts().first(), QStringLiteral("<i>暂停更新</i>"));
    QCOMPARE(QDir(UpdateWsktImageWindow::pictureFolder()).entryList(QDir::Files),
             (QStringList{QStringLiteral("A.jpg"), QStringLiteral("old.jpg")}));
}

void TestUpdateWsktImageWindow::abandonKeepsTheOldSet()
{
    useCannedServer();
    m_canned->enqueue(CannedReply::ok(listEnvelope(QStringLiteral("A.jpg|B.jpg|C.jpg"))));
    // A is served whole, while B sends its first 100 bytes and is then held open.
    m_canned->setRoute("/Webservice/wsktImages/A.jpg", CannedReply::ok(picture('a'), "image/jpeg"));
    CannedReply held = CannedReply::ok(picture('b'), "image/jpeg");
    held.mode = CannedReply::Hold;
    held.heldBytes = 100;
    m_canned->setRoute("/Webservice/wsktImages/B.jpg", held);

    m_prompter->answerExec(QDialog::Accepted);
    QPointer<UpdateWsktImageWindow> window = new UpdateWsktImageWindow;
    // The window's modal loop runs inside the reply slot: act from a timer.
    QTimer poll;
    bool abandoned = false;
    QElapsedTimer clock;
    clock.start();
    connect(&poll, &QTimer::timeout, [&] {
        // Gives up after 10 s so that a run which never reached the held picture fails instead of
        // waiting.
        if (!abandoned && window && clock.elapsed() > 10000) {
            window->close(); // never reached the held picture: end the loop so the test fails
            return;
        }
        // Acts only when the held reply is open and at least its 100 bytes have reached the staged
        // B.jpg, that is, in the middle of a picture.
        if (abandoned || !window || m_canned->heldCount() != 1
            || QFileInfo(QDir(UpdateWsktImageWindow::stagingFolder()).filePath(QStringLiteral("B.jpg"))).size() < 100)
            return;
        abandoned = true;
        // The abandon question that closeWindow asks is answered yes before the window is closed.
        m_prompter->answer(Prompter::yesText);
        window->closeWindow();
    });
    poll.start(10);
    window->start();
    QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);
    QVERIFY(abandoned);
    // Releases the held reply so the server can finish its connection.
    m_canned->releaseHeld();

    QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("正在更新图片资源……\n\n您确定要放弃更新吗？")});
    QCOMPARE(m_prompter->messages().first().defaultButton, 1);
    QCOMPARE(QDir(UpdateWsktImageWindow::pictureFolder()).entryList(QDir::Files),
             (QStringList{QStringLiteral("A.jpg"), QStringLiteral("old.jpg")}));
    QCOMPARE(readAll(local(QStringLiteral("A.jpg"))), QByteArray("stale"));
    QVERIFY(!QFileInfo::exists(UpdateWsktImageWindow::stagingFolder()));
    // Abandoning stopped the update before C was ever requested.
    for (const RecordedRequest &request : m_canned->requests())
        QVERIFY(!request.target.endsWith("C.jpg"));
}

void TestUpdateWsktImageWindow::hostilePictureFailsAndKeepsTheOldSet_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<int>("pause");
    // The limits of the whole call and of silence, in milliseconds.
    QTest::addColumn<int>("callLimit");
    QTest::addColumn<int>("silenceLimit");
    // As the box says it, in Chinese.
    QTest::addColumn<QString>("reason");
    // A picture reply without a length that keeps the connection open until it is closed.
    const QByteArray endless = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nConnection: close\r\n\r\n";
    // 64 KiB every 2 ms passes 1 MB after 16 pieces, about 32 ms, long before the 1500 ms and 400
    // ms limits.
    QTest::newRow("endless") << endless << QByteArray(64 * 1024, 'x') << 2 << 1500 << 400
                             << QStringLiteral("服务器的回复超过 1 MB，已停止接收");
    // Never silent for long: only the limit on the whole call ends it. The
    // silence allowed is twenty pauses, so that a busy machine that is slow
    // to hand over the head does not end the call by silence first.
    QTest::newRow("one byte at a time") << endless << QByteArray("x") << 50 << 3000 << 1000
                                        << QStringLiteral("服务器的回复用时超过 3 秒，已停止接收");
    // A length of 1 GiB is announced against the 1 MB allowed.
    QTest::newRow("announced too large")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 1073741824\r\n\r\n")
        << QByteArray("x") << 200 << 1500 << 400 << QStringLiteral("服务器的回复超过 1 MB，已停止接收");
}

void TestUpdateWsktImageWindow::hostilePictureFailsAndKeepsTheOldSet()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, piece);
    QFETCH(int, pause);
    QFETCH(int, callLimit);
    QFETCH(int, silenceLimit);
    QFETCH(QString, reason);

    // The list comes whole; every picture never ends.
    EndlessHttpServer server(head, piece, pause);
    QVERIFY(server.listen());
    const QByteArray list = listEnvelope(QStringLiteral("A.jpg|B.jpg"));
    // The list call is answered whole with its own length; every other path gets the endless
    // picture.
    server.setAnswer(ServiceEndpoint::servicePath().toUtf8(),
                     "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: "
                         + QByteArray::number(list.size()) + "\r\nConnection: close\r\n\r\n" + list);
    ProgramConfig::setValue(QString::fromLatin1(ServiceEndpoint::keyHost), QStringLiteral("127.0.0.1"));
    ProgramConfig::setValue(QString::fromLatin1(ServiceEndpoint::keyPort), server.port());
    // Allows 1 MiB per reply together with the call and silence limits of the row, in
    // milliseconds.
    UpdateWsktImageWindow::setDownloadLimits(1024 * 1024, callLimit, silenceLimit);

    m_prompter->answerExec(QDialog::Accepted);
    QPointer<UpdateWsktImageWindow> window = new UpdateWsktImageWindow;
    window->start();
    QTRY_VERIFY_WITH_TIMEOUT(!window, 20000);
    // Ended by the limit the message names, not megabytes later.
    QVERIFY2(server.written() < 16 * 1024 * 1024, QByteArray::number(server.written()).constData());

    QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("更新图片资源失败，可能是网络问题，请重试！\n错误：") + reason});
    QCOMPARE(QDir(UpdateWsktImageWindow::pictureFolder()).entryList(QDir::Files),
             (QStringList{QStringLiteral("A.jpg"), QStringLiteral("old.jpg")}));
    QCOMPARE(readAll(local(QStringLiteral("A.jpg"))), QByteArray("stale"));
    QVERIFY(!QFileInfo::exists(UpdateWsktImageWindow::stagingFolder()));
}

void TestUpdateWsktImageWindow::startUpSetsThePictureUpdater()
{
    // Constructing Startup installs the picture updater used by EliminatePronunciationWindow.
    Startup startup;
    QVERIFY(EliminatePronunciationWindow::pictureUpdater);
    QWidget exercise;
    // The dialog is answered Rejected, so the window is never shown.
    m_prompter->answerExec(QDialog::Rejected);
    EliminatePronunciationWindow::pictureUpdater(&exercise);
    // Made with the exercise as parent and started: the settings were asked.
    QCOMPARE(m_prompter->execCount(), 1);
    QPointer<UpdateWsktImageWindow> window = exercise.findChild<UpdateWsktImageWindow *>();
    QVERIFY(window);
    QVERIFY(!window->isVisible());
    // After the rejection the window releases itself, and the QPointer turns null.
    QTRY_VERIFY(!window); // never shown: released
}

QTEST_MAIN(TestUpdateWsktImageWindow)
#include "tst_updatewsktimagewindow.moc"
