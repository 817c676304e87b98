/*
 * Qt Test suite for the code-position training window, covering its three courses: number codes,
 * body positions and home positions. The window is driven through a subclass that exposes
 * protected members of the window and its frame. Each test opens a course with the frame's course
 * and start buttons. It then checks the page the window builds, how edits are written back to the
 * stored user, and the exam flow that scores answers and records a result. init gives every test a
 * fresh fixture and a pinned random source, and cleanup tears them down in reverse order. Answers
 * to message boxes are queued on the fixture's prompter before the click that raises them.
 */
#include "AppConst.h"
#include "BaseReadTrainWindow.h"
#include "CodePositionWindow.h"
#include "ExerciseFixture.h"
#include "ImageLabel.h"
#include "NumberCodeBook.h"
#include "PageLayout.h"
#include "PushButton3.h"
#include "PushButton4.h"
#include "RandomSource.h"
#include "TextLabel.h"
#include "TrainHistory.h"
#include "TrainHistoryService.h"
#include "User.h"
#include "UserService.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {

// Separator between items in the stored code lists. The tests split stored strings on it and count
// the items, for example 110 for the number list.
const QChar sep(0x1E);

// The frame's and the window's protected parts, for the tests.
class Window : public CodePositionWindow
{
public:
    using BaseReadTrainWindow::centralArea;
    using BaseReadTrainWindow::closeButton;
    using BaseReadTrainWindow::courseButtons;
    using BaseReadTrainWindow::courseIndex;
    using BaseReadTrainWindow::historyBox;
    using BaseReadTrainWindow::pauseButton;
    using BaseReadTrainWindow::startButton;
    using CodePositionWindow::bodyEditors;
    using CodePositionWindow::bodyRows;
    using CodePositionWindow::codePairs;
    using CodePositionWindow::confirmButton;
    using CodePositionWindow::currentPair;
    using CodePositionWindow::examButton;
    using CodePositionWindow::homeEditors;
    using CodePositionWindow::numberEditors;
    using CodePositionWindow::pageLayout;
    using CodePositionWindow::questionIndex;
    using CodePositionWindow::referenceLabels;

    // Opens the practice page of a course, as the trainee does.
    void practise(int course)
    {
        // While the pause button shows, a session is still going, so it is stopped first.
        // noCurrentUserSavesNothing relies on this when it moves from course 0 to course 2 without
        // stopping in between.
        if (pauseButton->isVisible())
            pauseButton->click();
        // The course is chosen before start is clicked, so start builds the page of the newly
        // chosen course.
        courseButtons.at(course)->click();
        startButton->click();
    }
    // Null until a course has been started; opensIdleWithTheExamButtonAfterTheFramesButtons checks
    // exactly that.
    QWidget *page() const { return pageLayout->page(); }
    template<typename T>
    T *onPage(const QString &name) const
    {
        // Exam widgets are found by object name each time, and the tests look them up again after
        // every answer instead of keeping a pointer. The result is null when there is no page or
        // no child with that name.
        return page() ? page()->findChild<T *>(name) : nullptr;
    }
};

// n stored items: "词k" for every k not in `blank`.
QString storedCodes(int n, const QList<int> &blank = QList<int>())
{
    // Index k maps to a key: 0 to 9 are keys "0" to "9", and 10 to 109 are the two-digit keys "00"
    // to "99". For example, index 26 is key "16" and index 47 is key "37".
    return ExerciseFixture::numberCodesText(n, blank);
}

// Reads the user back from storage by id. Tests compare against this and not against
// fixture->user(), whose in-memory codes may never have been saved.
std::unique_ptr<User> storedUser(int id)
{
    return ExerciseFixture::storedUser(id);
}

// Scores recorded for the given training item; an empty list means no result was recorded.
QStringList scores(int trainItemId)
{
    return ExerciseFixture::scores(trainItemId);
}

int courseId(int course)
{
    return TrainingFixture::courseId(QStringLiteral("编码定位训练"), course);
}

// Returns the widget's grid cell as (column, row), so x is the column. The result stays (-1, -1)
// when the page's layout is not a QGridLayout.
QPoint gridCell(QWidget *page, QWidget *widget)
{
    auto *grid = qobject_cast<QGridLayout *>(page->layout());
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    if (grid)
        grid->getItemPosition(grid->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
    return QPoint(column, row);
}

} // namespace

class TestCodePositionWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensIdleWithTheExamButtonAfterTheFramesButtons();
    void numberPageTabsAndReferenceWords();
    void everyNumberTabReachableOnASmallScreen();
    void numberEditSavesTheWholeList();
    void storedListsOfOtherLengths_data();
    void storedListsOfOtherLengths();
    void numberCodePairsBuildOnce();
    void bodyPageShowsTheFittedFigure();
    void homePageDefaultsThreePerRow();
    void homePageWithTwentySevenCodes();
    void stoppingPractiseAsksNothing();
    void noCurrentUserSavesNothing();

    void numberExamRefusesWhileACodeIsMissing();
    void numberExamAlternatesAndReportsKeyFirst();
    void numberExamWantsTheAskedKeyOfASharedWord();
    void numberExamShowsTheWordAsTyped_data();
    void numberExamShowsTheWordAsTyped();
    void numberExamRecordsItsPercentage();
    void bodyExam_data();
    void bodyExam();
    void bodyExamKeepsUnreachedRowsOutOfReach();
    void numberTabArrowsCoverTheTabs();
    void homeExamRefusesAnEmptyCode();
    void homeExamIsNotSavedAndListsFivePerLine();
    void homeExamNoKeepsTheTestOpen();
    void stopDuringAnExamAsksAndRecordsNothing();

private:
    // Recreated in init for every test, so stored users and recorded scores do not carry over
    // between tests.
    std::unique_ptr<ExerciseFixture> fixture;
    std::unique_ptr<Window> window;
    // Prompt text read just before the most recent answer. After the last answer the exam has
    // ended, so this is the only place the final question's prompt survives.
    QString lastPrompt;

    // The default size is a roomy desktop; the small-screen tests pass 1024x768 instead.
    void openWindow(const QSize &size = QSize(1280, 800));
    // Answers every open number question: right except at the given
    // question numbers (0-based).
    void answerNumberQuestions(const QList<int> &wrongAt);
};

// The random source is pinned to {0} for the whole test and released again in cleanup, so the exam
// draws the same way every run.
void TestCodePositionWindow::init()
{
    fixture = std::make_unique<ExerciseFixture>();
    QVERIFY(fixture->ok());
    RandomSource::fix({0});
}

void TestCodePositionWindow::cleanup()
{
    // The window goes first, while the random source and the fixture it was built against still
    // exist.
    window.reset();
    RandomSource::release();
    fixture.reset();
}

