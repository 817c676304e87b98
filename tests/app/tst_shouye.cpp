/*
 * Checks ShouYeWidget, built once for the whole run over a temporary program folder and a database
 * that TrainingFixture seeds with a known training history. initTestCase loads the translation,
 * speed levels and data, points the web host at a closed local port and shows the page; init
 * restores the current user and refreshes before every test. Tests read the progress grid of group
 * boxes and their course rows by object name, the header labels, and the statistics tab, whose
 * QWebView exists only after the first load and is probed with evaluated JavaScript. Message
 * handlers are swapped in around loads to check that no logged text carries the password.
 */
#include "AppConst.h"
#include "CurrentUser.h"
#include "DbConn.h"
#include "LocalWebView.h"
#include "SecretSqlDriver.h"
#include "ShouYeWidget.h"
#include "SpeedLevels.h"
#include "TempProgramFolder.h"
#include "TextLabel.h"
#include "TrainingFixture.h"
#include "User.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPointer>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTranslator>
#include <QUrlQuery>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

#include <memory>

namespace {

// One course row as read from the layout; -1 marks a value not read.
struct CourseRow
{
    QPointer<QWidget> row;
    QString name;
    int count = -1;
    int maximum = -1;
    int value = -1;
};

// Finds a box by its title, the exercise name plus a fixed suffix; returns null when none matches,
// which tests use to prove a box is absent.
QGroupBox *boxOf(QWidget *page, const QString &exercise)
{
    const QString title = exercise + QStringLiteral("（次）");
    for (QGroupBox *box : page->findChildren<QGroupBox *>(QStringLiteral("progressBox"))) {
        if (box->title() == title)
            return box;
    }
    return nullptr;
}

// The rows of a box in the order its layout shows them.
QList<CourseRow> rowsOf(QGroupBox *box)
{
    QList<CourseRow> rows;
    QLayout *layout = box->layout();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *widget = layout->itemAt(i)->widget();
        // Layout items without a widget are skipped; each row widget must have the three named
        // children, or the lookups below dereference null.
        if (!widget)
            continue;
        CourseRow row;
        row.row = widget;
        row.name = widget->findChild<TextLabel *>(QStringLiteral("courseName"))->text();
        // Parsed with toInt, so a label that is not a number reads as 0.
        row.count = widget->findChild<TextLabel *>(QStringLiteral("courseCount"))->text().toInt();
        auto *bar = widget->findChild<QProgressBar *>(QStringLiteral("courseProgress"));
        row.maximum = bar->maximum();
        row.value = bar->value();
        rows << row;
    }
    return rows;
}

QVariant js(QWebView *view, const QString &script)
{
    // Runs the script in the main frame and returns its result, invalid when the script has no
    // value.
    return view->page()->mainFrame()->evaluateJavaScript(script);
}

bool pageShows(QWebView *view, const QString &text)
{
    // Searches the serialized HTML, so text matches only as it appears in the markup.
    return view->page()->mainFrame()->toHtml().contains(text);
}

// A namespace-level list because the message handler is a plain function; tests clear it before
// installing the handler.
QStringList capturedMessages;
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages << message;
}

} // namespace

class TestShouYe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void boxesStandInTheGrid_data();
    void boxesStandInTheGrid();
    void boxHeightFollowsTheScreenScale_data();
    void boxHeightFollowsTheScreenScale();
    void courseRowsCountTheHistory_data();
    void courseRowsCountTheHistory();
    void refreshRebuildsTheRows();
    void refreshCountsWithoutReadingTheRecords();
    void refreshBeforeTheBuildIsNotLost();
    void strip_data();
    void strip();
    void withoutUserEverythingIsEmpty();

    void scriptLiteralKeepsTheAddress_data();
    void scriptLiteralKeepsTheAddress();
    void statisticsTabLoadsOncePerReset();
    void addressValuesArePercentEncodedAndNeverLogged();
    void failedLoadShowsTheErrorPageAndRetries();

private:
    QTabWidget *tabs() const;
    QWebView *statisticsView() const;

    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<TrainingFixture> fixture;
    std::unique_ptr<ShouYeWidget> page;
    QTranslator translator;
};

