/*
 * Tests ChangeAccountDetailWindow against a local TestWebService whose data folder WebTestData
 * writes per test. The window's static helpers (maskSecret, readCity, cityText, readOtherInfo,
 * otherInfoText) and combo lists are checked directly with data rows. The two flows,
 * startPasswordProtection and startAccountOtherInfo, are driven live: each test sets the
 * prompter's exec answer, then runScript reaches widgets by object name while the dialog is up.
 * Afterwards the prompter's texts and the service's recorded calls are compared. init must finish
 * before any window is made, because the window reads AppConst::currentUser, which init points at
 * a local user matching the service's "trial" account.
 */
#include "AppConst.h"
#include "ChangeAccountDetailWindow.h"
#include "TestWebService.h"
#include "TextLabel.h"
#include "TrainingFixture.h"
#include "User.h"
#include "UserService.h"
#include "WaitingWindow.h"
#include "WebTestData.h"
#include "WindowTest.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Window = ChangeAccountDetailWindow;

// Searches all descendants by objectName. The result is null when no child has that name and type,
// which is why script steps that can run before a row exists check for null first.
template <typename T>
T *child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QString::fromLatin1(name));
}

// Sums the per-channel RGB distance. For example, grey (200,200,200) on white gives 55*3 = 165 >
// 90 and counts as ink, while (230,230,230) gives 75 and does not.
bool standsOut(const QColor &c, const QColor &background)
{
    return qAbs(c.red() - background.red()) + qAbs(c.green() - background.green())
               + qAbs(c.blue() - background.blue())
           > 90;
}

// The first and last column of an image area that hold text: pixels
// standing out from the background, but not down most of the area's height
// as a frame's side does. {-1, -1} when there are none.
QPair<int, int> inkedColumns(const QImage &image, const QRect &area, const QColor &background)
{
    QPair<int, int> columns{-1, -1};
    for (int x = area.left(); x <= area.right(); ++x) {
        int inked = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            inked += standsOut(image.pixelColor(x, y), background) ? 1 : 0;
        // Skips blank columns and near-solid ones. For an area 20 px high, a column with 16 inked
        // pixels gives 64 > 60 and is treated as a frame side, while 15 gives 60 and is kept.
        if (inked == 0 || inked * 4 > area.height() * 3)
            continue;
        if (columns.first < 0)
            columns.first = x;
        columns.second = x;
    }
    return columns;
}

QString stored(std::optional<QString> value)
{
    return value ? *value : QStringLiteral("<none>");
}

} // namespace

class TestChangeAccountDetailWindow : public WindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mask_data();
    void mask();
    void city_data();
    void city();
    void otherInfoWritten();
    void otherInfo_data();
    void otherInfo();
    void freshForm();
    void loginPlaceholderShowsWhole_data();
    void loginPlaceholderShowsWhole();
    void securityQuestion();
    void profileWithRefusedSubmission();
    void cancelledSettingsLeaveNoTrace();
    void refusedReadIsNeverShown();

private:
    // Runs steps from a timer while the window's own modal loop runs; each
    // step returns true when done. The window is closed after ten seconds
    // so that a stuck script fails instead of hanging.
    void runScript(QPointer<Window> window, QList<std::function<bool(Window *)>> steps);

    // One temporary root shared by all tests; init gives each test function and data row its own
    // subfolder under it.
    QTemporaryDir m_data;
    std::unique_ptr<TestWebService> m_service;
    // Owns the local user for the current test; AppConst::currentUser holds a raw pointer into it.
    std::unique_ptr<User> m_user;
};

