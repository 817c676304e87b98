/*
 * Process-wide state and helpers shared by the trainer's windows: settings loaded on first use
 * from the program folder, skin tables chosen by the current user's index, the application font
 * resolved once, and DPI-scaled point sizes. The shell installs callbacks (account refresh,
 * statistics refresh, restart, network-settings gate) that the matching calls run, doing nothing
 * or falling back when none is set. restartApplication and startUpdate launch companion processes
 * from programDir().
 */
#include "AppConst.h"

#include "CurrentUser.h"
#include "DbConn.h"
#include "FontFile.h"
#include "HandlerWait.h"
#include "PlaceholderColour.h"
#include "ProcessLauncher.h"
#include "ProgramConfig.h"
#include "ProgramNames.h"
#include "Prompter.h"
#include "RegularFile.h"
#include "SingleInstance.h"
#include "SpeedLevelTable.h"
#include "User.h"
#include "WaitingProgramSwap.h"
#include "Workers.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QMediaPlayer>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <cstdlib>

namespace {

// The settings are read from the program folder the first time any is
// asked for or stored.
void loadConfigOnce()
{
    // An empty file path means nothing has been loaded yet; programDir() then gives the
    // application's own folder, since it too falls back to that before loading.
    if (ProgramConfig::filePath().isEmpty())
        ProgramConfig::load(AppConst::programDir());
}

} // namespace

QString AppConst::applicationFontFamily;
// A reference to CurrentUser::user, so assigning through either name changes both.
User *&AppConst::currentUser = CurrentUser::user;
QList<SpeedLevelTable *> AppConst::speedLevels;

const QStringList AppConst::defaultHomeCodes{
    QStringLiteral("鞋柜"), QStringLiteral("挂钟"), QStringLiteral("餐桌"), QStringLiteral("沙发"),
    QStringLiteral("茶几"), QStringLiteral("电视柜"), QStringLiteral("电视机"), QStringLiteral("背景墙"),
    QStringLiteral("衣柜"), QStringLiteral("梳妆台"), QStringLiteral("大床"), QStringLiteral("穿衣镜"),
    QStringLiteral("屏风"), QStringLiteral("书柜"), QStringLiteral("书桌"), QStringLiteral("钢琴"),
    QStringLiteral("酒柜"), QStringLiteral("浴室柜"), QStringLiteral("马桶"), QStringLiteral("花洒"),
    QStringLiteral("热水器"), QStringLiteral("洗衣机"), QStringLiteral("冰箱"), QStringLiteral("微波炉"),
    QStringLiteral("煤气灶"), QStringLiteral("洗菜盆")};

const QStringList AppConst::defaultBodyCodes{
    QStringLiteral("头顶"), QStringLiteral("额头"), QStringLiteral("左眉"), QStringLiteral("右眉"),
    QStringLiteral("左眼"), QStringLiteral("右眼"), QStringLiteral("左耳"), QStringLiteral("右耳"),
    QStringLiteral("鼻子"), QStringLiteral("嘴巴"), QStringLiteral("左肩"), QStringLiteral("右肩"),
    QStringLiteral("胸口"), QStringLiteral("肚子"), QStringLiteral("左手"), QStringLiteral("右手"),
    QStringLiteral("左膝"), QStringLiteral("右膝"), QStringLiteral("左脚"), QStringLiteral("右脚")};

const QStringList AppConst::defaultPersonCodes{
    QStringLiteral("刘备"), QStringLiteral("关羽"), QStringLiteral("张飞"), QStringLiteral("宝玉"),
    QStringLiteral("黛玉"), QStringLiteral("宝钗"), QStringLiteral("宋江"), QStringLiteral("林冲"),
    QStringLiteral("李逵"), QStringLiteral("悟空"), QStringLiteral("八戒"), QStringLiteral("沙僧")};

