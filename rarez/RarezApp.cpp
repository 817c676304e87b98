#include "RarezApp.h"

#include "RarezDialog.h"
#include "SingleInstance.h"

const QString RarezApp::mutexName = QStringLiteral("rarez");

RarezApp::RarezApp(const QString &programDir)
    : m_mutex(std::make_unique<SingleInstance>(programDir, mutexName))
{
}

RarezApp::~RarezApp()
{
    Shutdown();
}

bool RarezApp::Startup()
{
    // Where no lock can be made at all the exercise runs unguarded.
    if (!m_mutex->tryAcquire())
        return false;
    RarezDialog dialog;
    dialog.InitScreen();
    dialog.exec();
    return true;
}

void RarezApp::Shutdown()
{
    m_mutex->release();
}
