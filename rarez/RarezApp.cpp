#include "RarezApp.h"

#include "ProgramLocale.h"
#include "ProgramNames.h"
#include "RarezDialog.h"
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QTranslator>

RarezApp::RarezApp(const QString &programDir)
    : m_mutex(std::make_unique<SingleInstance>(programDir, ProgramNames::breathingMutex))
    , m_qtTranslator(std::make_unique<QTranslator>())
{
    // Without the translation the texts stay English; nothing else changes.
    if (m_qtTranslator->load(QStringLiteral(":/qm/qt_zh_CN")))
        QCoreApplication::installTranslator(m_qtTranslator.get());
    ProgramLocale::useChinese();
}

RarezApp::~RarezApp()
{
    Shutdown();
    QCoreApplication::removeTranslator(m_qtTranslator.get());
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
