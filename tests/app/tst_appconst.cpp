/*
 * Tests AppConst's shared settings and hooks: skins and their style sheets, the config file,
 * translations, the font family and DPI scale, web addresses, starting the updater, and the
 * restart, account-refresh and shell-pointer hooks. Each test runs against a TempProgramFolder and
 * a User made current in init. cleanup points currentUser back to the earlier user, clears the
 * network-settings gate, the restart and account-refresh handlers and the DPI override, empties
 * the style sheet and drops the folder. Updaters are shell scripts that write their name and
 * arguments to started.txt, so a test learns which file started and with what by reading that
 * file, waiting with QTRY_COMPARE because the process runs on its own.
 */
#include "AppConst.h"
#include "CurrentUser.h"
#include "DbConn.h"
#include "TempProgramFolder.h"
#include "TestFiles.h"
#include "User.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QProgressBar>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// The font tests copy this file into the program folder as vemodft.dll, the name under which
// AppConst looks for its font.
const char fontSource[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// An updater stand-in: a script that notes who it is, its arguments and the
// folder it was started in.
bool writeUpdater(const QString &path, const QString &name)
{
    // The script overwrites started.txt in its working directory with its name followed by every
    // argument it got.
    return writeFile(path, QStringLiteral("#!/bin/sh\necho \"%1 $*\" > \"$PWD/started.txt\"\n").arg(name).toUtf8(),
                     true);
}

QString readAll(const QString &path)
{
    // Trimmed so the trailing newline and the blank left by an empty argument list do not count; a
    // script named old run without arguments writes "old " and a newline, which reads as "old".
    return QString::fromUtf8(readFile(path)).trimmed();
}

QString resourceText(const QString &path)
{
    // Not trimmed, so an applied style sheet must match the resource character for character.
    return QString::fromUtf8(readFile(path));
}

} // namespace

class TestAppConst : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void skinLookups_data();
    void skinLookups();
    void styleSheetPerSkin_data();
    void styleSheetPerSkin();
    void styleSheetRulesTakeEffect_data();
    void styleSheetRulesTakeEffect();
    void missingUserAppliesFirstSkin();

    void absentConfigKeyReadsInvalid();
    void configValuesRoundTripAndAreReadAfresh();
    void missingConfigFileIsCreatedOwnerOnly();

    void translationsLoad_data();
    void translationsLoad();
    void qtTranslationLoadsWithItsCatalogues();

    void fontFamilyFromProgramFolder();
    void missingFontFallsBack();
    void dpiScaleCanBePinned();
    void skinAndFontAppliedTogether();

    void webAddresses();

    void automaticUpdateSwapsInWaitingUpdater();
    void automaticUpdateWithoutWaitingUpdaterMovesNothing();
    void manualUpdateNeedsNetworkSettings();
    void updaterIsToldTheShownMainWindow_data();
    void updaterIsToldTheShownMainWindow();

    void restartHandlerTakesTheRestartsPlace();
    void accountRefreshRunsTheHandlerAndIsHarmlessUnset();
    void shellPointersReadNullOnceTheirObjectIsGone();

private:
    // A new folder is made in init for each test, so updater scripts and started.txt from one test
    // never meet the next.
    std::unique_ptr<TempProgramFolder> m_folder;
    // Owns the user made current; cleanup deletes it only after currentUser points elsewhere, so
    // nothing is left pointing at a deleted user.
    std::unique_ptr<User> m_user;
    User *m_previousUser = nullptr;
};

void TestAppConst::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    QVERIFY(m_folder->isValid());
    m_previousUser = CurrentUser::user;
    m_user = std::make_unique<User>();
    // Tests change this user's id and skin index and expect AppConst to see the change through
    // currentUser.
    AppConst::currentUser = m_user.get();
}

void TestAppConst::cleanup()
{
    // Restored before m_user is reset, so currentUser never points at a deleted user.
    AppConst::currentUser = m_previousUser;
    m_user.reset();
    AppConst::setNetworkSettingsGate(nullptr);
    AppConst::setRestartHandler(nullptr);
    AppConst::setAccountRefreshHandler(nullptr);
    // 0.0 removes the pinned scale, so dpiScale reads the screen again, as dpiScaleCanBePinned
    // checks.
    AppConst::setDpiScaleOverride(0.0);
    // Drops the sheet applySkin installed, so the next test starts without one.
    qApp->setStyleSheet(QString());
    m_folder.reset();
}