// skinNames, skinDirs, skinStyleSheets and briefButtonDirs are parallel by index and must keep the
// same length, because currentSkinIndex checks against skinNames only and the others are indexed
// with its result.
const QStringList AppConst::skinNames{QStringLiteral("蓝色海洋"), QStringLiteral("粉红记忆"),
                                      QStringLiteral("金色年华"), QStringLiteral("绿色原野"),
                                      QStringLiteral("火红青春")};
const QStringList AppConst::skinDirs{QStringLiteral(":/skin/blue"), QStringLiteral(":/skin/pink"),
                                     QStringLiteral(":/skin/gold"), QStringLiteral(":/skin/green"),
                                     QStringLiteral(":/skin/red")};
const QStringList AppConst::skinStyleSheets{QStringLiteral(":/qss/blue"), QStringLiteral(":/qss/pink"),
                                            QStringLiteral(":/qss/gold"), QStringLiteral(":/qss/green"),
                                            QStringLiteral(":/qss/red")};
const QStringList AppConst::briefButtonDirs{QStringLiteral(":/briefButton/blue"),
                                            QStringLiteral(":/briefButton/pink"),
                                            QStringLiteral(":/briefButton/gold"),
                                            QStringLiteral(":/briefButton/green"),
                                            QStringLiteral(":/briefButton/red")};

const QString AppConst::configFileName = QString::fromLatin1(ProgramConfig::fileName);

QPointer<QWidget> AppConst::loginWindow;
QPointer<QWidget> AppConst::mainWindow;
QPointer<QMediaPlayer> AppConst::musicPlayer;
std::function<void()> AppConst::s_accountRefreshHandler;
std::function<void()> AppConst::s_statisticsRefreshHandler;
std::function<void()> AppConst::s_restartHandler;
int AppConst::sessionLength = 0;
bool AppConst::superAdminMode = false;

double AppConst::s_dpiScaleOverride = 0.0;
std::function<bool(QWidget *)> AppConst::s_networkSettingsGate;

QString AppConst::applicationName()
{
    // Translated under the context "AppConst"; with no translation loaded Qt returns the key text
    // "applicationName" itself.
    return tr("applicationName");
}

QString AppConst::version()
{
    return QStringLiteral("2.3.0");
}

QString AppConst::webHost()
{
    return configValue(Config::WebHost).toString();
}

QString AppConst::forumHost()
{
    return configValue(Config::ForumHost).toString();
}

QString AppConst::websiteUrl()
{
    return QStringLiteral("http://") + webHost() + QStringLiteral("/?soft");
}

QString AppConst::forumUrl()
{
    return QStringLiteral("http://") + forumHost();
}

QString AppConst::trainStatisticUrl(const QString &account, const QString &password)
{
    // Both values pass through QUrl::toPercentEncoding, so an account "a b" goes into the query as
    // "a%20b".
    return QStringLiteral("http://%1/ZidudUzuDede/UserInfo/trainStatistic.html?userid=%2&userpwd=%3")
        .arg(webHost(), QString::fromLatin1(QUrl::toPercentEncoding(account)),
             QString::fromLatin1(QUrl::toPercentEncoding(password)));
}

int AppConst::currentSkinIndex()
{
    if (!currentUser)
        return 0;
    const int index = currentUser->skinIndex();
    // A stored index of 7 or -1 gives 0, the first skin.
    return index >= 0 && index < skinNames.size() ? index : 0;
}

QString AppConst::skinImage()
{
    // A user whose id is 0 always gets the first skin, whatever index is stored.
    if (!currentUser || currentUser->id() == 0)
        return skinDirs.first();
    return skinDirs.at(currentSkinIndex());
}

QString AppConst::briefButtonImage()
{
    if (!currentUser || currentUser->id() == 0)
        return briefButtonDirs.first();
    return briefButtonDirs.at(currentSkinIndex());
}

