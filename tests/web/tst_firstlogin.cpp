#include "AppConst.h"
#include "ArticleService.h"
#include "CheckBox.h"
#include "CheckUpdateWindow.h"
#include "LoginWindow.h"
#include "MainWindow.h"
#include "ManualClock.h"
#include "Question.h"
#include "ScriptedMusicBackend.h"
#include "ScriptedPrompter.h"
#include "SpeedLevels.h"
#include "TempProgramFolder.h"
#include "TestWebService.h"
#include "TextScrambler.h"
#include "TrainHistoryService.h"
#include "TrainingFixture.h"
#include "User.h"
#include "UserService.h"
#include "WaitingWindow.h"
#include "WebTestData.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

// A newcomer's first login: an account not stored here is checked with the
// service, its courseware downloaded and stored, and the trainee lands in
// the main window.
class TestFirstLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstLogin_data();
    void firstLogin();
    void refusedRowIsMendedInPlace_data();
    void refusedRowIsMendedInPlace();

private:
    void makeWindows();
    // Logs in with the account and password typed, agrees to check the
    // account, and runs the check with the first courseware. The window,
    // while it is still open.
    QPointer<CheckUpdateWindow> checkAccountAtLogin(QStringList *coursewares = nullptr);

    QTranslator m_translator;
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<QTemporaryDir> m_serviceDir;
    std::unique_ptr<TestWebService> m_service;
    QPointer<LoginWindow> m_login;
    QPointer<MainWindow> m_main;
    User *m_previousUser = nullptr;
};

void TestFirstLogin::initTestCase()
{
    ScriptedMusicBackend::install();
    QVERIFY(m_translator.load(QStringLiteral(":/qm/Training_zh")));
    QCoreApplication::installTranslator(&m_translator);
    initSpeedLevels();
    m_previousUser = AppConst::currentUser;
}

void TestFirstLogin::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    QVERIFY(m_folder->openDatabase());
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_clock = std::make_unique<ManualClock>();
    AppConst::superAdminMode = false;
}

