#pragma once

#include "SingleInstance.h"

#include <QString>

// What one updater shows, as another updater of the same program folder
// sees it: whether its window is open, and whether a second updater's box
// telling so is up. Each is a kernel lock held by a living process, so a
// killed updater leaves neither behind. The window's is taken before the
// window shows, and only the updater that gets it shows one: two started
// at the same moment show one window between them.
class UpdaterPresence
{
public:
    explicit UpdaterPresence(const QString &programDir);

    // Takes the window's mark for this updater, before its window shows:
    // false when another updater holds it, whose window is the one to show.
    // True as well where no mark can be made at all.
    bool takeWindow();
    // This updater's window no longer shows.
    void leaveWindow();
    // This updater's box telling that the other's window is open is up.
    void setBoxShown(bool shown);

    // Whether another process holds that mark.
    bool otherWindowShown() const;
    bool otherBoxShown() const;

private:
    // False when another holds the mark this one was to take.
    static bool hold(SingleInstance &mark, bool &unmarkable, bool held);
    bool heldElsewhere(const QString &mutexName) const;

    QString m_dir;
    SingleInstance m_window;
    SingleInstance m_box;
    bool m_windowUnmarkable = false;
    bool m_boxUnmarkable = false;
};