void TestChangeAccountDetailWindow::init()
{
    WindowTest::init();
    QJsonObject trial = WebTestData::account(QStringLiteral("trial"), QStringLiteral("trial123"), 1, false);
    // The stored question and answer contain markup, so securityQuestion can check that the labels
    // show them as plain text.
    trial.insert(QStringLiteral("question"), QStringLiteral("<b>小学</b>"));
    trial.insert(QStringLiteral("answer"), QStringLiteral("<b>"));
    trial.insert(QStringLiteral("nameCN"), QStringLiteral("张三"));
    trial.insert(QStringLiteral("email"), QStringLiteral("z@example.com"));
    // Stored in province*city form, which readCity splits into the province combo and the city
    // edit.
    trial.insert(QStringLiteral("city"), QStringLiteral("浙江*杭州"));
    trial.insert(QStringLiteral("wantSpeed"), QStringLiteral("5000字"));
    trial.insert(QStringLiteral("myObject"), QStringLiteral("读得更快"));
    // Five labelled CRLF lines, which the profile page splits into fields. The job value is not an
    // entry of Window::jobs, and the profile test expects the job combo to stay at "学生".
    trial.insert(QStringLiteral("otherInfo"),
                 QStringLiteral("QQ：12345\r\n通讯地址：北京市\r\n联系电话：010\r\n文化背景：本科\r\n职业：无此职业"));
    QVERIFY(m_data.isValid());
    // The folder name joins the test function and data tag, so each row starts the service on
    // fresh files.
    const QString dir = m_data.path() + QStringLiteral("/") + QString::fromLatin1(QTest::currentTestFunction())
                        + QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(WebTestData::write(dir, WebTestData::threeCoursewares(), {trial}));
    m_service = std::make_unique<TestWebService>(dir);
    QVERIFY(m_service->start());
    // Adds a local user with the same id and password as the service account; the test stops
    // unless an id above zero comes back.
    const int id = TrainingFixture::addUser(QStringLiteral("trial"), QStringLiteral("trial123"));
    QVERIFY(id > 0);
    m_user.reset(UserService().getUserById(id));
    AppConst::currentUser = m_user.get();
}

void TestChangeAccountDetailWindow::cleanup()
{
    // The service is stopped first. The user is released last, so currentUser still points at a
    // live object while the base cleanup runs.
    m_service.reset();
    WindowTest::cleanup();
    m_user.reset();
}

// Steps run in order on a 10 ms timer. A step returning false is retried on the next tick, and
// several steps can finish within one tick. The lambda captures locals by reference, which is
// valid because QTRY below keeps this function's frame alive while it processes events.
void TestChangeAccountDetailWindow::runScript(QPointer<Window> window, QList<std::function<bool(Window *)>> steps)
{
    QTimer timer;
    QElapsedTimer clock;
    clock.start();
    connect(&timer, &QTimer::timeout, [&] {
        // Ticks before the window is shown, or after it is hidden, do nothing, so steps only run
        // while the dialog is up.
        if (!window || !window->isVisible())
            return;
        if (clock.elapsed() > 10000) {
            window->close();
            return;
        }
        // Rechecks the QPointer on each pass, so the loop stops if a step's close leads to the
        // window being deleted.
        while (!steps.isEmpty() && window && steps.first()(window))
            steps.removeFirst();
    });
    timer.start(10);
    // Waits up to 15 s, longer than the 10 s forced close, so a stuck script still reaches the
    // steps check below.
    QTRY_VERIFY_WITH_TIMEOUT(!window, 15000);
    QVERIFY2(steps.isEmpty(), "the script did not finish");
}

// Expected masks keep the first character, keep the last only when the text has three or more
// characters, and always put seven asterisks between them, e.g. "ab" gives "a*******".
void TestChangeAccountDetailWindow::mask_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    QTest::newRow("empty") << "" << "*******";
    QTest::newRow("one") << "a" << "a*******";
    QTest::newRow("two") << "ab" << "a*******";
    QTest::newRow("three") << "abc" << "a*******c";
    QTest::newRow("chinese") << "我的小学" << "我*******学";
}

void TestChangeAccountDetailWindow::mask()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(Window::maskSecret(text), masked);
}

// readCity splits at the first '*'. The city is the text up to a second '*', e.g. "浙江*杭*州" gives
// "杭". With no star the city is absent, while "*" alone gives an empty but present city.
void TestChangeAccountDetailWindow::city_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::newRow("both") << "浙江*杭州" << "浙江" << "杭州";
    QTest::newRow("no star") << "北京" << "北京" << "<none>";
    QTest::newRow("star alone") << "*" << "" << "";
    QTest::newRow("star inside the city") << "浙江*杭*州" << "浙江" << "杭";
    QTest::newRow("empty") << "" << "" << "<none>";
}