// The tests check visibility and geometry, so they must wait until the window is actually exposed.
// A failing QVERIFY here returns only from this helper, not from the calling test.
void TestCodePositionWindow::openWindow(const QSize &size)
{
    window = std::make_unique<Window>();
    window->resize(size);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

// Idle state: three courses, the first selected, and the exam button disabled. The exam button
// matches the start button's size and sits at index 3 of its column layout, after the frame's
// buttons.
void TestCodePositionWindow::opensIdleWithTheExamButtonAfterTheFramesButtons()
{
    openWindow();
    QCOMPARE(window->courseButtons.size(), 3);
    QCOMPARE(window->courseIndex, 0);
    QCOMPARE(window->examButton->text(), QStringLiteral("编码检测"));
    QVERIFY(!window->examButton->isEnabled());
    QCOMPARE(window->examButton->size(), window->startButton->size());
    auto *column = window->examButton->parentWidget()->layout();
    QCOMPARE(column->indexOf(window->examButton), 3);
    QVERIFY(!window->page());
    QVERIFY(!window->running);
}

// Item 26 (key "16") is left empty so its reference words show. The filled neighbour at 25 shows
// none, which demonstrates that a reference label is only filled for a missing code.
void TestCodePositionWindow::numberPageTabsAndReferenceWords()
{
    fixture->user()->setNumberCodes(storedCodes(110, {26}));
    openWindow();
    window->practise(0);
    QVERIFY(window->examButton->isEnabled());
    QVERIFY(!window->running);
    QVERIFY(BaseReadTrainWindow::trainingRunning);

    auto *tabs = qobject_cast<QTabWidget *>(window->page());
    QVERIFY(tabs);
    QCOMPARE(tabs->tabPosition(), QTabWidget::South);
    QCOMPARE(tabs->tabBar()->property("code").toBool(), true);
    // Eleven tabs: one for the single-digit keys 0 to 9, then ten for the two-digit keys 00 to 99.
    QCOMPARE(tabs->count(), 11);
    QCOMPARE(tabs->tabText(0), QStringLiteral("  0  到  9  "));
    QCOMPARE(tabs->tabText(1), QStringLiteral("  00  到  09  "));
    QCOMPARE(tabs->tabText(10), QStringLiteral("  90  到  99  "));
    QCOMPARE(window->numberEditors.size(), 110);
    // Key "16" is on the third tab, without a code: its words show.
    auto *editor16 = tabs->widget(2)->findChild<QLineEdit *>(QStringLiteral("numberEditor26"));
    QVERIFY(editor16);
    QCOMPARE(editor16->text(), QString());
    QCOMPARE(window->referenceLabels.at(26)->text(), QStringLiteral("石榴"));
    QCOMPARE(window->numberEditors.at(25)->text(), QStringLiteral("词25"));
    QCOMPARE(window->referenceLabels.at(25)->text(), QString());
    QCOMPARE(editor16->contextMenuPolicy(), Qt::NoContextMenu);
    // Each number editor takes a quarter of the central area's width.
    QCOMPARE(editor16->width(), window->centralArea->width() / 4);

    // Building the page saved nothing.
    QCOMPARE(storedUser(fixture->user()->id())->numberCodes(), QString());
}

// On a 1024x768 screen the tab bar may need scroll arrows. Every tab must still be reachable,
// fully inside the window and not covered by an arrow.
void TestCodePositionWindow::everyNumberTabReachableOnASmallScreen()
{
    openWindow(QSize(1024, 768));
    window->practise(0);
    auto *tabs = qobject_cast<QTabWidget *>(window->page());
    QVERIFY(tabs);
    QTRY_VERIFY(tabs->isVisible());
    QVERIFY2(window->width() <= 1024, qPrintable(QString::number(window->width())));
    QTabBar *bar = tabs->tabBar();
    // mapTo gives the bar's origin in window coordinates, so negating it places the window's
    // rectangle in bar coordinates. For example, with the bar at (10, 700) the window rectangle
    // starts at (-10, -700); intersecting it with the bar's rect leaves the part of the bar the
    // window shows.
    const QRect shown = bar->rect().intersected(
        QRect(bar->mapTo(window.get(), QPoint(0, 0)) * -1, window->size()));
    for (int i = 0; i < tabs->count(); ++i) {
        // Selecting a tab makes the bar scroll it into view, and processEvents lets that scroll
        // take effect before the tab's rectangle is read.
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        const QRect tab = bar->tabRect(i);
        // Wholly in view, and no scroll arrow lies over it.
        QVERIFY2(shown.contains(tab), qPrintable(QStringLiteral("tab %1 at %2..%3 of %4").arg(i).arg(tab.left()).arg(tab.right()).arg(shown.right())));
        // A child widget at the tab's centre, or 2 pixels in from either edge, would be a scroll
        // arrow lying over the tab.
        QVERIFY2(!bar->childAt(tab.center()), qPrintable(QString::number(i)));
        QVERIFY(!bar->childAt(tab.topLeft() + QPoint(2, tab.height() / 2)));
        QVERIFY(!bar->childAt(tab.topRight() + QPoint(-2, tab.height() / 2)));
    }
}

// Index 15 is key "05". Every edit rewrites the whole 110-item list, trimmed, with empty strings
// for codes never set, which is why 109 items are empty after the first edit.
void TestCodePositionWindow::numberEditSavesTheWholeList()
{
    openWindow();
    window->practise(0);
    QLineEdit *editor05 = window->numberEditors.at(15);
    QCOMPARE(window->referenceLabels.at(15)->text(), QStringLiteral("领舞、跳舞"));

    editor05->setText(QStringLiteral(" 领舞 "));
    // Reading back right after setText shows the save happens on each text change, without any
    // explicit confirm.
    QStringList items = storedUser(fixture->user()->id())->numberCodes().split(sep);
    QCOMPARE(items.size(), 110);
    QCOMPARE(items.at(15), QStringLiteral("领舞"));
    QCOMPARE(items.count(QString()), 109);
    QCOMPARE(window->referenceLabels.at(15)->text(), QString());

    // A pasted record separator can neither split the item nor shift a key.
    editor05->setText(QStringLiteral("领\u001E舞"));
    items = storedUser(fixture->user()->id())->numberCodes().split(sep);
    QCOMPARE(items.size(), 110);
    QCOMPARE(items.at(15), QStringLiteral("领舞"));

    editor05->clear();
    items = storedUser(fixture->user()->id())->numberCodes().split(sep);
    QCOMPARE(items.size(), 110);
    QCOMPARE(items.at(15), QString());
    QCOMPARE(window->referenceLabels.at(15)->text(), QStringLiteral("领舞、跳舞"));
}

// The stored list may have any length, but the window always shows 110 editors. Shorter lists
// leave the trailing editors empty. A longer list shows only its first 110 items, so with 120
// stored items the last editor holds "词109".
void TestCodePositionWindow::storedListsOfOtherLengths_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("lastEditor");

    QTest::newRow("blank") << "  " << "";
    QTest::newRow("one item") << "鸡蛋" << "";
    QTest::newRow("109 items") << storedCodes(109) << "";
    QTest::newRow("120 items") << storedCodes(120) << "词109";
}

void TestCodePositionWindow::storedListsOfOtherLengths()
{
    QFETCH(QString, stored);
    QFETCH(QString, lastEditor);

    fixture->user()->setNumberCodes(stored);
    // Also writes the odd-length list to storage, so the first save below is seen to replace it
    // with exactly 110 items.
    UserService().updateUser(fixture->user());
    openWindow();
    window->practise(0);
    QCOMPARE(window->numberEditors.size(), 110);
    QCOMPARE(window->numberEditors.last()->text(), lastEditor);
    window->numberEditors.at(1)->setText(QStringLiteral("铅笔"));
    const QStringList items = storedUser(fixture->user()->id())->numberCodes().split(sep);
    QCOMPARE(items.size(), 110);
    QCOMPARE(items.at(1), QStringLiteral("铅笔"));
    QCOMPARE(items.at(109), lastEditor);
}