void TestFirstLogin::cleanup()
{
    delete m_login;
    delete m_main;
    AppConst::loginWindow = nullptr;
    AppConst::mainWindow = nullptr;
    AppConst::setAccountRefreshHandler(nullptr);
    AppConst::setStatisticsRefreshHandler(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_service.reset();
    m_serviceDir.reset();
    AppConst::currentUser = m_previousUser;
    m_clock.reset();
    m_prompter.reset();
    m_folder.reset();
}

void TestFirstLogin::makeWindows()
{
    m_login = new LoginWindow;
    m_main = new MainWindow;
    AppConst::loginWindow = m_login;
    AppConst::mainWindow = m_main;
    AppConst::setAccountRefreshHandler([this] {
        if (m_main)
            m_main->refreshAccountInfo();
    });
}

QPointer<CheckUpdateWindow> TestFirstLogin::checkAccountAtLogin(QStringList *coursewares)
{
    m_prompter->answer(QStringLiteral("是"));   // check the account
    m_prompter->answerExec(QDialog::Accepted);  // network settings: no proxy
    m_prompter->answerExec([this, coursewares](QDialog *dialog) {
        QPointer<CheckUpdateWindow> window = qobject_cast<CheckUpdateWindow *>(dialog);
        // The courseware column draws its rows; the names are its model's.
        const QAbstractItemModel *list = window->findChild<QAbstractItemView *>(QStringLiteral("dictArea"))->model();
        for (int row = 0; coursewares && row < list->rowCount(); ++row)
            *coursewares << list->index(row, 0).data().toString();
        m_prompter->answer(QStringLiteral("是")); // the first courseware, preselected
        window->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        while (window && m_clock->pendingShots() > 0) {
            m_clock->advance(100);
            if (!QTest::qWaitFor([&] {
                    return !window || m_clock->pendingShots() > 0 || !window->waitingWindow
                        || !window->waitingWindow->isVisible();
                }, 20000))
                break;
        }
        return int(QDialog::Rejected);
    });
    m_login->login();
    QPointer<CheckUpdateWindow> window = m_login->findChild<CheckUpdateWindow *>();
    // The list call, 100 ms after the settings; the rest runs inside the
    // window's modal run.
    m_clock->advance(100);
    return window;
}

void TestFirstLogin::firstLogin_data()
{
    QTest::addColumn<bool>("builtInSeed");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("testArticles");
    QTest::addColumn<int>("questions");

    QTest::newRow("plain account") << false << QStringLiteral("newbie") << QStringLiteral("secret") << 2 << 3;
    QTest::newRow("quotes, markup and Chinese")
        << false << QStringLiteral("张\"<b>三</b>'") << QStringLiteral("p&w\"<i>") << 2 << 3;
    // The README's first login: a fresh program folder, the service seeded
    // from its built-in seed, the trial account.
    QTest::newRow("trial account of the built-in seed")
        << true << QStringLiteral("trial") << QStringLiteral("trial123") << 3 << 15;
}

void TestFirstLogin::firstLogin()
{
    QFETCH(bool, builtInSeed);
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(int, testArticles);
    QFETCH(int, questions);

    m_serviceDir = std::make_unique<QTemporaryDir>();
    const QString dir = m_serviceDir->filePath(QStringLiteral("service"));
    if (!builtInSeed)
        QVERIFY(WebTestData::write(dir, WebTestData::threeCoursewares(),
                                   {WebTestData::account(account, password, 2, true)}));
    m_service = std::make_unique<TestWebService>(dir);
    QVERIFY(m_service->start());

    makeWindows();
    m_login->show();
    m_login->accountCombo->setEditText(QStringLiteral("  ") + account + QStringLiteral(" "));
    m_login->passwordEdit->setText(password);
    const int listedBefore = m_login->accountCombo->count();

    QStringList coursewares;
    QPointer<CheckUpdateWindow> window = checkAccountAtLogin(&coursewares);
    QVERIFY(window);
    QCOMPARE(window->userid, account);
    QCOMPARE(window->userpwd, password);
    QVERIFY(!window->uploadMode);
    QTRY_VERIFY_WITH_TIMEOUT(!window, 30000);

    QCOMPARE(coursewares.size(), builtInSeed ? 2 : 3);
    QCOMPARE(m_service->calls().size(), 3);
    QCOMPARE(m_service->calls().at(2).operation, QStringLiteral("DownLoadArticleToXml"));
    QCOMPARE(m_service->calls().at(2).arguments.value(QStringLiteral("userid")), account);
    QCOMPARE(m_service->calls().at(2).arguments.value(QStringLiteral("userpwd")), password);

    // Stored, logged in, listed, and the main window is up.
    QVERIFY(AppConst::currentUser);
    QCOMPARE(AppConst::currentUser->account(), account);
    QCOMPARE(AppConst::currentUser->password(), password);
    QVERIFY(AppConst::currentUser->id() > 0);
    QVERIFY(!AppConst::currentUser->dictName().isEmpty());
    QCOMPARE(m_login->accountCombo->count(), listedBefore + 1);
    QCOMPARE(m_login->accountCombo->itemText(m_login->accountCombo->count() - 1), account);
    QVERIFY(m_main->isVisible());
    QVERIFY(!m_login->isVisible());

    const QStringList texts = m_prompter->texts();
    QVERIFY2(texts.contains(CheckUpdateWindow::successText(QStringLiteral("00:00"))), qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(m_prompter->unexpectedCount(), 1); // the success box, answered by its default

    // The test articles with their questions, the reading and short ones.
    const TextScrambler plain;
    QSqlQuery query;
    query.prepare(QStringLiteral("select id, f3 from table5 where f2 = ?"));
    query.addBindValue(plain.encode(QString::number(AppConst::currentUser->id())));
    QVERIFY(query.exec());
    QMap<QString, int> categories;
    int linkedQuestions = 0;
    ArticleService articles;
    while (query.next()) {
        const QString category = plain.decode(query.value(1).toString());
        ++categories[category];
        if (category == QStringLiteral("测试类")) {
            const QList<Question *> list = articles.getQuestions(query.value(0).toInt());
            linkedQuestions += list.size();
            qDeleteAll(list);
        }
    }
    QCOMPARE(categories.value(QStringLiteral("测试类")), testArticles);
    QVERIFY(categories.value(QStringLiteral("阅读类")) >= 1);
    QVERIFY(categories.value(QStringLiteral("短篇类")) >= 1);
    QCOMPARE(linkedQuestions, questions);
}

void TestFirstLogin::refusedRowIsMendedInPlace_data()
{
    QTest::addColumn<bool>("storeFails");

    QTest::newRow("stored") << false;
    // The courseware cannot be written: nothing of the check is stored.
    QTest::newRow("store fails") << true;
}

// A trainee whose row the read refuses (a name of 300 characters, here)
// checks the account at the login. The row is the account's: it is mended
// in place with what the service sends, and its history and codes are the
// trainee's again, with no second row beside it.
void TestFirstLogin::refusedRowIsMendedInPlace()
{
    QFETCH(bool, storeFails);

    const QString account = QStringLiteral("mender");
    const QString password = QStringLiteral("secret");
    m_serviceDir = std::make_unique<QTemporaryDir>();
    const QString dir = m_serviceDir->filePath(QStringLiteral("service"));
    QVERIFY(WebTestData::write(dir, WebTestData::threeCoursewares(),
                               {WebTestData::account(account, password, 2, true)}));
    m_service = std::make_unique<TestWebService>(dir);
    QVERIFY(m_service->start());

    // Another trainee, usable, with a history of its own.
    const int other = TrainingFixture::addUser(QStringLiteral("other"), QStringLiteral("x"));
    TrainingFixture::addHistory(other, 1, QStringLiteral("2015-03-01 09:00:00"), QStringLiteral("50% | 50%"));
    const int id = TrainingFixture::addUser(account, password);
    QVERIFY(other > 0 && id > 0);
    {
        UserService users;
        const std::unique_ptr<User> user(users.getUserById(id));
        user->setRememberPwd(true);
        user->setAutoLogin(true);
        user->setNumberCodes(QStringLiteral("00 01 02"));
        user->setHomeCodes(QStringLiteral("门 窗 床"));
        user->setHumanPokeCodes(QStringLiteral("红桃A 黑桃K"));
        user->setFontSize(21);
        QVERIFY(users.updateUser(user.get()));
    }
    for (int i = 0; i < 3; ++i)
        TrainingFixture::addHistory(id, 1, QStringLiteral("2015-03-02 10:0%1:00").arg(i), QStringLiteral("80% | 61%"));
    TrainingFixture::addHistory(id, 2, QStringLiteral("2015-03-03 08:00:00"), QStringLiteral("2分钟"));
    // The courseware it had.
    QVERIFY(TrainingFixture::addArticle(id, QStringLiteral("测试类"), QStringLiteral("旧的测试文章。"), 1, 101) > 0);
    QVERIFY(TrainingFixture::addArticle(id, QStringLiteral("阅读类"), QStringLiteral("旧的阅读文章。"), 0, 900) > 0);
    const QString overlongName = TextScrambler().encode(QString(300, QChar(0x540D)));
    QSqlQuery query;
    QVERIFY(query.prepare(QStringLiteral("update table8 set f10 = ? where id = ?")));
    query.addBindValue(overlongName);
    query.addBindValue(id);
    QVERIFY(query.exec());
    if (storeFails)
        QVERIFY(query.exec(QStringLiteral("create trigger full before insert on table5 "
                                          "begin select raise(abort, 'disk full'); end")));

    // At start the automatic login of the refused row says why it cannot.
    makeWindows();
    m_login->showAndActivate();
    m_login->performAutoLogin();
    QCOMPARE(m_prompter->messages().size(), 1);
    QVERIFY(m_prompter->texts().first().contains(QStringLiteral("中文姓名超过256个字符")));

    m_login->accountCombo->setEditText(account);
    m_login->passwordEdit->setText(password);
    m_login->autoLoginBox->setChecked(true);
    m_login->rememberPwdBox->setChecked(true);
    const QPointer<CheckUpdateWindow> window = checkAccountAtLogin();
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(!window || !window->waitingWindow || !window->waitingWindow->isVisible(), 30000);
    QCOMPARE(m_service->calls().size(), 3);

    QSqlQuery rows;
    QVERIFY(rows.exec(QStringLiteral("select id, f10 from table8 order by id")));
    QList<int> ids;
    QStringList names;
    while (rows.next()) {
        ids << rows.value(0).toInt();
        names << rows.value(1).toString();
    }
    // One row each, under the ids they had.
    QCOMPARE(ids, (QList<int>{other, id}));
    // Every article is the row's: the courseware it had and, stored, the
    // package's two test articles beside it (the service lists none of the
    // old ones as used).
    QSqlQuery articles;
    QVERIFY(articles.exec(QStringLiteral("select f2, f3 from table5")));
    QMap<QString, int> categories;
    while (articles.next()) {
        QCOMPARE(TextScrambler().decode(articles.value(0).toString()), QString::number(id));
        ++categories[TextScrambler().decode(articles.value(1).toString())];
    }
    QCOMPARE(categories.value(QStringLiteral("测试类")), storeFails ? 1 : 3);
    QCOMPARE(categories.value(QStringLiteral("阅读类")) > 1, !storeFails);
    if (storeFails) {
        // Said, and the row as it was.
        QVERIFY2(m_prompter->texts().last().contains(QStringLiteral("disk full")),
                 qPrintable(m_prompter->texts().join(QLatin1Char('|'))));
        QCOMPARE(names.last(), overlongName);
        QVERIFY(!AppConst::currentUser || AppConst::currentUser->id() < 1);
        if (window)
            window->close();
        return;
    }

    QTRY_VERIFY_WITH_TIMEOUT(!window, 30000);
    // Logged in on the mended row, its history and codes its own again, its
    // name the service's.
    QVERIFY(AppConst::currentUser);
    QCOMPARE(AppConst::currentUser->id(), id);
    QCOMPARE(AppConst::currentUser->nameCN(), QStringLiteral("服务器名"));
    QCOMPARE(AppConst::currentUser->numberCodes(), QStringLiteral("00 01 02"));
    QCOMPARE(AppConst::currentUser->homeCodes(), QStringLiteral("门 窗 床"));
    QCOMPARE(AppConst::currentUser->humanPokeCodes(), QStringLiteral("红桃A 黑桃K"));
    QCOMPARE(AppConst::currentUser->fontSize(), 21);
    QVERIFY(!AppConst::currentUser->dictName().isEmpty());
    QVERIFY(m_main->isVisible());
    TrainHistoryService histories;
    QCOMPARE(histories.countsByCourse(), (QHash<int, int>{{1, 3}, {2, 1}}));
    QCOMPARE(m_login->accountCombo->findText(account), m_login->accountCombo->count() - 1);

    // The next start: no box, and the automatic login takes the row.
    delete m_login;
    delete m_main;
    AppConst::currentUser = m_previousUser;
    const int boxes = m_prompter->messages().size();
    makeWindows();
    m_login->showAndActivate();
    m_login->performAutoLogin();
    QCOMPARE(m_prompter->messages().size(), boxes);
    QVERIFY(AppConst::currentUser);
    QCOMPARE(AppConst::currentUser->id(), id);
    QVERIFY(m_main->isVisible());
}

QTEST_MAIN(TestFirstLogin)
#include "tst_firstlogin.moc"
