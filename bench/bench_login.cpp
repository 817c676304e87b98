// The login of a stored user whose row carries very long values, as a
// careless or hostile server could once have had stored: 16 columns of the
// user's row (the name and courseware name the server sends, the settings
// texts, the music list, and nine number and flag columns) hold N MB each;
// account and password stay short, as the login window's fields take no
// more than 32767 characters. Such a row is refused where it is read, its
// long values never read, and left as stored: the login says so and offers
// the account check (answered no here). Timed from the login window's
// construction (it reads every user) to that refusal, for the first login
// after the row was stored and for the next one (the same: nothing is cut
// in between); the peak resident memory of that span beside it. Each size
// runs in a process of its own, so that one size's peak cannot hide
// another's.
// Run by hand: build/bench/bench_login [MB ...] (default 1 3 10).
#include "AppConst.h"
#include "DbConn.h"
#include "LoginWindow.h"
#include "MainWindow.h"
#include "ResidentMemory.h"
#include "ScriptedMusicBackend.h"
#include "ScriptedPrompter.h"
#include "SpeedLevels.h"
#include "TempProgramFolder.h"
#include "TextScrambler.h"
#include "TrainingFixture.h"
#include "User.h"
#include "UserService.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>

#include <cstdio>
#include <memory>

namespace {

// Text of the given size that the codecs carry as it is: ASCII letters,
// digits and the music list's separator never occur in it.
QString longText(int megabytes, char letter)
{
    return QString(megabytes * 1024 * 1024, QLatin1Char(letter));
}

bool storeLongUser(int megabytes)
{
    const int id = TrainingFixture::addUser(QStringLiteral("trainee"), QStringLiteral("pw"));
    UserService users;
    std::unique_ptr<User> user(users.getUserById(id));
    if (!user)
        return false;
    user->setNumberCodes(longText(megabytes, 'n'));
    user->setHomeCodes(longText(megabytes, 'h'));
    user->setHumanPokeCodes(longText(megabytes, 'k'));
    user->setDictName(longText(megabytes, 'd'));
    user->setNameCN(longText(megabytes, 'c'));
    user->setBestScore(longText(megabytes, 'b'));
    user->setMyMusics(longText(megabytes, 'm'));
    user->setRememberPwd(true);
    user->setLastLogin(true);
    if (!users.updateUser(user.get()))
        return false;
    // The number and flag columns, with text no property would write.
    const QString stored = TextScrambler().encode(longText(megabytes, '7'));
    QSqlQuery query(DbConn::connectionForThread());
    query.prepare(QStringLiteral("update table8 set f5 = ?, f12 = ?, f13 = ?, f14 = ?, f15 = ?, f16 = ?, f17 = ?, "
                                 "f19 = ?, f23 = ? where id = ?"));
    for (int i = 0; i < 9; ++i)
        query.addBindValue(stored);
    query.addBindValue(id);
    return query.exec();
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

int runOne(int megabytes)
{
    ScriptedMusicBackend::install();
    initSpeedLevels();
    TempProgramFolder folder;
    if (!folder.openDatabase() || !TrainingFixture::writeCatalogue() || !storeLongUser(megabytes)) {
        std::fprintf(stderr, "could not store the user\n");
        return 1;
    }
    ScriptedPrompter prompter;
    auto *main = new MainWindow;
    AppConst::mainWindow = main;

    // The first login after the row was stored, then the next one.
    bool refused = true;
    for (int round = 1; round <= 2; ++round) {
        prompter.answer(QStringLiteral("否"));
        const int messages = prompter.messages().size();
        resetPeak();
        const long before = statusKiB("VmHWM");
        QElapsedTimer timer;
        timer.start();
        auto *login = new LoginWindow;
        AppConst::loginWindow = login;
        login->show();
        QCoreApplication::processEvents();
        const qint64 shownMs = timer.elapsed();
        login->accountCombo->setEditText(QStringLiteral("trainee"));
        login->passwordEdit->setText(QStringLiteral("pw"));
        login->login();
        QCoreApplication::processEvents();
        const qint64 loginMs = timer.elapsed();
        const long peak = statusKiB("VmHWM");

        const bool done = !main->isVisible() && !AppConst::currentUser && prompter.messages().size() == messages + 1
                          && prompter.messages().last().text.contains(QStringLiteral("该记录未读入"));
        refused = refused && done;
        const char *goal = loginMs < 1000 ? "  goal under 1000 ms: met" : "  goal under 1000 ms: NOT met";
        std::printf("%3d MB a field, %s login: login window %6lld ms, window to the refusal %6lld ms, peak resident "
                    "%7ld KiB (%+ld KiB)%s%s\n",
                    megabytes, round == 1 ? "first" : "next ", static_cast<long long>(shownMs),
                    static_cast<long long>(loginMs), peak, peak - before, done ? "" : "  NOT REFUSED", goal);
        std::fflush(stdout);
        AppConst::currentUser = nullptr;
        AppConst::loginWindow = nullptr;
        delete login;
        main->hide();
    }
    delete main;
    return refused ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList sizes = app.arguments().mid(1);
    if (sizes.size() == 1 && qEnvironmentVariableIsSet("BENCH_LOGIN_CHILD"))
        return runOne(sizes.first().toInt());
    if (sizes.isEmpty())
        sizes = QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("10")};
    std::printf("Login of a user whose row holds 16 long columns (refused, left as stored)\n");
    std::fflush(stdout);
    int failures = 0;
    for (const QString &size : sizes) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BENCH_LOGIN_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {size});
        // Ten minutes: the slow cases this measures took minutes.
        if (!child.waitForFinished(600000)) {
            std::printf("%3d MB a field: no answer within 10 minutes\n", size.toInt());
            child.kill();
            child.waitForFinished();
            ++failures;
        } else if (child.exitCode() != 0) {
            ++failures;
        }
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
