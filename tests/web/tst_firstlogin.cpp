#include "AppConst.h"
#include "ArticleService.h"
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

private:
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

    m_login = new LoginWindow;
    m_main = new MainWindow;
    AppConst::loginWindow = m_login;
    AppConst::mainWindow = m_main;
    AppConst::setAccountRefreshHandler([this] {
        if (m_main)
            m_main->refreshAccountInfo();
    });
    m_login->show();
    m_login->accountCombo->setEditText(QStringLiteral("  ") + account + QStringLiteral(" "));
    m_login->passwordEdit->setText(password);
    const int listedBefore = m_login->accountCombo->count();

    QStringList coursewares;
    m_prompter->answer(QStringLiteral("是"));   // check the unknown account
    m_prompter->answerExec(QDialog::Accepted);  // network settings: no proxy
    m_prompter->answerExec([&](QDialog *dialog) {
        QPointer<CheckUpdateWindow> window = qobject_cast<CheckUpdateWindow *>(dialog);
        // The courseware column draws its rows; the names are its model's.
        const QAbstractItemModel *list = window->findChild<QAbstractItemView *>(QStringLiteral("dictArea"))->model();
        for (int row = 0; row < list->rowCount(); ++row)
            coursewares << list->index(row, 0).data().toString();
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
    QVERIFY(window);
    QCOMPARE(window->userid, account);
    QCOMPARE(window->userpwd, password);
    QVERIFY(!window->uploadMode);
    // The list call, 100 ms after the settings; the rest runs inside the
    // window's modal run.
    m_clock->advance(100);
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

QTEST_MAIN(TestFirstLogin)
#include "tst_firstlogin.moc"
