/*
 * Sets up window tests once per test case and again for every test function, then tears each test
 * down. init() builds the program folder and database, then the data, then the prompter. cleanup()
 * unsets the shell hooks and releases those objects roughly in reverse order.
 */
#include "WindowTest.h"

#include "AppConst.h"
#include "ScriptedMusicBackend.h"
#include "SpeedLevels.h"

#include <QCoreApplication>
#include <QMediaPlayer>
#include <QtTest>

WindowTest::WindowTest(Contents contents)
    : m_contents(contents)
{
}

void WindowTest::initTestCase()
{
    // Must run before any QMediaPlayer exists, so it comes first.
    ScriptedMusicBackend::install();
    QVERIFY(m_translator.load(QStringLiteral(":/qm/Training_zh")));
    QCoreApplication::installTranslator(&m_translator);
    initSpeedLevels();
}

void WindowTest::init()
{
    // Saved before the fixture can make its trainee the current user.
    m_previousUser = AppConst::currentUser;
    m_folder = std::make_unique<TempProgramFolder>();
    QVERIFY(m_folder->openDatabase());
    if (m_contents == TrainingData) {
        m_fixture = std::make_unique<TrainingFixture>();
        QVERIFY(m_fixture->build());
    } else {
        QVERIFY(TrainingFixture::writeCatalogue());
    }
    m_prompter = std::make_unique<ScriptedPrompter>();
    ScriptedMusicBackend::reset();
}

void WindowTest::cleanup()
{
    AppConst::loginWindow = nullptr;
    AppConst::mainWindow = nullptr;
    AppConst::musicPlayer = nullptr;
    AppConst::setAccountRefreshHandler(nullptr);
    AppConst::setRestartHandler(nullptr);
    // The prompter goes first so it uninstalls itself, the user is restored after the fixture is
    // gone, and the folder goes last, after everything built in it.
    m_prompter.reset();
    m_fixture.reset();
    AppConst::currentUser = m_previousUser;
    m_folder.reset();
}
