/*
 * Widget tests for the upload-and-update page and the rule that gates its upload button. Helpers
 * in the anonymous namespace write training records through TrainingFixture for whole exercises
 * and for level tests. Each test then builds an UpDownDataWidget, calls refresh and reads three of
 * its parts, found by object name, to see whether the page lets the upload go ahead. The gate
 * looks at AppConst::currentUser, so makeTrainee must run before records are added and before the
 * page refreshes. Later tests drive the page inside a MainWindow and answer the upload dialogs
 * through the prompter from WindowTest.
 */
#include "AppConst.h"
#include "CheckUpdateWindow.h"
#include "DbConn.h"
#include "LocalWebView.h"
#include "MainWindow.h"
#include "PushButton3.h"
#include "SecretSqlDriver.h"
#include "TextLabel.h"
#include "TrainHistoryService.h"
#include "TrainItem.h"
#include "TrainItemService.h"
#include "TrainingFixture.h"
#include "UpDownDataWidget.h"
#include "User.h"
#include "UserService.h"
#include "WindowTest.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QtTest>

#include <memory>

namespace {

// Status text the gate shows when the upload is blocked; readyText below is the one it shows when
// the upload may go ahead.
const QString blockedText = QStringLiteral("您尚未完成必要的训练和测试，还不能上传更新！");
const QString readyText = QStringLiteral("您已经按课程要求完成各项训练和测试，可以上传成绩并更新课件了！");

// Counts the courses under an exercise, looked up by name, or returns 0 when no exercise has that
// name.
int courseCount(const QString &exercise)
{
    TrainItemService items;
    std::unique_ptr<TrainItem> item(items.getByName(exercise));
    if (!item)
        return 0;
    // getChildren hands back owned pointers, so they are deleted once counted.
    const QList<TrainItem *> courses = items.getChildren(item->id());
    const int count = courses.size();
    qDeleteAll(courses);
    return count;
}

// One record on each course of the exercise, the last `skip` courses left
// out. Scores vary: every record counts, whatever it says.
void trainCourses(int uid, const QString &exercise, int skip = 0)
{
    const int count = courseCount(exercise);
    // With `skip` equal to or above the count, no course would be recorded at all; for example, a
    // 3-course exercise with skip 1 records courses 0 and 1.
    QVERIFY2(count > skip, qPrintable(exercise));
    const QStringList scores = {QStringLiteral("2分钟"), QStringLiteral("未通过"), QStringLiteral("5×5")};
    for (int i = 0; i < count - skip; ++i) {
        QVERIFY(TrainingFixture::addHistory(uid, TrainingFixture::courseId(exercise, i),
                                            QStringLiteral("2015-03-0%1 10:00:00").arg(i % 9 + 1),
                                            scores.at(i % scores.size()))
                > 0);
    }
}

// Level tests spread over the level-test courses.
void takeLevelTests(int uid, int count)
{
    // Level-test records go round these courses: with 2 courses, 5 tests land on courses 0, 1, 0,
    // 1, 0.
    const int courses = courseCount(QStringLiteral("水平测试"));
    QVERIFY(courses > 0);
    for (int i = 0; i < count; ++i) {
        QVERIFY(TrainingFixture::addHistory(uid, TrainingFixture::courseId(QStringLiteral("水平测试"), i % courses),
                                            QStringLiteral("2015-04-01 09:%1:00").arg(i, 2, 10, QLatin1Char('0')),
                                            i % 2 ? QStringLiteral("0% | 0%") : QStringLiteral("80% | 61%"))
                > 0);
    }
}

} // namespace

class TestUpDownData : public WindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void initialLook();
    void gate_data();
    void gate();
    void gateCountsWithoutReadingTheRecords();
    void withoutTrainee_data();
    void withoutTrainee();
    void refreshBeforeBuildRunsWhenBuilt();
    void refreshAccountInfoRerunsTheGate();
    void explanation();
    void uploadOpensTheUploadCheck();

private:
    // Pointers to the page's status label, requirement label and upload button; each is null until
    // the page has built its centre widget.
    struct Page
    {
        TextLabel *status = nullptr;
        TextLabel *requirement = nullptr;
        PushButton3 *button = nullptr;
    };
    static Page parts(const QWidget &page);
    void makeTrainee();

    std::unique_ptr<User> m_user;
};

void TestUpDownData::init()
{
    WindowTest::init();
}

void TestUpDownData::cleanup()
{
    WindowTest::cleanup();
    m_user.reset();
}

