// 1,000 SOAP calls of the trainer's client to the local web service, one
// after the other, as the server windows make them: the time of each call
// from sendRequest to the result document (p50, p99), and the resident
// memory of the process (client and service) before and after.
// Goals: p99 under 20 ms; memory growth under 1 MB.
//
// Then a first login's courseware download of 300 articles and 1,500
// questions from the web service program (its own process, so that only
// the trainer's memory counts), through the account-check window as the
// login opens it: the longest time the GUI thread did not get back to its
// event loop, the time of the import alone (reading the package and
// storing it), and the peak resident memory above the idle process.
// Goals: GUI thread blocked under 100 ms at a time; peak under 60 MB above
// idle.
//
// Then the same with a package of 5,001 articles (1,667 of each kind): the
// peak resident memory of the trainer process and the longest time the GUI
// thread was blocked. Goals: under 200 MB; under 100 ms at a time.
//
// Then a 20 MB exercise picture from the web service program through the
// picture window: throughput from its file being made to the window
// closed, and the highest resident memory sampled meanwhile above the idle
// process (bytes go to disk as they arrive).
// Goals: over 50 MB/s; under 5 MB growth.
//
// Then 1,000 account checks from 10 clients at once (see
// concurrentClientsBench). Goals: p99 under 20 ms; 0 wrong replies.

#include "AppConst.h"
#include "ArticleService.h"
#include "CheckUpdateWindow.h"
#include "ProgramConfig.h"
#include "ScriptedPrompter.h"
#include "TempProgramFolder.h"
#include "TrainHistoryService.h"
#include "User.h"
#include "UserService.h"
#include "ServiceEndpoint.h"
#include "ServiceStore.h"
#include "UpdateWsktImageWindow.h"
#include <QProgressBar>
#include <QRandomGenerator>
#include "SoapHttp.h"
#include "SoapXmlDocument.h"
#include "TextScrambler.h"
#include "WebServiceServer.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTcpServer>
#include <QThread>
#include <QTcpSocket>
#include <QTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// One call; the time in microseconds, or -1 when it failed.
qint64 timedCall(SoapHttp &client, const QString &operation, const QMap<QString, QString> &arguments)
{
    QEventLoop loop;
    bool ok = false;
    const auto response = QObject::connect(&client, &SoapHttp::signalSoapResponse, &loop, [&](SoapXmlDocument *doc) {
        ok = doc->success;
        loop.quit();
    });
    const auto fault = QObject::connect(&client, &SoapHttp::signalFault, &loop, [&](const QString &) { loop.quit(); });
    QElapsedTimer timer;
    timer.start();
    client.sendRequest(operation, arguments);
    loop.exec();
    const qint64 elapsed = timer.nsecsElapsed() / 1000;
    QObject::disconnect(response);
    QObject::disconnect(fault);
    return ok ? elapsed : -1;
}

// The longest the GUI thread may go without a turn of its event loop.
const qint64 stallGoalMs = 100;

const char *overOrWithin(qint64 ms)
{
    return ms < stallGoalMs ? "within" : "over";
}

qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Starts the web service program on a free port of 127.0.0.1 and waits
// until it answers: the port, or 0 (said on out) when it did not come up.
quint16 startServiceProgram(QProcess &service, const QString &dataDir, QTextStream &out)
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start(QStringLiteral(WEBSERVICE_PROGRAM),
                  {QStringLiteral("--data"), dataDir, QStringLiteral("--port"), QString::number(port)});
    for (int i = 0; i < 100; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(100))
            return port;
        QThread::msleep(100);
    }
    out << "bench_web: the web service program did not answer\n";
    return 0;
}

