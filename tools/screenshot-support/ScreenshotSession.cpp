/*
 * Sets up what each screenshot program shares. The constructor checks for OUTDIR, creates it,
 * fills a temporary program folder with vemodft.dll (and the music files when asked), prepares
 * that folder through Startup and installs a clock whose waits return at once. isValid turns true
 * only when all of this got through. Callers then seed the database and start the trainer through
 * startTrainer or logInBehindMainWindow, and write pictures into OUTDIR through the save
 * functions, each of which prints the file's path.
 */
#include "ScreenshotSession.h"

#include "AppConst.h"
#include "DbConn.h"
#include "LayoutCheck.h"
#include "LoginWindow.h"
#include "Startup.h"
#include "TrainItemService.h"
#include "User.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cstdio>

// The requested milliseconds are ignored: pending events run once and the wait returns, so code
// that waits through the installed Clock goes on at once.
void ScreenshotSession::NoWaitClock::waitProcessingEvents(int)
{
    QCoreApplication::processEvents();
}

ScreenshotSession::ScreenshotSession(const char *program, const QStringList &arguments, bool withMusic)
    : m_program(program)
{
    // The program name and OUTDIR are both needed; returning here leaves m_valid false, so isValid
    // reports the failure already printed.
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", program);
        return;
    }
    // Made absolute now, so a relative OUTDIR keeps naming the same folder even if the working
    // folder changes later.
    m_outDir = QDir(arguments.at(1)).absolutePath();
    // The result is not checked here; if the folder cannot be made, each later save says "cannot
    // write".
    QDir().mkpath(m_outDir);
    if (!m_folder.isValid()) {
        std::fprintf(stderr, "%s: cannot make a program folder\n", program);
        return;
    }
    const QDir built(QStringLiteral(PROGRAM_DIR));
    QFile::copy(built.filePath(QStringLiteral("vemodft.dll")), m_folder.filePath(QStringLiteral("vemodft.dll")));
    // Only plain files are copied from the music folder; its subfolders are not.
    if (withMusic) {
        QDir().mkpath(m_folder.filePath(QStringLiteral("resource/music")));
        const QDir music(built.filePath(QStringLiteral("resource/music")));
        for (const QString &name : music.entryList(QDir::Files))
            QFile::copy(music.filePath(name), m_folder.filePath(QStringLiteral("resource/music/") + name));
    }
    Startup::prepareProgramFolder(m_folder.path());
    // The clock is installed last and m_valid is set after it, so only a fully prepared session
    // reports valid.
    Clock::install(&m_clock);
    m_valid = true;
}

ScreenshotSession::~ScreenshotSession()
{
    // The clock is removed only while it is still the current one, so a clock installed since then
    // is left in place.
    if (Clock::current() == &m_clock)
        Clock::install(nullptr);
}

bool ScreenshotSession::isValid() const
{
    return m_valid;
}

QString ScreenshotSession::folderPath() const
{
    return m_folder.path();
}

bool ScreenshotSession::startTrainer(const std::function<bool()> &store)
{
    DbConn::open();
    // The catalogue is written only on an open database, and store runs only once the catalogue is
    // written; the database is closed in every case before Startup runs.
    const bool stored = DbConn::database.isOpen() && TrainItemService().initTrainItems() && store();
    DbConn::close();
    if (!stored) {
        std::fprintf(stderr, "%s: cannot store what the pictures show\n", m_program);
        return false;
    }
    m_startup = std::make_unique<Startup>();
    return m_startup->run();
}

bool ScreenshotSession::save(QWidget *window, const QString &name)
{
    // The layout is checked only for a picture that was written.
    if (!savePicture(window, name))
        return false;
    LayoutCheck::report(window, name);
    return true;
}

int ScreenshotSession::saveFocusCycle(QWidget *window, const QString &prefix)
{
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        std::fprintf(stderr, "%s: %s not active\n", m_program, qPrintable(prefix));
    int failures = 0;
    QWidget *first = QApplication::focusWidget();
    QWidget *focused = first;
    // The loop ends when focus comes back to the first control, when nothing has focus, or after
    // 12 pictures; with 5 controls, steps 0 to 4 are saved and the fifth Tab ends the loop.
    for (int step = 0; focused && step < 12; ++step) {
        const QString name = QStringLiteral("%1-%2-%3.png").arg(prefix).arg(step).arg(focused->objectName());
        failures += save(window, name) ? 0 : 1;
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
        if (focused == first)
            break;
    }
    // With no focused control the loop never ran, so 0 failures come back alongside this message.
    if (!first)
        std::fprintf(stderr, "%s: nothing in %s has the focus\n", m_program, qPrintable(prefix));
    return failures;
}

bool ScreenshotSession::savePicture(QWidget *window, const QString &name)
{
    const QString file = QDir(m_outDir).filePath(name);
    if (!window->grab().save(file)) {
        std::fprintf(stderr, "%s: cannot write %s\n", m_program, qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

bool ScreenshotSession::saveScreen(const QString &name)
{
    const QString file = QDir(m_outDir).filePath(name);
    // grabWindow(0) captures the whole primary screen, not a single window.
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(file)) {
        std::fprintf(stderr, "%s: cannot write %s\n", m_program, qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

bool ScreenshotSession::logIn()
{
    static_cast<LoginWindow *>(AppConst::loginWindow.data())->login();
    // Success is judged only by a current user with an id of 1 or more.
    if (AppConst::currentUser && AppConst::currentUser->id() >= 1)
        return true;
    std::fprintf(stderr, "%s: the login failed\n", m_program);
    return false;
}

bool ScreenshotSession::logInBehindMainWindow(const std::function<bool()> &store)
{
    if (!startTrainer(store) || !logIn())
        return false;
    AppConst::mainWindow->hide();
    return true;
}

void ScreenshotSession::showSettled(QWidget *window)
{
    // QTest::qWait does not go through the installed clock, so the wait below really takes 1500
    // ms.
    window->showMaximized();
    if (!QTest::qWaitForWindowExposed(window))
        std::fprintf(stderr, "%s: window not exposed\n", m_program);
    // Description pages load and lists fill shortly after construction.
    QTest::qWait(1500);
}