TestUpDownData::Page TestUpDownData::parts(const QWidget &page)
{
    Page p;
    p.status = page.findChild<TextLabel *>(QStringLiteral("statusLabel"));
    p.requirement = page.findChild<TextLabel *>(QStringLiteral("requirementLabel"));
    p.button = page.findChild<PushButton3 *>(QStringLiteral("uploadButton"));
    return p;
}

void TestUpDownData::makeTrainee()
{
    // The name and password are checked again in uploadOpensTheUploadCheck, where they reach the
    // upload window.
    const int uid = TrainingFixture::addUser(QStringLiteral("trainee1"), QStringLiteral("secret1"));
    QVERIFY(uid > 0);
    m_user.reset(UserService().getUserById(uid));
    QVERIFY(m_user);
    // The page reads the trainee from this global; m_user keeps ownership.
    AppConst::currentUser = m_user.get();
}

void TestUpDownData::initialLook()
{
    UpDownDataWidget page;
    page.createCenterWidget();
    const Page p = parts(page);
    QVERIFY(p.status && p.requirement && p.button);
    QCOMPARE(p.status->text(), readyText);
    QVERIFY(p.button->isEnabled());
    QVERIFY(!p.requirement->isHidden());
    QCOMPARE(p.requirement->text(), UpDownDataWidget::initialRequirement());
    QCOMPARE(p.button->text(), QStringLiteral("上传更新"));
}

// Each row lists exercises recorded in full, exercises recorded with their last course left out, a
// number of level tests, whether the records go to a second user, and the requirement the page
// must then show.
void TestUpDownData::gate_data()
{
    QTest::addColumn<QStringList>("complete");
    QTest::addColumn<QStringList>("shortOfOne");
    QTest::addColumn<int>("levelTests");
    QTest::addColumn<bool>("someoneElse");
    // Empty: the upload may go ahead.
    QTest::addColumn<QString>("requirement");

    const QStringList required = {"视幅扩展", "焦点移动", "速读实战"};
    QTest::newRow("new trainee") << QStringList() << QStringList() << 0 << false
                                 << UpDownDataWidget::exerciseRequirement("视幅扩展");
    QTest::newRow("level tests alone") << QStringList() << QStringList() << 5 << false
                                       << UpDownDataWidget::exerciseRequirement("视幅扩展");
    QTest::newRow("four level tests") << required << QStringList() << 4 << false
                                      << UpDownDataWidget::levelTestRequirement();
    QTest::newRow("five level tests") << required << QStringList() << 5 << false << QString();
    QTest::newRow("auxiliaries count for nothing")
        << QStringList{"消除音读", "整体感知"} << QStringList() << 5 << false
        << UpDownDataWidget::exerciseRequirement("视幅扩展");
    QTest::newRow("first incomplete named")
        << QStringList{"视幅扩展"} << QStringList{"焦点移动", "速读实战"} << 5 << false
        << UpDownDataWidget::exerciseRequirement("焦点移动");
    QTest::newRow("last course missing")
        << QStringList{"视幅扩展", "焦点移动"} << QStringList{"速读实战"} << 5 << false
        << UpDownDataWidget::exerciseRequirement("速读实战");
    QTest::newRow("another trainee's records")
        << required << QStringList() << 5 << true << UpDownDataWidget::exerciseRequirement("视幅扩展");
}

void TestUpDownData::gate()
{
    QFETCH(QStringList, complete);
    QFETCH(QStringList, shortOfOne);
    QFETCH(int, levelTests);
    QFETCH(bool, someoneElse);
    QFETCH(QString, requirement);

    makeTrainee();
    // addUser is called without a password here; the records then belong to that user, not to
    // AppConst::currentUser.
    const int uid = someoneElse ? TrainingFixture::addUser(QStringLiteral("trainee2")) : m_user->id();
    for (const QString &exercise : complete)
        trainCourses(uid, exercise);
    for (const QString &exercise : shortOfOne)
        trainCourses(uid, exercise, 1);
    takeLevelTests(uid, levelTests);

    UpDownDataWidget page;
    page.createCenterWidget();
    page.refresh();
    const Page p = parts(page);
    // An empty requirement means the upload is allowed: green text, button enabled and requirement
    // label hidden; any other row must show red text, a disabled button and exactly that
    // requirement.
    if (requirement.isEmpty()) {
        QCOMPARE(p.status->text(), readyText);
        QCOMPARE(p.status->styleSheet(), QStringLiteral("color:#3a9801"));
        QVERIFY(p.button->isEnabled());
        QVERIFY(p.requirement->isHidden());
    } else {
        QCOMPARE(p.status->text(), blockedText);
        QCOMPARE(p.status->styleSheet(), QStringLiteral("color:#ff0000"));
        QVERIFY(!p.button->isEnabled());
        QVERIFY(!p.requirement->isHidden());
        QCOMPARE(p.requirement->text(), requirement);
    }
}