// A service data folder whose account "bench" is given perKind articles of
// each kind, each test article with 15 questions.
bool writeLargeService(const QString &dir, int perKind)
{
    QDir folder(dir);
    if (!folder.mkpath(QStringLiteral("articles")))
        return false;
    const QString paragraph = QStringLiteral("阅读训练让眼睛一次看到更多的字，减少回读，保持理解。").repeated(40);
    int id = 1000;
    for (const QString &category : {QStringLiteral("测试类"), QStringLiteral("阅读类"), QStringLiteral("短篇类")}) {
        for (int i = 0; i < perKind; ++i) {
            QJsonArray questions;
            for (int q = 0; category == QStringLiteral("测试类") && q < 15; ++q)
                questions.append(QJsonObject{{QStringLiteral("title"), QStringLiteral("第%1题：文中说了什么？").arg(q + 1)},
                                             {QStringLiteral("type"), 1},
                                             {QStringLiteral("options"), QJsonArray{QStringLiteral("甲"), QStringLiteral("乙"),
                                                                                     QStringLiteral("丙"), QStringLiteral("丁")}}});
            const QJsonObject article{{QStringLiteral("id"), ++id},
                                      {QStringLiteral("category"), category},
                                      {QStringLiteral("title"), QStringLiteral("文章%1").arg(id)},
                                      {QStringLiteral("content"), paragraph},
                                      {QStringLiteral("questions"), questions}};
            QFile file(folder.filePath(QStringLiteral("articles/%1.json").arg(id)));
            if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(article).toJson()) < 0)
                return false;
        }
    }
    const QJsonObject account{{QStringLiteral("userid"), QStringLiteral("bench")},
                              {QStringLiteral("password"), QStringLiteral("bench-pw")},
                              {QStringLiteral("nameCN"), QStringLiteral("测速")},
                              {QStringLiteral("level"), 1},
                              {QStringLiteral("needDownArticle"), true},
                              {QStringLiteral("packageSize"), perKind}};
    const QJsonArray coursewares{QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("大课件")},
                                             {QStringLiteral("root"), 1}, {QStringLiteral("memo"), QStringLiteral("很多文章。")},
                                             {QStringLiteral("showAll"), false}}};
    QFile accounts(folder.filePath(QStringLiteral("accounts.json")));
    QFile courses(folder.filePath(QStringLiteral("coursewares.json")));
    return accounts.open(QIODevice::WriteOnly)
        && accounts.write(QJsonDocument(QJsonObject{{QStringLiteral("bench"), account}}).toJson()) > 0
        && courses.open(QIODevice::WriteOnly) && courses.write(QJsonDocument(coursewares).toJson()) > 0;
}

// What one first download through the account-check window came to.
struct DownloadFigures
{
    bool ran = false;
    bool userStored = false;
    int articles = 0;
    int questions = 0;
    qint64 longestStallMs = 0;
    qint64 importMs = -1;
    qint64 idleKiB = 0;
    qint64 peakKiB = 0;
};

// Forgets the peak so far, so that VmHWM tells the peak from here on.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