void TestAppConst::skinLookups_data()
{
    QTest::addColumn<bool>("hasUser");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("skin");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("briefButton");

    // Stored indices 0 to 4 name blue, pink, gold, green and red; an index outside that range, or
    // no user at all, gives blue. The default user, id 0, gets blue whatever index it stores,
    // unlike applySkin, which uses the index for id 0 too.
    QTest::newRow("no user") << false << 0 << 0 << ":/skin/blue" << ":/briefButton/blue";
    QTest::newRow("default user keeps blue") << true << 0 << 3 << ":/skin/blue" << ":/briefButton/blue";
    QTest::newRow("blue") << true << 7 << 0 << ":/skin/blue" << ":/briefButton/blue";
    QTest::newRow("pink") << true << 7 << 1 << ":/skin/pink" << ":/briefButton/pink";
    QTest::newRow("gold") << true << 7 << 2 << ":/skin/gold" << ":/briefButton/gold";
    QTest::newRow("green") << true << 7 << 3 << ":/skin/green" << ":/briefButton/green";
    QTest::newRow("red") << true << 7 << 4 << ":/skin/red" << ":/briefButton/red";
    QTest::newRow("stored index too large") << true << 7 << 5 << ":/skin/blue" << ":/briefButton/blue";
    QTest::newRow("stored index negative") << true << 7 << -1 << ":/skin/blue" << ":/briefButton/blue";
}

void TestAppConst::skinLookups()
{
    QFETCH(bool, hasUser);
    QFETCH(int, id);
    QFETCH(int, skin);
    QFETCH(QString, image);
    QFETCH(QString, briefButton);

    m_user->setId(id);
    m_user->setSkinIndex(skin);
    // Only currentUser is cleared; cleanup still restores the earlier user afterwards.
    if (!hasUser)
        AppConst::currentUser = nullptr;

    QCOMPARE(AppConst::skinImage(), image);
    QCOMPARE(AppConst::briefButtonImage(), briefButton);
    // The pictures the skin names exist.
    QVERIFY(!QPixmap(image).isNull());
    QVERIFY(!QPixmap(briefButton).isNull());
}

void TestAppConst::styleSheetPerSkin_data()
{
    QTest::addColumn<int>("skin");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("light");
    QTest::addColumn<QString>("dark");

    // Columns: stored skin index, the sheet resource, and the light and dark colours that sheet
    // must contain.
    QTest::newRow("blue") << 0 << ":/qss/blue" << "#88c6fb" << "#0aa8fa";
    QTest::newRow("pink") << 1 << ":/qss/pink" << "#f899ad" << "#fc335d";
    QTest::newRow("gold") << 2 << ":/qss/gold" << "#fbc188" << "#fb9a3c";
    QTest::newRow("green") << 3 << ":/qss/green" << "#34fdb4" << "#0db97a";
    QTest::newRow("red") << 4 << ":/qss/red" << "#fd6464" << "#b33737";
}

void TestAppConst::styleSheetPerSkin()
{
    QFETCH(int, skin);
    QFETCH(QString, resource);
    QFETCH(QString, light);
    QFETCH(QString, dark);

    // The default user (id 0) still applies its own index: the login window
    // and a logged-in user go through the same call.
    m_user->setSkinIndex(skin);
    AppConst::applySkin();

    const QString sheet = qApp->styleSheet();
    // The sheet is applied as stored, with nothing filled in, so it must equal the resource
    // exactly.
    QCOMPARE(sheet, resourceText(resource));
    QVERIFY(sheet.contains(light));
    QVERIFY(sheet.contains(dark));
    QVERIFY2(!sheet.contains(QLatin1Char('@')), "a template name was left unfilled");
    // Widgets pick their style by these dynamic properties set to true, so every sheet must carry
    // a selector for each of them.
    for (const char *property : {"pushButton2", "pushButton3", "shouye", "north", "code", "sdxl", "jyxl"})
        QVERIFY2(sheet.contains(QStringLiteral("[%1=\"true\"]").arg(QLatin1String(property))), property);
    // Each picture must be both named by the sheet and present in the resources.
    for (const char *picture : {":/comboBox/arrowdown", ":/comboBox/arrowdown_hover", ":/checkBox/noChecked",
                                ":/checkBox/checked", ":/checkBox/noChecked_disabled", ":/checkBox/checked_disabled"}) {
        QVERIFY2(sheet.contains(QStringLiteral("url(%1)").arg(QLatin1String(picture))), picture);
        QVERIFY2(!QPixmap(QLatin1String(picture)).isNull(), picture);
    }
    // Only the blue sheet carries the extra colours.
    const bool blue = skin == 0;
    QCOMPARE(sheet.contains(QLatin1String("#059ae8")), blue);
    QCOMPARE(sheet.contains(QLatin1String("#d5edf9")), blue);
    QCOMPARE(sheet.contains(QLatin1String("#67b7fb")), blue);
}