void TestChangeAccountDetailWindow::city()
{
    QFETCH(QString, text);
    QFETCH(QString, province);
    QFETCH(QString, city);
    const auto read = Window::readCity(text);
    QCOMPARE(read.first, province);
    QCOMPARE(stored(read.second), city);
    // cityText joins province and city with '*', giving back the stored form for the two-part
    // case.
    QCOMPARE(Window::cityText(QStringLiteral("浙江"), QStringLiteral("杭州")), QStringLiteral("浙江*杭州"));
}

void TestChangeAccountDetailWindow::otherInfoWritten()
{
    // Five labels with full-width colons joined by CRLF, with no line break after the last one.
    QCOMPARE(Window::otherInfoText(QStringLiteral("12345"), QStringLiteral("北京市"), QStringLiteral("010"),
                                   QStringLiteral("本科"), QStringLiteral("学生")),
             QStringLiteral("QQ：12345\r\n通讯地址：北京市\r\n联系电话：010\r\n文化背景：本科\r\n职业：学生"));
}

// Rows expect readOtherInfo to take up to five CRLF lines by position, ignoring the labels, with a
// bare LF kept inside a value. Each value is the text after the first full-width colon up to any
// second one, e.g. "QQ：1：2" gives "1". A line without that colon, or a missing line, gives an
// absent value.
void TestChangeAccountDetailWindow::otherInfo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("values");
    const QString none = QStringLiteral("<none>");
    QTest::newRow("five lines") << "QQ：1\r\n通讯地址：北京市\n海淀\r\n联系电话：010\r\n文化背景：本科\r\n职业：学生"
                                << QStringList{"1", "北京市\n海淀", "010", "本科", "学生"};
    QTest::newRow("colon inside a value") << "QQ：1：2" << QStringList{"1", none, none, none, none};
    QTest::newRow("other label") << "ABC：x\r\n地址" << QStringList{"x", none, none, none, none};
    QTest::newRow("empty value") << "QQ：\r\n\r\n联系电话：9" << QStringList{"", none, "9", none, none};
    QTest::newRow("sixth line ignored") << "a：1\r\nb：2\r\nc：3\r\nd：4\r\ne：5\r\nf：6"
                                        << QStringList{"1", "2", "3", "4", "5"};
    // Only the full-width colon separates a label from its value, so an ASCII colon leaves all
    // five values absent.
    QTest::newRow("ascii colon is no colon") << "QQ:1" << QStringList{none, none, none, none, none};
}

void TestChangeAccountDetailWindow::otherInfo()
{
    QFETCH(QString, text);
    QFETCH(QStringList, values);
    const auto read = Window::readOtherInfo(text);
    QStringList got;
    for (const auto &value : read)
        got << stored(value);
    QCOMPARE(got, values);
}

void TestChangeAccountDetailWindow::freshForm()
{
    Window window;
    // Pairs each combo's object name with the static list it must show, in the same order.
    const struct
    {
        const char *name;
        QStringList entries;
    } lists[] = {{"provinceCombo", Window::provinces},
                 {"speedCombo", Window::speeds},
                 {"educationCombo", Window::educations},
                 {"jobCombo", Window::jobs}};
    QCOMPARE(Window::provinces.size(), 33);
    QCOMPARE(Window::speeds.size(), 5);
    QCOMPARE(Window::educations.size(), 16);
    QCOMPARE(Window::jobs.size(), 12);
    QCOMPARE(Window::provinces.mid(30), (QStringList{"浙江", "港澳台", "国外"}));
    QCOMPARE(Window::educations.last(), QStringLiteral("其它"));
    // Every combo must be read-only, list its entries in order with item data equal to the text,
    // and start at index 0.
    for (const auto &list : lists) {
        auto *combo = child<QComboBox>(&window, list.name);
        QVERIFY(!combo->isEditable());
        QCOMPARE(combo->count(), list.entries.size());
        QCOMPARE(combo->currentIndex(), 0);
        for (int i = 0; i < combo->count(); ++i) {
            QCOMPARE(combo->itemText(i), list.entries.at(i));
            QCOMPARE(combo->itemData(i).toString(), list.entries.at(i));
        }
    }
    QCOMPARE(child<QComboBox>(&window, "provinceCombo")->currentText(), QStringLiteral("安徽"));
    QCOMPARE(child<QComboBox>(&window, "jobCombo")->currentText(), QStringLiteral("学生"));
    QCOMPARE(child<TextLabel>(&window, "oldQuestionLabel")->text(), QStringLiteral("原密保问题："));
    QCOMPARE(child<TextLabel>(&window, "oldAnswerLabel")->text(), QStringLiteral("原密保答案："));
    QCOMPARE(child<QComboBox>(&window, "provinceCombo")->width(), 80);
    // The login row is on no page until a start function places it.
    QVERIFY(!child<QLineEdit>(&window, "loginPasswordEdit"));
}