DownloadFigures firstDownload(QTextStream &out, int perKind)
{
    DownloadFigures figures;
    QTemporaryDir serviceDir;
    if (!writeLargeService(serviceDir.filePath(QStringLiteral("service")), perKind)) {
        out << "bench_web: the service data could not be written\n";
        return figures;
    }
    QProcess service;
    const quint16 port = startServiceProgram(service, serviceDir.filePath(QStringLiteral("service")), out);
    if (!port)
        return figures;

    TempProgramFolder folder;
    if (!folder.openDatabase()) {
        out << "bench_web: the database did not open\n";
        return figures;
    }
    ProgramConfig::setValue(QString::fromLatin1(ServiceEndpoint::keyHost), QStringLiteral("127.0.0.1"));
    ProgramConfig::setValue(QString::fromLatin1(ServiceEndpoint::keyPort), port);
    User *previous = AppConst::currentUser;
    AppConst::currentUser = nullptr;

    // The longest stretch between two turns of the event loop.
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, sinceTick.elapsed());
        sinceTick.restart();
    });

    ScriptedPrompter prompter;
    prompter.answerExec(QDialog::Accepted);
    bool finished = false;
    qint64 importMs = -1;
    prompter.answerExec([&](QDialog *dialog) {
        QPointer<CheckUpdateWindow> window = qobject_cast<CheckUpdateWindow *>(dialog);
        window->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        QEventLoop wait;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!window || window->requestState == 2)
                wait.quit();
        });
        poll.start(1);
        wait.exec();
        poll.stop();
        // From here the download's reply is read and stored.
        QElapsedTimer import;
        import.start();
        QTimer done;
        QObject::connect(&done, &QTimer::timeout, [&] {
            if (!window || !prompter.messages().isEmpty())
                wait.quit();
        });
        done.start(1);
        wait.exec();
        importMs = import.elapsed();
        finished = true;
        return int(QDialog::Rejected);
    });

    const qint64 idle = residentKiB();
    resetPeak();
    sinceTick.start();
    ticker.start(5);
    auto *window = new CheckUpdateWindow(QStringLiteral("bench"), QStringLiteral("bench-pw"), nullptr, false);
    window->start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (finished)
            loop.quit();
    });
    check.start(10);
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    loop.exec();
    ticker.stop();
    figures.peakKiB = peakKiB();
    figures.idleKiB = idle;
    figures.longestStallMs = longestStall;
    figures.importMs = importMs;

    std::unique_ptr<User> user(UserService().getUserByAccount(QStringLiteral("bench")));
    figures.userStored = user != nullptr;
    QSqlQuery count;
    if (count.exec(QStringLiteral("select count(*) from table5")) && count.next())
        figures.articles = count.value(0).toInt();
    if (count.exec(QStringLiteral("select count(*) from table4")) && count.next())
        figures.questions = count.value(0).toInt();
    service.terminate();
    service.waitForFinished(5000);
    AppConst::currentUser = previous;
    figures.ran = true;
    return figures;
}

int packageBench(QTextStream &out)
{
    const DownloadFigures figures = firstDownload(out, 100);
    if (!figures.ran)
        return 1;
    out << "bench_web: first download of " << figures.articles << " articles and " << figures.questions << " questions"
        << (figures.userStored ? "" : " (the user was not stored!)") << "\n";
    out << "  GUI thread blocked at most " << figures.longestStallMs << " ms (goal: under " << stallGoalMs << " ms, "
        << overOrWithin(figures.longestStallMs) << "); reply to stored " << figures.importMs << " ms\n";
    out << "  resident " << figures.idleKiB << " KiB idle, peak " << figures.peakKiB << " KiB, "
        << (figures.peakKiB - figures.idleKiB) / 1024 << " MB above idle (goal: under 60 MB)\n";
    return figures.userStored && figures.articles == 300 && figures.questions == 1500
                   && figures.longestStallMs < stallGoalMs
               ? 0
               : 1;
}

// A package of 5,001 articles (1,667 of each kind, 25,005 questions): the
// peak resident memory of the whole trainer process while it is fetched,
// read and stored, and the longest time the GUI thread was blocked meanwhile.
// Goals: under 200 MB; under 100 ms at a time.
int hugePackageBench(QTextStream &out)
{
    const int perKind = 1667;
    const DownloadFigures figures = firstDownload(out, perKind);
    if (!figures.ran)
        return 1;
    out << "bench_web: first download of " << figures.articles << " articles and " << figures.questions << " questions"
        << (figures.userStored ? "" : " (the user was not stored!)") << "\n";
    out << "  peak resident " << figures.peakKiB / 1024 << " MB (goal: under 200 MB), " << figures.idleKiB / 1024
        << " MB idle; reply to stored " << figures.importMs << " ms\n";
    out << "  GUI thread blocked at most " << figures.longestStallMs << " ms (goal: under " << stallGoalMs << " ms, "
        << overOrWithin(figures.longestStallMs) << ")\n";
    return figures.userStored && figures.articles == 3 * perKind && figures.peakKiB < 200 * 1024
                   && figures.longestStallMs < stallGoalMs
               ? 0
               : 1;
}