void TestAppConst::styleSheetRulesTakeEffect_data()
{
    // Reuses the same rows; this test reads only skin and dark.
    styleSheetPerSkin_data();
}

void TestAppConst::styleSheetRulesTakeEffect()
{
    QFETCH(int, skin);
    QFETCH(QString, dark);

    // Id 7 stands for an ordinary logged-in user, as against the default id 0.
    m_user->setId(7);
    m_user->setSkinIndex(skin);
    AppConst::applySkin();

    // The home page's progress bars fill their chunk with the dark colour.
    QProgressBar bar;
    bar.setProperty("shouye", true);
    bar.setTextVisible(false);
    bar.setRange(0, 100);
    bar.setValue(100);
    bar.resize(120, 20);
    // Polishing applies the application sheet before the grab, so the rendered chunk carries the
    // sheet's colour.
    bar.ensurePolished();
    const QImage image = bar.grab().toImage();
    // With value 100 the chunk fills the whole 120 by 20 bar, so the pixel at its centre, (60,
    // 10), must be the dark colour.
    QCOMPARE(QColor(image.pixel(60, 10)).name(), dark);
}

void TestAppConst::missingUserAppliesFirstSkin()
{
    AppConst::currentUser = nullptr;
    AppConst::applySkin();
    // With no user, applySkin falls back to index 0, the blue sheet.
    QCOMPARE(qApp->styleSheet(), resourceText(QStringLiteral(":/qss/blue")));
}

void TestAppConst::absentConfigKeyReadsInvalid()
{
    // A key never written reads as an invalid QVariant, while an empty string once written reads
    // as valid, so callers can tell absent from empty.
    const QVariant value = AppConst::configValue(QStringLiteral("PROXY/Host"));
    QVERIFY(!value.isValid());
    AppConst::setConfigValue(QStringLiteral("PROXY/Host"), QString());
    QVERIFY(AppConst::configValue(QStringLiteral("PROXY/Host")).isValid());
}

void TestAppConst::configValuesRoundTripAndAreReadAfresh()
{
    QCOMPARE(AppConst::configFileName, QStringLiteral("config.ini"));
    AppConst::setConfigValue(QStringLiteral("PROXY/Enable"), 1);
    AppConst::setConfigValue(QStringLiteral("PROXY/Host"), QStringLiteral("proxy.local"));
    QCOMPARE(AppConst::configValue(QStringLiteral("PROXY/Enable")).toInt(), 1);
    QCOMPARE(AppConst::configValue(QStringLiteral("PROXY/Host")).toString(), QStringLiteral("proxy.local"));

    // Another program (the updater) changes the shared file in between.
    QSettings other(m_folder->filePath(QStringLiteral("config.ini")), QSettings::IniFormat);
    other.setValue(QStringLiteral("PROXY/Port"), 8080);
    other.sync();
    // Passes only if configValue reads the file again on each call instead of keeping what it read
    // before.
    QCOMPARE(AppConst::configValue(QStringLiteral("PROXY/Port")).toInt(), 8080);
}

void TestAppConst::missingConfigFileIsCreatedOwnerOnly()
{
    const QString path = m_folder->filePath(QStringLiteral("config.ini"));
    // Removing the file checks that reading creates nothing and that setConfigValue writes a new
    // file from scratch.
    QVERIFY(QFile::remove(path));
    QVERIFY(!AppConst::configValue(QStringLiteral("PROXY/User")).isValid());

    AppConst::setConfigValue(QStringLiteral("PROXY/User"), QStringLiteral("someone"));
    QVERIFY(QFile::exists(path));
    QCOMPARE(AppConst::configValue(QStringLiteral("PROXY/User")).toString(), QStringLiteral("someone"));
    // Group and others may neither read nor write the file, which holds proxy settings such as the
    // user name.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                          | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QCOMPARE(QFileInfo(path).permissions() & others, QFileDevice::Permissions());
}