void TestShouYe::initTestCase()
{
    // Fixes the scale at 1.0, so boxes have the unscaled 200x300 size checked later.
    AppConst::setDpiScaleOverride(1.0);
    QVERIFY(translator.load(QStringLiteral(":/qm/Training_zh")));
    QCoreApplication::installTranslator(&translator);
    initSpeedLevels();

    folder = std::make_unique<TempProgramFolder>();
    QVERIFY(folder->isValid());
    // A closed port: the statistics page never reaches a real server.
    AppConst::setConfigValue(QStringLiteral("WEB/Host"), QStringLiteral("127.0.0.1:1"));
    // The database is opened after the host is set and before the fixture builds its data.
    QVERIFY(folder->openDatabase());
    fixture = std::make_unique<TrainingFixture>();
    QVERIFY(fixture->build());

    const int uid = fixture->userId();
    // The two course ids must exist before history rows are added for them.
    const int squares = TrainingFixture::courseId(QStringLiteral("视幅扩展"), 0);
    const int oddNumbers = TrainingFixture::courseId(QStringLiteral("基础训练"), 1);
    QVERIFY(squares > 0 && oddNumbers > 0);
    // 45 runs for the first course of one exercise and 12 for the second of another;
    // courseRowsCountTheHistory expects exactly these counts.
    for (int i = 0; i < 45; ++i)
        QVERIFY(TrainingFixture::addHistory(uid, squares, QStringLiteral("2015-04-01 10:00:00"), QStringLiteral("2分钟")) > 0);
    for (int i = 0; i < 12; ++i)
        QVERIFY(TrainingFixture::addHistory(uid, oddNumbers, QStringLiteral("2015-04-02 10:00:00"), QStringLiteral("2分钟")) > 0);
    // Someone else's history counts for nobody here.
    const int other = TrainingFixture::addUser(QStringLiteral("trainee2"));
    QVERIFY(TrainingFixture::addHistory(other, squares, QStringLiteral("2015-04-03 10:00:00"), QStringLiteral("2分钟")) > 0);

    page = std::make_unique<ShouYeWidget>();
    page->resize(1000, 700);
    // Not shown yet, so the tabs must not exist after the event loop runs.
    QCoreApplication::processEvents();
    QVERIFY(!tabs());
    // Built when first shown; its web view, which starts the web engine,
    // only once the statistics are first loaded.
    page->show();
    QVERIFY(tabs());
    QVERIFY(page->findChildren<QWebView *>().isEmpty());
}

void TestShouYe::init()
{
    // Tests change or clear CurrentUser::user, so each one starts again from the fixture's user
    // and a fresh refresh.
    CurrentUser::user = fixture->user();
    page->refresh();
}

QTabWidget *TestShouYe::tabs() const
{
    return page->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
}

QWebView *TestShouYe::statisticsView() const
{
    // Null until the statistics are first loaded.
    return page->findChild<LocalWebView *>(QStringLiteral("statisticWebView"));
}

void TestShouYe::boxesStandInTheGrid_data()
{
    QTest::addColumn<QString>("exercise");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    const QStringList speed{"消除音读", "整体感知", "视幅扩展", "焦点移动", "速读实战", "水平测试"};
    // The six speed exercises fill the grid four to a row: index i goes to row i / 4, column i %
    // 4, so the sixth, index 5, lands at row 1, column 1.
    for (int i = 0; i < speed.size(); ++i)
        QTest::newRow(qPrintable(speed.at(i))) << speed.at(i) << i / 4 << i % 4;
    // The memory exercises begin a row of their own.
    QTest::newRow("基础训练") << "基础训练" << 2 << 0;
    QTest::newRow("编码定位训练") << "编码定位训练" << 2 << 1;
    QTest::newRow("扑克牌训练") << "扑克牌训练" << 2 << 2;
}