// The window is never shown. numberCodePairs pairs each key with its word, for example index 47
// with key "37" and word "词47", and keeps the result from its first call.
void TestCodePositionWindow::numberCodePairsBuildOnce()
{
    fixture->user()->setNumberCodes(storedCodes(110));
    CodePositionWindow never;
    const QList<NumberCodePair> pairs = never.numberCodePairs();
    QCOMPARE(pairs.size(), 110);
    QCOMPARE(pairs.at(47), (NumberCodePair{QStringLiteral("37"), QStringLiteral("词47")}));
    // A second call does not read the stored list again.
    fixture->user()->setNumberCodes(QString());
    QCOMPARE(never.numberCodePairs(), pairs);
}

// The body course shows a single picture label whose size is the 550x944 figure fitted into the
// central area. No number or home editors are built for it.
void TestCodePositionWindow::bodyPageShowsTheFittedFigure()
{
    openWindow();
    window->practise(1);
    auto *picture = qobject_cast<QLabel *>(window->page());
    QVERIFY(picture);
    QVERIFY(!picture->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(picture->height() <= window->centralArea->height());
    QCOMPARE(picture->size(), ImageLabel::fittedSize(QSize(550, 944), window->centralArea->width(), window->centralArea->height()));
    QVERIFY(window->numberEditors.isEmpty() && window->homeEditors.isEmpty());
}

// Home editors are laid out three per row at grid columns 1, 3 and 5, so editor i sits at column 1
// + 2*(i%3), row i/3. For example, editor 25 is at column 3, row 8. The hidden confirm button
// takes the next free cell, (4, 8).
void TestCodePositionWindow::homePageDefaultsThreePerRow()
{
    openWindow();
    window->practise(2);
    QCOMPARE(window->homeEditors.size(), 26);
    for (int i = 0; i < 26; ++i)
        QCOMPARE(window->homeEditors.at(i)->text(), AppConst::defaultHomeCodes.at(i));
    QWidget *page = window->page();
    QCOMPARE(gridCell(page, window->homeEditors.at(0)), QPoint(1, 0));
    QCOMPARE(gridCell(page, window->homeEditors.at(2)), QPoint(5, 0));
    QCOMPARE(gridCell(page, window->homeEditors.at(3)), QPoint(1, 1));
    QCOMPARE(gridCell(page, window->homeEditors.at(25)), QPoint(3, 8));
    QVERIFY(window->confirmButton);
    QVERIFY(window->confirmButton->isHidden());
    QCOMPARE(gridCell(page, window->confirmButton), QPoint(4, 8));
    // Default codes fill the editors but are not stored until the trainee edits something.
    QCOMPARE(storedUser(fixture->user()->id())->homeCodes(), QString());

    // The first save stores every position, defaults included.
    window->homeEditors.at(4)->setText(QStringLiteral(" 小茶几 "));
    const QStringList items = storedUser(fixture->user()->id())->homeCodes().split(sep);
    QCOMPARE(items.size(), 26);
    QCOMPARE(items.at(4), QStringLiteral("小茶几"));
    QCOMPARE(items.at(25), QStringLiteral("洗菜盆"));
}

// A 27th stored code adds an editor at column 1 + 2*(26%3) = 5 on row 8, which pushes the confirm
// button to column 6.
void TestCodePositionWindow::homePageWithTwentySevenCodes()
{
    QStringList codes = AppConst::defaultHomeCodes;
    codes.append(QStringLiteral("阳台"));
    fixture->user()->setHomeCodes(codes.join(sep));
    openWindow();
    window->practise(2);
    QCOMPARE(window->homeEditors.size(), 27);
    QCOMPARE(window->homeEditors.last()->text(), QStringLiteral("阳台"));
    QCOMPARE(gridCell(window->page(), window->homeEditors.last()), QPoint(5, 8));
    QCOMPARE(gridCell(window->page(), window->confirmButton), QPoint(6, 8));
}

// Stopping outside an exam raises no prompt, disables the exam button and stops saving edits.
// Closing afterwards raises no prompt either.
void TestCodePositionWindow::stoppingPractiseAsksNothing()
{
    openWindow();
    window->practise(2);
    window->pauseButton->click();
    QCOMPARE(fixture->prompter.messages().size(), 0);
    QVERIFY(!window->running);
    QVERIFY(!window->examButton->isEnabled());
    // A home edit now is not saved.
    window->homeEditors.at(0)->setText(QStringLiteral("门"));
    QCOMPARE(storedUser(fixture->user()->id())->homeCodes(), QString());
    window->closeButton->click();
    QVERIFY(!window->isVisible());
    QCOMPARE(fixture->prompter.messages().size(), 0);
}

// With no current user, edits still update the page (the reference label clears) but nothing
// reaches storage. The user is restored before the read-back, because storedUser needs its id.
void TestCodePositionWindow::noCurrentUserSavesNothing()
{
    openWindow();
    User *const user = AppConst::currentUser;
    AppConst::currentUser = nullptr;
    window->practise(0);
    window->numberEditors.at(3)->setText(QStringLiteral("耳朵"));
    QCOMPARE(window->referenceLabels.at(3)->text(), QString());
    window->practise(2);
    window->homeEditors.at(0)->setText(QStringLiteral("门"));
    AppConst::currentUser = user;
    const std::unique_ptr<User> stored = storedUser(user->id());
    QCOMPARE(stored->numberCodes(), QString());
    QCOMPARE(stored->homeCodes(), QString());
}

// The missing item is index 47, so the message names key "37". The number page stays up, and no
// exam starts.
void TestCodePositionWindow::numberExamRefusesWhileACodeIsMissing()
{
    fixture->user()->setNumberCodes(storedCodes(110, {47}));
    openWindow();
    window->practise(0);
    fixture->prompter.answer(0);
    window->examButton->click();
    QCOMPARE(fixture->prompter.titles(), QStringList{QStringLiteral("温馨提示")});
    QCOMPARE(fixture->prompter.texts().first(),
             QStringLiteral("您必须设定完所有的编码，才能进行检测训练！\n未完成的编码是：37"));
    QVERIFY(qobject_cast<QTabWidget *>(window->page()));
    QVERIFY(window->examButton->isEnabled());
    QVERIFY(!window->running);
}

// The exam alternates direction: even question indexes show a key and want its word, odd ones show
// a word and want its key. Answers are trimmed before they are compared.
void TestCodePositionWindow::numberExamAlternatesAndReportsKeyFirst()
{
    QStringList items = storedCodes(110).split(sep);
    items[1] = QStringLiteral("<b>铅笔</b>");
    fixture->user()->setNumberCodes(items.join(sep));
    openWindow();
    window->practise(0);
    window->examButton->click();
    QVERIFY(window->running);
    QVERIFY(!window->examButton->isEnabled());

    // Question 1 shows key "0" and wants its word.
    QCOMPARE(window->onPage<TextLabel>(QStringLiteral("promptLabel"))->text(),
             QStringLiteral("第 1 题/共 110 题    正确率：0％"));
    QCOMPARE(window->onPage<TextLabel>(QStringLiteral("questionLabel"))->text(), QStringLiteral("0："));
    auto *answer = window->onPage<QLineEdit>(QStringLiteral("answerEditor"));
    // Enter in an empty editor does nothing.
    QTest::keyClick(answer, Qt::Key_Return);
    QCOMPARE(window->questionIndex, 0);
    answer->setText(QStringLiteral("  词0 "));
    QTest::keyClick(answer, Qt::Key_Return);
    QCOMPARE(window->questionIndex, 1);
    QCOMPARE(fixture->prompter.messages().size(), 0);

    // Question 2 shows the word of key "1" and wants the key.
    auto *question = window->onPage<TextLabel>(QStringLiteral("questionLabel"));
    // The question label is plain text, so the markup stored in the word appears literally.
    QCOMPARE(question->text(), QStringLiteral("<b>铅笔</b>："));
    QCOMPARE(question->textFormat(), Qt::PlainText);
    answer = window->onPage<QLineEdit>(QStringLiteral("answerEditor"));
    answer->setText(QStringLiteral("<b>铅笔</b>"));
    fixture->prompter.answer(0);
    QTest::keyClick(answer, Qt::Key_Return);
    const QList<Prompter::Message> messages = fixture->prompter.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().title, QStringLiteral("出错了"));
    QCOMPARE(messages.first().icon, Prompter::Critical);
    // The error message lists the correct pair with the key first. After two answers with one
    // wrong, the accuracy shown on question 3 is 50％.
    QCOMPARE(messages.first().text, QStringLiteral("您的答案出错了！\n1：<b>铅笔</b>"));
    QVERIFY(messages.first().plainText);
    QCOMPARE(window->onPage<TextLabel>(QStringLiteral("promptLabel"))->text(),
             QStringLiteral("第 3 题/共 110 题    正确率：50％"));
}

