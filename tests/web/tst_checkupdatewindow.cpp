/*
 * Tests the window that checks accounts, downloads courseware and uploads training data. A
 * TestWebService serves data written by WebTestData, a ManualClock holds the window's pending
 * single shots, and a ScriptedPrompter answers boxes and modal runs. open() queues the answers:
 * accept the network settings, then run the test's act inside the window's own modal run, then an
 * optional later dialog such as the feedback page. Tests then compare the operations the service
 * logged, the prompter's messages, database rows and refresh counts. Other tests hand a parsed
 * reply straight to handleDownloadResult and use PoolHold to hold the worker pool, so reading and
 * storing can be watched.
 */
#include "AppConst.h"
#include "Article.h"
#include "ArticleService.h"
#include "CheckUpdateWindow.h"
#include "DictList.h"
#include "FeedbackPageWindow.h"
#include "ManualClock.h"
#include "PeakMemory.h"
#include "ProgramConfig.h"
#include "Question.h"
#include "PoolHold.h"
#include "ProgramMemory.h"
#include "ScriptedPrompter.h"
#include "SoapXmlDocument.h"
#include "TempProgramFolder.h"
#include "TestWebService.h"
#include "TextLabel.h"
#include "TextScrambler.h"
#include "TrainHistoryService.h"
#include "TrainingFixture.h"
#include "User.h"
#include "UserService.h"
#include "WaitingWindow.h"
#include "Workers.h"
#include "WebTestData.h"

#include <QLabel>
#include <QDomDocument>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Names of the four service operations as the call log records them. A full run goes list, account
// check, then download or upload.
const QString accountCall = QStringLiteral("CheckUserAccountIsExistedToXml");
const QString listCall = QStringLiteral("CheckAndGetDictInfoToXml");
const QString downloadCall = QStringLiteral("DownLoadArticleToXml");
const QString uploadCall = QStringLiteral("ReceiveUpLoadDataToXml");

// Reads the user with that account anew from the database. The pointer is null when none is
// stored, which several tests assert.
std::unique_ptr<User> storedUser(const QString &account)
{
    return std::unique_ptr<User>(UserService().getUserByAccount(account));
}

// Runs one prepared query with positional bind values and returns the first column of the first
// row. It returns -1 when the query fails or gives no row, so a failure cannot pass as a count of
// zero.
int count(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query;
    query.prepare(sql);
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (!query.exec() || !query.next())
        return -1;
    return query.value(0).toInt();
}

// A settings text with font size 22, as the server keeps it.
QString serverSettings()
{
    // A stored user's font size of 22 is how tests tell that these settings reached the local
    // record.
    User user;
    user.setFontSize(22);
    return UserService().userToSettingsString(&user);
}

// Hands each waiting note to `shown` as it appears.
class NoteWatcher : public QObject
{
public:
    std::function<void(WaitingWindow *)> shown;

protected:
    // Installed on the application, so it sees Show events of every object. It always returns
    // false, so no event is consumed, and it passes only WaitingWindow objects on, and only when a
    // callback is set.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && shown)
            if (auto *note = qobject_cast<WaitingWindow *>(watched))
                shown(note);
        return false;
    }
};

} // namespace

// QtTest runs each slot between init and cleanup. Every test starts its own service with the data
// it needs.
class TestCheckUpdateWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void accountReplies_data();
    void accountReplies();
    void uploadSendsNineArguments();
    void uploadedHistoryGoesBeforeAnythingShows();
    void singleCoursewareAsksNothing();
    void noMatchingCoursewareAndBlankMemo();
    void serverTextsShowAsGiven();
    void listChoosesAsRadioButtonsDo();
    void longListMakesNoWidgetPerRow();
    void closedListGivesItsPagesBack();
    void emptyListClosesTheHiddenWindow();
    void refusalsAndFaults_data();
    void refusalsAndFaults();
    void emptyOrRefusedLaterReplyKeepsWindowAndHistory_data();
    void emptyOrRefusedLaterReplyKeepsWindowAndHistory();
    void faultDuringCheckThenRetry();
    void longFieldInTheAccountReplyStoresNothing_data();
    void longFieldInTheAccountReplyStoresNothing();
    void longFieldInThePackageStoresNothing();
    void packageIsReadAndStoredAside();
    void longCoursewareNameRefusesTheList();
    void storeFailureKeepsEverything();
    void closedBeforeTheStore();
    void closedWhileThePackageIsRead_data();
    void closedWhileThePackageIsRead();
    void firstDownloadFillsInAMissingAccount_data();
    void firstDownloadFillsInAMissingAccount();
    void feedbackAddress_data();
    void feedbackAddress();
    void trainDataOnlyWithLevelTests_data();
    void trainDataOnlyWithLevelTests();
    void windowForm();
    void successTellsTheTimeTaken();

private:
    // Writes the coursewares and accounts into a fresh temporary folder and serves them from
    // there. A second call in one test replaces both the folder and the service.
    bool startService(const QJsonArray &coursewares, const QList<QJsonObject> &accounts);
    // Opens the window as its openers do, settings accepted, and runs `act`
    // inside the window's modal run. Returns whether the exchange ran out.
    // `later` answers a modal run after the window's own (the feedback page).
    bool open(const QString &userid, const QString &password, bool uploadMode,
              std::function<void(CheckUpdateWindow *)> act, std::function<int(QDialog *)> later = nullptr);
    // Moves the clock over each 100 ms step and waits for each answer, until
    // no step is left.
    bool runExchange(const QPointer<CheckUpdateWindow> &window);
    // Chooses a row and clicks OK, answering the confirmation question first when one will come.
    void pickAndConfirm(CheckUpdateWindow *window, int index);
    static DictListView *listOf(CheckUpdateWindow *window);
    QStringList operations() const;
    ServiceOperations::Call lastCall(const QString &operation) const;

    // A fresh program folder and database per test, freed last in cleanup.
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // The window's single shots wait on this clock until runExchange or a test moves it.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<QTemporaryDir> m_serviceDir;
    std::unique_ptr<TestWebService> m_service;
    // Built only by tests that need a logged-in trainee with history.
    std::unique_ptr<TrainingFixture> m_fixture;
    // Keeps a user made without the fixture alive while AppConst::currentUser points at it.
    std::unique_ptr<User> m_ownUser;
    // The current user before the test, put back in cleanup.
    User *m_previousUser = nullptr;
    // Counts calls to the two refresh handlers that init installs.
    int m_accountRefreshes = 0;
    int m_statisticsRefreshes = 0;
    bool m_exchangeDone = false;
};

// Each test starts with its own folder and database with the catalogue written, a fresh prompter
// and clock, administrator mode off (one test turns it on), and counting refresh handlers.
void TestCheckUpdateWindow::init()
{
    m_previousUser = AppConst::currentUser;
    m_folder = std::make_unique<TempProgramFolder>();
    QVERIFY(m_folder->openDatabase());
    QVERIFY(TrainingFixture::writeCatalogue());
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_clock = std::make_unique<ManualClock>();
    AppConst::superAdminMode = false;
    m_accountRefreshes = 0;
    m_statisticsRefreshes = 0;
    AppConst::setAccountRefreshHandler([this] { ++m_accountRefreshes; });
    AppConst::setStatisticsRefreshHandler([this] { ++m_statisticsRefreshes; });
}

// Handlers are cleared first. Then one event turn and the posted deferred deletes run, so a window
// that closed itself is destroyed before the service, fixture, users and database go. currentUser
// is restored before m_ownUser is freed, so it does not point at a freed user.
void TestCheckUpdateWindow::cleanup()
{
    AppConst::setAccountRefreshHandler(nullptr);
    AppConst::setStatisticsRefreshHandler(nullptr);
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_service.reset();
    m_serviceDir.reset();
    m_fixture.reset();
    AppConst::currentUser = m_previousUser;
    m_ownUser.reset();
    m_clock.reset();
    m_prompter.reset();
    m_folder.reset();
}

// Returns false when writing fails or when the service does not start ready.
bool TestCheckUpdateWindow::startService(const QJsonArray &coursewares, const QList<QJsonObject> &accounts)
{
    m_serviceDir = std::make_unique<QTemporaryDir>();
    const QString dir = m_serviceDir->filePath(QStringLiteral("service"));
    if (!WebTestData::write(dir, coursewares, accounts))
        return false;
    m_service = std::make_unique<TestWebService>(dir);
    return m_service->start() && m_service->isReady();
}