void TestShouYe::boxesStandInTheGrid()
{
    QFETCH(QString, exercise);
    QFETCH(int, row);
    QFETCH(int, column);

    auto *grid = page->findChild<QGridLayout *>(QStringLiteral("progressGrid"));
    QVERIFY(grid);
    // Nine boxes in all, and the exercise named in the next check has none.
    QCOMPARE(grid->count(), 9);
    QVERIFY(!boxOf(page.get(), QStringLiteral("思维导图训练")));

    QGroupBox *box = boxOf(page.get(), exercise);
    QVERIFY(box);
    int r = -1, c = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(box), &r, &c, &rowSpan, &columnSpan);
    QCOMPARE(r, row);
    QCOMPARE(c, column);
    // Minimum and maximum both equal 200x300, so the box cannot stretch at scale 1.0.
    QCOMPARE(box->minimumSize(), QSize(200, 300));
    QCOMPARE(box->maximumSize(), QSize(200, 300));

    QCOMPARE(tabs()->count(), 2);
    QCOMPARE(tabs()->tabText(0), QStringLiteral("当前训练概况"));
    QCOMPARE(tabs()->tabText(1), QStringLiteral("训练数据统计"));
    QVERIFY(tabs()->tabBar()->property("north").toBool());
}

void TestShouYe::boxHeightFollowsTheScreenScale_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("height");
    // Scales below 1.1 keep 300; 1.35 gives 375 and 2.1 gives 600.
    QTest::newRow("96 dpi") << 1.0 << 300;
    QTest::newRow("100 dpi") << 100 / 96.0 << 300;
    QTest::newRow("below 1.1") << 1.09 << 300;
    QTest::newRow("1.35") << 1.35 << 375;
    QTest::newRow("2.1") << 2.1 << 600;
}

void TestShouYe::boxHeightFollowsTheScreenScale()
{
    QFETCH(double, scale);
    QFETCH(int, height);
    QCOMPARE(ShouYeWidget::boxHeight(scale), height);
}

void TestShouYe::courseRowsCountTheHistory_data()
{
    QTest::addColumn<QString>("exercise");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("maximum");
    // The bar's maximum is 30 unless the count is larger, then the count itself: 45 runs give 45
    // of 45, 12 runs give 12 of 30.
    QTest::newRow("three runs") << "消除音读" << 0 << "单一节奏训练" << 3 << 30;
    QTest::newRow("untrained") << "消除音读" << 1 << "位置循环训练" << 0 << 30;
    QTest::newRow("45 runs fill the bar") << "视幅扩展" << 0 << "方形扩展" << 45 << 45;
    QTest::newRow("level test") << "水平测试" << 0 << "横向测试" << 2 << 30;
    QTest::newRow("memory, 12 runs") << "基础训练" << 1 << "点选奇数" << 12 << 30;
    QTest::newRow("number in the name") << "扑克牌训练" << 1 << "12张牌" << 0 << 30;
}

void TestShouYe::courseRowsCountTheHistory()
{
    QFETCH(QString, exercise);
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(int, count);
    QFETCH(int, maximum);

    QGroupBox *box = boxOf(page.get(), exercise);
    QVERIFY(box);
    const QList<CourseRow> rows = rowsOf(box);
    QVERIFY(index < rows.size());
    const CourseRow &row = rows.at(index);
    QCOMPARE(row.name, name);
    QCOMPARE(row.count, count);
    QCOMPARE(row.maximum, maximum);
    // The bar's value equals the count shown in the label.
    QCOMPARE(row.value, count);
}

void TestShouYe::refreshRebuildsTheRows()
{
    QGroupBox *box = boxOf(page.get(), QStringLiteral("整体感知"));
    QList<CourseRow> rows = rowsOf(box);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(3).count, 0);
    // Kept to prove the old row widget is destroyed after the refresh.
    const QPointer<QWidget> oldRow = rows.at(3).row;

    const int course = TrainingFixture::courseId(QStringLiteral("整体感知"), 3);
    QVERIFY(TrainingFixture::addHistory(fixture->userId(), course, QStringLiteral("2015-05-01 10:00:00"),
                                        QStringLiteral("2分钟")) > 0);
    // Two refreshes in a row must not duplicate the rows.
    page->refresh();
    page->refresh();

    rows = rowsOf(box);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(3).name, QStringLiteral("文字感知"));
    QCOMPARE(rows.at(3).count, 1);
    // The rows of before are gone, not piled up out of sight.
    QTRY_VERIFY(oldRow.isNull());
    QCOMPARE(box->findChildren<QWidget *>(QStringLiteral("courseRow")).size(), 4);
}