// Checks that the gate's cost does not grow with the number of records: the rows the SQL driver
// returns for one refresh must stay the same after 2000 more records.
void TestUpDownData::gateCountsWithoutReadingTheRecords()
{
    makeTrainee();
    for (const QString &exercise : {QStringLiteral("视幅扩展"), QStringLiteral("焦点移动"), QStringLiteral("速读实战")})
        trainCourses(m_user->id(), exercise);
    takeLevelTests(m_user->id(), 5);
    UpDownDataWidget page;
    page.createCenterWidget();
    // rowsReturned is a running total, so each refresh is measured as the difference across it.
    quint64 before = SecretSqlDriver::rowsReturned();
    page.refresh();
    const quint64 rowsOfAGate = SecretSqlDriver::rowsReturned() - before;

    // Years on the first course: read one by one, they would cost the page
    // a row each.
    QSqlDatabase db = DbConn::connectionForThread();
    // The 2000 inserts go in one transaction and are committed before the second refresh reads
    // them.
    QVERIFY(db.transaction());
    const int course = TrainingFixture::courseId(QStringLiteral("视幅扩展"), 0);
    for (int i = 0; i < 2000; ++i)
        QVERIFY(TrainingFixture::addHistory(m_user->id(), course, QStringLiteral("2015-06-01 10:00:00"),
                                            QStringLiteral("2分钟")) > 0);
    QVERIFY(db.commit());
    before = SecretSqlDriver::rowsReturned();
    page.refresh();
    const quint64 rowsNow = SecretSqlDriver::rowsReturned() - before;
    // The failure message prints both counts, for example "2003 after 3".
    QVERIFY2(rowsNow == rowsOfAGate, qPrintable(QStringLiteral("%1 after %2").arg(rowsNow).arg(rowsOfAGate)));
    QCOMPARE(parts(page).status->text(), readyText);
}

void TestUpDownData::withoutTrainee_data()
{
    QTest::addColumn<bool>("defaultUser");
    QTest::newRow("no user") << false;
    QTest::newRow("default user before login") << true;
}

// Both a null current user and a default-constructed User must block the upload and keep the
// initial requirement text.
void TestUpDownData::withoutTrainee()
{
    QFETCH(bool, defaultUser);
    User nobody;
    // The User on the stack outlives the page, which is destroyed first at the end of the test.
    AppConst::currentUser = defaultUser ? &nobody : nullptr;
    UpDownDataWidget page;
    page.createCenterWidget();
    page.refresh();
    const Page p = parts(page);
    QCOMPARE(p.status->text(), blockedText);
    QVERIFY(!p.button->isEnabled());
    QCOMPARE(p.requirement->text(), UpDownDataWidget::initialRequirement());
    // A click that slipped through opens nothing for nobody.
    p.button->setEnabled(true);
    page.handleUploadData();
    // execCount stays 0: handleUploadData opens no dialog while there is no trainee.
    QCOMPARE(m_prompter->execCount(), 0);
}

void TestUpDownData::refreshBeforeBuildRunsWhenBuilt()
{
    makeTrainee();
    UpDownDataWidget page;
    // A refresh before the page is built finds no parts to update, and processing events does not
    // build them either.
    page.refresh();
    QCoreApplication::processEvents();
    QVERIFY(!parts(page).status);
    // The page builds itself when first shown.
    page.show();
    QVERIFY(parts(page).status);
    const Page p = parts(page);
    // The result of the gate shows once the page is built: a new trainee with no records sees the
    // first required exercise named.
    QCOMPARE(p.status->text(), blockedText);
    QCOMPARE(p.requirement->text(), UpDownDataWidget::exerciseRequirement("视幅扩展"));
    QVERIFY(!p.button->isEnabled());
}