void TestAppConst::translationsLoad_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    // Columns: the translation context, the source key and the Chinese text the catalogue gives
    // for it.
    QTest::newRow("display name") << "AppConst" << "applicationName" << "慧眸达速读记忆训练系统";
    QTest::newRow("title bar") << "TitleWidget" << "main menu" << "主菜单";
    QTest::newRow("login button keeps its blanks") << "LoginWindow" << "btnlogin" << "登    录";
    QTest::newRow("navigation") << "MainWindow" << "scgx" << "上传更新";
    QTest::newRow("home page") << "ShouYeWidget" << "welcome to enjoy vemo training"
                               << "欢迎进入慧眸达速读记忆训练系统！祝您训练好成绩！";
}

void TestAppConst::translationsLoad()
{
    QFETCH(QString, context);
    QFETCH(QString, key);
    QFETCH(QString, text);

    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/qm/Training_zh")));
    QCOMPARE(translator.translate(context.toLatin1().constData(), key.toLatin1().constData()), text);

    if (context == QLatin1String("AppConst")) {
        // Before the translator is installed the key comes back unchanged, which shows
        // applicationName translates at each call rather than once.
        QCOMPARE(AppConst::applicationName(), QStringLiteral("applicationName"));
        QCoreApplication::installTranslator(&translator);
        QCOMPARE(AppConst::applicationName(), text);
        // Removed before the local translator is destroyed, since the application keeps a pointer
        // to every installed translator.
        QCoreApplication::removeTranslator(&translator);
    }
}

void TestAppConst::qtTranslationLoadsWithItsCatalogues()
{
    // The index file succeeds only when every catalogue it names is beside it.
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/qm/qt_zh_CN")));
    QVERIFY(!translator.isEmpty());
    // The catalogues the index file depends on must each be in the resources.
    for (const char *name : {"qtbase_zh_CN", "qtscript_zh_CN", "qtmultimedia_zh_CN", "qtxmlpatterns_zh_CN"})
        QVERIFY2(QFile::exists(QStringLiteral(":/qm/") + QLatin1String(name)), name);
}

void TestAppConst::fontFamilyFromProgramFolder()
{
    QVERIFY(QFile::copy(QLatin1String(fontSource), m_folder->filePath(QStringLiteral("vemodft.dll"))));
    // Clearing the cached family makes fontFamily read the font file again instead of returning an
    // earlier answer.
    AppConst::applicationFontFamily.clear();
    const QString family = AppConst::fontFamily();
    QVERIFY2(family.contains(QLatin1String("WenQuanYi"), Qt::CaseInsensitive), qPrintable(family));
    // Read once: a later removal of the file does not change it.
    QVERIFY(QFile::remove(m_folder->filePath(QStringLiteral("vemodft.dll"))));
    QCOMPARE(AppConst::fontFamily(), family);
    // Cleared again so later tests do not inherit this family.
    AppConst::applicationFontFamily.clear();
}

void TestAppConst::missingFontFallsBack()
{
    AppConst::applicationFontFamily.clear();
    // Without vemodft.dll in the program folder the fixed fallback family is returned.
    QCOMPARE(AppConst::fontFamily(), QStringLiteral("微软雅黑"));
    AppConst::applicationFontFamily.clear();
}

void TestAppConst::skinAndFontAppliedTogether()
{
    const QFont before = QApplication::font();
    QVERIFY(QFile::copy(QLatin1String(fontSource), m_folder->filePath(QStringLiteral("vemodft.dll"))));
    AppConst::applicationFontFamily.clear();
    // Pinned so the expected point size does not depend on the screen of the machine running the
    // test.
    AppConst::setDpiScaleOverride(1.25);
    m_user->setId(7);
    m_user->setSkinIndex(3);
    // One call must install both the green sheet, index 3, and the application font.
    AppConst::applySkinAndFont();
    QCOMPARE(qApp->styleSheet(), resourceText(QStringLiteral(":/qss/green")));
    QCOMPARE(QApplication::font().family(), AppConst::fontFamily());
    QCOMPARE(QApplication::font().pointSize(), 8);
    AppConst::setDpiScaleOverride(0.0);
    AppConst::applicationFontFamily.clear();
    // Puts back the font captured before the test, since applySkinAndFont changed it for the whole
    // application.
    QApplication::setFont(before);
}