// Keys 0 and 1 share a word. When key 1 is asked by that word, answering "0" counts as wrong: the
// answer must be the asked key, not any key carrying the word.
void TestCodePositionWindow::numberExamWantsTheAskedKeyOfASharedWord()
{
    QStringList items = storedCodes(110).split(sep);
    items[0] = QStringLiteral("鸡蛋");
    items[1] = QStringLiteral("鸡蛋");
    fixture->user()->setNumberCodes(items.join(sep));
    openWindow();
    window->practise(0);
    window->examButton->click();
    auto *answer = window->onPage<QLineEdit>(QStringLiteral("answerEditor"));
    answer->setText(QStringLiteral("鸡蛋"));
    QTest::keyClick(answer, Qt::Key_Return);
    // Key "1" is asked by its word; key "0" has the same word but is not it.
    QCOMPARE(window->onPage<TextLabel>(QStringLiteral("questionLabel"))->text(), QStringLiteral("鸡蛋："));
    answer = window->onPage<QLineEdit>(QStringLiteral("answerEditor"));
    answer->setText(QStringLiteral("0"));
    fixture->prompter.answer(0);
    QTest::keyClick(answer, Qt::Key_Return);
    QCOMPARE(fixture->prompter.texts(), QStringList{QStringLiteral("您的答案出错了！\n1：鸡蛋")});
}