void AppConst::applySkin()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // Without a QApplication (for example a core-only application) no style sheet is set.
    if (!app)
        return;
    PlaceholderColour::install();
    QFile file(skinStyleSheets.at(currentSkinIndex()));
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable style sheet clears the application's sheet, so no earlier skin stays
        // applied.
        app->setStyleSheet(QString());
        return;
    }
    app->setStyleSheet(QString::fromUtf8(file.readAll()));
}

void AppConst::applySkinAndFont()
{
    applySkin();
    // The 10-point font is scaled for the screen, for example 144 DPI gives scale 1.5 and trunc(10
    // / 1.5) = 6 points.
    QApplication::setFont(QFont(fontFamily(), scaledPointSize(applicationPoints)));
}

void AppConst::openWebSite()
{
    QDesktopServices::openUrl(QUrl(websiteUrl()));
}

void AppConst::openBbs()
{
    QDesktopServices::openUrl(QUrl(forumUrl()));
}

QVariant AppConst::configValue(const QString &key)
{
    loadConfigOnce();
    return ProgramConfig::value(key);
}

QVariant AppConst::configValue(Config id)
{
    loadConfigOnce();
    return ProgramConfig::value(id);
}

void AppConst::setConfigValue(const QString &key, const QVariant &value)
{
    loadConfigOnce();
    ProgramConfig::setValue(key, value);
}

AppConst::ConfigStore AppConst::storeConfigValues(QObject *owner, const QList<QPair<QString, QVariant>> &values)
{
    loadConfigOnce();
    // The value list is copied into the job, so the write does not depend on the caller's list
    // staying alive.
    const QFuture<bool> storing = Workers::run([values] { return ProgramConfig::setValues(values); });
    QFutureWatcher<bool> watcher;
    watcher.setFuture(storing);
    // Events keep being handled while waiting; the wait ends on the watcher's finished signal or
    // on the future's own state, and a false result means the owner went away first.
    if (!HandlerWait::waitUntil(owner, &watcher, &QFutureWatcherBase::finished,
                                [&storing] { return storing.isFinished(); }))
        return ConfigStore::Left;
    // The worker's return value decides between Stored and Failed.
    return storing.result() ? ConfigStore::Stored : ConfigStore::Failed;
}

QString AppConst::fontFamily()
{
    // The family is resolved only once; every later call returns the cached name without touching
    // the disk.
    if (applicationFontFamily.isEmpty()) {
        const QString path = QDir(programDir()).absoluteFilePath(ProgramNames::fontFile);
        // The fallback is set first, so every early return and every failed load below yields it.
        applicationFontFamily = QStringLiteral("微软雅黑");
        // Only a regular file is read: a FIFO in its place would hold the
        // splash up for ever, and the family falls back as for a missing file.
        if (RegularFile::kind(path) != RegularFile::Regular)
            return applicationFontFamily;
        // A family the system already has is used as it is: registering the
        // file again would read every character it covers, which for a
        // Chinese font takes longer than the rest of the start-up.
        const QString family = FontFile::familyName(path);
        if (!family.isEmpty() && QFontDatabase().hasFamily(family)) {
            applicationFontFamily = family;
            return applicationFontFamily;
        }
        // addApplicationFont returns -1 when the file cannot be loaded; the fallback family then
        // stays.
        const int id = QFontDatabase::addApplicationFont(path);
        if (id != -1) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                applicationFontFamily = families.first();
        }
    }
    return applicationFontFamily;
}

double AppConst::dpiScale()
{
    // A positive override set by tests wins over any screen.
    if (s_dpiScaleOverride > 0.0)
        return s_dpiScaleOverride;
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty() || screens.first()->logicalDotsPerInch() <= 0.0)
        return 1.0;
    // The first screen's logical DPI against 96, for example 120 DPI gives 1.25; no screen or a
    // non-positive DPI gives 1.0.
    return screens.first()->logicalDotsPerInch() / 96.0;
}

int AppConst::scaledPointSize(int points, double scale)
{
    // Written as a negation so that a NaN scale also returns the size unchanged.
    if (!(scale > 0.0))
        return points;
    // The floor of 1 keeps tiny sizes usable: 1 point at scale 2 truncates to 0 and becomes 1.
    return qMax(1, int(std::trunc(points / scale)));
}