void TestAppConst::dpiScaleCanBePinned()
{
    // The unpinned value comes from the screen, so it is only checked to be positive, then
    // compared again once the override is cleared.
    const double screenScale = AppConst::dpiScale();
    QVERIFY(screenScale > 0.0);
    AppConst::setDpiScaleOverride(1.5);
    QCOMPARE(AppConst::dpiScale(), 1.5);
    AppConst::setDpiScaleOverride(0.0);
    QCOMPARE(AppConst::dpiScale(), screenScale);
}

void TestAppConst::webAddresses()
{
    const QString host = AppConst::webHost();
    QVERIFY(!host.isEmpty());
    // Without config entries both addresses are built from the built-in hosts.
    QCOMPARE(AppConst::websiteUrl(), QStringLiteral("http://%1/?soft").arg(host));
    QCOMPARE(AppConst::forumUrl(), QStringLiteral("http://") + AppConst::forumHost());

    // Config entries replace the built-in hosts on the next call, with no restart.
    AppConst::setConfigValue(QStringLiteral("WEB/Host"), QStringLiteral("127.0.0.1:8088"));
    AppConst::setConfigValue(QStringLiteral("WEB/ForumHost"), QStringLiteral("forum.local"));
    QCOMPARE(AppConst::websiteUrl(), QStringLiteral("http://127.0.0.1:8088/?soft"));
    QCOMPARE(AppConst::forumUrl(), QStringLiteral("http://forum.local"));
    // Account and password are query values: a "&" or "#" in them must not
    // start another key or a fragment.
    QCOMPARE(AppConst::trainStatisticUrl(QStringLiteral("zhang san"), QStringLiteral("a&b#c")),
             QStringLiteral("http://127.0.0.1:8088/ZidudUzuDede/UserInfo/trainStatistic.html"
                            "?userid=zhang%20san&userpwd=a%26b%23c"));
}

void TestAppConst::automaticUpdateSwapsInWaitingUpdater()
{
    // Update is the current updater and Update0 a newer one waiting; automatic mode must move
    // Update0 into Update's place and leave neither Update0 nor an Update.old behind.
    QVERIFY(writeUpdater(m_folder->filePath(QStringLiteral("Update")), QStringLiteral("old")));
    QVERIFY(writeUpdater(m_folder->filePath(QStringLiteral("Update0")), QStringLiteral("new")));

    // true asks for automatic mode, which passes the argument check to the updater.
    QVERIFY(AppConst::startUpdate(true));

    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("Update0"))));
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("Update.old"))));
    const QString started = m_folder->filePath(QStringLiteral("started.txt"));
    // The new script ran, proving the swap happened before the start; QTRY_COMPARE waits because
    // the process finishes on its own.
    QTRY_COMPARE(readAll(started), QStringLiteral("new check"));
}

void TestAppConst::automaticUpdateWithoutWaitingUpdaterMovesNothing()
{
    QVERIFY(writeUpdater(m_folder->filePath(QStringLiteral("Update")), QStringLiteral("old")));
    const QString before = readAll(m_folder->filePath(QStringLiteral("Update")));

    QVERIFY(AppConst::startUpdate(true));

    // With no Update0 waiting, Update keeps its content and is the file started.
    QCOMPARE(readAll(m_folder->filePath(QStringLiteral("Update"))), before);
    QTRY_COMPARE(readAll(m_folder->filePath(QStringLiteral("started.txt"))), QStringLiteral("old check"));
}

void TestAppConst::updaterIsToldTheShownMainWindow_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("arguments"); // %1: the frame
    // Automatic mode adds check and manual mode adds manual, each followed by the --over frame
    // only when the main window is shown; manual with a hidden window passes no arguments at all.
    QTest::newRow("automatic, shown") << true << true << QStringLiteral("check %1");
    QTest::newRow("manual, shown") << false << true << QStringLiteral("manual %1");
    QTest::newRow("automatic, hidden") << true << false << QStringLiteral("check");
    QTest::newRow("manual, hidden") << false << false << QString();
}

