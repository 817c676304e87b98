#pragma once

#include "Clock.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class Startup;
class QWidget;

// What the trainer's screenshot programs share: the output folder from the
// command line ("PROGRAM OUTDIR"), a throw-away program folder made the
// working folder (the font copied in, the default music too when asked),
// busy waits that take no time, and pictures saved by name.
class ScreenshotSession
{
public:
    ScreenshotSession(const char *program, const QStringList &arguments, bool withMusic);
    ~ScreenshotSession();

    ScreenshotSession(const ScreenshotSession &) = delete;
    ScreenshotSession &operator=(const ScreenshotSession &) = delete;

    // False when the arguments or the folder were not usable; it has said so.
    bool isValid() const;
    QString folderPath() const;

    // Opens the folder's database with the catalogue written, lets `store`
    // put in what the pictures need, closes it again and starts the trainer
    // as the program does, up to the shown login window.
    bool startTrainer(const std::function<bool()> &store);
    // Logs the stored trainee in through the login window; false, said,
    // when nobody is logged in afterwards.
    bool logIn();
    // startTrainer and logIn, then the main window hidden, for programs
    // that open their exercise window themselves.
    bool logInBehindMainWindow(const std::function<bool()> &store);
    // Shows the window maximised and gives its pages time to settle; says
    // so when it is never exposed.
    void showSettled(QWidget *window);
    // Saves the window's picture as OUTDIR/name, prints its path and
    // reports the window's layout problems.
    bool save(QWidget *window, const QString &name);
    // The same for a window the program makes only to lay pictures out (a
    // contact sheet): the trainer shows no such window, so its layout is not
    // looked at.
    bool savePicture(QWidget *window, const QString &name);
    // Saves the whole screen as OUTDIR/name, to show where windows stand,
    // and prints its path.
    bool saveScreen(const QString &name);
    // Saves the window as it opens, activated, and then after each Tab,
    // once round its controls, as PREFIX-N-NAME.png (NAME the focused
    // control's object name); returns how many could not be saved.
    int saveFocusCycle(QWidget *window, const QString &prefix);

private:
    class NoWaitClock : public Clock
    {
    public:
        void waitProcessingEvents(int ms) override;
    };

    const char *m_program;
    QString m_outDir;
    QTemporaryDir m_folder;
    NoWaitClock m_clock;
    std::unique_ptr<Startup> m_startup;
    bool m_valid = false;
};