// Each word contains characters that HTML would treat as markup or as part of an entity.
void TestCodePositionWindow::numberExamShowsTheWordAsTyped_data()
{
    QTest::addColumn<QString>("word");
    QTest::newRow("ampersand") << QStringLiteral("R&B");
    QTest::newRow("greater than") << QStringLiteral("a>b");
    QTest::newRow("quotes") << QStringLiteral("\"引号\"");
    QTest::newRow("markup") << QStringLiteral("<b>铅笔</b>");
}

void TestCodePositionWindow::numberExamShowsTheWordAsTyped()
{
    QFETCH(QString, word);
    QStringList items = storedCodes(110).split(sep);
    items[1] = word;
    fixture->user()->setNumberCodes(items.join(sep));
    openWindow();
    window->practise(0);
    window->examButton->click();
    auto *answer = window->onPage<QLineEdit>(QStringLiteral("answerEditor"));
    answer->setText(QStringLiteral("词0"));
    QTest::keyClick(answer, Qt::Key_Return);

    auto *question = window->onPage<TextLabel>(QStringLiteral("questionLabel"));
    QVERIFY(question);
    // What the label draws: the text as the trainee typed it, no entity and
    // no markup taken as such.
    QTextDocument shown;
    // Decides the way a QLabel with automatic text format does: the text is drawn as rich text
    // only if it might be rich and the label is not set to plain text. The plain text of that
    // rendering must then match the word exactly.
    if (Qt::mightBeRichText(question->text()) && question->textFormat() != Qt::PlainText)
        shown.setHtml(question->text());
    else
        shown.setPlainText(question->text());
    QCOMPARE(shown.toPlainText(), word + QStringLiteral("："));
}

void TestCodePositionWindow::answerNumberQuestions(const QList<int> &wrongAt)
{
    // Even questions are answered with the code and odd ones with the key, matching the exam's
    // alternation. Each wrong answer queues an answer for the error box it raises.
    while (window->running) {
        const int question = window->questionIndex;
        const NumberCodePair pair = window->currentPair;
        QString reply = question % 2 == 0 ? pair.code : pair.key;
        if (wrongAt.contains(question)) {
            reply = QStringLiteral("错");
            fixture->prompter.answer(0);
        }
        // Read before answering, because after the last answer the exam ends and the prompt cannot
        // be read any more.
        lastPrompt = window->onPage<TextLabel>(QStringLiteral("promptLabel"))->text();
        auto *answer = window->onPage<QLineEdit>(QStringLiteral("answerEditor"));
        QVERIFY(answer);
        answer->setText(reply);
        QTest::keyClick(answer, Qt::Key_Return);
        // Each Enter must advance exactly one question; a failed comparison ends only this helper,
        // not the test.
        QCOMPARE(window->questionIndex, question + 1);
    }
}

// 110 questions with only the first answered wrong: 109 of 110 is 99.09, recorded as "99%". The
// single prompter message is the error box for that wrong answer.
void TestCodePositionWindow::numberExamRecordsItsPercentage()
{
    fixture->user()->setNumberCodes(storedCodes(110));
    openWindow();
    window->practise(0);
    window->examButton->click();
    answerNumberQuestions({0});
    QCOMPARE(window->questionIndex, 110);
    QCOMPARE(fixture->prompter.messages().size(), 1);
    QCOMPARE(scores(courseId(0)), QStringList{QStringLiteral("99%")});
    // The last question shows the accuracy after 109 answers, one wrong.
    QCOMPARE(lastPrompt, QStringLiteral("第 110 题/共 110 题    正确率：99％"));
    QVERIFY(!window->running);
    QVERIFY(!BaseReadTrainWindow::trainingRunning);
    QVERIFY(window->historyBox->isVisible());
    QVERIFY(!window->examButton->isEnabled());
    // The history box title counts this as the first recorded test of the number course.
    QCOMPARE(window->historyBox->title(), QStringLiteral("练习1、数字编码  | 已测试 1 次 |"));
}

// There are 20 body positions. Indexes 2 and 6 are keys 3 and 7, so 18 of 20 right gives 90％, and
// the message lists the correct codes of those keys. With all answers right, no message is raised.
void TestCodePositionWindow::bodyExam_data()
{
    QTest::addColumn<QList<int>>("wrong");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("message");

    QTest::newRow("all right") << QList<int>() << "100％" << "";
    QTest::newRow("3 and 7 wrong") << QList<int>{2, 6} << "90％"
                                   << "您本次检测正确率为 90％，出错的编码如下：\n\n3：左眉，7：左耳";
}