void TestChangeAccountDetailWindow::loginPlaceholderShowsWhole_data()
{
    QTest::addColumn<bool>("question");
    QTest::newRow("security question") << true;
    QTest::newRow("account profile") << false;
}

// Checks, for both start functions, that the login edit's placeholder is not clipped. The empty
// edit is grabbed and the span of its ink inside a 2 px inset is measured. That span is compared
// with the font's advance for the whole text, allowing 4 px for side bearings. The edit must also
// lie entirely inside the window.
void TestChangeAccountDetailWindow::loginPlaceholderShowsWhole()
{
    QFETCH(bool, question);
    m_prompter->answerExec(QDialog::Accepted);
    QPointer<Window> window = new Window;
    if (question)
        window->startPasswordProtection();
    else
        window->startAccountOtherInfo();
    // Different impossible starting values, so that if the step never runs, wholeWidth > 100
    // fails.
    int shownWidth = -1;
    int wholeWidth = -2;
    bool insideWindow = false;
    QString placeholder;
    runScript(window, {[&](Window *w) {
        auto *login = child<QLineEdit>(w, "loginPasswordEdit");
        // Retries on later ticks until the login row exists and is shown.
        if (!login || !login->isVisible())
            return false;
        placeholder = login->placeholderText();
        // The edit as it shows, empty: the placeholder in its colour.
        const QImage shown = login->grab().toImage();
        const QRect inside = login->rect().adjusted(2, 2, -2, -2);
        const QColor background = shown.pixelColor(inside.left(), inside.center().y());
        const auto columns = inkedColumns(shown, inside, background);
        // Inclusive span: ink from column 10 to column 180 gives 171 px.
        shownWidth = columns.second - columns.first + 1;
        // What the whole text takes in the edit's font: its glyphs' ink
        // spans that but for their side bearings.
        wholeWidth = login->fontMetrics().horizontalAdvance(placeholder);
        // mapTo gives the edit's top-left in window coordinates, so the whole edit rectangle must
        // lie within the window.
        insideWindow = w->rect().contains(QRect(login->mapTo(w, QPoint(0, 0)), login->size()));
        w->close();
        return true;
    }});
    QCOMPARE(placeholder, QStringLiteral("请输入登录密码，以验证操作"));
    // Keeps a near-zero measurement from making the width check below pass trivially.
    QVERIFY2(wholeWidth > 100, qPrintable(QString::number(wholeWidth)));
    // Every character shows: the inked width is the whole text's.
    QVERIFY2(shownWidth >= wholeWidth - 4,
             qPrintable(QStringLiteral("shown %1 px of %2").arg(shownWidth).arg(wholeWidth)));
    QVERIFY(insideWindow);
}

