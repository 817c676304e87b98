#pragma once

#include "BaseSimpleWindow.h"

#include <QString>

class QTimer;
class TextLabel;

// A small modal note shown while the trainer waits: for a server call (with
// the elapsed time) or while an exercise loads its material (without). Only
// its owner closes it, with close(); the title bar's close button, the keys
// and the window manager's close request do nothing. It deletes itself
// after closing, deferred, so the slot that closed it may still read
// elapsedText. While it is shown the application's cursor is the wait
// cursor.
class WaitingWindow : public BaseSimpleWindow
{
    Q_OBJECT

public:
    WaitingWindow(const QString &title, const QString &text, QWidget *parent = nullptr,
                  bool showTimer = true);
    ~WaitingWindow() override;

    // "MM:SS" since the note was made, "00:00" before the first tick.
    // Minutes are not capped at 59 ("100:00" after 100 minutes).
    QString elapsedText;

    static QString formatElapsed(int seconds);

public slots:
    void closeWindow() override;
    void showElapseTime();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    QString title;
    QString text;
    bool showTimer;
    TextLabel *textLabel;
    QTimer *timer;
    int elapsedSeconds = 0;

private:
    void restoreCursor();

    bool m_cursorPushed = false;
};