int AppConst::scaledPointSize(int points)
{
    return scaledPointSize(points, dpiScale());
}

void AppConst::setDpiScaleOverride(double scale)
{
    s_dpiScaleOverride = scale;
}

QString AppConst::programDir()
{
    // Once settings are loaded this is the folder of the settings file; before that, the
    // executable's folder.
    const QString config = ProgramConfig::filePath();
    if (!config.isEmpty())
        return QFileInfo(config).absolutePath();
    return QCoreApplication::applicationDirPath();
}

void AppConst::refreshAccountInfo()
{
    if (s_accountRefreshHandler)
        s_accountRefreshHandler();
}

void AppConst::setAccountRefreshHandler(std::function<void()> handler)
{
    s_accountRefreshHandler = std::move(handler);
}

void AppConst::refreshStatistics()
{
    if (s_statisticsRefreshHandler)
        s_statisticsRefreshHandler();
}

void AppConst::setStatisticsRefreshHandler(std::function<void()> handler)
{
    s_statisticsRefreshHandler = std::move(handler);
}

void AppConst::setRestartHandler(std::function<void()> handler)
{
    s_restartHandler = std::move(handler);
}

void AppConst::restartApplication()
{
    // A set handler replaces the whole restart, and nothing below runs.
    if (s_restartHandler) {
        s_restartHandler();
        return;
    }
    if (mainWindow)
        mainWindow->hide();
    // The new instance must find the database closed and the lock free;
    // no worker may write on past that.
    if (!Workers::stopAllBeforeTheEnd()) {
        // A job that never looks at stopping() still writes: a new
        // instance would meet its lock and its open transaction. This one
        // ends instead, as exit() would, and the store's journal undoes
        // what the job left unfinished when the trainer starts next.
        Prompter::warning(nullptr, QStringLiteral("温馨提示"),
                          QStringLiteral("后台工作在%1秒内未能停止，训练软件无法重新启动，现在退出。\n"
                                         "未保存完的内容会在下次启动时自动撤销，已保存的资料不会丢失。"
                                         "请再次启动训练软件。")
                              .arg(Workers::endBoundMs / 1000));
        ProcessLauncher::endProcessNow(EXIT_FAILURE);
    }
    // Order matters: the database closes and the single-instance locks are released before the new
    // process starts, so it can open both, and only then does this process end.
    DbConn::close();
    SingleInstance::releaseAll();
    ProcessLauncher::startDetached(programDir(), QCoreApplication::applicationFilePath());
    ProcessLauncher::endProcessNow(0);
}

bool AppConst::startUpdate(bool automatic, const QRect &owner)
{
    const QString dir = programDir();
    // The waiting updater is swapped in before anything else, including manual runs that the gate
    // then refuses.
    WaitingProgramSwap(dir).swapIn(ProgramNames::updater, ProgramNames::waitingUpdater);

    QStringList arguments;
    if (automatic) {
        arguments << QStringLiteral("check");
    } else if (!s_networkSettingsGate || !s_networkSettingsGate(mainWindow)) {
        return false;
    }
    // The updater opens beside the window it belongs to; without one it
    // takes the screen's centre.
    const QRect frame = mainWindow && mainWindow->isVisible() ? mainWindow->frameGeometry() : owner;
    // With no valid frame neither "manual" nor the position is passed; a frame at 100,50 of 800 by
    // 600 adds "--over=100,50,800,600".
    if (frame.isValid()) {
        if (!automatic)
            arguments << QStringLiteral("manual");
        arguments << QStringLiteral("--over=%1,%2,%3,%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    }
    return ProcessLauncher::startDetached(dir, ProgramNames::updater, arguments);
}

void AppConst::setNetworkSettingsGate(std::function<bool(QWidget *parent)> gate)
{
    s_networkSettingsGate = std::move(gate);
}