// The prompter answers modal runs in queue order. First the network settings are accepted. Then
// the window's own run calls act, lets any exchange act began run out, and rejects. A third
// answer, later, is queued only when given.
bool TestCheckUpdateWindow::open(const QString &userid, const QString &password, bool uploadMode,
                                 std::function<void(CheckUpdateWindow *)> act, std::function<int(QDialog *)> later)
{
    m_prompter->answerExec(QDialog::Accepted);
    m_prompter->answerExec([this, act](QDialog *dialog) {
        QPointer<CheckUpdateWindow> window = qobject_cast<CheckUpdateWindow *>(dialog);
        act(window);
        runExchange(window);
        return int(QDialog::Rejected);
    });
    if (later)
        m_prompter->answerExec(later);
    // Unparented; a finished or closed window deletes itself, which the QPointer shows.
    QPointer<CheckUpdateWindow> window = new CheckUpdateWindow(userid, password, nullptr, uploadMode);
    window->start();
    const bool done = runExchange(window);
    // Runs posted deletes, so a window that closed itself is destroyed. True needs the exchange to
    // have run out and the window to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return done && !window;
}

// Each step moves the clock 100 ms, firing the shots that are due. It then waits until the window
// is gone, a new shot is pending, or the waiting note is gone or hidden. A step that leaves no
// pending shot ends the loop. Returns false only when one wait runs past 90 s.
bool TestCheckUpdateWindow::runExchange(const QPointer<CheckUpdateWindow> &window)
{
    while (window && m_clock->pendingShots() > 0) {
        m_clock->advance(100);
        const bool answered = QTest::qWaitFor(
            [&] {
                return !window || m_clock->pendingShots() > 0 || !window->waitingWindow
                    || !window->waitingWindow->isVisible();
            },
            // A wait, not a bound: a list of 50,000 rows read by a sanitized
            // build on a busy machine takes most of a minute.
            90000);
        if (!answered)
            return false;
    }
    return true;
}

// Finds the list by its object name; returns null if there is none.
DictListView *TestCheckUpdateWindow::listOf(CheckUpdateWindow *window)
{
    return window->findChild<DictListView *>(QStringLiteral("dictArea"));
}

void TestCheckUpdateWindow::pickAndConfirm(CheckUpdateWindow *window, int index)
{
    listOf(window)->choose(index);
    // A list of one row asks no confirmation, so "是" is queued only for two or more rows.
    if (listOf(window)->model()->rowCount() > 1)
        m_prompter->answer(QStringLiteral("是"));
    window->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
}

// Operation names in the order the service logged the calls.
QStringList TestCheckUpdateWindow::operations() const
{
    QStringList names;
    for (const ServiceOperations::Call &call : m_service->calls())
        names << call.operation;
    return names;
}

// Searches backwards, so a repeated operation gives its latest call. An operation never called
// gives a default Call with no arguments.
ServiceOperations::Call TestCheckUpdateWindow::lastCall(const QString &operation) const
{
    const QList<ServiceOperations::Call> calls = m_service->calls();
    for (int i = calls.size() - 1; i >= 0; --i) {
        if (calls.at(i).operation == operation)
            return calls.at(i);
    }
    return {};
}

// The local level is 1. Each row says which call follows the account check, which text ends the
// run, whether the level-test history survives, and whether the server's settings reach the local
// record. For example, "check: other level" has server level 4: no further call, the updated text,
// history removed, settings applied. "upload: duplicate" gets the anomaly text and no upload call.
void TestCheckUpdateWindow::accountReplies_data()
{
    QTest::addColumn<bool>("uploadMode");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<int>("duplicate");
    QTest::addColumn<int>("serverLevel"); // the local level is 1
    QTest::addColumn<bool>("needDown");
    QTest::addColumn<QString>("nextCall");
    QTest::addColumn<QString>("closingText");
    QTest::addColumn<bool>("historyKept");
    QTest::addColumn<bool>("serverSettingsApplied");

    const QString updated = QStringLiteral("您本地的帐号信息已经更新！");
    // 00:00, because the run's 100 ms clock steps add up to less than a second.
    const QString success = CheckUpdateWindow::successText(QStringLiteral("00:00"));
    const QString anomaly = QStringLiteral("上传的训练数据出现异常，可能是网络故障所导致！\n已为您校正训练数据，可以开始新的训练！");

    QTest::newRow("check: same level, nothing to fetch") << false << true << 0 << 1 << false << QString() << updated << true << true;
    QTest::newRow("check: other level") << false << true << 0 << 4 << false << QString() << updated << false << true;
    QTest::newRow("check: duplicate") << false << true << 1 << 1 << false << QString() << updated << false << true;
    QTest::newRow("check: courseware due") << false << true << 0 << 1 << true << downloadCall << success << true << true;
    QTest::newRow("check: nobody logged in") << false << false << 0 << 1 << false << downloadCall << success << true << false;
    QTest::newRow("upload") << true << true << 0 << 1 << false << uploadCall << success << false << false;
    QTest::newRow("upload: duplicate") << true << true << 1 << 1 << false << QString() << anomaly << false << false;
    QTest::newRow("upload: other level") << true << true << 0 << 5 << false << QString() << anomaly << false << false;
}

// Picks row 1 and counts and rejects the feedback page. Then it compares the calls, the closing
// text, the stored user, the history count and the refresh counts. The stored user takes its name,
// level and courseware from the server, and font size 22 only when settings are applied.
void TestCheckUpdateWindow::accountReplies()
{
    QFETCH(bool, uploadMode);
    QFETCH(bool, loggedIn);
    QFETCH(int, duplicate);
    QFETCH(int, serverLevel);
    QFETCH(bool, needDown);
    QFETCH(QString, nextCall);
    QFETCH(QString, closingText);
    QFETCH(bool, historyKept);
    QFETCH(bool, serverSettingsApplied);

    // A logged-in row uses the fixture's trainee; otherwise nobody is logged in and the service
    // knows a new account.
    const QString account = loggedIn ? TrainingFixture::account : QStringLiteral("newbie");
    const QString password = loggedIn ? TrainingFixture::password : QStringLiteral("secret");
    QVERIFY(startService(WebTestData::threeCoursewares(),
                         {WebTestData::account(account, password, serverLevel, needDown, serverSettings())}));
    // 1 in the duplicate rows, which end with the anomaly text instead of uploading.
    m_service->setDuplicateUploadScore(account, duplicate);
    if (loggedIn) {
        m_fixture = std::make_unique<TrainingFixture>();
        QVERIFY(m_fixture->build());
    } else {
        AppConst::currentUser = nullptr;
    }
    // Counted after the fixture is built, so a kept history compares equal to this value.
    const int historyBefore = TrainHistoryService().levelTestCount();

    // An upload opens the feedback page.
    int feedbackPages = 0;
    QVERIFY(open(account, password, uploadMode, [this](CheckUpdateWindow *w) { pickAndConfirm(w, 1); },
                 [&](QDialog *) {
                     ++feedbackPages;
                     return int(QDialog::Rejected);
                 }));
    // The feedback page opens once after a completed upload and not otherwise.
    QCOMPARE(feedbackPages, nextCall == uploadCall ? 1 : 0);

    // Every run lists coursewares and checks the account; a third call comes only when the row
    // names one.
    const QStringList expected = nextCall.isEmpty() ? QStringList{listCall, accountCall}
                                                    : QStringList{listCall, accountCall, nextCall};
    QCOMPARE(operations(), expected);
    QVERIFY(m_prompter->texts().contains(closingText));

    std::unique_ptr<User> user = storedUser(account);
    QVERIFY(user);
    QCOMPARE(user->nameCN(), QStringLiteral("服务器名"));
    QCOMPARE(user->level(), serverLevel);
    // The picked row 1's courseware, stored by name as the server gave it, ampersand included.
    QCOMPARE(user->dictName(), QStringLiteral("乙&丙课件"));
    QCOMPARE(user->fontSize() == 22, serverSettingsApplied);
    if (loggedIn) {
        QCOMPARE(TrainHistoryService().levelTestCount(), historyKept ? historyBefore : 0);
        QVERIFY(m_accountRefreshes >= 1);
        // A statistics refresh follows only a completed upload.
        QCOMPARE(m_statisticsRefreshes, uploadMode && nextCall == uploadCall ? 1 : 0);
    }
    // The first box of every row is the courseware confirmation question.
    QCOMPARE(m_prompter->messages().first().icon, Prompter::Question);
}

