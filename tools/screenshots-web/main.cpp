// screenshots-web OUTDIR
// Saves the windows every server exchange shows, after the trainer has
// started in a throw-away program folder: OUTDIR/netconfig-off.png and
// OUTDIR/netconfig-on.png (the network-settings dialog without and with a
// proxy), OUTDIR/netconfig-focus-N-NAME.png (the dialog with a proxy as it
// opens and after each Tab, NAME the focused control), OUTDIR/waiting.png (the waiting note after 65 seconds),
// OUTDIR/noreply.png and OUTDIR/fault.png (the two network-error boxes, shown
// through the real message-box path).
#include "AppConst.h"
#include "NetConfig.h"
#include "NetErrorBox.h"
#include "ScreenshotSession.h"
#include "WaitingWindow.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace {

void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// Shows the box that `open` brings up modally, saves it and closes it.
bool saveModal(ScreenshotSession &session, const QString &name, const std::function<void()> &open)
{
    bool saved = false;
    QTimer::singleShot(500, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (box) {
            saved = session.save(box, name);
            box->close();
        }
    });
    open();
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScreenshotSession session("screenshots-web", QCoreApplication::arguments(), false);
    if (!session.isValid() || !session.startTrainer([] { return true; }))
        return 1;
    bool ok = true;

    AppConst::setConfigValue(QStringLiteral("PROXY/Enable"), 0);
    QPointer<NetConfig> off(new NetConfig);
    off->show();
    settle();
    ok = session.save(off, QStringLiteral("netconfig-off.png")) && ok;
    off->close();

    AppConst::setConfigValue(QStringLiteral("PROXY/Enable"), 1);
    AppConst::setConfigValue(QStringLiteral("PROXY/Host"), QStringLiteral("proxy.example.com"));
    AppConst::setConfigValue(QStringLiteral("PROXY/Port"), QStringLiteral("8080"));
    AppConst::setConfigValue(QStringLiteral("PROXY/User"), QStringLiteral("zhangsan"));
    AppConst::setConfigValue(QStringLiteral("PROXY/Pwd"), QStringLiteral("secret"));
    QPointer<NetConfig> on(new NetConfig);
    on->show();
    settle();
    ok = session.save(on, QStringLiteral("netconfig-on.png")) && ok;
    ok = session.saveFocusCycle(on, QStringLiteral("netconfig-focus")) == 0 && ok;
    on->close();

    QPointer<WaitingWindow> waiting(new WaitingWindow(QStringLiteral("联网提示"), QStringLiteral("正在连接服务器，请稍候……")));
    waiting->show();
    for (int i = 0; i < 65; ++i)
        waiting->showElapseTime();
    settle();
    ok = session.save(waiting, QStringLiteral("waiting.png")) && ok;
    waiting->close();

    ok = saveModal(session, QStringLiteral("noreply.png"), [] { NetErrorBox::showNoReply(nullptr); }) && ok;
    ok = saveModal(session, QStringLiteral("fault.png"), [] {
        NetErrorBox::showFault(nullptr, QStringLiteral("Network transport error (1): Connection refused <b>x</b>"));
    }) && ok;
    return ok ? 0 : 1;
}
