// screenshots-account OUTDIR
// Runs a first download and an upload with the trial account of the built-in
// seed, on a local web service in this process, and saves on the way:
// OUTDIR/check.png (the window in account-check mode), check-focus-text.png
// and check-focus-list.png (its text and list focused), check-question.png,
// check-success.png, upload.png (the window in upload mode),
// upload-question.png, upload-success.png and feedback.png (the feedback
// page the upload opens); then long.png, the window with a list of 50,000
// coursewares, its second row chosen. Boxes are shown through the real
// message-box path.
#include "AppConst.h"
#include "CheckUpdateWindow.h"
#include "FeedbackPageWindow.h"
#include "NetConfig.h"
#include "Prompter.h"
#include "ScreenshotSession.h"
#include "ServiceEndpoint.h"
#include "User.h"
#include "UserService.h"
#include "WebServiceServer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebView>

#include <memory>

namespace {

void settle(int ms = 300)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Answers every box through the real widgets after saving its picture, and
// runs the windows' modal loops for real.
class ShootingPrompter : public Prompter
{
public:
    ShootingPrompter(ScreenshotSession &session, const QString &prefix)
        : m_session(session)
        , m_prefix(prefix)
    {
    }

    bool ok = true;
    QString prefix() const { return m_prefix; }
    void setPrefix(const QString &prefix) { m_prefix = prefix; }

    int showMessage(const Message &message) override
    {
        const QString name = m_prefix + (message.icon == Question ? QStringLiteral("-question.png")
                                         : message.text.startsWith(QStringLiteral("课件下载完成"))
                                             ? QStringLiteral("-success.png")
                                             : QStringLiteral("-message%1.png").arg(++m_count));
        QTimer::singleShot(500, [this, name] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box)
                return;
            ok = m_session.save(box, name) && ok;
            const auto buttons = box->findChildren<QAbstractButton *>();
            for (QAbstractButton *b : buttons) {
                if (b->text() == Prompter::yesText || b->text() == Prompter::okText) {
                    b->click();
                    return;
                }
            }
        });
        Prompter::install(nullptr);
        const int answer = Prompter::current()->showMessage(message);
        Prompter::install(this);
        return answer;
    }

    QStringList chooseFiles(const FileRequest &) override { return {}; }

    int execDialog(QDialog *dialog) override
    {
        if (qobject_cast<NetConfig *>(dialog))
            return QDialog::Accepted; // no proxy
        if (auto *window = qobject_cast<CheckUpdateWindow *>(dialog)) {
            QPointer<CheckUpdateWindow> guard(window);
            QTimer::singleShot(800, [this, guard] {
                if (!guard)
                    return;
                if (m_prefix == QLatin1String("long")) {
                    auto *list = guard->findChild<QAbstractItemView *>(QStringLiteral("dictArea"));
                    list->setCurrentIndex(list->model()->index(1, 0));
                    settle();
                    ok = m_session.save(guard, QStringLiteral("long.png")) && ok;
                    guard->close();
                    return;
                }
                ok = m_session.save(guard, m_prefix + QStringLiteral(".png")) && ok;
                if (m_prefix == QLatin1String("check")) {
                    // The text and the list as Tab reaches them.
                    guard->activateWindow();
                    const QList<QPair<QWidget *, QString>> stops{
                        {guard->findChild<QScrollArea *>(), QStringLiteral("check-focus-text.png")},
                        {guard->findChild<QWidget *>(QStringLiteral("dictArea")), QStringLiteral("check-focus-list.png")}};
                    for (const auto &stop : stops) {
                        if (!stop.first)
                            continue;
                        stop.first->setFocus(Qt::TabFocusReason);
                        settle();
                        ok = m_session.save(guard, stop.second) && ok;
                    }
                }
                guard->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
            });
            return dialog->exec();
        }
        if (auto *page = qobject_cast<FeedbackPageWindow *>(dialog)) {
            page->show();
            QEventLoop loaded;
            QObject::connect(page->webView(), &QWebView::loadFinished, &loaded, &QEventLoop::quit);
            QTimer::singleShot(10000, &loaded, &QEventLoop::quit);
            loaded.exec();
            settle();
            ok = m_session.save(page, QStringLiteral("feedback.png")) && ok;
            page->close();
            return QDialog::Rejected;
        }
        return dialog->exec();
    }

private:
    ScreenshotSession &m_session;
    QString m_prefix;
    int m_count = 0;
};

// Runs one window as its opener does, until it is gone.
void runWindow(CheckUpdateWindow *window)
{
    QPointer<CheckUpdateWindow> guard(window);
    window->start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!guard)
            loop.quit();
    });
    poll.start(50);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScreenshotSession session("screenshots-account", QCoreApplication::arguments(), false);
    if (!session.isValid() || !session.startTrainer([] { return true; }))
        return 1;

    QTemporaryDir serviceDir;
    WebServiceServer service(serviceDir.filePath(QStringLiteral("service")));
    if (!service.start(0) || !service.isReady())
        return 1;
    AppConst::setConfigValue(QString::fromLatin1(ServiceEndpoint::keyHost), QStringLiteral("127.0.0.1"));
    AppConst::setConfigValue(QString::fromLatin1(ServiceEndpoint::keyPort), service.port());

    ShootingPrompter prompter(session, QStringLiteral("check"));
    Prompter::install(&prompter);

    // The first download, nobody logged in.
    User *previous = AppConst::currentUser;
    AppConst::currentUser = nullptr;
    runWindow(new CheckUpdateWindow(QStringLiteral("trial"), QStringLiteral("trial123"), nullptr, false));

    // The upload, with the account now stored and logged in.
    std::unique_ptr<User> trial(UserService().getUserByAccount(QStringLiteral("trial")));
    if (!trial)
        return 1;
    AppConst::currentUser = trial.get();
    prompter.setPrefix(QStringLiteral("upload"));
    runWindow(new CheckUpdateWindow(QStringLiteral("trial"), QStringLiteral("trial123"), nullptr, true));

    // A list of 50,000 coursewares from the same service's data.
    {
        QJsonArray coursewares;
        for (int id = 1; id <= 50000; ++id)
            coursewares.append(QJsonObject{{QStringLiteral("id"), id},
                                           {QStringLiteral("name"), QStringLiteral("课件%1").arg(id)},
                                           {QStringLiteral("root"), 1},
                                           {QStringLiteral("memo"), QStringLiteral("第%1个课件的说明。").arg(id)},
                                           {QStringLiteral("showAll"), false}});
        QFile file(serviceDir.filePath(QStringLiteral("service/coursewares.json")));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(coursewares).toJson()) < 0)
            return 1;
    }
    WebServiceServer longList(serviceDir.filePath(QStringLiteral("service")));
    if (!longList.start(0) || !longList.isReady())
        return 1;
    AppConst::setConfigValue(QString::fromLatin1(ServiceEndpoint::keyPort), longList.port());
    // In upload mode: the service offers an account that has chosen its
    // courseware that one alone otherwise.
    prompter.setPrefix(QStringLiteral("long"));
    runWindow(new CheckUpdateWindow(QStringLiteral("trial"), QStringLiteral("trial123"), nullptr, true));

    Prompter::install(nullptr);
    AppConst::currentUser = previous;
    return prompter.ok ? 0 : 1;
}