int pictureBench(QTextStream &out)
{
    QTemporaryDir serviceDir;
    const QString dataDir = serviceDir.filePath(QStringLiteral("service"));
    QString error;
    if (!ServiceStore::seed(dataDir, &error)) {
        out << "bench_web: the service data could not be written: " << error << "\n";
        return 1;
    }
    QDir pictures(QDir(dataDir).filePath(QStringLiteral("wsktImages")));
    for (const QString &name : pictures.entryList(QDir::Files))
        pictures.remove(name);
    const qint64 size = 20 * 1024 * 1024;
    {
        QByteArray bytes(int(size), Qt::Uninitialized);
        QRandomGenerator generator(20);
        generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), int(size / 4));
        QFile big(pictures.filePath(QStringLiteral("A0000000001.jpg")));
        if (!big.open(QIODevice::WriteOnly) || big.write(bytes) != size) {
            out << "bench_web: the picture could not be written\n";
            return 1;
        }
    }
    QProcess service;
    const quint16 port = startServiceProgram(service, dataDir, out);
    if (!port)
        return 1;

    TempProgramFolder folder;
    ProgramConfig::setValue(QString::fromLatin1(ServiceEndpoint::keyHost), QStringLiteral("127.0.0.1"));
    ProgramConfig::setValue(QString::fromLatin1(ServiceEndpoint::keyPort), port);
    User *previous = AppConst::currentUser;
    User trial;
    trial.setAccount(QStringLiteral("trial"));
    trial.setPassword(QStringLiteral("trial123"));
    AppConst::currentUser = &trial;

    ScriptedPrompter prompter;
    prompter.answerExec(QDialog::Accepted);
    const qint64 idle = residentKiB();
    qint64 highest = idle;
    QTimer sampler;
    // The clock starts when the picture's file is made in the staging
    // folder, right before its GET.
    const QString target = QDir(UpdateWsktImageWindow::pictureFolder()).filePath(QStringLiteral("A0000000001.jpg"));
    const QString staged = QDir(UpdateWsktImageWindow::stagingFolder()).filePath(QStringLiteral("A0000000001.jpg"));
    QElapsedTimer clock;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        highest = std::max(highest, residentKiB());
        if (!clock.isValid() && QFile::exists(staged))
            clock.start();
    });
    sampler.setTimerType(Qt::PreciseTimer);
    sampler.start(2);

    QPointer<UpdateWsktImageWindow> window = new UpdateWsktImageWindow;
    QElapsedTimer limit;
    limit.start();
    window->start();
    while (window && limit.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 ms = clock.isValid() ? clock.elapsed() : -1;
    sampler.stop();
    highest = std::max(highest, residentKiB());

    const qint64 stored = QFileInfo(target).size();
    service.terminate();
    service.waitForFinished(5000);
    AppConst::currentUser = previous;

    const double mbPerSecond = ms > 0 ? (size / 1048576.0) / (ms / 1000.0) : 0.0;
    out << "bench_web: a 20 MB picture through the picture window, " << stored << " bytes stored\n";
    out << "  " << ms << " ms, " << QString::number(mbPerSecond, 'f', 1) << " MB/s (goal: over 50 MB/s)\n";
    out << "  resident " << idle << " KiB idle, highest " << highest << " KiB during, growth "
        << (highest - idle) << " KiB (goal: under 5120 KiB)\n";
    return stored == size ? 0 : 1;
}

} // namespace

