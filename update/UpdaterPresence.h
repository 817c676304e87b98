#pragma once

#include "SingleInstance.h"

#include <QString>

// What one updater shows, as another updater of the same program folder
// sees it: whether its window is open, and whether a second updater's box
// telling so is up. Each is a lock held by a living process, so a killed
// updater leaves neither behind.
class UpdaterPresence
{
public:
    explicit UpdaterPresence(const QString &programDir);

    // This updater's window shows (true) or no longer does.
    void setWindowShown(bool shown);
    // This updater's box telling that the other's window is open is up.
    void setBoxShown(bool shown);

    // Whether another process holds that mark.
    bool otherWindowShown() const;
    bool otherBoxShown() const;

private:
    static void hold(SingleInstance &mark, bool &unmarkable, bool held);
    bool heldElsewhere(const QString &mutexName) const;

    QString m_dir;
    SingleInstance m_window;
    SingleInstance m_box;
    bool m_windowUnmarkable = false;
    bool m_boxUnmarkable = false;
};