void TestShouYe::refreshCountsWithoutReadingTheRecords()
{
    // The driver's returned-row counter measures how many rows one refresh reads.
    quint64 before = SecretSqlDriver::rowsReturned();
    page->refresh();
    const quint64 rowsOfARefresh = SecretSqlDriver::rowsReturned() - before;

    // A course trained for years: its records read one by one would cost
    // the page a row each.
    const int course = TrainingFixture::courseId(QStringLiteral("焦点移动"), 1);
    QSqlDatabase db = DbConn::connectionForThread();
    // The 2000 inserts run in one transaction on this thread's connection.
    QVERIFY(db.transaction());
    for (int i = 0; i < 2000; ++i)
        QVERIFY(TrainingFixture::addHistory(fixture->userId(), course, QStringLiteral("2015-06-01 10:00:00"),
                                            QStringLiteral("2分钟")) > 0);
    QVERIFY(db.commit());

    before = SecretSqlDriver::rowsReturned();
    page->refresh();
    const quint64 rowsNow = SecretSqlDriver::rowsReturned() - before;
    // One more course with records: one more count.
    QVERIFY2(rowsNow <= rowsOfARefresh + 1, qPrintable(QStringLiteral("%1 after %2").arg(rowsNow).arg(rowsOfARefresh)));
    const QList<CourseRow> rows = rowsOf(boxOf(page.get(), QStringLiteral("焦点移动")));
    // 2000 runs is both the count and the bar's maximum, as it exceeds 30.
    QCOMPARE(rows.at(1).count, 2000);
    QCOMPARE(rows.at(1).maximum, 2000);

    // Deletes the last 2000 rows of table7, the ones just added, so later tests see the seeded
    // counts.
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("delete from table7 where id > (select max(id) - 2000 from table7)")));
}

void TestShouYe::refreshBeforeTheBuildIsNotLost()
{
    ShouYeWidget early;
    // Refresh before the first show: the data must still appear once the page is built on show.
    early.refresh();
    early.show();
    QVERIFY(boxOf(&early, QStringLiteral("消除音读")));
    const QList<CourseRow> rows = rowsOf(boxOf(&early, QStringLiteral("消除音读")));
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows.first().count, 3);
    QVERIFY(early.findChild<TextLabel *>(QStringLiteral("infoLabel"))->text().contains(QStringLiteral("目标：")));
}

void TestShouYe::strip_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("expected");
    // The strip shows level, speed and the target label; the level is clamped to 1..63, so 0 and
    // -3 show level 1 at 100 and 99 shows level 63.
    QTest::newRow("level 42") << 42 << "级别：42   速度：2800字/分钟   目标：";
    QTest::newRow("level 1") << 1 << "级别：1   速度：100字/分钟   目标：";
    QTest::newRow("level 63") << 63 << "级别：63   速度：154700字/分钟   目标：";
    // Not yet graded by the server, or out of range: the nearest level.
    QTest::newRow("level 0") << 0 << "级别：1   速度：100字/分钟   目标：";
    QTest::newRow("level 99") << 99 << "级别：63   速度：154700字/分钟   目标：";
    QTest::newRow("level -3") << -3 << "级别：1   速度：100字/分钟   目标：";
}

void TestShouYe::strip()
{
    QFETCH(int, level);
    QFETCH(QString, expected);

    User *user = fixture->user();
    const int oldLevel = user->level();
    const QString oldAccount = user->account();
    user->setLevel(level);
    user->setAccount(QStringLiteral("<b>学员</b>"));
    user->setDictName(QStringLiteral("初中课件"));
    page->refresh();
    // The fixture's user is shared by all tests, so level and account are put back right after the
    // refresh.
    user->setLevel(oldLevel);
    user->setAccount(oldAccount);

    auto *info = page->findChild<TextLabel *>(QStringLiteral("infoLabel"));
    auto *welcome = page->findChild<TextLabel *>(QStringLiteral("welcomeLabel"));
    // The account is shown as typed, never as markup.
    QVERIFY(info->text().startsWith(QStringLiteral("训练帐号：<b>学员</b>   ")));
    // Plain text format, so the bold tags are shown literally.
    QCOMPARE(info->textFormat(), Qt::PlainText);
    QVERIFY2(info->text().contains(expected), qPrintable(info->text()));
    // Something must follow the target label.
    QVERIFY(!info->text().endsWith(QStringLiteral("目标：")));
    QCOMPARE(welcome->text(), QStringLiteral("欢迎进入慧眸达速读记忆训练系统！祝您训练好成绩！   当前课件：初中课件"));
}