// The upload call must carry exactly these nine arguments. Most of their values are read from the
// fixture before the run. The call must be followed by cleared history, one statistics refresh and
// the feedback page at the service's address.
void TestCheckUpdateWindow::uploadSendsNineArguments()
{
    QVERIFY(startService(WebTestData::threeCoursewares(),
                         {WebTestData::account(TrainingFixture::account, TrainingFixture::password, 1, false)}));
    m_fixture = std::make_unique<TrainingFixture>();
    QVERIFY(m_fixture->build());
    QSqlQuery used;
    // Changes every table5 row before the used-id strings are read; the test category must then
    // give 101,102,103.
    QVERIFY(used.exec(QStringLiteral("update table5 set f5 = 2")));
    m_fixture->user()->setDictName(QStringLiteral("甲课件"));
    UserService().updateUser(m_fixture->user());
    ArticleService articles;
    const QString trainData = TrainHistoryService().trainDataString();
    const QString localData = UserService().userToSettingsString(m_fixture->user());
    const QString usedTests = articles.usedArticleIds(m_fixture->user(), QStringLiteral("测试类"));
    QVERIFY(!trainData.isEmpty());
    QCOMPARE(usedTests, QStringLiteral("101,102,103"));

    QString feedbackTitle;
    QString feedbackAddress;
    // Answers the question only when courseware 1 is preselected. The trainee's courseware name
    // was set to that row's name just before.
    QVERIFY(open(
        TrainingFixture::account, TrainingFixture::password, true,
        [this](CheckUpdateWindow *w) {
            // The trainee's courseware is preselected; "确 定" asks first.
            if (w->selectedDict >= 0 && w->dictModel->at(w->selectedDict).id == 1)
                m_prompter->answer(QStringLiteral("是"));
            w->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        },
        [&](QDialog *dialog) {
            auto *page = qobject_cast<FeedbackPageWindow *>(dialog);
            feedbackTitle = page->findChild<QLabel *>(QStringLiteral("titleLabel"))
                                ? page->findChild<QLabel *>(QStringLiteral("titleLabel"))->text()
                                : QString();
            feedbackAddress = page->address().toString();
            return int(QDialog::Rejected);
        }));

    const ServiceOperations::Call call = lastCall(uploadCall);
    const QMap<QString, QString> expected{
        {QStringLiteral("userid"), TrainingFixture::account},
        {QStringLiteral("userpwd"), TrainingFixture::password},
        {QStringLiteral("trainDataString"), trainData},
        {QStringLiteral("usedshortid"), QStringLiteral("201,202,203")},
        {QStringLiteral("usedreadid"), QStringLiteral("301,302,303")},
        {QStringLiteral("usedtestid"), usedTests},
        {QStringLiteral("speedlevel"), QStringLiteral("1")},
        {QStringLiteral("dictid"), QStringLiteral("1")},
        {QStringLiteral("localData"), localData}};
    QCOMPARE(call.arguments, expected);
    // In upload mode the list is requested with showAll set to true.
    QCOMPARE(lastCall(listCall).arguments.value(QStringLiteral("showAll")), QStringLiteral("true"));
    QCOMPARE(TrainHistoryService().levelTestCount(), 0);
    QCOMPARE(m_statisticsRefreshes, 1);
    QCOMPARE(m_accountRefreshes, 2);
    QCOMPARE(feedbackAddress, m_service->origin() + QStringLiteral("/feedback.html"));
}

void TestCheckUpdateWindow::uploadedHistoryGoesBeforeAnythingShows()
{
    // A trainer that ends while the success box or the feedback page is up
    // must not send the same histories again with its next upload.
    QVERIFY(startService(WebTestData::threeCoursewares(),
                         {WebTestData::account(TrainingFixture::account, TrainingFixture::password, 1, false)}));
    m_fixture = std::make_unique<TrainingFixture>();
    QVERIFY(m_fixture->build());
    QVERIFY(TrainHistoryService().levelTestCount() > 0);

    // Stays -1 if the feedback page never opens; 0 shows the history was gone by the time it did.
    int historyWhileThePageIsOpen = -1;
    QVERIFY(open(TrainingFixture::account, TrainingFixture::password, true,
                 [this](CheckUpdateWindow *w) { pickAndConfirm(w, 1); },
                 [&](QDialog *) {
                     historyWhileThePageIsOpen = TrainHistoryService().levelTestCount();
                     return int(QDialog::Rejected);
                 }));
    QCOMPARE(operations(), (QStringList{listCall, accountCall, uploadCall}));
    QCOMPARE(historyWhileThePageIsOpen, 0);
}

// With one courseware the row is preselected and OK asks nothing, so the only box is the
// information box at the end. The download names courseware 1 with empty used-id lists, since
// nobody is logged in.
void TestCheckUpdateWindow::singleCoursewareAsksNothing()
{
    QJsonArray one{WebTestData::threeCoursewares().at(0)};
    QVERIFY(startService(one, {WebTestData::account(QStringLiteral("newbie"), QStringLiteral("secret"), 1, true)}));
    AppConst::currentUser = nullptr;
    bool preselected = false;
    QVERIFY(open(QStringLiteral("newbie"), QStringLiteral("secret"), false, [&](CheckUpdateWindow *w) {
        preselected = listOf(w)->chosenRow() == 0;
        w->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    }));
    QVERIFY(preselected);
    QCOMPARE(operations(), (QStringList{listCall, accountCall, downloadCall}));
    const QList<Prompter::Message> messages = m_prompter->messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().icon, Prompter::Information);
    QCOMPARE(lastCall(downloadCall).arguments.value(QStringLiteral("dictid")), QStringLiteral("1"));
    for (const char *key : {"usedtestid", "usedreadid", "usedshortid"})
        QCOMPARE(lastCall(downloadCall).arguments.value(QString::fromLatin1(key)), QString());
}

// The stored courseware name is not in the list, so nothing is preselected and the memo is empty.
// OK with no choice, and OK with row 2, each give the same critical error, and nothing beyond the
// list is sent.
void TestCheckUpdateWindow::noMatchingCoursewareAndBlankMemo()
{
    QVERIFY(startService(WebTestData::threeCoursewares(),
                         {WebTestData::account(TrainingFixture::account, TrainingFixture::password, 1, false)}));
    m_fixture = std::make_unique<TrainingFixture>();
    QVERIFY(m_fixture->build());
    m_fixture->user()->setDictName(QStringLiteral("不在列表中的课件"));

    int checkedCount = -1;
    QString memoShown = QStringLiteral("?");
    QVERIFY(open(TrainingFixture::account, TrainingFixture::password, false, [&](CheckUpdateWindow *w) {
        // Records 0 when no row is chosen.
        checkedCount = listOf(w)->chosenRow() < 0 ? 0 : 1;
        memoShown = w->memoLabel->text();
        auto *ok = w->findChild<QPushButton *>(QStringLiteral("okButton"));
        ok->click();
        listOf(w)->choose(2); // blank description
        ok->click();
        w->close();
    }));
    QCOMPARE(checkedCount, 0);
    QCOMPARE(memoShown, QString());
    QCOMPARE(operations(), QStringList{listCall});
    QCOMPARE(m_prompter->titles(), (QStringList{QStringLiteral("错误提示"), QStringLiteral("错误提示")}));
    QCOMPARE(m_prompter->texts(), (QStringList{QStringLiteral("请选择训练课件！"), QStringLiteral("请选择训练课件！")}));
    QCOMPARE(m_prompter->messages().first().icon, Prompter::Critical);
}

// A name with an ampersand and a memo with markup are shown as given. The list cell and model keep
// the ampersand, the memo label is plain text, and the question is plain text with two buttons,
// the second the default.
void TestCheckUpdateWindow::serverTextsShowAsGiven()
{
    QVERIFY(startService(WebTestData::threeCoursewares(),
                         {WebTestData::account(QStringLiteral("newbie"), QStringLiteral("secret"), 1, true)}));
    AppConst::currentUser = nullptr;
    QString shownName, name, memo;
    // Starts as RichText so the comparison fails unless the label really reports PlainText.
    Qt::TextFormat memoFormat = Qt::RichText;
    QVERIFY(open(QStringLiteral("newbie"), QStringLiteral("secret"), false, [&](CheckUpdateWindow *w) {
        DictListView *list = listOf(w);
        list->choose(1);
        shownName = list->model()->index(1, 0).data().toString();
        name = w->dictModel->at(w->selectedDict).name;
        memo = w->memoLabel->text();
        memoFormat = w->memoLabel->textFormat();
        m_prompter->answer(QStringLiteral("否"));
        w->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        w->close();
    }));
    QCOMPARE(shownName, QStringLiteral("乙&丙课件"));
    QCOMPARE(name, QStringLiteral("乙&丙课件"));
    QCOMPARE(memo, QStringLiteral("<b>乙</b> & 丙的说明"));
    QCOMPARE(memoFormat, Qt::PlainText);
    const Prompter::Message question = m_prompter->messages().first();
    QCOMPARE(question.icon, Prompter::Question);
    QVERIFY(question.plainText);
    QCOMPARE(question.buttons, (QStringList{QStringLiteral("是"), QStringLiteral("否")}));
    QCOMPARE(question.defaultButton, 1);
    QCOMPARE(question.text, QStringLiteral("您选择的课件是：乙&丙课件。\n\n课件说明：\n<b>乙</b> & 丙的说明\n\n确定选择该课件吗？"));
    // "否": nothing was sent.
    QCOMPARE(operations(), QStringList{listCall});
}