// The script submits four times. The first has a password with a leading space, which is wrong and
// so is not trimmed. The second has a blank password. The third has a blank new question. The last
// has a question with surrounding spaces and a blank answer. Only the last is accepted, and only
// that one reaches the service.
void TestChangeAccountDetailWindow::securityQuestion()
{
    m_prompter->answerExec(QDialog::Accepted);
    QPointer<Window> window = new Window;
    window->startPasswordProtection();
    QVERIFY(window->findChild<WaitingWindow *>() == nullptr); // the note's parent is the owner
    QString question, answer;
    bool rowOnQuestionPage = false;
    bool plain = false;
    bool masked = false;
    runScript(window, {[&](Window *w) {
                           question = child<TextLabel>(w, "oldQuestionLabel")->text();
                           answer = child<TextLabel>(w, "oldAnswerLabel")->text();
                           plain = child<TextLabel>(w, "oldAnswerLabel")->textFormat() == Qt::PlainText
                                   && child<TextLabel>(w, "oldQuestionLabel")->textFormat() == Qt::PlainText;
                           auto *login = child<QLineEdit>(w, "loginPasswordEdit");
                           rowOnQuestionPage = child<QWidget>(w, "questionPage")->isAncestorOf(login)
                                               && child<QWidget>(w, "profilePage")->isHidden();
                           masked = login->echoMode() == QLineEdit::Password;
                           // The password with a leading space is expected to be reported as
                           // incorrect, with no service call.
                           login->setText(QStringLiteral(" trial123"));
                           child<QPushButton>(w, "okButton")->click();
                           login->setText(QStringLiteral("   "));
                           child<QPushButton>(w, "okButton")->click();
                           login->setText(QStringLiteral("trial123"));
                           child<QLineEdit>(w, "newQuestionEdit")->setText(QStringLiteral("   "));
                           child<QLineEdit>(w, "newAnswerEdit")->setText(QStringLiteral("答"));
                           child<QPushButton>(w, "okButton")->click();
                           child<QLineEdit>(w, "newQuestionEdit")->setText(QStringLiteral(" 新问题 "));
                           child<QLineEdit>(w, "newAnswerEdit")->setText(QStringLiteral("  "));
                           child<QPushButton>(w, "okButton")->click();
                           return true;
                       }});

    // The stored "<b>小学</b>" keeps its first '<' and last '>' around seven asterisks, and "<b>"
    // masks the same way.
    QCOMPARE(question, QStringLiteral("原密保问题：<*******>"));
    QCOMPARE(answer, QStringLiteral("原密保答案：<*******>"));
    QVERIFY(rowOnQuestionPage);
    QVERIFY(plain);
    QVERIFY(masked);
    QCOMPARE(m_prompter->texts(), (QStringList{QStringLiteral("您输入的登录密码不正确，请重新输入！"),
                                                QStringLiteral("请输入登录密码，以验证您的操作！"),
                                                QStringLiteral("请设置密保问题和答案！"),
                                                QStringLiteral("新的密保问题和答案已经成功设置，请牢记！")}));
    const auto calls = m_service->calls();
    // One read of the account when the flow starts and one submission; the three refused clicks
    // make no calls.
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).operation, QStringLiteral("CheckUserAccountIsExistedToXml"));
    QCOMPARE(calls.at(1).operation, QStringLiteral("SubmitPasswordProtectionToXml"));
    // The submitted question and answer are trimmed: " 新问题 " becomes "新问题" and "  " becomes "".
    const QMap<QString, QString> expected{{"userid", "trial"}, {"userpwd", "trial123"}, {"question", "新问题"},
                                          {"anwser", ""}};
    QCOMPARE(calls.at(1).arguments, expected);
}