void TestShouYe::withoutUserEverythingIsEmpty()
{
    // With no user, every count must be 0 and the account empty, and loading statistics must not
    // fail; resetTabs returns the page to its first tab for the tests after.
    CurrentUser::user = nullptr;
    page->refresh();
    page->loadStatistics();
    QGroupBox *box = boxOf(page.get(), QStringLiteral("视幅扩展"));
    const QList<CourseRow> rows = rowsOf(box);
    QCOMPARE(rows.size(), 6);
    for (const CourseRow &row : rows)
        QCOMPARE(row.count, 0);
    QVERIFY(page->findChild<TextLabel *>(QStringLiteral("infoLabel"))->text().startsWith(QStringLiteral("训练帐号：   ")));
    page->resetTabs();
}

void TestShouYe::scriptLiteralKeepsTheAddress_data()
{
    QTest::addColumn<QString>("url");
    // Each URL holds characters that could end a string or script early: quotes, backslashes, a
    // closing script tag, line breaks including U+2028 and U+2029, and @-delimited names.
    QTest::newRow("plain") << "http://127.0.0.1:1/ZidudUzuDede/UserInfo/trainStatistic.html?userid=a&userpwd=b";
    QTest::newRow("quotes") << "http://h/?userid=a'b\"c";
    QTest::newRow("backslashes") << "http://h/?userid=a\\b\\\\c\\";
    QTest::newRow("script end") << "http://h/?userid=</script><script>alert(1)</script>";
    QTest::newRow("line breaks") << QStringLiteral("http://h/?userid=a\nb\r\u2028c\u2029d");
    QTest::newRow("markers") << "http://h/?userid=@URL@@FONT@";
}

void TestShouYe::scriptLiteralKeepsTheAddress()
{
    QFETCH(QString, url);
    for (const bool failed : {false, true}) {
        const QString html = ShouYeWidget::statisticsPage(url, QStringLiteral("Sans'</style>"), failed);
        // Exactly one closing script tag and one closing style tag in both the normal and the
        // failed page, so neither the URL nor the quoted font name can close a tag; the error text
        // appears only when failed.
        QCOMPARE(html.count(QStringLiteral("</script>")), 1);
        QCOMPARE(html.count(QStringLiteral("</style>")), 1);
        QCOMPARE(html.contains(QStringLiteral("网络异常，无法获取训练数据！")), failed);

        QWebPage webPage;
        // Renders the page with JavaScript on, and statisticUrl must read back equal to the input
        // and retry must be defined.
        webPage.settings()->setAttribute(QWebSettings::JavascriptEnabled, true);
        webPage.mainFrame()->setHtml(html, QUrl());
        QCOMPARE(webPage.mainFrame()->evaluateJavaScript(QStringLiteral("statisticUrl")).toString(), url);
        QCOMPARE(webPage.mainFrame()->evaluateJavaScript(QStringLiteral("typeof retry")).toString(),
                 QStringLiteral("function"));
    }
}