// The column looks and behaves as a column of radio buttons of one
// exclusive group: each row is drawn as such a button would be, a click or
// a key chooses a row, and nothing takes a choice back.
void TestCheckUpdateWindow::listChoosesAsRadioButtonsDo()
{
    QVERIFY(startService(WebTestData::threeCoursewares(),
                         {WebTestData::account(QStringLiteral("newbie"), QStringLiteral("secret"), 1, true)}));
    AppConst::currentUser = nullptr;
    QList<int> chosen;
    QStringList memos;
    bool drawnAsButtons = false;
    QVERIFY(open(QStringLiteral("newbie"), QStringLiteral("secret"), false, [&](CheckUpdateWindow *w) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        DictListView *list = listOf(w);
        const auto note = [&] {
            chosen << list->chosenRow();
            memos << w->memoLabel->text();
        };
        const auto rowCentre = [&](int row) { return list->visualRect(list->model()->index(row, 0)).center(); };
        // Each note() records the chosen row and the memo after one action.
        note(); // the first, preselected
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(1));
        note();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(1));
        note();
        // Empty space at the viewport's bottom edge, below the three rows.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rowCentre(2).x(), list->viewport()->height() - 2));
        note();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        note();
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
        note();
        QTest::keyClick(list, Qt::Key_Home);
        note();

        // Row 1, not focused, chosen and not, against a real button. The
        // name's "&" stays a character.
        list->clearFocus();
        drawnAsButtons = true;
        // Row 1 is drawn unchosen, then chosen, and each drawing is compared pixel for pixel with
        // a real QRadioButton of the same size, font and background.
        for (const bool checked : {false, true}) {
            list->choose(checked ? 1 : 0);
            QCoreApplication::processEvents();
            const QRect rect = list->visualRect(list->model()->index(1, 0));
            // The doubled ampersand makes the button show one literal ampersand, as the row does.
            QRadioButton button(QStringLiteral("乙&&丙课件"));
            button.setFont(list->font());
            QPalette palette = list->viewport()->palette();
            // The button paints its Window role, so it is given the colour of the viewport's
            // background role.
            palette.setColor(QPalette::Window, palette.color(list->viewport()->backgroundRole()));
            button.setPalette(palette);
            button.setChecked(checked);
            button.resize(rect.size());
            // Both images are converted to one format, so pixels are compared and not storage
            // formats.
            const QImage row = list->viewport()->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage real = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
            drawnAsButtons = drawnAsButtons && row == real;
        }
        w->close();
    }));
    // Preselected 0; a click on row 1 gives 1; a Ctrl-click there keeps 1; a click in the empty
    // space keeps 1; Down gives 2; Ctrl+Space keeps 2; Home gives 0.
    QCOMPARE(chosen, (QList<int>{0, 1, 1, 1, 2, 2, 0}));
    QCOMPARE(memos.at(1), QStringLiteral("<b>乙</b> & 丙的说明"));
    // A blank description reads as none.
    QCOMPARE(memos.at(4), QString());
    QVERIFY(drawnAsButtons);
}

// A column of real buttons, one per courseware, held the window still for
// a minute with tens of thousands. The column makes no widget per row:
// a list of 50,000 has the window's widgets of a list of three, and any
// row of it is chosen and sent as any of three.
void TestCheckUpdateWindow::longListMakesNoWidgetPerRow()
{
    // Rows served by the second service, with ids 1 to 50000.
    const int rows = 50000;
    int widgetsOfThree = -1;
    QVERIFY(startService(WebTestData::threeCoursewares(),
                         {WebTestData::account(QStringLiteral("newbie"), QStringLiteral("secret"), 1, true)}));
    AppConst::currentUser = nullptr;
    QVERIFY(open(QStringLiteral("newbie"), QStringLiteral("secret"), false, [&](CheckUpdateWindow *w) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The widget count with three rows, which the long list must equal.
        widgetsOfThree = w->findChildren<QWidget *>().size();
        w->close();
    }));

    // A second service replaces the first and serves the long list to the same account.
    QVERIFY(startService(WebTestData::manyCoursewares(rows),
                         {WebTestData::account(QStringLiteral("newbie"), QStringLiteral("secret"), 1, true)}));
    int widgets = -1;
    int listed = -1;
    int chosen = -1;
    QString memo;
    QVERIFY(open(QStringLiteral("newbie"), QStringLiteral("secret"), false, [&](CheckUpdateWindow *w) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        widgets = w->findChildren<QWidget *>().size();
        DictListView *list = listOf(w);
        listed = list->model()->rowCount();
        list->setFocus();
        // End chooses the last row, index 49,999, whose id is 50000.
        QTest::keyClick(list, Qt::Key_End);
        chosen = list->chosenRow();
        memo = w->memoLabel->text();
        m_prompter->answer(QStringLiteral("是"));
        w->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    }));
    QCOMPARE(listed, rows);
    QCOMPARE(widgets, widgetsOfThree);
    QCOMPARE(chosen, rows - 1);
    QCOMPARE(memo, QStringLiteral("第50000个课件的说明。"));
    QCOMPARE(operations(), (QStringList{listCall, accountCall, downloadCall}));
    QCOMPARE(lastCall(downloadCall).arguments.value(QStringLiteral("dictid")), QStringLiteral("50000"));
    QCOMPARE(storedUser(QStringLiteral("newbie"))->dictName(), QStringLiteral("课件50000"));
}

// A list's rows and its reply are freed in small blocks, whose pages the
// heaps keep: 100,000 rows left the trainer some 20 to 40 MB larger for as
// long as it ran. Once the window is gone they go back to the system.
void TestCheckUpdateWindow::closedListGivesItsPagesBack()
{
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
    if (runsUnderAddressSanitizer())
        QSKIP("The sanitizer's allocator replaces the heap whose pages are given back here.");
    // As the trainer's main() does first.
    ProgramMemory::returnLargeBlocks();
    // One account for both runs; it needs a download, and nobody is logged in.
    const QJsonObject account = WebTestData::account(QStringLiteral("newbie"), QStringLiteral("secret"), 1, true);
    AppConst::currentUser = nullptr;
    // A short list first: what the first window loads counts for nothing.
    QVERIFY(startService(WebTestData::threeCoursewares(), {account}));
    QVERIFY(open(QStringLiteral("newbie"), QStringLiteral("secret"), false, [](CheckUpdateWindow *w) { w->close(); }));
    const auto settle = [] {
        // The window, then its client, then what was queued behind them.
        for (int turn = 0; turn < 20; ++turn) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    };
    settle();

    const int rows = 100000;
    QVERIFY(startService(WebTestData::manyCoursewares(rows), {account}));
    // Measured after the long list's service has started and before its window opens.
    const qint64 before = anonymousResidentBytes();
    QVERIFY(before > 0);
    int listed = -1;
    QVERIFY(open(QStringLiteral("newbie"), QStringLiteral("secret"), false, [&](CheckUpdateWindow *w) {
        listed = listOf(w)->model()->rowCount();
        w->close();
    }));
    settle();
    const qint64 kept = anonymousResidentBytes() - before;
    QCOMPARE(listed, rows);
    // Less than 8 MiB (8,388,608 bytes) of growth may stay once the 100,000-row window is gone.
    QVERIFY2(kept < 8 * 1024 * 1024, QByteArray::number(kept).constData());
}

// With no coursewares the window does not show, so act does not run; one warning box says none
// were found.
void TestCheckUpdateWindow::emptyListClosesTheHiddenWindow()
{
    QVERIFY(startService(QJsonArray(), {WebTestData::account(QStringLiteral("newbie"), QStringLiteral("secret"), 1, true)}));
    AppConst::currentUser = nullptr;
    bool ran = false;
    QVERIFY(open(QStringLiteral("newbie"), QStringLiteral("secret"), false, [&](CheckUpdateWindow *) { ran = true; }));
    QVERIFY(!ran);
    QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("未获取到供您使用的训练课件！")});
    QCOMPARE(m_prompter->messages().first().icon, Prompter::Warning);
}

// A refused or failing list ends the run before the window shows. A refused check warns, and a
// refused download shows a critical box; both leave the window open.
void TestCheckUpdateWindow::refusalsAndFaults_data()
{
    QTest::addColumn<QString>("refused"); // operation refused with a tip, or "" for the service gone
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("windowStays");

    QTest::newRow("list refused") << listCall << int(Prompter::Critical) << QStringLiteral("温馨提示") << false;
    QTest::newRow("list fault") << QString() << int(Prompter::Critical) << QStringLiteral("联网错误") << false;
    QTest::newRow("check refused") << accountCall << int(Prompter::Warning) << QStringLiteral("温馨提示") << true;
    QTest::newRow("download refused") << downloadCall << int(Prompter::Critical) << QStringLiteral("温馨提示") << true;
}