void TestAppConst::updaterIsToldTheShownMainWindow()
{
    QFETCH(bool, automatic);
    QFETCH(bool, shown);
    QFETCH(QString, arguments);
    QVERIFY(writeUpdater(m_folder->filePath(QStringLiteral("Update")), QStringLiteral("old")));
    // An approving gate, so manual rows are not stopped before the updater starts.
    AppConst::setNetworkSettingsGate([](QWidget *) { return true; });
    QWidget main;
    main.setGeometry(100, 120, 800, 600);
    if (shown)
        main.show();
    // The earlier pointer is put back right after the call, before any QVERIFY could leave the
    // test early.
    const QPointer<QWidget> previous = AppConst::mainWindow;
    AppConst::mainWindow = &main;
    const bool started = AppConst::startUpdate(automatic);
    AppConst::mainWindow = previous;
    QVERIFY(started);
    // The frame includes the window decorations, so it is read from the window itself instead of
    // taken from setGeometry.
    const QRect frame = main.frameGeometry();
    const QString over =
        QStringLiteral("--over=%1,%2,%3,%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    QTRY_COMPARE(readAll(m_folder->filePath(QStringLiteral("started.txt"))),
                 (QStringLiteral("old ") + QString(arguments).replace(QStringLiteral("%1"), over)).trimmed());
}

void TestAppConst::manualUpdateNeedsNetworkSettings()
{
    QVERIFY(writeUpdater(m_folder->filePath(QStringLiteral("Update")), QStringLiteral("old")));

    // No network-settings dialog registered yet: nothing starts.
    QVERIFY(!AppConst::startUpdate(false));

    int asked = 0;
    // A gate that declines is asked once and the updater does not start.
    AppConst::setNetworkSettingsGate([&asked](QWidget *) { ++asked; return false; });
    QVERIFY(!AppConst::startUpdate(false));
    QCOMPARE(asked, 1);

    // Once the gate approves, the updater starts and the gate has been asked twice in all.
    AppConst::setNetworkSettingsGate([&asked](QWidget *) { ++asked; return true; });
    QVERIFY(AppConst::startUpdate(false));
    QCOMPARE(asked, 2);
    // Manual mode passes no argument.
    QTRY_COMPARE(readAll(m_folder->filePath(QStringLiteral("started.txt"))), QStringLiteral("old"));
}

void TestAppConst::restartHandlerTakesTheRestartsPlace()
{
    // Without the handler this would end the test process (the real restart
    // is checked in a child process of its own).
    QVERIFY(m_folder->openDatabase());
    QWidget mainWindow;
    mainWindow.show();
    AppConst::mainWindow = &mainWindow;
    int restarts = 0;
    AppConst::setRestartHandler([&restarts] { ++restarts; });

    AppConst::restartApplication();

    QCOMPARE(restarts, 1);
    // Nothing of the restart itself happened: the handler stands for all of it.
    QVERIFY(DbConn::database.isOpen());
    QVERIFY(mainWindow.isVisible());
    // Cleared so later tests do not find this local window in the shared pointer.
    AppConst::mainWindow = nullptr;
}

void TestAppConst::accountRefreshRunsTheHandlerAndIsHarmlessUnset()
{
    // Called with no handler installed; it must just return.
    AppConst::refreshAccountInfo();

    int refreshes = 0;
    AppConst::setAccountRefreshHandler([&refreshes] { ++refreshes; });
    AppConst::refreshAccountInfo();
    AppConst::refreshAccountInfo();
    QCOMPARE(refreshes, 2);

    AppConst::setAccountRefreshHandler(nullptr);
    // With the handler cleared, the call runs nothing and the count stays at 2.
    AppConst::refreshAccountInfo();
    QCOMPARE(refreshes, 2);
}

void TestAppConst::shellPointersReadNullOnceTheirObjectIsGone()
{
    auto login = std::make_unique<QWidget>();
    auto main = std::make_unique<QWidget>();
    auto player = std::make_unique<QMediaPlayer>();
    // These are guarded pointers that turn null when their object is deleted.
    AppConst::loginWindow = login.get();
    AppConst::mainWindow = main.get();
    AppConst::musicPlayer = player.get();
    QCOMPARE(AppConst::mainWindow.data(), main.get());

    // A window closed with Qt::WA_DeleteOnClose is deleted the same way.
    login.reset();
    main.reset();
    player.reset();

    QVERIFY(AppConst::loginWindow.isNull());
    QVERIFY(AppConst::mainWindow.isNull());
    QVERIFY(AppConst::musicPlayer.isNull());
    // Harmless on what is gone.
    QVERIFY(!AppConst::startUpdate(false));
}

// QTEST_MAIN creates the QApplication that the widget, pixmap and font tests need.
QTEST_MAIN(TestAppConst)
#include "tst_appconst.moc"