void TestShouYe::statisticsTabLoadsOncePerReset()
{
    // After a reset the statistics are not loaded, and switching to tab 1 loads them at once.
    page->resetTabs();
    QVERIFY(!page->statisticsLoaded);

    tabs()->setCurrentIndex(1);
    QVERIFY(page->statisticsLoaded);
    QWebView *view = statisticsView();
    QVERIFY(view);
    QVERIFY(view->isVisible());
    QCOMPARE(view->parentWidget(), tabs()->currentWidget());
    // The page loads asynchronously, so QTRY waits until its script has defined statisticUrl.
    QTRY_COMPARE(js(view, QStringLiteral("typeof statisticUrl")).toString(), QStringLiteral("string"));
    QVERIFY(pageShows(view, QStringLiteral("正在连接网络……")));
    // A marker on the window, to tell a reload from the same page.
    js(view, QStringLiteral("window.visited = 1"));

    // Back and forth: the same page, not fetched again.
    tabs()->setCurrentIndex(0);
    tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    QCOMPARE(js(view, QStringLiteral("window.visited")).toInt(), 1);

    // A reset returns to tab 0 and clears the flag; revisiting reloads the same view, so the
    // marker disappears once the new page defines statisticUrl.
    page->resetTabs();
    QCOMPARE(tabs()->currentIndex(), 0);
    QVERIFY(!page->statisticsLoaded);
    tabs()->setCurrentIndex(1);
    QVERIFY(page->statisticsLoaded);
    QTRY_VERIFY(js(view, QStringLiteral("typeof window.visited")).toString() == QStringLiteral("undefined")
                && js(view, QStringLiteral("typeof statisticUrl")).toString() == QStringLiteral("string"));
    page->resetTabs();
}

void TestShouYe::addressValuesArePercentEncodedAndNeverLogged()
{
    User *user = fixture->user();
    // Account and password hold backslashes, quotes, a closing script tag, ampersand keys, space,
    // Chinese text, percent, plus and hash; all must round-trip through percent encoding as
    // exactly two query items.
    const QString account = QStringLiteral("a\\b\"c'</script>&userid=x 学");
    const QString password = QStringLiteral("p\\w#&userpwd=z%41+");
    const QString oldAccount = user->account();
    const QString oldPassword = user->password();
    user->setAccount(account);
    user->setPassword(password);

    capturedMessages.clear();
    // The previous handler is restored once the address has been read.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    page->loadStatistics();
    QWebView *view = statisticsView();
    QTRY_COMPARE(js(view, QStringLiteral("typeof statisticUrl")).toString(), QStringLiteral("string"));
    const QString url = js(view, QStringLiteral("statisticUrl")).toString();
    qInstallMessageHandler(previous);
    user->setAccount(oldAccount);
    user->setPassword(oldPassword);

    QCOMPARE(url, AppConst::trainStatisticUrl(account, password));
    // The host comes from the configured closed port.
    QVERIFY(url.startsWith(QStringLiteral("http://127.0.0.1:1/ZidudUzuDede/UserInfo/trainStatistic.html?userid=")));
    const QUrlQuery query(QUrl(url, QUrl::StrictMode));
    QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
    QCOMPARE(query.queryItemValue(QStringLiteral("userid"), QUrl::FullyDecoded), account);
    QCOMPARE(query.queryItemValue(QStringLiteral("userpwd"), QUrl::FullyDecoded), password);
    // No logged message may hold the password's start or the name of its query key.
    for (const QString &message : qAsConst(capturedMessages)) {
        QVERIFY2(!message.contains(QStringLiteral("p\\w")) && !message.contains(QStringLiteral("userpwd")),
                 qPrintable(message));
    }
    page->resetTabs();
}

void TestShouYe::failedLoadShowsTheErrorPageAndRetries()
{
    capturedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    page->loadStatistics();
    QWebView *view = statisticsView();
    // The first page is the connecting page, with no error text yet.
    QTRY_COMPARE(js(view, QStringLiteral("typeof retry")).toString(), QStringLiteral("function"));
    QVERIFY(!pageShows(view, QStringLiteral("网络异常")));

    // The retry link: the server cannot be reached, so the error page comes.
    js(view, QStringLiteral("retry()"));
    QTRY_VERIFY(pageShows(view, QStringLiteral("网络异常，无法获取训练数据！")));
    // A marker on the window, to tell the automatic reload from the same page.
    js(view, QStringLiteral("window.seen = 1"));

    // Left alone, the error page tries again by itself after five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(js(view, QStringLiteral("typeof window.seen")).toString() == QStringLiteral("undefined")
                                 && pageShows(view, QStringLiteral("网络异常，无法获取训练数据！")),
                             20000);
    qInstallMessageHandler(previous);
    // No logged message may carry the fixture's password.
    for (const QString &message : qAsConst(capturedMessages))
        QVERIFY2(!message.contains(TrainingFixture::password), qPrintable(message));
    page->resetTabs();
}

QTEST_MAIN(TestShouYe)
#include "tst_shouye.moc"