// act runs only when the list came through. It picks row 0, lets the refused call run out and
// records whether the window survived. The last box is compared with the row's icon and title, and
// no row stores a user.
void TestCheckUpdateWindow::refusalsAndFaults()
{
    QFETCH(QString, refused);
    QFETCH(int, icon);
    QFETCH(QString, title);
    QFETCH(bool, windowStays);

    QVERIFY(startService(WebTestData::threeCoursewares(),
                         {WebTestData::account(QStringLiteral("newbie"), QStringLiteral("secret"), 1, true)}));
    AppConst::currentUser = nullptr;
    const QString tip = QStringLiteral("<b>暂停</b>服务");
    // An empty operation stops the whole service, so the list call already fails in transport.
    if (refused.isEmpty())
        m_service->stop();
    else
        m_service->refuseNext(refused, tip);

    bool ran = false;
    bool alive = false;
    QVERIFY(open(QStringLiteral("newbie"), QStringLiteral("secret"), false, [&](CheckUpdateWindow *w) {
        ran = true;
        QPointer<CheckUpdateWindow> window(w);
        pickAndConfirm(w, 0);
        runExchange(window);
        alive = !window.isNull();
        if (window)
            window->close();
    }));
    // The window shows only when the list itself was neither refused nor failed.
    const bool shown = refused != listCall && !refused.isEmpty();
    QCOMPARE(ran, shown);
    QCOMPARE(alive, windowStays);
    const Prompter::Message box = m_prompter->messages().last();
    QCOMPARE(int(box.icon), icon);
    QCOMPARE(box.title, title);
    QVERIFY(box.plainText);
    if (!refused.isEmpty())
        QCOMPARE(box.text, tip);
    QVERIFY(!storedUser(QStringLiteral("newbie")));
}

void TestCheckUpdateWindow::emptyOrRefusedLaterReplyKeepsWindowAndHistory_data()
{
    // The reply of the account check, the download or the upload is either
    // a success without a single record or a refusal.
    QTest::addColumn<bool>("uploadMode");
    QTest::addColumn<bool>("needDown");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("refused");
    // The local level is 1: another level in a reply that were read would
    // remove the history or stop the upload.
    QTest::addColumn<int>("serverLevel");

    // Level 4 here: had the empty account reply been read, the history would be gone.
    QTest::newRow("check: empty data set") << false << false << accountCall << false << 4;
    QTest::newRow("download: empty data set") << false << true << downloadCall << false << 1;
    QTest::newRow("upload: empty data set") << true << false << uploadCall << false << 1;
    QTest::newRow("upload refused") << true << false << uploadCall << true << 1;
}

// Makes one later reply empty or refused. The window survives, the calls stop at that operation,
// history and table5 rows stay, and no statistics refresh follows.
void TestCheckUpdateWindow::emptyOrRefusedLaterReplyKeepsWindowAndHistory()
{
    QFETCH(bool, uploadMode);
    QFETCH(bool, needDown);
    QFETCH(QString, operation);
    QFETCH(bool, refused);
    QFETCH(int, serverLevel);

    QVERIFY(startService(WebTestData::threeCoursewares(),
                         {WebTestData::account(TrainingFixture::account, TrainingFixture::password, serverLevel, needDown,
                                               serverSettings())}));
    m_fixture = std::make_unique<TrainingFixture>();
    QVERIFY(m_fixture->build());
    const int historyBefore = TrainHistoryService().levelTestCount();
    QVERIFY(historyBefore > 0);
    // table5 rows before the run; they must be unchanged after it.
    const int articlesBefore = count(QStringLiteral("select count(*) from table5"));
    QVERIFY(articlesBefore > 0);
    const QString tip = QStringLiteral("<b>暂停</b>上传");
    if (refused)
        m_service->refuseNext(operation, tip);
    else
        m_service->answerEmptyNext(operation);

    bool alive = false;
    QVERIFY(open(TrainingFixture::account, TrainingFixture::password, uploadMode, [&](CheckUpdateWindow *w) {
        QPointer<CheckUpdateWindow> window(w);
        pickAndConfirm(w, 1);
        runExchange(window);
        alive = !window.isNull();
        if (window)
            window->close();
    }));
    QVERIFY(alive);
    // An empty account reply stops before any download or upload.
    const QStringList expected = operation == accountCall ? QStringList{listCall, accountCall}
                                                          : QStringList{listCall, accountCall, operation};
    QCOMPARE(operations(), expected);

    // Only the courseware question came before; a refusal adds its box.
    const QList<Prompter::Message> messages = m_prompter->messages();
    QCOMPARE(messages.first().icon, Prompter::Question);
    // A refusal adds its own box; an empty reply adds none.
    QCOMPARE(messages.size(), refused ? 2 : 1);
    if (refused) {
        QCOMPARE(messages.last().icon, Prompter::Critical);
        QCOMPARE(messages.last().title, QStringLiteral("温馨提示"));
        QCOMPARE(messages.last().text, tip);
    }
    QCOMPARE(TrainHistoryService().levelTestCount(), historyBefore);
    QCOMPARE(count(QStringLiteral("select count(*) from table5")), articlesBefore);
    QCOMPARE(m_statisticsRefreshes, 0);
    if (operation == accountCall) {
        // Nothing of the server's account reached the local record.
        std::unique_ptr<User> user = storedUser(TrainingFixture::account);
        QCOMPARE(user->level(), 1);
        QVERIFY(user->fontSize() != 22);
    }
}

void TestCheckUpdateWindow::longFieldInTheAccountReplyStoresNothing_data()
{
    QTest::addColumn<bool>("loggedIn");

    QTest::newRow("logged in") << true;
    QTest::newRow("nobody logged in") << false;
}

// The reply is refused as unreadable, with a warning naming UserNameCN and both counts. No
// download follows, and the user, table5 and history counts stay unchanged.
void TestCheckUpdateWindow::longFieldInTheAccountReplyStoresNothing()
{
    QFETCH(bool, loggedIn);

    const QString account = loggedIn ? TrainingFixture::account : QStringLiteral("newbie");
    const QString password = loggedIn ? TrainingFixture::password : QStringLiteral("secret");
    // Everything else in the reply would change the local record: another
    // level, the server's settings, a courseware due.
    QJsonObject served = WebTestData::account(account, password, 4, true, serverSettings());
    // One character repeated 257 times, one over the 256 allowed for this field.
    served.insert(QStringLiteral("nameCN"), QString(257, QChar(0x540D)));
    QVERIFY(startService(WebTestData::threeCoursewares(), {served}));
    if (loggedIn) {
        m_fixture = std::make_unique<TrainingFixture>();
        QVERIFY(m_fixture->build());
    } else {
        AppConst::currentUser = nullptr;
    }
    const int historyBefore = TrainHistoryService().levelTestCount();
    const int usersBefore = count(QStringLiteral("select count(*) from table8"));
    const int articlesBefore = count(QStringLiteral("select count(*) from table5"));

    QVERIFY(open(account, password, false, [&](CheckUpdateWindow *w) {
        QPointer<CheckUpdateWindow> window(w);
        pickAndConfirm(w, 1);
        runExchange(window);
        if (window)
            window->close();
    }));

    // The box of a reply that does not read, and no download after it.
    QCOMPARE(operations(), (QStringList{listCall, accountCall}));
    const Prompter::Message box = m_prompter->messages().last();
    QCOMPARE(box.icon, Prompter::Warning);
    QCOMPARE(box.title, QStringLiteral("温馨提示"));
    QVERIFY(box.plainText);
    QVERIFY2(box.text.startsWith(QStringLiteral("服务器回复中的“UserNameCN”一项有 257 个字符，超过了允许的 256 个")),
             qPrintable(box.text));
    QCOMPARE(count(QStringLiteral("select count(*) from table8")), usersBefore);
    QCOMPARE(count(QStringLiteral("select count(*) from table5")), articlesBefore);
    QCOMPARE(TrainHistoryService().levelTestCount(), historyBefore);
    std::unique_ptr<User> user = storedUser(account);
    // A new account is not stored; a logged-in trainee keeps the fixture's name, level 1, the old
    // font size and the old courseware.
    QCOMPARE(bool(user), loggedIn);
    if (user) {
        QCOMPARE(user->nameCN(), m_fixture->user()->nameCN());
        QCOMPARE(user->level(), 1);
        QVERIFY(user->fontSize() != 22);
        QVERIFY(user->dictName() != QStringLiteral("乙&丙课件"));
    }
}