// The first step records what the profile shows from the stored account. It then submits a blank
// phone, which must be refused with no call. Next it sets phone 020 and city 宁波 and makes the
// service refuse the next submission once. The second step waits for that refusal, checks the
// typed phone survived, and submits again, which succeeds.
void TestChangeAccountDetailWindow::profileWithRefusedSubmission()
{
    m_prompter->answerExec(QDialog::Accepted);
    QPointer<Window> window = new Window;
    window->startAccountOtherInfo();
    QStringList shown;
    bool rowOnProfilePage = false;
    runScript(window,
              {[&](Window *w) {
                   shown << child<QLineEdit>(w, "nameEdit")->text() << child<QLineEdit>(w, "emailEdit")->text()
                         << child<QComboBox>(w, "provinceCombo")->currentText() << child<QLineEdit>(w, "cityEdit")->text()
                         << child<QComboBox>(w, "speedCombo")->currentText()
                         << child<QPlainTextEdit>(w, "objectiveEdit")->toPlainText()
                         << child<QLineEdit>(w, "qqEdit")->text() << child<QPlainTextEdit>(w, "addressEdit")->toPlainText()
                         << child<QLineEdit>(w, "phoneEdit")->text()
                         << child<QComboBox>(w, "educationCombo")->currentText()
                         << child<QComboBox>(w, "jobCombo")->currentText();
                   auto *login = child<QLineEdit>(w, "loginPasswordEdit");
                   rowOnProfilePage = child<QWidget>(w, "profilePage")->isAncestorOf(login)
                                      && child<QWidget>(w, "questionPage")->isHidden();
                   login->setText(QStringLiteral("trial123"));
                   child<QLineEdit>(w, "phoneEdit")->setText(QStringLiteral("   "));
                   child<QPushButton>(w, "okButton")->click();
                   child<QLineEdit>(w, "phoneEdit")->setText(QStringLiteral("020"));
                   child<QLineEdit>(w, "cityEdit")->setText(QStringLiteral("宁波"));
                   // Only the next call of this operation is refused, so the retry in the second
                   // step goes through.
                   m_service->refuseNext(QStringLiteral("SubmitAccountOtherInfoToXml"), QStringLiteral("<b>稍后再试</b>"));
                   child<QPushButton>(w, "okButton")->click();
                   return true;
               },
               [&](Window *w) {
                   // The refusal: the dialog stays with what was typed; then try again.
                   if (m_prompter->messages().size() < 2)
                       return false;
                   if (child<QLineEdit>(w, "phoneEdit")->text() != QLatin1String("020"))
                       return false;
                   child<QPushButton>(w, "okButton")->click();
                   return true;
               }});

    // The job shows "学生", the first entry, because the stored job is not in the list.
    QCOMPARE(shown, (QStringList{"张三", "z@example.com", "浙江", "杭州", "5000字", "读得更快", "12345", "北京市", "010",
                                 "本科", "学生"}));
    QVERIFY(rowOnProfilePage);
    QCOMPARE(m_prompter->texts(),
             (QStringList{QStringLiteral("您有未填写的帐号信息项，请检查！"), QStringLiteral("<b>稍后再试</b>"),
                          QStringLiteral("您的帐号资料已经成功修改，感谢您的配合！我们将尽可能地为您提供合适的课件资料！")}));
    // The refusal text contains markup and must be shown as plain text.
    QVERIFY(m_prompter->messages().at(1).plainText);
    const auto calls = m_service->calls();
    // The account read, the refused submission and the accepted retry.
    QCOMPARE(calls.size(), 3);
    QCOMPARE(calls.at(2).operation, QStringLiteral("SubmitAccountOtherInfoToXml"));
    const QMap<QString, QString> args = calls.at(2).arguments;
    QCOMPARE(args.value("userpwd"), QStringLiteral("trial123"));
    // The province is unchanged and only the city was edited, joined back as province*city.
    QCOMPARE(args.value("city"), QStringLiteral("浙江*宁波"));
    QCOMPARE(args.value("wantSpeed"), QStringLiteral("5000字"));
    // Rebuilt with the new phone, and the job written as the combo's "学生" rather than the stored
    // value.
    QCOMPARE(args.value("otherInfo"),
             QStringLiteral("QQ：12345\r\n通讯地址：北京市\r\n联系电话：020\r\n文化背景：本科\r\n职业：学生"));
}

// With exec answered Rejected, the password-protection flow must leave no waiting note under the
// owner and never show the window. The window must be destroyed while the owner still lives, with
// no service call and no message.
void TestChangeAccountDetailWindow::cancelledSettingsLeaveNoTrace()
{
    QWidget owner;
    m_prompter->answerExec(QDialog::Rejected);
    QPointer<Window> window = new Window(&owner);
    window->startPasswordProtection();
    QVERIFY(!owner.findChild<WaitingWindow *>());
    QVERIFY(!window->isVisible());
    QTRY_VERIFY(!window);
    QVERIFY(m_service->calls().isEmpty());
    QVERIFY(m_prompter->messages().isEmpty());
}

// The service refuses the account read. A watch timer then checks that the window is destroyed
// within 10 s without ever being visible and that only the refusal text was shown.
void TestChangeAccountDetailWindow::refusedReadIsNeverShown()
{
    m_service->refuseNext(QStringLiteral("CheckUserAccountIsExistedToXml"), QStringLiteral("帐号无效"));
    m_prompter->answerExec(QDialog::Accepted);
    QPointer<Window> window = new Window;
    bool everShown = false;
    QTimer watch;
    // Started before startAccountOtherInfo, so its 5 ms ticks can sample visibility during any
    // event processing that the start does.
    connect(&watch, &QTimer::timeout, [&] { everShown = everShown || (window && window->isVisible()); });
    watch.start(5);
    window->startAccountOtherInfo();
    QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);
    QVERIFY(!everShown);
    QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("帐号无效")});
}

QTEST_MAIN(TestChangeAccountDetailWindow)
#include "tst_changeaccountdetailwindow.moc"