void TestCodePositionWindow::bodyExam()
{
    QFETCH(QList<int>, wrong);
    QFETCH(QString, score);
    QFETCH(QString, message);

    openWindow();
    window->practise(1);
    window->examButton->click();
    QVERIFY(window->running);
    QCOMPARE(window->bodyEditors.size(), 20);
    // Rows open one at a time: the first row is 50 high, and every later row is held at zero
    // height until the row before it has been answered.
    QCOMPARE(window->bodyRows.at(0)->height(), 50);
    QCOMPARE(window->bodyRows.at(1)->maximumHeight(), 0);
    // The result box only appears when some answer was wrong, so an answer is queued only in that
    // case.
    if (!message.isEmpty())
        fixture->prompter.answer(0);
    for (int i = 0; i < 20; ++i) {
        QLineEdit *editor = window->bodyEditors.at(i);
        // Accepting an answer moves focus to the next editor, so every editor after the first
        // already has focus when it is reached.
        QVERIFY(editor->hasFocus() || i == 0);
        // Enter on the empty editor must not accept it, so the editor stays writable.
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!editor->isReadOnly());
        editor->setText(wrong.contains(i) ? QStringLiteral("错") : QStringLiteral(" %1 ").arg(AppConst::defaultBodyCodes.at(i)));
        QTest::keyClick(editor, Qt::Key_Return);
        // An accepted answer, even a wrong one, locks its editor and opens the next row at height
        // 50.
        QVERIFY(editor->isReadOnly());
        if (i < 19)
            QCOMPARE(window->bodyRows.at(i + 1)->maximumHeight(), 50);
        // Enter again on an accepted answer changes nothing.
        QTest::keyClick(editor, Qt::Key_Return);
    }
    QCOMPARE(scores(courseId(1)), QStringList{score});
    QCOMPARE(fixture->prompter.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QVERIFY(fixture->prompter.messages().first().plainText);
    QVERIFY(!window->running);
    QVERIFY(!BaseReadTrainWindow::trainingRunning);
}

// On a small screen, editors of rows not yet reached must be hidden, not merely squeezed. A
// visible editor has to lie within its own row's rectangle.
void TestCodePositionWindow::bodyExamKeepsUnreachedRowsOutOfReach()
{
    openWindow(QSize(1024, 768));
    window->practise(1);
    window->examButton->click();
    QVERIFY(window->running);
    // Only the reached row's editor can be seen, tabbed into or typed in,
    // and it stands within its row.
    for (int reached = 0; reached < 3; ++reached) {
        // Pending layout requests are applied first, so visibility and geometry reflect the row
        // just opened.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (int i = 0; i < window->bodyEditors.size(); ++i) {
            QLineEdit *editor = window->bodyEditors.at(i);
            QCOMPARE(editor->isVisible(), i <= reached);
            if (i <= reached)
                QVERIFY2(window->bodyRows.at(i)->rect().contains(editor->geometry()), qPrintable(QString::number(i)));
        }
        QLineEdit *editor = window->bodyEditors.at(reached);
        editor->setText(AppConst::defaultBodyCodes.at(reached));
        QTest::keyClick(editor, Qt::Key_Return);
    }
}

// Restore clears the application style sheet when the test returns, including after a failed
// check, so the skin does not leak into later tests.
void TestCodePositionWindow::numberTabArrowsCoverTheTabs()
{
    // The skin's sheet styles the arrows; without a ground of their own the
    // tabs below show through them.
    struct Restore
    {
        ~Restore() { qApp->setStyleSheet(QString()); }
    } restore;
    AppConst::applySkin();
    QVERIFY(!qApp->styleSheet().isEmpty());
    openWindow(QSize(1024, 768));
    window->practise(0);
    auto *tabs = qobject_cast<QTabWidget *>(window->page());
    QVERIFY(tabs);
    QTRY_VERIFY(tabs->isVisible());
    QTabBar *bar = tabs->tabBar();
    // With the middle tab selected, the bar can scroll both ways, so both scroll arrows show.
    tabs->setCurrentIndex(tabs->count() / 2);
    QCoreApplication::processEvents();
    int arrows = 0;
    for (QWidget *arrow : bar->findChildren<QWidget *>()) {
        if (!arrow->isVisible())
            continue;
        ++arrows;
        const QRect area = arrow->geometry();
        // Each visible child of the bar is a scroll arrow and must be at least 16 pixels wide.
        QVERIFY2(area.width() >= 16, qPrintable(QString::fromLatin1(arrow->metaObject()->className()) + QStringLiteral(" %1x%2 at %3").arg(area.width()).arg(area.height()).arg(area.x())));
        const QImage with = bar->grab(area).toImage();
        arrow->hide();
        const QImage without = bar->grab(area).toImage();
        arrow->show();
        int changed = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                changed += with.pixel(x, y) != without.pixel(x, y);
        // Grabbing the arrow's area with the arrow shown and hidden must differ in more than half
        // the pixels, which shows the arrow paints its own ground over the tabs. For a 16x30
        // arrow, more than 240 of its 480 pixels must change.
        QVERIFY2(changed * 2 > with.width() * with.height(),
                 qPrintable(QStringLiteral("%1 of %2 pixels").arg(changed).arg(with.width() * with.height())));
    }
    // Exactly two scroll arrows are expected.
    QCOMPARE(arrows, 2);
}

