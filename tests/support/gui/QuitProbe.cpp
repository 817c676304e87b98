#include "QuitProbe.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

bool quitRequestedBy(const std::function<void()> &action)
{
    auto armed = std::make_shared<bool>(true);
    QTimer::singleShot(0, qApp, [&action, armed] {
        action();
        // Posted, so it runs only after the loop has seen a quit from action.
        QMetaObject::invokeMethod(
            qApp, [armed] { if (*armed) QCoreApplication::exit(1); }, Qt::QueuedConnection);
    });
    const int rc = QCoreApplication::exec();
    *armed = false;
    return rc == 0;
}
