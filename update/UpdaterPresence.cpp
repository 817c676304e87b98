#include "UpdaterPresence.h"

#include "ProgramNames.h"


UpdaterPresence::UpdaterPresence(const QString &programDir)
    : m_dir(programDir)
    , m_window(programDir, ProgramNames::updaterWindowMutex)
    , m_box(programDir, ProgramNames::updaterBoxMutex)
{
}

bool UpdaterPresence::takeWindow()
{
    return hold(m_window, m_windowUnmarkable, true);
}

void UpdaterPresence::leaveWindow()
{
    hold(m_window, m_windowUnmarkable, false);
}

void UpdaterPresence::setBoxShown(bool shown)
{
    hold(m_box, m_boxUnmarkable, shown);
}

bool UpdaterPresence::otherWindowShown() const
{
    return !m_window.isHeld() && heldElsewhere(ProgramNames::updaterWindowMutex);
}

bool UpdaterPresence::otherBoxShown() const
{
    return !m_box.isHeld() && heldElsewhere(ProgramNames::updaterBoxMutex);
}

bool UpdaterPresence::hold(SingleInstance &mark, bool &unmarkable, bool held)
{
    if (!held) {
        mark.release();
        return true;
    }
    if (unmarkable || mark.isHeld())
        return true;
    if (!mark.tryAcquire())
        return false;
    // Taken without being held: no lock file can be made here, and trying
    // again would only warn again.
    if (!mark.isHeld())
        unmarkable = true;
    return true;
}

bool UpdaterPresence::heldElsewhere(const QString &mutexName) const
{
    // Asked of the kernel, never tried: a mark taken even for a moment to
    // see whether it is free keeps a window shown at that moment from
    // taking its own.
    return SingleInstance::holderPid(m_dir, mutexName) != 0;
}