// 1,000 account checks from 10 clients at once against the web service
// program, each on its own connection and account, head and body in two
// writes as the trainer sends them: the time of each call from its first
// write to its whole reply (p50, p99), and every reply checked against its
// own request. Goals: p99 under 20 ms; 0 wrong replies.
int concurrentClientsBench(QTextStream &out)
{
    const int clients = 10;
    const int callsEach = 100;
    QTemporaryDir serviceDir;
    const QString dataDir = serviceDir.filePath(QStringLiteral("service"));
    QString why;
    QJsonObject accounts;
    for (int i = 0; i < clients; ++i)
        accounts.insert(QStringLiteral("client%1").arg(i),
                        QJsonObject{{QStringLiteral("userid"), QStringLiteral("client%1").arg(i)},
                                    {QStringLiteral("password"), QStringLiteral("pw-%1").arg(i)},
                                    {QStringLiteral("nameCN"), QStringLiteral("学员%1").arg(i)},
                                    {QStringLiteral("level"), i + 1}});
    if (!ServiceStore::seed(dataDir, &why)
        || !writePrivateFile(QDir(dataDir).filePath(QStringLiteral("accounts.json")), QJsonDocument(accounts).toJson())) {
        out << "bench_web: the service data could not be written: " << why << '\n';
        return 1;
    }
    QProcess service;
    const quint16 port = startServiceProgram(service, dataDir, out);
    if (!port)
        return 1;
    const QString ns = ServiceEndpoint().serviceNamespace();
    const QString operation = QStringLiteral("CheckUserAccountIsExistedToXml");
    auto request = [&](int client) {
        const TextScrambler scrambler;
        const QByteArray body =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope "
                           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><%1 xmlns=\"%2\">"
                           "<userid>%3</userid><userpwd>%4</userpwd></%1></soap:Body></soap:Envelope>")
                .arg(operation, ns, scrambler.encodeWithKey(QStringLiteral("client%1").arg(client)),
                     scrambler.encodeWithKey(QStringLiteral("pw-%1").arg(client)))
                .toUtf8();
        const QByteArray head = "POST " + ServiceEndpoint::servicePath().toLatin1()
                              + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: \""
                              + (ns + QLatin1Char('/') + operation).toUtf8() + "\"\r\nContent-Length: "
                              + QByteArray::number(body.size()) + "\r\n\r\n";
        return qMakePair(head, body);
    };

    struct Client
    {
        QTcpSocket socket;
        QByteArray received;
        QElapsedTimer sent;
        int done = 0;
    };
    std::vector<std::unique_ptr<Client>> all;
    QVector<qint64> times;
    int wrong = 0;
    int finished = 0;
    QEventLoop loop;
    for (int i = 0; i < clients; ++i) {
        all.push_back(std::make_unique<Client>());
        Client *c = all.back().get();
        const auto send = [c, i, &request] {
            const auto parts = request(i);
            c->sent.start();
            c->socket.write(parts.first);
            c->socket.flush();
            c->socket.write(parts.second);
        };
        QObject::connect(&c->socket, &QTcpSocket::connected, send);
        QObject::connect(&c->socket, &QTcpSocket::readyRead, [&, c, i, send] {
            c->received += c->socket.readAll();
            const int end = c->received.indexOf("\r\n\r\n");
            const int at = c->received.left(end).toLower().indexOf("content-length:");
            if (end < 0 || at < 0)
                return;
            const int length = c->received.mid(at + 15, c->received.indexOf('\r', at) - at - 15).trimmed().toInt();
            if (c->received.size() < end + 4 + length)
                return;
            times.append(c->sent.nsecsElapsed() / 1000);
            QDomDocument envelope;
            envelope.setContent(c->received.mid(end + 4, length), true);
            const QString result = TextScrambler().decodeWithKey(
                envelope.documentElement().firstChildElement().firstChildElement().firstChildElement().text());
            if (!c->received.startsWith("HTTP/1.1 200") || !result.contains(QLatin1String("<success>TRUE</success>"))
                || !result.contains(QStringLiteral("<UserID>client%1</UserID>").arg(i))
                || !result.contains(QStringLiteral("<UserNameCN>学员%1</UserNameCN>").arg(i)))
                ++wrong;
            c->received.remove(0, end + 4 + length);
            if (++c->done < callsEach)
                send();
            else if (++finished == clients)
                loop.quit();
        });
        QObject::connect(&c->socket, &QTcpSocket::errorOccurred, [&, c] {
            if (c->done < callsEach) {
                c->done = callsEach;
                if (++finished == clients)
                    loop.quit();
            }
        });
    }
    for (const std::unique_ptr<Client> &c : all)
        c->socket.connectToHost(QHostAddress::LocalHost, port);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    service.terminate();
    service.waitForFinished(5000);

    std::sort(times.begin(), times.end());
    auto percentile = [&](double p) {
        return times.isEmpty() ? 0.0 : times.at(std::min<int>(times.size() - 1, int(p * times.size()))) / 1000.0;
    };
    const int lost = clients * callsEach - times.size();
    out << "bench_web: " << clients * callsEach << " account checks from " << clients << " clients at once, "
        << wrong << " wrong replies, " << lost << " unanswered (goal: 0 wrong)\n";
    out << "  p50 " << QString::number(percentile(0.50), 'f', 2) << " ms, p99 "
        << QString::number(percentile(0.99), 'f', 2) << " ms, max "
        << QString::number(times.isEmpty() ? 0.0 : times.last() / 1000.0, 'f', 2) << " ms (goal: p99 under 20 ms)\n";
    return wrong || lost ? 1 : 0;
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    // Parts named on the command line (package, huge, picture, concurrent,
    // calls) run alone, to profile one; none named runs them all.
    const QStringList parts = app.arguments().mid(1);
    const auto runs = [&parts](const char *name) { return parts.isEmpty() || parts.contains(QLatin1String(name)); };
    // First, while the process is still small: its peak is the download's.
    const int packageResult = runs("package") ? packageBench(out) : 0;
    out.flush();
    const int hugePackageResult = runs("huge") ? hugePackageBench(out) : 0;
    out.flush();
    const int pictureResult = runs("picture") ? pictureBench(out) : 0;
    out.flush();
    const int concurrentResult = runs("concurrent") ? concurrentClientsBench(out) : 0;
    out.flush();
    if (!runs("calls"))
        return packageResult || hugePackageResult || pictureResult || concurrentResult ? 1 : 0;

    QTemporaryDir folder;
    ProgramConfig::load(folder.path());
    TextScrambler::setDefaults(ProgramConfig::scramblerKey(), ProgramConfig::scramblerByte());
    WebServiceServer server(folder.filePath(QStringLiteral("service")));
    if (!server.start() || !server.isReady()) {
        out << "the service did not start: " << server.error() << '\n';
        return 1;
    }
    ProgramConfig::setValue(QString::fromLatin1(ServiceEndpoint::keyHost), QStringLiteral("127.0.0.1"));
    ProgramConfig::setValue(QString::fromLatin1(ServiceEndpoint::keyPort), server.port());

    SoapHttp client;
    const QMap<QString, QString> account{{QStringLiteral("userid"), QStringLiteral("trial")},
                                         {QStringLiteral("userpwd"), QStringLiteral("trial123")}};
    QMap<QString, QString> dictInfo = account;
    dictInfo.insert(QStringLiteral("showAll"), QStringLiteral("true"));
    const QList<QPair<QString, QMap<QString, QString>>> calls{
        {QStringLiteral("CheckUserAccountIsExistedToXml"), account},
        {QStringLiteral("CheckAndGetDictInfoToXml"), dictInfo},
        {QStringLiteral("GetWsktImagesListToXml"), account}};

    // Warm up: connections, the first parses, lazily built tables.
    for (int i = 0; i < 50; ++i)
        timedCall(client, calls.at(i % calls.size()).first, calls.at(i % calls.size()).second);
    const qint64 before = residentKiB();

    const int count = 1000;
    QVector<qint64> times;
    times.reserve(count);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 t = timedCall(client, calls.at(i % calls.size()).first, calls.at(i % calls.size()).second);
        if (t < 0)
            ++failed;
        else
            times.append(t);
    }
    const qint64 after = residentKiB();
    std::sort(times.begin(), times.end());
    auto percentile = [&](double p) {
        return times.isEmpty() ? 0.0 : times.at(std::min<int>(times.size() - 1, int(p * times.size()))) / 1000.0;
    };

    out << "bench_web: " << count << " calls (account check, courseware list, picture list), "
        << failed << " failed\n";
    out << "  p50 " << QString::number(percentile(0.50), 'f', 2) << " ms, p99 "
        << QString::number(percentile(0.99), 'f', 2) << " ms, max "
        << QString::number(times.isEmpty() ? 0.0 : times.last() / 1000.0, 'f', 2) << " ms (goal: p99 under 20 ms)\n";
    out << "  resident " << before << " KiB before, " << after << " KiB after, growth " << (after - before)
        << " KiB (goal: under 1024 KiB)\n";
    return failed || packageResult || hugePackageResult || pictureResult || concurrentResult ? 1 : 0;
}
