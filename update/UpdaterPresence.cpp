#include "UpdaterPresence.h"

#include "ProgramNames.h"

#include <QDir>
#include <QFileInfo>

UpdaterPresence::UpdaterPresence(const QString &programDir)
    : m_dir(programDir)
    , m_window(programDir, ProgramNames::updaterWindowMutex)
    , m_box(programDir, ProgramNames::updaterBoxMutex)
{
}

void UpdaterPresence::setWindowShown(bool shown)
{
    hold(m_window, m_windowUnmarkable, shown);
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

void UpdaterPresence::hold(SingleInstance &mark, bool &unmarkable, bool held)
{
    if (!held) {
        mark.release();
        return;
    }
    // Taken without being held: no lock file can be made here, and trying
    // again would only warn again.
    if (!unmarkable && mark.tryAcquire() && !mark.isHeld())
        unmarkable = true;
}

bool UpdaterPresence::heldElsewhere(const QString &mutexName) const
{
    // No lock file, no holder: a folder where none can be made (read-only)
    // is not tried, and warned of, once a second.
    if (!QFileInfo(QDir(m_dir).filePath(SingleInstance::lockFileName(mutexName))).exists())
        return false;
    // Taken for a moment: what can be taken is held by nobody.
    SingleInstance probe(m_dir, mutexName);
    if (!probe.tryAcquire())
        return true;
    probe.release();
    return false;
}
