// screenshots-server OUTDIR
// Against the trial account of the built-in seed, on a local web service in
// this process: OUTDIR/password.png (the password dialog), question.png and
// profile.png (the account-detail window on each page, filled from the
// service) and pictures.png (the picture window during its download).
#include "AppConst.h"
#include "ChangeAccountDetailWindow.h"
#include "ChangePasswordWindow.h"
#include "NetConfig.h"
#include "Prompter.h"
#include "ScreenshotSession.h"
#include "ServiceEndpoint.h"
#include "SoapHttp.h"
#include "SoapXmlDocument.h"
#include "UpdateWsktImageWindow.h"
#include "User.h"
#include "WebServiceServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Runs a local event loop for `ms` milliseconds, so pending shows, layouts and paints happen
// before a picture is taken.
void settle(int ms = 300)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Accepts the network settings, answers every box with its first button.
class QuietPrompter : public Prompter
{
public:
    int showMessage(const Message &) override { return 0; }
    QStringList chooseFiles(const FileRequest &) override { return {}; }
    // NetConfig is accepted without being shown. Any other dialog runs its own modal loop, which
    // ends when shoot's timer closes it.
    int execDialog(QDialog *dialog) override
    {
        if (qobject_cast<NetConfig *>(dialog))
            return QDialog::Accepted;
        return dialog->exec();
    }
};

// Sends one SOAP operation through a fresh SoapHttp and blocks until a response, a fault or 10 s
// have passed. The result is true only for a response whose document has `success` set; a fault or
// a timeout gives false.
bool call(const QString &operation, const QMap<QString, QString> &arguments)
{
    SoapHttp client;
    bool done = false;
    bool ok = false;
    QEventLoop loop;
    QObject::connect(&client, &SoapHttp::signalSoapResponse, [&](SoapXmlDocument *doc) {
        ok = doc->success;
        done = true;
        loop.quit();
    });
    QObject::connect(&client, &SoapHttp::signalFault, [&](const QString &) {
        done = true;
        loop.quit();
    });
    client.sendRequest(operation, arguments);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // If a signal already fired inside sendRequest, the loop is skipped, since its quit() would
    // have come too early to end it.
    if (!done)
        loop.exec();
    return ok;
}

// Starts a window and saves it as soon as it shows itself, then closes it.
template <typename W>
bool shoot(ScreenshotSession &session, W *window, const QString &name, void (W::*start)(), int delay)
{
    // The guard turns null once the window is destroyed. The loop below ends only then, or after
    // 30 s, so `saved` stays false for a window that never showed.
    QPointer<W> guard(window);
    bool saved = false;
    bool seen = false;
    QTimer poll;
    // Polls every millisecond until the window is first visible. It then saves it once, `delay` ms
    // later, and closes it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (seen || !guard || !guard->isVisible())
            return;
        seen = true;
        QTimer::singleShot(delay, [&, guard] {
            if (!guard)
                return;
            saved = session.save(guard, name);
            guard->close();
        });
    });
    poll.start(1);
    (window->*start)();
    QEventLoop loop;
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (!guard)
            loop.quit();
    });
    done.start(20);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScreenshotSession session("screenshots-server", QCoreApplication::arguments(), false);
    // The store callback adds nothing, so the trainer starts without a trainee of its own.
    if (!session.isValid() || !session.startTrainer([] { return true; }))
        return 1;

    QTemporaryDir serviceDir;
    WebServiceServer service(serviceDir.filePath(QStringLiteral("service")));
    if (!service.start(0) || !service.isReady())
        return 1;
    AppConst::setConfigValue(QString::fromLatin1(ServiceEndpoint::keyHost), QStringLiteral("127.0.0.1"));
    AppConst::setConfigValue(QString::fromLatin1(ServiceEndpoint::keyPort), service.port());

    QuietPrompter prompter;
    Prompter::install(&prompter);
    User trial;
    trial.setAccount(QStringLiteral("trial"));
    trial.setPassword(QStringLiteral("trial123"));
    // The trial user stands in as the current one for the windows and is put back before
    // returning.
    User *previous = AppConst::currentUser;
    AppConst::currentUser = &trial;
    // Each step is written as `step && ok`, so the step runs first and a failure earlier never
    // skips a later one.
    bool ok = true;

    QMap<QString, QString> account{{QStringLiteral("userid"), QStringLiteral("trial")},
                                   {QStringLiteral("userpwd"), QStringLiteral("trial123")}};
    QMap<QString, QString> question = account;
    question.insert(QStringLiteral("question"), QStringLiteral("我的小学叫什么？"));
    question.insert(QStringLiteral("anwser"), QStringLiteral("实验小学"));
    QMap<QString, QString> profile = account;
    profile.insert(QStringLiteral("nameCN"), QStringLiteral("张三"));
    profile.insert(QStringLiteral("email"), QStringLiteral("zhangsan@example.com"));
    profile.insert(QStringLiteral("city"), QStringLiteral("浙江*杭州"));
    profile.insert(QStringLiteral("wantSpeed"), QStringLiteral("3000字"));
    profile.insert(QStringLiteral("myObject"), QStringLiteral("一分钟读完一篇文章"));
    profile.insert(QStringLiteral("otherInfo"),
                   QStringLiteral("QQ：12345\r\n通讯地址：杭州市西湖区\r\n联系电话：0571-1234567\r\n文化背景：本科\r\n职业：学生"));
    // Storing the question and the profile first lets the account-detail window fill both pages
    // from the service.
    ok = call(QStringLiteral("SubmitPasswordProtectionToXml"), question) && ok;
    ok = call(QStringLiteral("SubmitAccountOtherInfoToXml"), profile) && ok;

    auto *password = new ChangePasswordWindow;
    password->findChild<QLineEdit *>(QStringLiteral("oldPasswordEdit"))->setText(QStringLiteral("trial123"));
    password->findChild<QLineEdit *>(QStringLiteral("newPasswordEdit"))->setText(QStringLiteral("newpass1"));
    password->show();
    settle();
    ok = session.save(password, QStringLiteral("password.png")) && ok;
    password->close();

    // Each shot gets a fresh window. The picture window is saved at once (delay 0) so it is caught
    // while its download runs.
    ok = shoot(session, new ChangeAccountDetailWindow, QStringLiteral("question.png"),
               &ChangeAccountDetailWindow::startPasswordProtection, 300) && ok;
    ok = shoot(session, new ChangeAccountDetailWindow, QStringLiteral("profile.png"),
               &ChangeAccountDetailWindow::startAccountOtherInfo, 300) && ok;
    ok = shoot(session, new UpdateWsktImageWindow, QStringLiteral("pictures.png"), &UpdateWsktImageWindow::start, 0)
         && ok;

    Prompter::install(nullptr);
    AppConst::currentUser = previous;
    return ok ? 0 : 1;
}
