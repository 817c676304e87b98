#include "Startup.h"

#include "AppConst.h"
#include "Clock.h"
#include "DbConn.h"
#include "DeviceSoundEffects.h"
#include "EliminatePronunciationWindow.h"
#include "LoginWindow.h"
#include "MainMenu.h"
#include "MainWindow.h"
#include "NetConfig.h"
#include "ProgramConfig.h"
#include "ProgramLocale.h"
#include "ProgramNames.h"
#include "Prompter.h"
#include "SecretSqlDriver.h"
#include "SingleInstance.h"
#include "SpeedLevels.h"
#include "TextScrambler.h"
#include "TrainItemService.h"
#include "UpdateWsktImageWindow.h"
#include "Workers.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QMediaPlayer>
#include <QPixmap>
#include <QPointer>
#include <QSplashScreen>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <functional>

namespace {

// Calls a function for every event of one type that reaches an object, for
// as long as the object lives.
class EventHook : public QObject
{
public:
    EventHook(QObject *watched, QEvent::Type type, std::function<void()> action)
        : QObject(watched)
        , m_type(type)
        , m_action(std::move(action))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            m_action();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_action;
};

// Processes events until the shown window is on screen, at most a second.
// QSplashScreen::finish() waits for that as well, but looks every 10 ms and
// sleeps in between, the splash staying up for nothing meanwhile. Events
// are processed as finish() does, not in an event loop of its own: a new
// loop would drop the request to quit that closing the login window posts.
void waitUntilExposed(QWidget *widget)
{
    QWindow *window = widget->windowHandle();
    if (!window)
        return;
    QTimer bound;
    bound.setSingleShot(true);
    bound.start(1000);
    while (widget->isVisible() && !window->isExposed() && bound.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

Startup::Startup()
{
    // KDSoap prints every request and reply when this is set; nothing may
    // log a SOAP argument or reply.
    qunsetenv("KDSOAP_DEBUG");
    // A manual update first asks for the network settings.
    AppConst::setNetworkSettingsGate(&NetConfig::confirm);
    EliminatePronunciationWindow::pictureUpdater = &Startup::updatePictures;
    // The title bar's main-menu button lives below the shell; the window
    // that pops the menu up holds it until its next click.
    BaseSimpleWindow::mainMenuFactory = [] { return new MainMenu(nullptr); };
}

void Startup::updatePictures(QWidget *exercise)
{
    // The window shows itself once the list is in, or releases itself.
    (new UpdateWsktImageWindow(exercise))->start();
}

void Startup::prepareProgramFolder(const QString &dir)
{
    QDir::setCurrent(dir);
    ProgramConfig::load(dir);
    TextScrambler::setDefaults(ProgramConfig::scramblerKey(), ProgramConfig::scramblerByte());
    SecretSqlDriver::registerDriver();
}

Startup::~Startup()
{
    // A worker may still write the store (a window closed while its
    // courseware was being stored): it finishes, so that the download is
    // kept, while the single-instance lock is still held, which goes last,
    // with this object's members. A second trainer never starts beside one
    // that writes.
    Workers::finishAll();
    // The login and main windows live as long as the program and go with
    // it, before the sound effects they use.
    delete m_mainWindow.data();
    delete m_loginWindow.data();
    if (SoundEffects::current() == m_soundEffects.get())
        SoundEffects::install(nullptr);
}

bool Startup::run()
{
    showSplash();
    Clock::current()->waitProcessingEvents(2000);

    if (!acquireSingleInstance()) {
        // The running trainer may have been started at the same moment and
        // show its login window after this box: the box stays above it.
        Prompter::Message refusal;
        refusal.parent = m_splash.get();
        refusal.icon = Prompter::Critical;
        refusal.title = QStringLiteral("温馨提示");
        refusal.text = QStringLiteral("您已经启动了一个训练软件，不能重复启动！");
        refusal.buttons = QStringList{Prompter::okText};
        refusal.aboveOtherPrograms = true;
        Prompter::current()->showMessage(refusal);
        QCoreApplication::quit();
        return false;
    }

    // Before the login window exists; told where it opens, the updater
    // hides none of it.
    AppConst::startUpdate(true, LoginWindow::openingFrame());
    Clock::current()->waitProcessingEvents(1000);

    installTranslators();
    // Before any window exists, so that every window is built under the
    // skin's style sheet and the application font.
    AppConst::applySkinAndFont();
    // Before the windows: the login window lists the stored accounts.
    DbConn::open();
    buildWindows();
    initSpeedLevels();
    // After the main window's constructor; its pages read the catalogue
    // only once each is first shown. The first write of every start: when
    // it fails, nothing the trainee trains for would be kept either.
    if (!TrainItemService().initTrainItems())
        tellStoreUnusable();
    // The exercises that play them open from the main window only: decoded
    // when a login first shows it, so that the login window waits for no
    // sound device and the first clap of an exercise still starts on its beat.
    new EventHook(m_mainWindow, QEvent::Show, [this] {
        if (m_soundEffects)
            return;
        m_soundEffects = std::make_unique<DeviceSoundEffects>();
        SoundEffects::install(m_soundEffects.get());
    });

    auto *loginWindow = static_cast<LoginWindow *>(AppConst::loginWindow.data());
    loginWindow->showAndAutoLogin();
    waitUntilExposed(loginWindow);
    m_splash->finish(loginWindow);
    return true;
}

int Startup::exec()
{
    // run() says "another instance runs" by quitting, which from here ends
    // the loop with code 0 as well.
    QTimer::singleShot(0, qApp, [this] { run(); });
    return QCoreApplication::exec();
}

int Startup::applicationPointSize(double dpiScale)
{
    // The size AppConst::applySkinAndFont() gives the application font.
    return AppConst::scaledPointSize(AppConst::applicationPoints, dpiScale);
}

void Startup::showSplash()
{
    m_splash = std::make_unique<QSplashScreen>(QPixmap(QStringLiteral(":/appImg/splash")));
    // The version in the font every window of the trainer uses: the
    // platform's default font lacks the Chinese characters, and finding one
    // that has them takes longer than drawing the whole splash.
    m_splash->setFont(QFont(AppConst::fontFamily(), applicationPointSize(AppConst::dpiScale())));
    // The picture leaves its bottom strip free for the version, written here
    // so that it always names the program that runs.
    m_splash->showMessage(QStringLiteral("版本：") + AppConst::version(), Qt::AlignRight | Qt::AlignBottom, Qt::white);
    m_splash->show();
    QCoreApplication::processEvents();
}

bool Startup::acquireSingleInstance()
{
    m_instance = std::make_unique<SingleInstance>(AppConst::programDir(), ProgramNames::trainerMutex);
    return m_instance->tryAcquire();
}

void Startup::installTranslators()
{
    // A translation that fails to load leaves the untranslated keys.
    m_qtTranslator = std::make_unique<QTranslator>();
    m_qtTranslator->load(QStringLiteral(":/qm/qt_zh_CN"));
    QCoreApplication::installTranslator(m_qtTranslator.get());
    m_appTranslator = std::make_unique<QTranslator>();
    m_appTranslator->load(QStringLiteral(":/qm/Training_zh"));
    QCoreApplication::installTranslator(m_appTranslator.get());
    ProgramLocale::useChinese();
}

void Startup::tellStoreUnusable()
{
    const QString problem =
        DbConn::problem().isEmpty() ? QStringLiteral("无法写入数据库文件 %1").arg(DbConn::fileName) : DbConn::problem();
    Prompter::ask(m_splash.get(), Prompter::Warning, QStringLiteral("温馨提示"),
                  QStringLiteral("训练数据无法使用：%1。\n"
                                 "数据库文件保持原样，没有被覆盖或修复。"
                                 "在此问题解决之前，训练成绩将不会被保存。")
                      .arg(problem),
                  {Prompter::okText}, 0);
}

void Startup::buildWindows()
{
    m_loginWindow = new LoginWindow;
    AppConst::loginWindow = m_loginWindow;
    auto *mainWindow = new MainWindow;
    m_mainWindow = mainWindow;
    AppConst::mainWindow = mainWindow;
    // What the windows below the shell need of it, without its headers;
    // the music player joins once the login makes it.
    AppConst::setAccountRefreshHandler([window = QPointer<MainWindow>(mainWindow)] {
        if (window)
            window->refreshAccountInfo();
    });
}