// A whitespace-only home code counts as missing. Unlike the number course, the refusal message
// lists no positions. No exam starts, and the editors keep their values.
void TestCodePositionWindow::homeExamRefusesAnEmptyCode()
{
    openWindow();
    window->practise(2);
    window->homeEditors.at(5)->setText(QStringLiteral("  "));
    fixture->prompter.answer(0);
    window->examButton->click();
    QCOMPARE(fixture->prompter.texts(), QStringList{QStringLiteral("您必须设定完所有的编码，才能进行检测训练！")});
    QVERIFY(!window->running);
    QVERIFY(window->examButton->isEnabled());
    QCOMPARE(window->homeEditors.at(0)->text(), QStringLiteral("鞋柜"));
}

void TestCodePositionWindow::homeExamIsNotSavedAndListsFivePerLine()
{
    openWindow();
    window->practise(2);
    // The trailing space is trimmed on save, and this first save stores all 26 positions.
    window->homeEditors.at(0)->setText(QStringLiteral("鞋柜 "));
    const QString before = storedUser(fixture->user()->id())->homeCodes();
    QCOMPARE(before.split(sep).size(), 26);

    window->examButton->click();
    QVERIFY(window->running);
    QVERIFY(!window->examButton->isEnabled());
    // Starting the exam empties every editor and reveals the confirm button. Edits made during the
    // exam are never saved, so the stored list stays as it was before.
    QVERIFY(!window->confirmButton->isHidden());
    for (QLineEdit *editor : qAsConst(window->homeEditors))
        QCOMPARE(editor->text(), QString());
    // Positions 1 to 6 wrong (the 6th left empty), the rest right.
    for (int i = 0; i < 26; ++i) {
        if (i < 5)
            window->homeEditors.at(i)->setText(QStringLiteral("错"));
        else if (i > 5)
            window->homeEditors.at(i)->setText(AppConst::defaultHomeCodes.at(i));
    }
    QCOMPARE(storedUser(fixture->user()->id())->homeCodes(), before);

    // Two answers are queued: "是" confirms submitting the result, and 0 dismisses the result box
    // that follows.
    fixture->prompter.answer(QStringLiteral("是"));
    fixture->prompter.answer(0);
    window->confirmButton->click();
    // 20 of 26 right is 76.9, recorded as 76％, so the percentage is cut, not rounded.
    QCOMPARE(scores(courseId(2)), QStringList{QStringLiteral("76％")});
    QCOMPARE(fixture->prompter.texts().value(1),
             QStringLiteral("您本次检测正确率为 76％，出错的编码如下：\n\n1：鞋柜，2：挂钟，3：餐桌，4：沙发，5：茶几，\n6：电视柜"));
    QVERIFY(!window->running);
    QCOMPARE(storedUser(fixture->user()->id())->homeCodes(), before);
}

// Answering "否" to the submit question leaves the exam running, with no score recorded and the
// confirm button still shown. The question offers 是 and 否, with 否 as the default.
void TestCodePositionWindow::homeExamNoKeepsTheTestOpen()
{
    openWindow();
    window->practise(2);
    window->examButton->click();
    fixture->prompter.answer(QStringLiteral("否"));
    window->confirmButton->click();
    const Prompter::Message question = fixture->prompter.messages().first();
    QCOMPARE(question.text, QStringLiteral("编码检测完毕，确认提交成绩吗？"));
    QCOMPARE(question.buttons, (QStringList{QStringLiteral("是"), QStringLiteral("否")}));
    QCOMPARE(question.defaultButton, 1);
    QVERIFY(window->running);
    QVERIFY(scores(courseId(2)).isEmpty());
    QVERIFY(window->confirmButton->isVisible());
}

// Stopping during an exam asks for confirmation first. Once that is answered "是", the exam ends
// without a score, and the exam button stays disabled.
void TestCodePositionWindow::stopDuringAnExamAsksAndRecordsNothing()
{
    openWindow();
    window->practise(1);
    window->examButton->click();
    window->bodyEditors.at(0)->setText(QStringLiteral("头顶"));
    QTest::keyClick(window->bodyEditors.at(0), Qt::Key_Return);
    fixture->prompter.answer(QStringLiteral("是"));
    window->pauseButton->click();
    QCOMPARE(fixture->prompter.titles(), QStringList{QStringLiteral("系统提示")});
    QVERIFY(!window->running);
    QVERIFY(!window->examButton->isEnabled());
    QVERIFY(scores(courseId(1)).isEmpty());
}

// QTEST_MAIN creates the application object these widget tests need. The moc include is required
// because the Q_OBJECT test class is defined in this .cpp file.
QTEST_MAIN(TestCodePositionWindow)
#include "tst_codepositionwindow.moc"
