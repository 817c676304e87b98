#pragma once

#include <QPointer>
#include <QString>

#include <memory>

class DeviceSoundEffects;
class QSplashScreen;
class QTranslator;
class SingleInstance;

// Brings the trainer up, step by step, on the GUI thread of an existing
// QApplication: splash, single instance, updater, translations, skin, font,
// database, the two windows, speed levels, catalogue, web settings and the
// login window. main() runs it from within the event loop (exec()); tests
// run it in their own process. The splash waits go through the installed
// Clock.
// Whoever runs it has first called prepareProgramFolder().
class QWidget;

class Startup
{
public:
    Startup();
    ~Startup();

    // Makes dir the working directory, loads its "config.ini", takes the
    // scrambler key and byte from it and registers the database driver:
    // what every step after it relies on.
    static void prepareProgramFolder(const QString &dir);

    Startup(const Startup &) = delete;
    Startup &operator=(const Startup &) = delete;

    // Runs every step up to the shown login window. False when another
    // instance runs: the user has been told and the application asked to
    // quit; the program ends with code 0 (outside exec(), without entering
    // the event loop).
    bool run();

    // Runs run() from within the application's event loop, then the loop;
    // the program's exit code. Start-up handles events (the splash waits,
    // the wait for the login window to show), and Qt ends the program on
    // its last window's close only inside exec(): a login window closed
    // before that would leave the program running without a window, still
    // holding the single-instance lock.
    int exec();

    // The application font's point size at a screen scale (logical DPI /
    // 96): 10 points divided by the scale, truncated.
    static int applicationPointSize(double dpiScale);

    // The pronunciation exercise's "更新图片": the picture download with
    // the exercise as parent, started at once.
    static void updatePictures(QWidget *exercise);

private:
    void showSplash();
    bool acquireSingleInstance();
    void installTranslators();
    void buildWindows();
    // The one message that the store cannot be used; the file is left
    // exactly as it is and start-up goes on to the login window.
    void tellStoreUnusable();

    std::unique_ptr<QSplashScreen> m_splash;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<QTranslator> m_qtTranslator;
    std::unique_ptr<QTranslator> m_appTranslator;
    // Made when a login first shows the main window.
    std::unique_ptr<DeviceSoundEffects> m_soundEffects;
    // Built by run(), freed with this object; either may be gone before.
    QPointer<QWidget> m_loginWindow;
    QPointer<QWidget> m_mainWindow;
};
