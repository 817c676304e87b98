#pragma once

#include <QList>
#include "ConfigTable.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QMediaPlayer;
class QWidget;
class SpeedLevelTable;
class User;

// The trainer's process-wide constants, shared tables and small shared
// operations. Everything is static; the class is a QObject only so that its
// texts are translated under the context "AppConst".
class AppConst : public QObject
{
    Q_OBJECT

public:
    static QString applicationFontFamily;
    // The same pointer as CurrentUser::user, so the data layer and the
    // windows never disagree about who is logged in. May be null.
    static User *&currentUser;
    // Level n at index n - 1, filled once by initSpeedLevels().
    static QList<SpeedLevelTable *> speedLevels;

    static const QStringList defaultHomeCodes;
    static const QStringList defaultBodyCodes;
    static const QStringList defaultPersonCodes;

    static const QStringList skinNames;
    static const QStringList skinDirs;
    static const QStringList skinStyleSheets;
    static const QStringList briefButtonDirs;

    static const QString configFileName;

    // Set once at start-up by the shell. Typed as plain widgets so that
    // this, the lowest window layer, does not depend on the windows above
    // it; guarded, so they read null once the window is gone.
    static QPointer<QWidget> loginWindow;
    static QPointer<QWidget> mainWindow;
    // The main window's background-music player (for the exercises' music
    // option); null until the shell sets it and after it is gone.
    static QPointer<QMediaPlayer> musicPlayer;
    // Milliseconds of one timed training run; set by the login.
    static int sessionLength;
    static bool superAdminMode;

    static QString applicationName();
    static QString version();

    // Hosts come from "config.ini" ("WEB/Host", "WEB/ForumHost"); paths and
    // query keys are fixed.
    static QString webHost();
    static QString forumHost();
    static QString websiteUrl();
    static QString forumUrl();
    // The statistics page of one account; both values are percent-encoded.
    static QString trainStatisticUrl(const QString &account, const QString &password);

    // The current user's skin index, 0 when there is no user or the stored
    // index is outside the five skins.
    static int currentSkinIndex();
    static QString skinImage();
    static QString briefButtonImage();
    static void applySkin();
    // What every window of the trainer is built under: the current skin's
    // style sheet and the application font (the program folder's font,
    // 10 points at 96 DPI). Start-up calls it before its first window;
    // anything that builds windows as the trainer does calls the same.
    static void applySkinAndFont();
    // The application font's size before the screen's scale.
    static constexpr int applicationPoints = 10;

    static void openWebSite();
    static void openBbs();

    // An absent key reads as an invalid QVariant, never as an empty text.
    static QVariant configValue(const QString &key);
    // A setting of the table, typed, its default where the file has none.
    static QVariant configValue(Config id);
    static void setConfigValue(const QString &key, const QVariant &value);
    // Stores the values in one write of config.ini on a worker, the owner's
    // events handled meanwhile: the write reads the whole file, which may
    // be of any size. Left: the owner went or began closing meanwhile, and
    // the caller leaves it alone (the write goes on).
    enum class ConfigStore { Stored, Failed, Left };
    static ConfigStore storeConfigValues(QObject *owner, const QList<QPair<QString, QVariant>> &values);

    static QString fontFamily();
    static double dpiScale();
    // A point size meant for 96 DPI at a screen scale (logical DPI / 96):
    // divided by the scale, truncated, at least 1; unchanged when the scale
    // is not positive. Without a scale, the screen's.
    static int scaledPointSize(int points, double scale);
    static int scaledPointSize(int points);
    // Tests pin the scale; 0 returns to the screen's.
    static void setDpiScaleOverride(double scale);

    // The folder that holds "config.ini", the font and the companion programs.
    static QString programDir();

    // Shows the current user's account anew wherever the shell shows it
    // (the login, an exercise's return and the server windows call it).
    // Does nothing until the shell sets the handler.
    static void refreshAccountInfo();
    static void setAccountRefreshHandler(std::function<void()> handler);
    // Reloads the home page's training statistics after an upload, when
    // they have been shown since the home page was last reset (otherwise
    // they load fresh when first opened). Does nothing until the shell sets
    // the handler.
    static void refreshStatistics();
    static void setStatisticsRefreshHandler(std::function<void()> handler);

    // Ends this process and starts it anew: nothing after the call runs.
    // A worker still running past the bound of the process's end is said
    // in a box, and the process ends without a new one.
    // With a restart handler set (tests), calls it instead and returns, so
    // callers do nothing after the call either way.
    static void restartApplication();
    static void setRestartHandler(std::function<void()> handler);
    // Swaps in a waiting updater and starts it: with "check" when automatic;
    // in manual mode only once the network-settings gate agreed. It opens
    // beside the shown main window, else beside `owner` (the frame of a
    // window about to show). Returns whether the updater was started.
    static bool startUpdate(bool automatic, const QRect &owner = QRect());
    // The network-settings dialog of the web layer, run before a manual
    // update; without one a manual update starts nothing.
    static void setNetworkSettingsGate(std::function<bool(QWidget *parent)> gate);

private:
    static double s_dpiScaleOverride;
    static std::function<bool(QWidget *)> s_networkSettingsGate;
    static std::function<void()> s_accountRefreshHandler;
    static std::function<void()> s_statisticsRefreshHandler;
    static std::function<void()> s_restartHandler;
};
