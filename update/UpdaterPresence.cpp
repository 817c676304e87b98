#include "UpdaterPresence.h"

#include "ProgramNames.h"

UpdaterPresence::UpdaterPresence(const QString &programDir)
    : m_dir(programDir)
    , m_window(programDir, ProgramNames::updaterWindowMutex)
    , m_box(programDir, ProgramNames::updaterBoxMutex)
{
}

void UpdaterPresence::setWindowShown(bool shown)
{
    hold(m_window, shown);
}

void UpdaterPresence::setBoxShown(bool shown)
{
    hold(m_box, shown);
}

bool UpdaterPresence::otherWindowShown() const
{
    return !m_window.isHeld() && heldElsewhere(ProgramNames::updaterWindowMutex);
}

bool UpdaterPresence::otherBoxShown() const
{
    return !m_box.isHeld() && heldElsewhere(ProgramNames::updaterBoxMutex);
}

void UpdaterPresence::hold(SingleInstance &mark, bool held)
{
    if (held)
        mark.tryAcquire();
    else
        mark.release();
}

bool UpdaterPresence::heldElsewhere(const QString &mutexName) const
{
    // Taken for a moment: what can be taken is held by nobody.
    SingleInstance probe(m_dir, mutexName);
    if (!probe.tryAcquire())
        return true;
    probe.release();
    return false;
}