// Runs the gate through MainWindow::refreshAccountInfo, first before the page is built and then
// again after the records are gone.
void TestUpDownData::refreshAccountInfoRerunsTheGate()
{
    makeTrainee();
    for (const char *exercise : {"视幅扩展", "焦点移动", "速读实战"})
        trainCourses(m_user->id(), QString::fromUtf8(exercise));
    takeLevelTests(m_user->id(), 5);

    // QPointer so the window can be deleted explicitly at the end; AppConst::mainWindow is given
    // the same window.
    QPointer<MainWindow> window = new MainWindow;
    AppConst::mainWindow = window;
    QCoreApplication::processEvents();
    auto *page = window->findChild<UpDownDataWidget *>(QStringLiteral("scgx"));
    QVERIFY(page);
    // Refreshed before the trainee first opens the page, which builds it.
    window->refreshAccountInfo();
    // Still no button: refreshAccountInfo alone does not build the page.
    QVERIFY(!parts(*page).button);
    window->show();
    // Turning to page "7" shows the upload page, which builds it and applies the gate, here open
    // because all records are in place.
    window->turnPage(QStringLiteral("7"));
    QVERIFY(parts(*page).button);
    QVERIFY(parts(*page).button->isEnabled());

    // What a finished upload leaves: no local history, then the refresh.
    QVERIFY(TrainHistoryService().deleteUserHistories());
    window->refreshAccountInfo();
    QVERIFY(!parts(*page).button->isEnabled());
    QCOMPARE(parts(*page).requirement->text(), UpDownDataWidget::exerciseRequirement("视幅扩展"));
    delete window;
}

// Checks the explanation document the page loads into its descriptionView, and that each picture
// it refers to exists in the resources.
void TestUpDownData::explanation()
{
    UpDownDataWidget page;
    page.createCenterWidget();
    auto *view = page.findChild<LocalWebView *>(QStringLiteral("descriptionView"));
    QVERIFY(view);
    const QString document = view->document();
    QVERIFY(document.contains(QStringLiteral("<h2>上传更新说明</h2>")));
    QVERIFY(document.contains(QStringLiteral("速读训练中的“消除音读” 和“整体感知”是速读记忆的基础辅助训练，不做为级别升降考核依据，"
                                             "若您已经掌握，可跳过该项训练。")));
    QVERIFY(document.contains(QStringLiteral("“视幅扩展”、“焦点移动”和“速读实战”项目中的每个训练必须完成1次，"
                                             "且至少有5次“速读训练－水平测试”成绩后，可以“上传更新”，"
                                             "以获取下一阶段训练材料并获得相应的训练级别提升！")));
    QVERIFY(document.contains(QStringLiteral("慧眸达专家分析配课系统")));
    QVERIFY(document.contains(QStringLiteral("慧眸达速读记忆培训专家分析配课系统")));
    // The page names its pictures relative to "qrc:/"; each must be there.
    const QRegularExpression picture(QStringLiteral("src=\"([^\"]+)\""));
    int seen = 0;
    // seen counts matches as the loop goes, so the check after it fails if the document has no
    // picture at all.
    for (auto match = picture.globalMatch(document); match.hasNext(); ++seen) {
        const QString name = match.next().captured(1);
        QVERIFY2(QFile::exists(QStringLiteral(":/") + name), qPrintable(name));
    }
    QVERIFY(seen >= 1);
    // Both pictures are checked by their exact pixel size, so a swapped or changed resource fails
    // here.
    QCOMPARE(QImage(QStringLiteral(":/downData/html/image001")).size(), QSize(150, 119));
    QCOMPARE(QImage(QStringLiteral(":/downData/info")).size(), QSize(189, 150));
}

// Clicking upload must open the network settings dialog first and create a CheckUpdateWindow in
// upload mode with the trainee's credentials and the main window as parent.
void TestUpDownData::uploadOpensTheUploadCheck()
{
    makeTrainee();
    QPointer<MainWindow> window = new MainWindow;
    AppConst::mainWindow = window;
    QString firstDialog;
    QPointer<CheckUpdateWindow> check;
    // The answer runs for each exec'd dialog: it records the dialog's class name, finds the
    // CheckUpdateWindow among the top-level widgets, and rejects the dialog.
    m_prompter->answerExec([&](QDialog *dialog) {
        firstDialog = QString::fromLatin1(dialog->metaObject()->className());
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *c = qobject_cast<CheckUpdateWindow *>(w))
                check = c;
        }
        return int(QDialog::Rejected);
    });
    UpDownDataWidget page;
    page.createCenterWidget();
    parts(page).button->click();
    // The network settings come first; cancelled, the window goes away.
    QCOMPARE(m_prompter->execCount(), 1);
    QCOMPARE(firstDialog, QStringLiteral("NetConfig"));
    // The check window exists by the time the first dialog runs, since the answer found it among
    // the top-level widgets.
    QVERIFY(check);
    QCOMPARE(check->userid, QStringLiteral("trainee1"));
    QCOMPARE(check->userpwd, QStringLiteral("secret1"));
    QVERIFY(check->uploadMode);
    QCOMPARE(check->parentWidget(), window.data());
    // Rejecting the network settings leaves the check window deleted later; flushing deferred
    // deletes must clear the QPointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!check);
    delete window;
}

QTEST_MAIN(TestUpDownData)
#include "tst_updowndata.moc"