// Calls handleDownloadResult directly with a first-download package whose Option1 has 4097
// characters, one over 4096. One critical box names the field and both counts. newAccountStored is
// not emitted, table8 keeps its count, table5 and table4 stay empty, and no user is stored.
void TestCheckUpdateWindow::longFieldInThePackageStoresNothing()
{
    AppConst::currentUser = nullptr;
    const int usersBefore = count(QStringLiteral("select count(*) from table8"));
    // A first download's package: an article, its question with one option
    // too long, the account.
    const QString result =
        QStringLiteral("<resultXml><success>TRUE</success><tip/><NewDataSet>"
                       "<TestArticle><ID>101</ID><Category>测试类</Category><Content>正文</Content></TestArticle>"
                       "<Questions><ArticleID>101</ArticleID><QuestionType>1</QuestionType><Question>问</Question>"
                       "<Option1>%1</Option1></Questions>"
                       "<UserInfo><UserID>newbie</UserID><UserNameCN>新人</UserNameCN></UserInfo>"
                       "</NewDataSet></resultXml>")
            .arg(QString(4097, QChar(0x9009)));
    QPointer<CheckUpdateWindow> window = new CheckUpdateWindow(QStringLiteral("newbie"), QStringLiteral("secret"));
    QSignalSpy stored(window.data(), &CheckUpdateWindow::newAccountStored);
    SoapXmlDocument reply(result, SoapXmlDocument::DataSetForm::wholeText());
    QVERIFY(reply.success);
    // The window is not closed on this refusal, so the test deletes it at the end.
    window->handleDownloadResult(&reply);

    QCOMPARE(m_prompter->messages().size(), 1);
    const Prompter::Message box = m_prompter->messages().first();
    QCOMPARE(box.icon, Prompter::Critical);
    QCOMPARE(box.title, QStringLiteral("温馨提示"));
    QVERIFY2(box.text.startsWith(QStringLiteral("服务器回复中的“Option1”一项有 4097 个字符，超过了允许的 4096 个")),
             qPrintable(box.text));
    QCOMPARE(stored.count(), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from table8")), usersBefore);
    QCOMPARE(count(QStringLiteral("select count(*) from table5")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from table4")), 0);
    QVERIFY(!storedUser(QStringLiteral("newbie")));
    delete window;
}

// A package of thousands of articles takes seconds to read and store: both
// are done on workers while the window's events go on. Held back from the
// workers, the package is neither read nor stored, however often the event
// loop turns; let go, it is.
void TestCheckUpdateWindow::packageIsReadAndStoredAside()
{
    AppConst::currentUser = nullptr;
    const QString result =
        QStringLiteral("<resultXml><success>TRUE</success><tip/><NewDataSet>"
                       "<TestArticle><ID>101</ID><Category>测试类</Category><Content>正文</Content></TestArticle>"
                       "<Questions><ArticleID>101</ArticleID><QuestionType>1</QuestionType><Question>问</Question>"
                       "<Option1>甲</Option1></Questions>"
                       "<UserInfo><UserID>newbie</UserID><UserNameCN>新人</UserNameCN></UserInfo>"
                       "</NewDataSet></resultXml>");
    QPointer<CheckUpdateWindow> window = new CheckUpdateWindow(QStringLiteral("newbie"), QStringLiteral("secret"));
    QSignalSpy stored(window.data(), &CheckUpdateWindow::newAccountStored);
    SoapXmlDocument reply(result, SoapXmlDocument::DataSetForm::wholeText());
    QVERIFY(reply.success);

    // 50 turns held while the package is read, then 50 while it is stored.
    auto hold = std::make_unique<PoolHold>();
    // The hold keeps the read queued on a worker while handleDownloadResult turns the event loop.
    int turns = 0;
    bool noteWhileReading = true;
    bool noteWhileStoring = false;
    int articlesWhileStoring = -1;
    QTimer turn;
    // A zero-interval timer fires about once per event-loop turn, so turns counts the turns taken
    // inside handleDownloadResult.
    connect(&turn, &QTimer::timeout, this, [&] {
        ++turns;
        if (turns == 50) {
            // The note of the store comes once the package has been read.
            noteWhileReading = window && window->waitingWindow && window->waitingWindow->isVisible();
            hold->release();
            // A new hold at once, so the store that follows the read is held in turn.
            hold = std::make_unique<PoolHold>();
        } else if (turns == 100) {
            noteWhileStoring = window && window->waitingWindow && window->waitingWindow->isVisible();
            articlesWhileStoring = count(QStringLiteral("select count(*) from table5"));
            hold->release();
        }
    });
    turn.start(0);
    // Returns only after both holds are released at turns 50 and 100.
    window->handleDownloadResult(&reply);
    turn.stop();
    hold.reset();

    // Fewer than 100 turns would mean the call returned before both releases.
    QVERIFY2(turns >= 100, QByteArray::number(turns).constData());
    QVERIFY(!noteWhileReading);
    QVERIFY(noteWhileStoring);
    // No table5 row while the store is held.
    QCOMPARE(articlesWhileStoring, 0);
    QCOMPARE(count(QStringLiteral("select count(*) from table5")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from table4")), 1);
    QCOMPARE(stored.count(), 1);
    QVERIFY(storedUser(QStringLiteral("newbie")));
    // 00:00, since the manual clock did not move.
    QCOMPARE(m_prompter->texts().first(), CheckUpdateWindow::successText(QStringLiteral("00:00")));
    QTRY_VERIFY(!window);
}

// Courseware row 1 gets a 257-character name, so the whole list is refused as unreadable. The
// window does not show, only the list call is made, and a critical box names DictRootName and both
// counts.
void TestCheckUpdateWindow::longCoursewareNameRefusesTheList()
{
    QJsonArray coursewares = WebTestData::threeCoursewares();
    QJsonObject second = coursewares.at(1).toObject();
    second.insert(QStringLiteral("name"), QString(257, QChar(0x8BFE)));
    coursewares.replace(1, second);
    QVERIFY(startService(coursewares, {WebTestData::account(QStringLiteral("newbie"), QStringLiteral("secret"), 1, true)}));
    AppConst::currentUser = nullptr;

    bool shown = false;
    QVERIFY(open(QStringLiteral("newbie"), QStringLiteral("secret"), false, [&](CheckUpdateWindow *) { shown = true; }));
    // Refused as a list that does not read: no window, no further call.
    QVERIFY(!shown);
    QCOMPARE(operations(), QStringList{listCall});
    const Prompter::Message box = m_prompter->messages().last();
    QCOMPARE(box.icon, Prompter::Critical);
    QCOMPARE(box.title, QStringLiteral("温馨提示"));
    QVERIFY2(box.text.startsWith(QStringLiteral("服务器回复中的“DictRootName”一项有 257 个字符，超过了允许的 256 个")),
             qPrintable(box.text));
    QVERIFY(!storedUser(QStringLiteral("newbie")));
}

// The list comes through. Before the first pick the proxy points at a dead port, so the account
// check fails in transport and a plain-text network-error box appears while the window stays. With
// the proxy off, the same pick is retried and runs on through the download to a stored user.
void TestCheckUpdateWindow::faultDuringCheckThenRetry()
{
    QVERIFY(startService(WebTestData::threeCoursewares(),
                         {WebTestData::account(QStringLiteral("newbie"), QStringLiteral("secret"), 1, true)}));
    AppConst::currentUser = nullptr;
    // A proxy that is not there makes the next call fail in transport; the
    // client reads the proxy anew for every call.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    // A port just freed by a closed local listener, so nothing answers there.
    const quint16 deadPort = closed.serverPort();
    closed.close();

    bool aliveAfterFault = false;
    QVERIFY(open(QStringLiteral("newbie"), QStringLiteral("secret"), false, [&](CheckUpdateWindow *w) {
        QPointer<CheckUpdateWindow> window(w);
        ProgramConfig::setValue(QStringLiteral("PROXY/Enable"), 1);
        ProgramConfig::setValue(QStringLiteral("PROXY/Host"), QStringLiteral("127.0.0.1"));
        ProgramConfig::setValue(QStringLiteral("PROXY/Port"), deadPort);
        pickAndConfirm(w, 0);
        runExchange(window);
        aliveAfterFault = !window.isNull();
        if (!window)
            return;
        ProgramConfig::setValue(QStringLiteral("PROXY/Enable"), 0);
        pickAndConfirm(window, 0);
        runExchange(window);
    }));
    QVERIFY(aliveAfterFault);
    // The settings were asked for once, before the list.
    QCOMPARE(m_prompter->execCount(), 2);
    const int fault = m_prompter->titles().indexOf(QStringLiteral("联网错误"));
    // Greater than 0, because the courseware question came first.
    QVERIFY(fault > 0);
    QVERIFY(m_prompter->messages().at(fault).plainText);
    QVERIFY(m_prompter->texts().at(fault).contains(QStringLiteral("Network transport error")));
    // One account check only: the failed one never reached the service.
    QCOMPARE(operations(), (QStringList{listCall, accountCall, downloadCall}));
    QVERIFY(m_prompter->texts().last().startsWith(QStringLiteral("课件下载完成！")));
    QVERIFY(storedUser(QStringLiteral("newbie")));
}

// A trigger aborts every insert into table4, so storing the package fails. A critical box carries
// the database's error text and the window stays. Nothing of the package or account is kept:
// table8's count is unchanged, table5 is empty and no user is stored.
void TestCheckUpdateWindow::storeFailureKeepsEverything()
{
    QVERIFY(startService(WebTestData::threeCoursewares(),
                         {WebTestData::account(QStringLiteral("newbie"), QStringLiteral("secret"), 1, true)}));
    AppConst::currentUser = nullptr;
    QSqlQuery trigger;
    QVERIFY2(trigger.exec(QStringLiteral("create trigger refuse before insert on table4 "
                                         "begin select raise(abort, 'refused by the test'); end")),
             qPrintable(trigger.lastError().text()));
    const int usersBefore = count(QStringLiteral("select count(*) from table8"));

    bool alive = false;
    QVERIFY(open(QStringLiteral("newbie"), QStringLiteral("secret"), false, [&](CheckUpdateWindow *w) {
        QPointer<CheckUpdateWindow> window(w);
        pickAndConfirm(w, 0);
        runExchange(window);
        alive = !window.isNull();
        if (window)
            window->close();
    }));
    QVERIFY(alive);
    const Prompter::Message box = m_prompter->messages().last();
    QCOMPARE(box.icon, Prompter::Critical);
    QCOMPARE(box.title, QStringLiteral("温馨提示"));
    QVERIFY(box.text.contains(QStringLiteral("refused by the test")));
    QCOMPARE(count(QStringLiteral("select count(*) from table8")), usersBefore);
    QCOMPARE(count(QStringLiteral("select count(*) from table5")), 0);
    QVERIFY(!storedUser(QStringLiteral("newbie")));
}

void TestCheckUpdateWindow::closedBeforeTheStore()
{
    // The window closes (the trainer ends) in the pause that lets the note
    // "正在处理课件资料" paint: it lives on until the reply's handler has
    // returned, and that handler says nothing after the close. The package
    // that came is stored all the same, by the time the workers are done,
    // as a quit waits for them.
    QVERIFY(startService(WebTestData::threeCoursewares(),
                         {WebTestData::account(QStringLiteral("newbie"), QStringLiteral("secret"), 1, true)}));
    AppConst::currentUser = nullptr;
    bool closedInside = false;
    bool aliveAfterTheClose = false;
    NoteWatcher watcher;
    qApp->installEventFilter(&watcher);
    QVERIFY(open(QStringLiteral("newbie"), QStringLiteral("secret"), false, [&](CheckUpdateWindow *w) {
        const QPointer<CheckUpdateWindow> window(w);
        // Set on the manual clock, the shot fires at runExchange's next step. It queues a close,
        // turns events three times, and records that the window is hidden but not yet destroyed.
        watcher.shown = [&](WaitingWindow *note) {
            const auto *label = note->findChild<QLabel *>(QStringLiteral("textLabel"));
            if (!window || !label || !label->text().startsWith(QStringLiteral("正在处理课件资料")))
                return;
            // The pause that follows the note.
            m_clock->singleShot(1, window, [&] {
                QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
                for (int i = 0; i < 3; ++i)
                    QCoreApplication::processEvents();
                closedInside = window && !window->isVisible();
                aliveAfterTheClose = window;
            });
        };
        pickAndConfirm(w, 0);
        runExchange(window);
    }));
    qApp->removeEventFilter(&watcher);
    QVERIFY(closedInside);
    QVERIFY(aliveAfterTheClose);
    QCOMPARE(operations(), (QStringList{listCall, accountCall, downloadCall}));
    // Captured before the workers finish; an equal list afterwards shows nothing more was said.
    const QStringList texts = m_prompter->texts();
    // Waits for the workers, which store the package after the close.
    Workers::finishAll();
    QVERIFY(storedUser(QStringLiteral("newbie")));
    QVERIFY(count(QStringLiteral("select count(*) from table5")) > 0);
    QCOMPARE(m_prompter->texts(), texts);
}

void TestCheckUpdateWindow::closedWhileThePackageIsRead_data()
{
    QTest::addColumn<bool>("loggedIn");
    // Closed before the reading ends, or at the moment it has ended, the
    // window not yet told.
    QTest::addColumn<bool>("closedFirst");
    // A package refused for a field over its limit stores nothing, closed
    // or not.
    QTest::addColumn<bool>("refused");
    QTest::newRow("first download, closed while read") << false << true << false;
    QTest::newRow("first download, closed as the reading ends") << false << false << false;
    QTest::newRow("logged in, closed while read") << true << true << false;
    QTest::newRow("logged in, closed as the reading ends") << true << false << false;
    QTest::newRow("refused, closed while read") << false << true << true;
    QTest::newRow("refused, closed as the reading ends") << false << false << true;
}

void TestCheckUpdateWindow::closedWhileThePackageIsRead()
{
    // The account check closed, then the login window, while the package
    // that came is read: the quit waits for the workers, and they store it.
    QFETCH(bool, loggedIn);
    QFETCH(bool, closedFirst);
    QFETCH(bool, refused);
    QString account = QStringLiteral("newbie");
    AppConst::currentUser = nullptr;
    if (loggedIn) {
        m_fixture = std::make_unique<TrainingFixture>();
        QVERIFY(m_fixture->build());
        account = TrainingFixture::account;
    }
    const QString result =
        QStringLiteral("<resultXml><success>TRUE</success><tip/><NewDataSet>"
                       "<TestArticle><ID>901</ID><Category>测试类</Category><Content>正文</Content></TestArticle>"
                       "<Questions><ArticleID>901</ArticleID><QuestionType>1</QuestionType><Question>问</Question>"
                       "<Option1>%2</Option1></Questions>"
                       "<UserInfo><UserID>%1</UserID><UserNameCN>包里的名字</UserNameCN></UserInfo>"
                       "</NewDataSet></resultXml>")
            .arg(account, refused ? QString(4097, QChar(0x9009)) : QStringLiteral("甲"));
    QPointer<CheckUpdateWindow> window = new CheckUpdateWindow(account, QStringLiteral("secret"));
    SoapXmlDocument reply(result, SoapXmlDocument::DataSetForm::wholeText());
    QVERIFY(reply.success);

    // The pool held, the package is not read until the hold goes: after
    // the handler has returned, or right before the close.
    auto hold = std::make_unique<PoolHold>();
    // A real zero-delay timer that runs inside handleDownloadResult's wait. In the closed-first
    // rows the close comes while the pool is still held; otherwise the hold is let go just before
    // the close.
    QTimer::singleShot(0, window, [&] {
        if (!closedFirst)
            hold->release();
        window->close();
    });
    // The close happens while this call waits; the texts captured after it must not grow.
    window->handleDownloadResult(&reply);
    const QStringList texts = m_prompter->texts();
    // In the closed-first rows the pool is let go only here, when the hold is destroyed; finishAll
    // then waits for the read and the store.
    hold.reset();
    Workers::finishAll();

    // A refused package leaves no table5 row and no user, closed or not.
    if (refused) {
        QCOMPARE(count(QStringLiteral("select count(*) from table5")), 0);
        QVERIFY(!storedUser(account));
        QTRY_VERIFY(!window);
        return;
    }
    // The package's courseware, in place of what was stored before.
    QCOMPARE(count(QStringLiteral("select count(*) from table5")), 1);
    const std::unique_ptr<User> stored = storedUser(account);
    QVERIFY(stored);
    QCOMPARE(stored->nameCN(), QStringLiteral("包里的名字"));
    // Nothing said once the window closed.
    QCOMPARE(m_prompter->texts(), texts);
    QVERIFY(!texts.contains(CheckUpdateWindow::successText(QStringLiteral("00:00"))));
    QTRY_VERIFY(!window);
}

void TestCheckUpdateWindow::firstDownloadFillsInAMissingAccount_data()
{
    QTest::addColumn<QString>("userInfo");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::newRow("neither in the package") << QStringLiteral("<UserNameCN>名</UserNameCN>")
                                            << QStringLiteral("newbie") << QStringLiteral("secret");
    // Blanks only count as no account.
    QTest::newRow("blank account, no password")
        << QStringLiteral("<UserID>  </UserID><UserNameCN>名</UserNameCN>") << QStringLiteral("newbie")
        << QStringLiteral("secret");
    QTest::newRow("account in the package, no password")
        << QStringLiteral("<UserID>packaged</UserID><UserNameCN>名</UserNameCN>") << QStringLiteral("packaged")
        << QStringLiteral("secret");
}

// The stored user takes the package's account when it is not blank, otherwise the opener's
// "newbie". In every row it gets the opener's password "secret" and the package's name.
void TestCheckUpdateWindow::firstDownloadFillsInAMissingAccount()
{
    // A user made by the first download without an account or password
    // could never log in: the ones the window was opened with stand in.
    QFETCH(QString, userInfo);
    QFETCH(QString, account);
    QFETCH(QString, password);
    AppConst::currentUser = nullptr;
    const QString result =
        QStringLiteral("<resultXml><success>TRUE</success><tip/><NewDataSet>"
                       "<TestArticle><ID>901</ID><Category>测试类</Category><Content>正文</Content></TestArticle>"
                       "<UserInfo>%1</UserInfo></NewDataSet></resultXml>")
            .arg(userInfo);
    QPointer<CheckUpdateWindow> window = new CheckUpdateWindow(QStringLiteral("newbie"), QStringLiteral("secret"));
    SoapXmlDocument reply(result, SoapXmlDocument::DataSetForm::wholeText());
    QVERIFY(reply.success);
    window->handleDownloadResult(&reply);
    Workers::finishAll();
    const std::unique_ptr<User> stored = storedUser(account);
    QVERIFY(stored);
    QCOMPARE(stored->account(), account);
    QCOMPARE(stored->password(), password);
    QCOMPARE(stored->nameCN(), QStringLiteral("名"));
    QTRY_VERIFY(!window);
}

// Only http and https addresses open the page, with the scheme matched regardless of case and the
// address trimmed; file, javascript, scheme-less and blank addresses do not.
void TestCheckUpdateWindow::feedbackAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");

    QTest::newRow("http") << QStringLiteral(" http://127.0.0.1:1/feedback.html ") << true;
    QTest::newRow("https") << QStringLiteral("HTTPS://example.com/f") << true;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("no scheme") << QStringLiteral("example.com/feedback.html") << false;
    QTest::newRow("blank") << QStringLiteral("   ") << false;
}

// The upload-mode window handles a reply whose only content is the feedback address. The page
// opens only for allowed addresses, at the trimmed address, and the success text is the first text
// in every row.
void TestCheckUpdateWindow::feedbackAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);

    m_fixture = std::make_unique<TrainingFixture>();
    QVERIFY(m_fixture->build());
    // Built with QDomDocument, so the address goes in as escaped text; toString(-1) writes it
    // without indentation.
    QDomDocument document;
    QDomElement result = document.createElement(QStringLiteral("resultXml"));
    document.appendChild(result);
    QDomElement root = document.createElement(QStringLiteral("NewDataSet"));
    result.appendChild(root);
    QDomElement upgrade = document.createElement(QStringLiteral("UpgradeInfo"));
    root.appendChild(upgrade);
    QDomElement url = document.createElement(QStringLiteral("FbtUrl"));
    url.appendChild(document.createTextNode(address));
    upgrade.appendChild(url);

    QString opened;
    // The one queued answer is used only if the feedback page opens.
    m_prompter->answerExec([&](QDialog *dialog) {
        opened = qobject_cast<FeedbackPageWindow *>(dialog)->address().toString();
        return int(QDialog::Rejected);
    });
    QPointer<CheckUpdateWindow> window =
        new CheckUpdateWindow(TrainingFixture::account, TrainingFixture::password, nullptr, true);
    // As the download hands it over: the result as text.
    SoapXmlDocument reply(document.toString(-1), SoapXmlDocument::DataSetForm::wholeText());
    window->handleDownloadResult(&reply);
    QCOMPARE(m_prompter->execCount(), opens ? 1 : 0);
    if (opens)
        QCOMPARE(QUrl(opened), QUrl(address.trimmed()));
    QCOMPARE(m_prompter->texts().first(), CheckUpdateWindow::successText(QStringLiteral("00:00")));
    QTRY_VERIFY(!window);
}

void TestCheckUpdateWindow::trainDataOnlyWithLevelTests_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("levelTests");
    QTest::addColumn<bool>("sent");

    QTest::newRow("trainee with level tests") << false << true << true;
    QTest::newRow("administrator") << true << true << false;
    QTest::newRow("no level tests") << false << false << false;
}

// The account check carries trainDataString, equal to the history string read beforehand, only for
// a non-administrator with level-test history.
void TestCheckUpdateWindow::trainDataOnlyWithLevelTests()
{
    QFETCH(bool, admin);
    QFETCH(bool, levelTests);
    QFETCH(bool, sent);

    QVERIFY(startService(WebTestData::threeCoursewares(),
                         {WebTestData::account(TrainingFixture::account, TrainingFixture::password, 1, false)}));
    // Without the fixture, a bare user with no history is stored and made current through
    // m_ownUser.
    if (levelTests) {
        m_fixture = std::make_unique<TrainingFixture>();
        QVERIFY(m_fixture->build());
    } else {
        QVERIFY(TrainingFixture::addUser(TrainingFixture::account, TrainingFixture::password) > 0);
        m_ownUser = storedUser(TrainingFixture::account);
        AppConst::currentUser = m_ownUser.get();
    }
    // Set after the user is made; init turns it off again for the next test.
    AppConst::superAdminMode = admin;
    const QString trainData = TrainHistoryService().trainDataString();
    QVERIFY(open(TrainingFixture::account, TrainingFixture::password, false,
                 [this](CheckUpdateWindow *w) { pickAndConfirm(w, 0); }));
    const QMap<QString, QString> arguments = lastCall(accountCall).arguments;
    QCOMPARE(arguments.contains(QStringLiteral("trainDataString")), sent);
    if (sent)
        QCOMPARE(arguments.value(QStringLiteral("trainDataString")), trainData);
    QCOMPARE(arguments.value(QStringLiteral("userid")), TrainingFixture::account);
}

// In both modes the window is 500 by 500, deleted on close, hidden until started, and has a
// plain-text explanation; markup in the courseware name stays literal in the upload text.
void TestCheckUpdateWindow::windowForm()
{
    m_fixture = std::make_unique<TrainingFixture>();
    QVERIFY(m_fixture->build());
    m_fixture->user()->setDictName(QStringLiteral("<i>课件</i>"));
    for (bool upload : {false, true}) {
        std::unique_ptr<CheckUpdateWindow> window(
            new CheckUpdateWindow(TrainingFixture::account, TrainingFixture::password, nullptr, upload));
        QCOMPARE(window->size(), QSize(500, 500));
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(window->explanationLabel->textFormat(), Qt::PlainText);
        QCOMPARE(window->explanationLabel->text(),
                 upload ? CheckUpdateWindow::uploadText(QStringLiteral("<i>课件</i>"))
                        : CheckUpdateWindow::accountCheckText());
        QVERIFY(!window->isVisible());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // The download note is wider than the others.
    QVERIFY(startService(WebTestData::threeCoursewares(),
                         {WebTestData::account(QStringLiteral("newbie"), QStringLiteral("secret"), 1, true)}));
    AppConst::currentUser = nullptr;
    QList<QPair<QString, int>> notes;
    QVERIFY(open(QStringLiteral("newbie"), QStringLiteral("secret"), false, [&](CheckUpdateWindow *w) {
        QPointer<CheckUpdateWindow> window(w);
        pickAndConfirm(w, 0);
        // Records the note's text and width before each step while a note exists: the check note,
        // then the wider download note.
        while (window && m_clock->pendingShots() > 0) {
            if (window->waitingWindow)
                notes.append({window->waitingWindow->findChild<QLabel *>(QStringLiteral("textLabel"))->text(),
                              window->waitingWindow->width()});
            m_clock->advance(100);
            if (!QTest::qWaitFor([&] {
                    return !window || m_clock->pendingShots() > 0 || !window->waitingWindow
                        || !window->waitingWindow->isVisible();
                }, 20000))
                break;
        }
    }));
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes.at(0).first, QStringLiteral("正在进行核对更新，请稍候……"));
    QCOMPARE(notes.at(0).second, 300);
    QCOMPARE(notes.at(1).first, QStringLiteral("正在下载训练课件，请稍候……\n视当前网络情况，可能需要几十秒或几分钟……"));
    QCOMPARE(notes.at(1).second, 420);
}

// When the download note first shows, the clock jumps 5,500 ms instead of 100. The success text
// must then read 00:05, so the time taken comes from the clock.
void TestCheckUpdateWindow::successTellsTheTimeTaken()
{
    QVERIFY(startService(WebTestData::threeCoursewares(),
                         {WebTestData::account(QStringLiteral("newbie"), QStringLiteral("secret"), 1, true)}));
    AppConst::currentUser = nullptr;
    // The download takes 5.5 s on the clock, while hardly any real time
    // passes: the note's timer never ticks.
    bool advanced = false;
    QVERIFY(open(QStringLiteral("newbie"), QStringLiteral("secret"), false, [&](CheckUpdateWindow *w) {
        QPointer<CheckUpdateWindow> window(w);
        pickAndConfirm(w, 0);
        while (window && m_clock->pendingShots() > 0) {
            const bool downloading = window->waitingWindow
                && window->waitingWindow->findChild<QLabel *>(QStringLiteral("textLabel"))
                       ->text()
                       .startsWith(QStringLiteral("正在下载训练课件"));
            // The jump is made once; advanced stays true afterwards, so later steps are 100 ms.
            m_clock->advance(downloading && !advanced ? 5500 : 100);
            advanced = advanced || downloading;
            if (!QTest::qWaitFor([&] {
                    return !window || m_clock->pendingShots() > 0 || !window->waitingWindow
                        || !window->waitingWindow->isVisible();
                }, 20000))
                break;
        }
    }));
    QVERIFY(advanced);
    // On failure, lists every recorded text joined by bars.
    QVERIFY2(m_prompter->texts().contains(CheckUpdateWindow::successText(QStringLiteral("00:05"))),
             qPrintable(m_prompter->texts().join(QLatin1Char('|'))));
}

QTEST_MAIN(TestCheckUpdateWindow)
#include "tst_checkupdatewindow.moc"
