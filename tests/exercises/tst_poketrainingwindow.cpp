/*
 * A Qt Test suite that drives the poker-card training window the way a trainee would, through a
 * subclass that exposes its protected widgets and state. init gives each test a fixture user with
 * a full set of stored number codes and fixes the random source to 0, so every deal comes in table
 * order. Each test opens its own window and picks a course: course 0 shows the code overview and
 * the exam, and the others deal cards, turn them in pairs, open a recall grid and score it.
 * Message boxes go through the fixture's prompter, so an answer must be queued before any click
 * that shows one. Scores are read back from stored history.
 */
#include "AppConst.h"
#include "BaseReadTrainWindow.h"
#include "CardCodeTable.h"
#include "ExerciseFixture.h"
#include "ImageLabel.h"
#include "PageLayout.h"
#include "PokeTrainingWindow.h"
#include "PushButton3.h"
#include "PushButton4.h"
#include "RandomSource.h"
#include "SelectPokeColorAndNumber.h"
#include "SelectPokeColorAndNumberWindow.h"
#include "SharedPictures.h"
#include "TextLabel.h"
#include "ToolButton2.h"
#include "TrainHistory.h"
#include "TrainHistoryService.h"
#include "User.h"
#include "UserService.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

const QChar sep(0x1E);
// Four non-breaking spaces, which separate the peg from each word in the expected hint and
// group-label markup.
const QString nbsp4 = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");
// The position of a rank character here is the picker's rank button index: '1' is 0, '0' is 9, 'K'
// is 12.
const QString ranks = QStringLiteral("1234567890JQK");

// The frame's and the window's protected parts, for the tests.
class Window : public PokeTrainingWindow
{
public:
    using BaseReadTrainWindow::closeButton;
    using BaseReadTrainWindow::courseButtons;
    using BaseReadTrainWindow::courseIndex;
    using BaseReadTrainWindow::descriptionBox;
    using BaseReadTrainWindow::historyBox;
    using BaseReadTrainWindow::pauseButton;
    using BaseReadTrainWindow::startButton;
    using PokeTrainingWindow::bodyHintLabel;
    using PokeTrainingWindow::continueButton;
    using PokeTrainingWindow::drawnCards;
    using PokeTrainingWindow::examButton;
    using PokeTrainingWindow::examCardName;
    using PokeTrainingWindow::examCodeWord;
    using PokeTrainingWindow::faceCodeEditors;
    using PokeTrainingWindow::groupLabels;
    using PokeTrainingWindow::homeHintLabel;
    using PokeTrainingWindow::leftCardLabel;
    using PokeTrainingWindow::pageLayout;
    using PokeTrainingWindow::questionIndex;
    using PokeTrainingWindow::recallButton;
    using PokeTrainingWindow::recallCells;
    using PokeTrainingWindow::resultLabel;
    using PokeTrainingWindow::rightCardLabel;
    using PokeTrainingWindow::submitButton;
    using PokeTrainingWindow::turnButton;

    // Starts a course, as the trainee does.
    void practise(int course)
    {
        // A running course is stopped first so the new one starts from idle. During a recall this
        // stop shows a prompt, so callers queue an answer before calling (see
        // nextGridShowsNothingOfTheLast).
        if (pauseButton->isVisible())
            pauseButton->click();
        // Course numbers 0 to 4 index the course buttons in order.
        courseButtons.at(course)->click();
        startButton->click();
    }
    // Turns every pair of the deal once.
    void turnAll()
    {
        // Each click turns two cards, so a deal of 12 needs 6 clicks; after the last one the
        // button offers another pass.
        for (int i = 0; i < drawnCards.size() / 2; ++i)
            turnButton->click();
    }
    // Deals a course, turns every pair and opens the recall grid.
    void toRecall(int course)
    {
        practise(course);
        turnAll();
        recallButton->click();
    }
    // The page currently shown by the page layout; null while no course has been started.
    QWidget *page() const { return pageLayout->page(); }
    template<typename T>
    T *onPage(const QString &name = QString()) const
    {
        // Searches only under the current page, so widgets left on hidden pages are not found. An
        // empty name matches the first child of type T.
        return page() ? page()->findChild<T *>(name) : nullptr;
    }
};

// The 110 number codes, key k coded "词k" (key "11" is k 21).
QString storedCodes(int n = 110, const QList<int> &blank = QList<int>())
{
    // Fewer than 110 codes (n) or indices listed in blank give the incomplete sets that must
    // refuse every course.
    return ExerciseFixture::numberCodesText(n, blank);
}

std::unique_ptr<User> storedUser(int id)
{
    // Reloads the user from storage, so tests see what the window saved rather than the fixture's
    // in-memory object.
    return ExerciseFixture::storedUser(id);
}

QStringList scores(int course)
{
    // The stored score strings for this exercise's course at that index, in the order they were
    // recorded.
    return ExerciseFixture::scores(TrainingFixture::courseId(QStringLiteral("扑克牌训练"), course));
}

// Chooses a card in a picker widget as the trainee does: suit, rank, " 确 定 ".
void choose(QObject *picker, const QString &cardName)
{
    // A failed check here returns only from this helper; the calling test goes on and fails at its
    // next comparison.
    QVERIFY(picker);
    // The card name's first digit is the suit, shifted to a 0-based colour button: suit 4 clicks
    // button 3.
    QVERIFY(QMetaObject::invokeMethod(picker, "clickColorBtn", Q_ARG(int, cardName.at(0).digitValue() - 1)));
    // The second character picks the rank button through ranks: "4K" clicks rank 12.
    QVERIFY(QMetaObject::invokeMethod(picker, "clickPokeBtn", Q_ARG(int, ranks.indexOf(cardName.at(1)))));
    QVERIFY(QMetaObject::invokeMethod(picker, "clickButtonOk"));
}

QString pegLine(const QString &peg, const QString &wordA, const QString &wordB)
{
    // Each hint line starts with <br>, so counting "<br>" in a hint label counts the pairs turned
    // so far.
    return QStringLiteral("<br><font color='black'>（") + peg + QStringLiteral("）") + nbsp4 + wordA + nbsp4 + wordB
        + QStringLiteral("</font>");
}

// The row of the page grid that holds a group label's group.
int groupRow(QGridLayout *grid, QWidget *label)
{
    // Only grid items that are nested layouts are checked, because each group sits in a layout of
    // its own together with its label.
    for (int i = 0; i < grid->count(); ++i) {
        QLayout *group = grid->itemAt(i)->layout();
        if (group && group->indexOf(label) >= 0) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            // The row is the only part of the position that is used here.
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            return row;
        }
    }
    // -1 means the label is not in any nested layout of this grid.
    return -1;
}

// The colour the trainee sees at a place's top left corner, outside its
// card: its ground when chosen or scored, the page's grey otherwise.
QColor cellGround(QWidget *cell)
{
    // Grabbing the top-level window renders the cell together with whatever lies around it, so the
    // pixel is what the trainee sees at that corner.
    QWidget *window = cell->window();
    const QImage shot = window->grab(QRect(cell->mapTo(window, QPoint(0, 0)), cell->size())).toImage();
    // Pixel (0,0) is outside the card picture, so it shows the ground colour: blue when chosen,
    // red or green when scored, grey 0xC9C9C9 otherwise.
    return shot.pixelColor(0, 0);
}

// How many times each widget of the recall grid was styled anew, by name.
class StyleChanges : public QObject
{
public:
    // Keyed by object name, so two widgets with the same name share one count.
    QHash<QString, int> counts;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only objects whose names start with "recall" are counted: the cells, the recall page and
        // the recall area.
        if (event->type() == QEvent::StyleChange && watched->objectName().startsWith(QLatin1String("recall")))
            ++counts[watched->objectName()];
        // Returning false lets every event through; the filter only counts.
        return false;
    }
};

} // namespace

// Each private slot is a test, each _data slot supplies rows for the test of the same name, and
// init and cleanup run around every row.
class TestPokeTrainingWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensIdleWithTheExamButton();
    void incompleteNumberCodesRefuseEveryCourse_data();
    void incompleteNumberCodesRefuseEveryCourse();

    void overviewShowsEveryCardWithItsCode();
    void overviewFitsTheScreen_data();
    void overviewFitsTheScreen();
    void faceCodeEditSavesAllTwelve();
    void storedFaceCodesOfOtherLengths_data();
    void storedFaceCodesOfOtherLengths();
    void examRefusesAnEmptyFaceCode();
    void examAlternatesCardAndCode();
    void examTypedAnswer_data();
    void examTypedAnswer();
    void examIncompletePickerChoiceSendsNothing();
    void examRecordsItsAccuracy_data();
    void examRecordsItsAccuracy();
    void stoppingTheExamAsksAndRecordsNothing();

    void dealTurnsPairsWithTheirPegs();
    void anotherPassResetsTheHints();
    void fiftyTwoCardsUseHomePegsOnly();
    void recallGridIsStyledOnceUnderTheSkin();
    void recallGridMadeWhileTheCardsAreTurned();
    void recallGridMadeAheadInSteps();
    void recallWhileTheGridIsHalfMadeShowsItWhole();
    void recallGridLayout_data();
    void recallGridLayout();
    void submitWaitsForEveryPlace();
    void scoreRecordsAndShowsTheSentence();
    void scoredGroupLabelsAreMeasuredOnce_data();
    void scoredGroupLabelsAreMeasuredOnce();
    void scoredCellsAreDeadAndContinueDealsAgain();
    void dealingAgainLeavesNothingBehind();
    void nextDealShowsNothingOfTheLast_data();
    void nextDealShowsNothingOfTheLast();
    void nextGridShowsNothingOfTheLast_data();
    void nextGridShowsNothingOfTheLast();
    void codeWordsShowAsText();
    void stoppingAsksOnlyDuringTheRecall();

private:
    // Rebuilt for each row in init and dropped in cleanup after the window.
    std::unique_ptr<ExerciseFixture> fixture;
    // Created by openWindow, or directly in overviewFitsTheScreen so it can be given another size
    // before it is shown.
    std::unique_ptr<Window> window;

    void openWindow();
    // The shown picker window, the one opened last.
    SelectPokeColorAndNumberWindow *openPicker() const;
    // Clicks recall cell i and chooses the card.
    void chooseCell(int i, const QString &cardName);
    // Chooses every recall place: the dealt card, except at `wrongAt`.
    void recallAll(const QList<int> &wrongAt = QList<int>());
    // Answers the open exam questions, wrong at the given questions (0-based).
    void answerExam(const QList<int> &wrongAt);
};

// Runs before each test row.
void TestPokeTrainingWindow::init()
{
    // Each row gets a new fixture, so stored scores and codes never carry over between rows.
    fixture = std::make_unique<ExerciseFixture>();
    QVERIFY(fixture->ok());
    // A full set of number codes; without it every course is refused.
    fixture->user()->setNumberCodes(storedCodes());
    // Every draw takes the first card left: deals come in table order.
    RandomSource::fix({0});
}

void TestPokeTrainingWindow::cleanup()
{
    // The window goes first, then the fixed random source is released, then the fixture is
    // dropped.
    window.reset();
    RandomSource::release();
    fixture.reset();
}

void TestPokeTrainingWindow::openWindow()
{
    // One window per test, so no deal, page or picker survives into the next test.
    window = std::make_unique<Window>();
    // Tests that measure places and grounds count on this size. The 150-pixel code width is
    // checked only where the screen is wider than 1024.
    window->resize(1280, 800);
    window->show();
    // Grabs and isVisible checks need the window mapped on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

SelectPokeColorAndNumberWindow *TestPokeTrainingWindow::openPicker() const
{
    // Pickers from earlier clicks may still exist while hidden, so the last visible child in
    // search order is taken. The result is null when no picker is shown, as when a scored cell is
    // clicked.
    SelectPokeColorAndNumberWindow *shown = nullptr;
    for (SelectPokeColorAndNumberWindow *picker : window->findChildren<SelectPokeColorAndNumberWindow *>()) {
        if (picker->isVisible())
            shown = picker;
    }
    return shown;
}

void TestPokeTrainingWindow::chooseCell(int i, const QString &cardName)
{
    window->recallCells.at(i)->click();
    SelectPokeColorAndNumberWindow *picker = openPicker();
    QVERIFY(picker);
    // The picker must block the grid, either as a modal dialog or through a window modality
    // setting.
    QVERIFY(picker->isModal() || picker->windowModality() != Qt::NonModal);
    choose(picker->findChild<SelectPokeColorAndNumber *>(), cardName);
}

void TestPokeTrainingWindow::recallAll(const QList<int> &wrongAt)
{
    // Every cell gets a choice, so this also makes submit available.
    for (int i = 0; i < window->drawnCards.size(); ++i) {
        const QString dealt = CardCodeTable::cardName(window->drawnCards.at(i));
        // A wrong place gets "4K", or "4Q" when "4K" was dealt there, so its choice never matches
        // the dealt card.
        chooseCell(i, wrongAt.contains(i) ? (dealt == QStringLiteral("4K") ? QStringLiteral("4Q") : QStringLiteral("4K")) : dealt);
    }
}

void TestPokeTrainingWindow::answerExam(const QList<int> &wrongAt)
{
    // The exam clears running after its last question, which ends the loop. If a question does not
    // advance, the comparison below fails and returns from the helper, so the loop never spins.
    while (window->running) {
        const int question = window->questionIndex;
        const bool wrong = wrongAt.contains(question);
        // A wrong answer opens an error box, so its answer is queued before the answer is sent.
        if (wrong)
            fixture->prompter.answer(0);
        // Even questions (0-based) show a card and take its typed code word; odd ones show the
        // code text and take a card from the picker.
        if (question % 2 == 0) {
            auto *editor = window->onPage<QLineEdit>(QStringLiteral("answerEditor"));
            QVERIFY(editor);
            // The wrong word matches none of the stored codes, which all follow the fixture's own
            // pattern.
            editor->setText(wrong ? QStringLiteral("错") : window->examCodeWord);
            QTest::keyClick(editor, Qt::Key_Return);
        } else {
            const QString card = window->examCardName;
            choose(window->onPage<SelectPokeColorAndNumber>(),
                   wrong ? (card == QStringLiteral("11") ? QStringLiteral("12") : QStringLiteral("11")) : card);
        }
        QCOMPARE(window->questionIndex, question + 1);
    }
}

void TestPokeTrainingWindow::opensIdleWithTheExamButton()
{
    openWindow();
    // Five courses; only the last one's label is checked.
    QCOMPARE(window->courseButtons.size(), 5);
    QCOMPARE(window->courseButtons.at(4)->text(), QStringLiteral("5、52张牌"));
    QCOMPARE(window->examButton->text(), QStringLiteral("编码检测"));
    // The exam button stays disabled until the overview of course 0 is shown.
    QVERIFY(!window->examButton->isEnabled());
    // Its place in the button row is fixed at position 3.
    QCOMPARE(window->examButton->parentWidget()->layout()->indexOf(window->examButton), 3);
    // Idle means no page at all.
    QVERIFY(!window->page());
}

void TestPokeTrainingWindow::incompleteNumberCodesRefuseEveryCourse_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("course");

    // Rows cover whitespace only, empty, one empty item (index 3), code 40 replaced by a space,
    // and only 100 codes. Course 0, the overview, is refused as well.
    QTest::newRow("blank, course 0") << "  " << 0;
    QTest::newRow("blank, course 1") << "" << 1;
    QTest::newRow("one empty one-digit code") << storedCodes(110, {3}) << 2;
    QTest::newRow("one blank code") << storedCodes(110).replace(QStringLiteral("词40"), QStringLiteral(" ")) << 4;
    QTest::newRow("100 codes") << storedCodes(100) << 1;
}

void TestPokeTrainingWindow::incompleteNumberCodesRefuseEveryCourse()
{
    QFETCH(QString, stored);
    QFETCH(int, course);

    fixture->user()->setNumberCodes(stored);
    openWindow();
    // The refusal is a message box, so its answer is queued before practise clicks start.
    fixture->prompter.answer(0);
    window->practise(course);
    const QList<Prompter::Message> messages = fixture->prompter.messages();
    // Exactly one prompt: the refusal is reported once, not once per missing code.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().icon, Prompter::Critical);
    QCOMPARE(messages.first().title, QStringLiteral("系统提示"));
    QCOMPARE(messages.first().text,
             QStringLiteral("您尚未完成“编码定位训练”中的“数字编码”！\n“数字编码”是进行“扑克牌训练”的基础，请先完成“数字编码”！"));
    // A refusal leaves both the window's own flag and the shared flag off, the start button shown
    // and no page.
    QVERIFY(!window->running);
    QVERIFY(!BaseReadTrainWindow::trainingRunning);
    QVERIFY(window->startButton->isVisible());
    QVERIFY(!window->page());
}

void TestPokeTrainingWindow::overviewShowsEveryCardWithItsCode()
{
    openWindow();
    // The overview does not count as a running exercise, but it does set the shared training flag
    // and enables the exam.
    window->practise(0);
    QVERIFY(!window->running);
    QVERIFY(BaseReadTrainWindow::trainingRunning);
    QVERIFY(window->examButton->isEnabled());
    auto *tabs = qobject_cast<QTabWidget *>(window->page());
    QVERIFY(tabs);
    // Four tabs with the tabs at the bottom; the tab bar carries the "code" property, which the
    // skin can select on.
    QCOMPARE(tabs->count(), 4);
    QCOMPARE(tabs->tabPosition(), QTabWidget::South);
    QCOMPARE(tabs->tabBar()->property("code").toBool(), true);
    QCOMPARE(tabs->tabText(1), QStringLiteral("  红桃  "));

    // Hearts: ace to ten read only with their codes, the persons in row 2.
    const QList<QLineEdit *> editors = tabs->widget(1)->findChildren<QLineEdit *>();
    // Thirteen editors per suit tab. Card text is the card key, a full-width colon and stored item
    // key+10: card 23 shows item 33, as card 11 shows item 21.
    QCOMPARE(editors.size(), 13);
    QLineEdit *three = nullptr;
    for (QLineEdit *editor : editors) {
        if (editor->text() == QStringLiteral("23：词33"))
            three = editor;
    }
    QVERIFY(three);
    // Number codes are read-only here; only the person editors can be edited.
    QVERIFY(three->isReadOnly());
    QVERIFY(three->styleSheet().contains(QStringLiteral("red")));
    // Twelve person editors, filled with the defaults while nothing is stored, and editable.
    QCOMPARE(window->faceCodeEditors.size(), 12);
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(window->faceCodeEditors.at(i)->text(), AppConst::defaultPersonCodes.at(i));
        QVERIFY(!window->faceCodeEditors.at(i)->isReadOnly());
    }
    // The grid is the layout of the editor's parent's parent, and each editor sits in a cell
    // widget of its own.
    auto *grid = qobject_cast<QGridLayout *>(window->faceCodeEditors.at(4)->parentWidget()->parentWidget()->layout());
    QVERIFY(grid);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(window->faceCodeEditors.at(4)->parentWidget()), &row, &column, &rowSpan,
                          &columnSpan);
    // Editor 4 sits at row 2, column 1 of that grid, inside tab 1.
    QCOMPARE(QPoint(column, row), QPoint(1, 2));
    QVERIFY(tabs->widget(1)->isAncestorOf(window->faceCodeEditors.at(4)));
    // Looking at the overview saves nothing: the stored person codes stay empty until an editor
    // changes.
    QCOMPARE(storedUser(fixture->user()->id())->humanPokeCodes(), QString());
}

void TestPokeTrainingWindow::overviewFitsTheScreen_data()
{
    // Widths from 1024 up to 1920; only 1024 may narrow the code editors.
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void TestPokeTrainingWindow::overviewFitsTheScreen()
{
    QFETCH(QSize, screen);
    window = std::make_unique<Window>();
    window->resize(screen);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->practise(0);
    auto *tabs = qobject_cast<QTabWidget *>(window->page());
    QVERIFY(tabs);
    // The whole tab widget lies inside the window.
    QVERIFY(window->rect().contains(QRect(tabs->mapTo(window.get(), QPoint(0, 0)), tabs->size())));
    for (int t = 0; t < tabs->count(); ++t) {
        tabs->setCurrentIndex(t);
        // Switching tabs posts layout requests, which are flushed so the geometry read below is
        // current.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        auto *area = qobject_cast<QScrollArea *>(tabs->widget(t));
        QVERIFY(area);
        // Every column whole across the page: no card or code reaches past
        // the page's right edge, and nothing is left to scroll to sideways.
        QWidget *viewport = area->viewport();
        QVERIFY2(!area->horizontalScrollBar()->isVisible(), qPrintable(tabs->tabText(t)));
        const QList<QLineEdit *> editors = area->widget()->findChildren<QLineEdit *>();
        QCOMPARE(editors.size(), 13);
        for (QLineEdit *editor : editors) {
            const QRect cell(editor->parentWidget()->mapTo(viewport, QPoint(0, 0)), editor->parentWidget()->size());
            // Each cell and each of its parts must lie within the viewport, with nothing past its
            // right edge.
            QVERIFY2(cell.left() >= 0 && cell.right() < viewport->width(), qPrintable(editor->text()));
            for (QWidget *part : editor->parentWidget()->findChildren<QWidget *>()) {
                const QRect shown(part->mapTo(viewport, QPoint(0, 0)), part->size());
                QVERIFY2(shown.left() >= 0 && shown.right() < viewport->width(), qPrintable(editor->text()));
            }
            // The code is never cut to make the room.
            const int text = editor->fontMetrics().horizontalAdvance(editor->text());
            // Eight pixels are left for the editor's frame and margins around the full text.
            QVERIFY2(text + 8 <= editor->width(), qPrintable(editor->text()));
            // Where there is room, the codes keep their width.
            if (screen.width() > 1024)
                QCOMPARE(editor->width(), 150);
        }
    }
}

void TestPokeTrainingWindow::faceCodeEditSavesAllTwelve()
{
    openWindow();
    window->practise(0);
    // Setting the text saves at once; no confirm step is needed.
    window->faceCodeEditors.at(4)->setText(QStringLiteral(" 林\u001E妹妹 "));
    // The save writes all twelve items: the edited one is trimmed with the separator removed, and
    // the others keep the defaults shown.
    const QStringList items = storedUser(fixture->user()->id())->humanPokeCodes().split(sep);
    QCOMPARE(items.size(), 12);
    QCOMPARE(items.at(4), QStringLiteral("林妹妹"));
    QCOMPARE(items.at(0), QStringLiteral("刘备"));
    QCOMPARE(items.at(11), QStringLiteral("沙僧"));
}

void TestPokeTrainingWindow::storedFaceCodesOfOtherLengths_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("lastEditor");

    // Eleven stored items: the missing twelfth is shown with its default.
    QStringList eleven = AppConst::defaultPersonCodes.mid(0, 11);
    eleven[0] = QStringLiteral("曹操");
    QTest::newRow("11 items") << eleven.join(sep) << "沙僧";
    // Thirteen stored items: the extra one is dropped and the twelfth stays as stored.
    QStringList thirteen = AppConst::defaultPersonCodes;
    thirteen.append(QStringLiteral("唐僧"));
    QTest::newRow("13 items") << thirteen.join(sep) << "沙僧";
    // An item holding a colon and markup is shown and saved exactly as stored.
    QStringList colon = AppConst::defaultPersonCodes;
    colon[11] = QStringLiteral("<i>沙：僧</i>");
    QTest::newRow("colon and markup") << colon.join(sep) << "<i>沙：僧</i>";
}

void TestPokeTrainingWindow::storedFaceCodesOfOtherLengths()
{
    QFETCH(QString, stored);
    QFETCH(QString, lastEditor);

    fixture->user()->setHumanPokeCodes(stored);
    openWindow();
    window->practise(0);
    // Any stored length gives twelve editors, and the next save writes exactly twelve items back.
    QCOMPARE(window->faceCodeEditors.size(), 12);
    QCOMPARE(window->faceCodeEditors.last()->text(), lastEditor);
    window->faceCodeEditors.at(1)->setText(QStringLiteral("关公"));
    const QStringList items = storedUser(fixture->user()->id())->humanPokeCodes().split(sep);
    QCOMPARE(items.size(), 12);
    QCOMPARE(items.at(1), QStringLiteral("关公"));
    QCOMPARE(items.at(11), lastEditor);
}

void TestPokeTrainingWindow::examRefusesAnEmptyFaceCode()
{
    openWindow();
    window->practise(0);
    // Whitespace alone is saved as an empty item 7.
    window->faceCodeEditors.at(7)->setText(QStringLiteral("  "));
    QCOMPARE(storedUser(fixture->user()->id())->humanPokeCodes().split(sep).at(7), QString());
    // The refusal is a warning box, so its answer is queued first.
    fixture->prompter.answer(0);
    window->examButton->click();
    QCOMPARE(fixture->prompter.titles(), QStringList{QStringLiteral("温馨提示")});
    QCOMPARE(fixture->prompter.messages().first().icon, Prompter::Warning);
    QCOMPARE(fixture->prompter.texts().first(),
             QStringLiteral("您还有未完成编码的人物牌，必须设定完所有的编码，才能进行检测训练！"));
    // Refused: the exam does not start, its button stays enabled and the overview tabs stay shown.
    QVERIFY(!window->running);
    QVERIFY(window->examButton->isEnabled());
    QVERIFY(qobject_cast<QTabWidget *>(window->page()));

    // Filled again, the exam starts.
    window->faceCodeEditors.at(7)->setText(QStringLiteral("林冲"));
    window->examButton->click();
    QVERIFY(window->running);
    // While the exam runs its button is disabled, so it cannot be started twice.
    QVERIFY(!window->examButton->isEnabled());
}

void TestPokeTrainingWindow::examAlternatesCardAndCode()
{
    openWindow();
    window->practise(0);
    window->examButton->click();

    // Question 1: the ace of spades, its code word typed.
    QCOMPARE(window->onPage<TextLabel>(QStringLiteral("progressLabel"))->text(),
             QStringLiteral("第 1 题/共 52 题    正确率：0％"));
    QVERIFY(!window->onPage<ImageLabel>(QStringLiteral("questionPicture"))->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(window->examCardName, QStringLiteral("11"));
    QVERIFY(!window->onPage<SelectPokeColorAndNumber>());
    auto *editor = window->onPage<QLineEdit>(QStringLiteral("answerEditor"));
    // Return on an empty editor is ignored: the question index stays 0.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(window->questionIndex, 0);
    // Surrounding spaces are trimmed, so this matches code 21 and passes without a box.
    editor->setText(QStringLiteral(" 词21 "));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(window->questionIndex, 1);
    QCOMPARE(fixture->prompter.messages().size(), 0);

    // Question 2: the code text of the two of spades, the card chosen.
    QCOMPARE(window->onPage<TextLabel>(QStringLiteral("questionLabel"))->text(), QStringLiteral("12：词22"));
    QVERIFY(!window->onPage<QLineEdit>(QStringLiteral("answerEditor")));
    // The wrong card brings an error box, answered here in advance.
    fixture->prompter.answer(0);
    choose(window->onPage<SelectPokeColorAndNumber>(), QStringLiteral("22"));
    QCOMPARE(window->questionIndex, 2);
    const Prompter::Message box = fixture->prompter.messages().value(0);
    QCOMPARE(box.title, QStringLiteral("出错了"));
    QCOMPARE(box.icon, Prompter::Critical);
    // The box shows the right card's picture, taken from the resource path built from the card
    // name.
    QCOMPARE(box.text, QStringLiteral("您的答案出错了！<br>正确答案是：<br><img src=':/jyxl/poke/12'/>"));
    QCOMPARE(window->onPage<TextLabel>(QStringLiteral("progressLabel"))->text(),
             QStringLiteral("第 3 题/共 52 题    正确率：50％"));
}

void TestPokeTrainingWindow::examTypedAnswer_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    // Only the bare code word counts as right. The number or the whole "number：word" text is
    // wrong, and the expected text ends with the correct code.
    const QString wrong = QStringLiteral("您的答案出错了！<br>正确答案是：<br>");
    QTest::newRow("the word") << "词21" << "词21" << "";
    QTest::newRow("the code number") << "词21" << "11" << wrong + "词21";
    QTest::newRow("the whole code text") << "词21" << "11：词21" << wrong + "词21";
    // A code holding a full-width colon must be typed whole; typing the part after the colon is
    // wrong.
    QTest::newRow("a code holding a colon, whole") << "a：b" << "a：b" << "";
    QTest::newRow("a code holding a colon, cut") << "a：b" << "b" << wrong + "a：b";
    // Markup in the code is escaped in the error box, so it shows as text.
    QTest::newRow("markup escaped in the box") << "<b>x</b>" << "x" << wrong + "&lt;b&gt;x&lt;/b&gt;";
    // The comparison keeps case: "ab" does not match "Ab".
    QTest::newRow("case counts") << "Ab" << "ab" << wrong + "Ab";
}

void TestPokeTrainingWindow::examTypedAnswer()
{
    QFETCH(QString, code);
    QFETCH(QString, typed);
    QFETCH(QString, message);

    // Item 21 is the code of card 11, the first question of a deal in table order.
    QStringList items = storedCodes().split(sep);
    items[21] = code;
    fixture->user()->setNumberCodes(items.join(sep));
    openWindow();
    window->practise(0);
    window->examButton->click();
    // The error box comes only for a wrong answer, so the answer is queued only then.
    if (!message.isEmpty())
        fixture->prompter.answer(0);
    auto *editor = window->onPage<QLineEdit>(QStringLiteral("answerEditor"));
    editor->setText(typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(window->questionIndex, 1);
    QCOMPARE(fixture->prompter.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // After one answer the accuracy is either 100% or 0%.
    QCOMPARE(window->onPage<TextLabel>(QStringLiteral("progressLabel"))->text(),
             QStringLiteral("第 2 题/共 52 题    正确率：%1％").arg(message.isEmpty() ? 100 : 0));
}

void TestPokeTrainingWindow::examIncompletePickerChoiceSendsNothing()
{
    openWindow();
    window->practise(0);
    window->examButton->click();
    auto *editor = window->onPage<QLineEdit>(QStringLiteral("answerEditor"));
    editor->setText(QStringLiteral("词21"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Choosing only a suit and confirming sends no answer and keeps the exam on question 2.
    auto *picker = window->onPage<SelectPokeColorAndNumber>();
    QVERIFY(QMetaObject::invokeMethod(picker, "clickColorBtn", Q_ARG(int, 0)));
    QVERIFY(QMetaObject::invokeMethod(picker, "clickButtonOk"));
    QCOMPARE(window->questionIndex, 1);
    QVERIFY(window->running);
    // Completed, the same picker answers.
    QVERIFY(QMetaObject::invokeMethod(picker, "clickPokeBtn", Q_ARG(int, 1)));
    QVERIFY(QMetaObject::invokeMethod(picker, "clickButtonOk"));
    QCOMPARE(window->questionIndex, 2);
    QCOMPARE(fixture->prompter.messages().size(), 0);
}

void TestPokeTrainingWindow::examRecordsItsAccuracy_data()
{
    QTest::addColumn<QList<int>>("wrongAt");
    QTest::addColumn<QString>("score");

    // 51 right out of 52 gives 98%; question 51 is picked from the picker and question 10 is
    // typed, so both answer kinds are scored.
    QTest::newRow("all right") << QList<int>() << "100%";
    QTest::newRow("one picked card wrong") << QList<int>{51} << "98%";
    QTest::newRow("one typed word wrong") << QList<int>{10} << "98%";
}

void TestPokeTrainingWindow::examRecordsItsAccuracy()
{
    QFETCH(QList<int>, wrongAt);
    QFETCH(QString, score);

    openWindow();
    window->practise(0);
    window->examButton->click();
    answerExam(wrongAt);
    QCOMPARE(window->questionIndex, 52);
    // One error box per wrong answer.
    QCOMPARE(fixture->prompter.messages().size(), wrongAt.size());
    // Finishing records exactly one score for course 0.
    QCOMPARE(scores(0), QStringList{score});
    QVERIFY(!window->running);
    QVERIFY(!BaseReadTrainWindow::trainingRunning);
    QVERIFY(window->historyBox->isVisible());
    QVERIFY(window->startButton->isVisible());
    // After the exam the window goes back to idle with the history shown; the exam button stays
    // off until the overview is shown again.
    QVERIFY(!window->examButton->isEnabled());
}

void TestPokeTrainingWindow::stoppingTheExamAsksAndRecordsNothing()
{
    openWindow();
    window->practise(0);
    window->examButton->click();
    // Declining the stop prompt keeps the exam running.
    fixture->prompter.answer(QStringLiteral("否"));
    window->pauseButton->click();
    QCOMPARE(fixture->prompter.titles(), QStringList{QStringLiteral("系统提示")});
    QVERIFY(window->running);
    // Confirming stops it, and a stopped exam records no score.
    fixture->prompter.answer(QStringLiteral("是"));
    window->pauseButton->click();
    QVERIFY(!window->running);
    QVERIFY(!window->examButton->isEnabled());
    QVERIFY(scores(0).isEmpty());
}

void TestPokeTrainingWindow::dealTurnsPairsWithTheirPegs()
{
    openWindow();
    // Course 1 deals 12 distinct cards; turning is not timed, so running stays false while the
    // shared flag is set.
    window->practise(1);
    QVERIFY(!window->running);
    QVERIFY(BaseReadTrainWindow::trainingRunning);
    QVERIFY(!window->examButton->isEnabled());
    QCOMPARE(window->drawnCards.size(), 12);
    QCOMPARE(QSet<QString>(window->drawnCards.begin(), window->drawnCards.end()).size(), 12);
    // The button text holds the number of cards turned out of the deal, starting at 0.
    QCOMPARE(window->turnButton->text(), QStringLiteral("开始翻牌\n0/12"));
    QVERIFY(!window->recallButton->isEnabled());
    QVERIFY(window->bodyHintLabel->text().isEmpty());

    // The first click turns the ace and two, each hint line pairing a peg with the two cards' code
    // words.
    window->turnButton->click();
    QCOMPARE(window->turnButton->text(), QStringLiteral("继续翻牌\n2/12"));
    QVERIFY(!window->leftCardLabel->pixmap(Qt::ReturnByValue).isNull());
    // The first pair: ace and two of spades on the first pegs.
    QCOMPARE(window->bodyHintLabel->text(),
             QStringLiteral("人体定位编码提示：") + pegLine(QStringLiteral("头顶"), QStringLiteral("词21"), QStringLiteral("词22")));
    QCOMPARE(window->homeHintLabel->text(),
             QStringLiteral("家居定位编码提示：") + pegLine(QStringLiteral("鞋柜"), QStringLiteral("词21"), QStringLiteral("词22")));
    // Clicks two to five move the counter from 4 to 10 and keep recall disabled.
    for (int turned = 4; turned <= 10; turned += 2) {
        window->turnButton->click();
        QCOMPARE(window->turnButton->text(), QStringLiteral("继续翻牌\n%1/12").arg(turned));
        QVERIFY(!window->recallButton->isEnabled());
    }
    // The sixth click turns the last pair; the button then offers another pass and recall becomes
    // available.
    window->turnButton->click();
    QCOMPARE(window->turnButton->text(), QStringLiteral("再翻一次牌"));
    QVERIFY(window->recallButton->isEnabled());
    // The sixth pair: the jack and queen of spades with their persons.
    QVERIFY(window->homeHintLabel->text().endsWith(pegLine(QStringLiteral("电视柜"), QStringLiteral("刘备"), QStringLiteral("关羽"))));
    // One hint line per pair: six for twelve cards.
    QCOMPARE(window->bodyHintLabel->text().count(QStringLiteral("<br>")), 6);
}

void TestPokeTrainingWindow::anotherPassResetsTheHints()
{
    openWindow();
    window->practise(1);
    // After all pairs are turned, one more click starts a new pass over the same deal.
    window->turnAll();
    const QStringList dealt = window->drawnCards;
    window->turnButton->click();
    // A second pass does not redeal: the cards stay as they were.
    QCOMPARE(window->drawnCards, dealt);
    QCOMPARE(window->homeHintLabel->text(),
             QStringLiteral("家居定位编码提示：") + pegLine(QStringLiteral("鞋柜"), QStringLiteral("词21"), QStringLiteral("词22")));
    // Hints and counter restart from the first pair, and recall is disabled until the pass is
    // done.
    QCOMPARE(window->turnButton->text(), QStringLiteral("继续翻牌\n2/12"));
    QVERIFY(!window->recallButton->isEnabled());
}

void TestPokeTrainingWindow::recallGridIsStyledOnceUnderTheSkin()
{
    // Every widget is styled anew each time it or a widget holding it
    // changes parent under an application style sheet.
    StyleChanges changes;
    // The skin sets an application style sheet, under which a widget is restyled when it or one of
    // its holders changes parent.
    AppConst::applySkin();
    QVERIFY(!qApp->styleSheet().isEmpty());
    openWindow();
    window->practise(4);
    window->turnAll();
    // Only the recall click is watched, so styling from the turning page is not counted.
    qApp->installEventFilter(&changes);
    window->recallButton->click();
    qApp->removeEventFilter(&changes);
    // The style sheet is cleared so later tests start unstyled.
    qApp->setStyleSheet(QString());

    QCOMPARE(window->recallCells.size(), 52);
    QVERIFY(window->onPage<QWidget>(QStringLiteral("recallPage"))->isVisible());
    QVERIFY(window->recallCells.first()->isVisible());
    // At most one restyle per cell.
    for (ToolButton2 *cell : window->recallCells)
        QVERIFY2(changes.counts.value(cell->objectName()) <= 1, qPrintable(cell->objectName()));
}

void TestPokeTrainingWindow::recallGridMadeWhileTheCardsAreTurned()
{
    AppConst::applySkin();
    openWindow();
    window->practise(4);
    // The turning page of a 52-card deal.
    QWidget *turning = window->page();
    QVERIFY(turning);
    // While the trainee looks at the turning page, the recall page comes,
    // hidden, laid out at the size it will show at.
    QPointer<QWidget> prepared;
    // The recall area is built in the background while turning; it counts as ready once its submit
    // button exists.
    QTRY_VERIFY((prepared = window->findChild<QWidget *>(QStringLiteral("recallArea")))
                && prepared->findChild<QWidget *>(QStringLiteral("submitButton")));
    // Built hidden and at the turning page's geometry, so showing it later needs no new layout.
    QVERIFY(prepared->isHidden());
    QCOMPARE(window->page(), turning);
    QCOMPARE(prepared->geometry(), turning->geometry());
    auto *first = prepared->findChild<ToolButton2 *>(QStringLiteral("recallCell0"));
    auto *last = prepared->findChild<ToolButton2 *>(QStringLiteral("recallCell51"));
    QVERIFY(first && last);
    // Cells are at least the card size of 105 by 150, and the last cell lies below eight rows of
    // that height.
    QVERIFY(first->width() >= 105 && first->height() >= 150);
    QVERIFY(last->y() > 8 * 150);
    const QRect lastPlace = last->geometry();

    window->turnAll();
    StyleChanges changes;
    qApp->installEventFilter(&changes);
    // Posted events are flushed before the filter is removed, so restyles posted by showing the
    // page are also counted.
    window->recallButton->click();
    QCoreApplication::sendPostedEvents();
    qApp->removeEventFilter(&changes);
    qApp->setStyleSheet(QString());
    // The recall shows that page as it was made: nothing styled or moved.
    QCOMPARE(window->page(), prepared.data());
    QVERIFY(prepared->isVisible());
    QCOMPARE(window->recallCells.size(), 52);
    QCOMPARE(window->recallCells.last(), last);
    QVERIFY(last->isVisible());
    QCOMPARE(last->geometry(), lastPlace);
    // No widget named "recall..." was restyled, and the last cell did not move.
    QVERIFY2(changes.counts.isEmpty(), qPrintable(QStringList(changes.counts.keys()).join(QLatin1Char(' '))));
}

namespace {

// The places on the recall page made so far.
int placesMade(const QWidget *window)
{
    // -1 while no recall area exists yet; otherwise the number of cells whose names match
    // recallCell followed by digits.
    const auto *area = window->findChild<QWidget *>(QStringLiteral("recallArea"));
    return area ? area->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^recallCell\\d+$"))).size() : -1;
}

} // namespace

// Made ahead, the recall page comes a few groups at a time, one step a
// turn of the event loop, and its layout in a step of its own: made in one
// step, it held the turning page still for more than a frame.
void TestPokeTrainingWindow::recallGridMadeAheadInSteps()
{
    AppConst::applySkin();
    openWindow();
    // The window's own timer that drives the building steps.
    auto *ahead = window->findChild<QTimer *>(QStringLiteral("gridAheadTimer"));
    QVERIFY(ahead);
    // After each step of the window's own.
    QList<int> places;
    bool whole = false;
    // Connected after the window's own slot, so this reads the state after each step.
    connect(ahead, &QTimer::timeout, this, [&] {
        places << placesMade(window.get());
        whole = window->findChild<QWidget *>(QStringLiteral("recallArea"))->findChild<QWidget *>(
                    QStringLiteral("submitButton"))
                != nullptr;
    });
    window->practise(4);
    // Waits for the final step, which adds the submit button.
    QTRY_VERIFY(whole);
    qApp->setStyleSheet(QString());
    // At least four steps: an empty page, the groups in batches, and the layout.
    QVERIFY2(places.size() >= 4, qPrintable(QString::number(places.size())));
    QCOMPARE(places.first(), 0);
    for (int i = 1; i < places.size(); ++i)
        QVERIFY2(places.at(i) - places.at(i - 1) <= 18, qPrintable(QString::number(places.at(i))));
    // All 52 places exist one step before the last, so the final step only lays out and adds the
    // submit button.
    QCOMPARE(places.at(places.size() - 2), 52);
    QCOMPARE(places.last(), 52);
}

// The recall asked for before the page made ahead is whole: the whole page
// at once, every place in it, and nothing of the half-made one left.
void TestPokeTrainingWindow::recallWhileTheGridIsHalfMadeShowsItWhole()
{
    AppConst::applySkin();
    openWindow();
    auto *ahead = window->findChild<QTimer *>(QStringLiteral("gridAheadTimer"));
    QVERIFY(ahead);
    // Held after two steps of the window's own: the empty page and the
    // first groups.
    int steps = 0;
    connect(ahead, &QTimer::timeout, this, [&] {
        if (++steps == 2)
            ahead->stop();
    });
    window->practise(4);
    window->turnAll();
    QTRY_COMPARE(steps, 2);
    QCOMPARE(placesMade(window.get()), 18);
    // Recall asked at this point must finish the page at once instead of waiting on the stopped
    // timer.
    window->recallButton->click();
    // Deleting the deferred objects makes sure a discarded half-made area would no longer be
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qApp->setStyleSheet(QString());
    // Exactly one recall area, holding all 52 places.
    QCOMPARE(window->findChildren<QWidget *>(QStringLiteral("recallArea")).size(), 1);
    QCOMPARE(window->recallCells.size(), 52);
    QCOMPARE(placesMade(window.get()), 52);
    QVERIFY(window->recallCells.last()->isVisible());
    // Submit is shown but disabled until every place has a card.
    QVERIFY(window->submitButton && window->submitButton->isVisible() && !window->submitButton->isEnabled());
    recallAll();
    QVERIFY(window->submitButton->isEnabled());
}

void TestPokeTrainingWindow::fiftyTwoCardsUseHomePegsOnly()
{
    // Twenty stored home codes: the pegs after them are the defaults.
    QStringList homes;
    for (int i = 0; i < 20; ++i)
        homes.append(QStringLiteral("位%1").arg(i));
    fixture->user()->setHomeCodes(homes.join(sep));
    openWindow();
    window->practise(4);
    QCOMPARE(window->drawnCards.size(), 52);
    // A 52-card deal hides the body hint.
    QVERIFY(window->bodyHintLabel->isHidden());
    window->turnAll();
    QCOMPARE(window->turnButton->text(), QStringLiteral("再翻一次牌"));
    // One home line per pair: 26 in all. The last line uses a default peg and the last two
    // persons.
    QCOMPARE(window->homeHintLabel->text().count(QStringLiteral("<br>")), 26);
    QVERIFY(window->homeHintLabel->text().contains(QStringLiteral("（位19）")));
    QVERIFY(window->homeHintLabel->text().endsWith(
        pegLine(QStringLiteral("洗菜盆"), QStringLiteral("八戒"), QStringLiteral("沙僧"))));
    // The hidden body hint gets no lines.
    QVERIFY(!window->bodyHintLabel->text().contains(QStringLiteral("<br>")));

    window->recallButton->click();
    recallAll();
    window->submitButton->click();
    // After scoring, group 1's label shows its home peg and the dealt words, with no body peg.
    QCOMPARE(window->groupLabels.at(0)->text(),
             QStringLiteral("<center>第1组<br><font color='black'>（位0）</font>") + nbsp4 + QStringLiteral("词21") + nbsp4
                 + QStringLiteral("词22</center>"));
    // Shown as markup, not as its tags.
    QCOMPARE(window->groupLabels.at(0)->textFormat(), Qt::RichText);
    QVERIFY(window->groupLabels.at(25)->text().contains(QStringLiteral("（洗菜盆）")));
    // Every card recalled right: 100%.
    QCOMPARE(scores(4), QStringList{QStringLiteral("100%")});
}

void TestPokeTrainingWindow::recallGridLayout_data()
{
    QTest::addColumn<int>("course");
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("rows");

    // Three groups to a row: 6 groups take 2 rows, 18 take 6, and 26 take 9 (the last row holds
    // two).
    QTest::newRow("12 cards") << 1 << 6 << 2;
    QTest::newRow("36 cards") << 3 << 18 << 6;
    QTest::newRow("52 cards") << 4 << 26 << 9;
}

void TestPokeTrainingWindow::recallGridLayout()
{
    QFETCH(int, course);
    QFETCH(int, groups);
    QFETCH(int, rows);

    openWindow();
    window->toRecall(course);
    // The recall is timed, so running is set.
    QVERIFY(window->running);
    QCOMPARE(window->recallCells.size(), groups * 2);
    QCOMPARE(window->groupLabels.size(), groups);
    QCOMPARE(window->groupLabels.last()->text(), QStringLiteral("第%1组").arg(groups));
    // Every place starts blank, with the blank resource path and the card size as its icon size.
    QCOMPARE(window->recallCells.first()->property("imagePath").toString(), QStringLiteral(":/jyxl/poke/blank"));
    QCOMPARE(window->recallCells.first()->iconSize(), QSize(105, 150));
    // Every blank place shows the one blank card, decoded once.
    const qint64 blank = window->recallCells.first()->icon().cacheKey();
    QVERIFY(!window->recallCells.first()->icon().isNull());
    // All blank icons share one cache key, so the blank picture is decoded once.
    for (const ToolButton2 *cell : qAsConst(window->recallCells))
        QCOMPARE(cell->icon().cacheKey(), blank);
    auto *grid = qobject_cast<QGridLayout *>(window->onPage<QWidget>(QStringLiteral("recallPage"))->layout());
    QVERIFY(grid);
    // Groups 0 to 2 are on row 0, group 3 starts row 1, and the last group is on the last row.
    QCOMPARE(groupRow(grid, window->groupLabels.at(2)), 0);
    QCOMPARE(groupRow(grid, window->groupLabels.at(3)), 1);
    QCOMPARE(groupRow(grid, window->groupLabels.last()), rows - 1);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    // The result label sits on the row below the groups and spans three columns.
    grid->getItemPosition(grid->indexOf(window->resultLabel), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(row, rows);
    QCOMPARE(columnSpan, 3);
    QVERIFY(!window->submitButton->isEnabled());
    QVERIFY(!window->continueButton->isEnabled());
    // Course 3's groups still have body pegs: pair 18 on the 18th body part.
    if (course == 3) {
        recallAll();
        window->submitButton->click();
        QVERIFY(window->groupLabels.at(17)->text().contains(QStringLiteral("（右膝/浴室柜）")));
    }
}

void TestPokeTrainingWindow::submitWaitsForEveryPlace()
{
    openWindow();
    window->toRecall(1);

    // An incomplete choice in the picker delivers nothing and keeps it open.
    window->recallCells.at(0)->click();
    QPointer<SelectPokeColorAndNumberWindow> picker = openPicker();
    QVERIFY(picker);
    QCOMPARE(cellGround(window->recallCells.at(0)), QColor(Qt::blue));
    QCOMPARE(cellGround(window->recallCells.at(1)), QColor(0xC9, 0xC9, 0xC9));
    auto *widget = picker->findChild<SelectPokeColorAndNumber *>();
    // A rank without a suit is incomplete: confirming sends nothing and the picker stays open.
    QVERIFY(QMetaObject::invokeMethod(widget, "clickPokeBtn", Q_ARG(int, 3)));
    QVERIFY(QMetaObject::invokeMethod(widget, "clickButtonOk"));
    QVERIFY(picker->isVisible());
    // Closed by its title bar: nothing chosen.
    QVERIFY(QMetaObject::invokeMethod(picker, "closeWindow"));
    QTRY_VERIFY(picker.isNull());
    QCOMPARE(window->recallCells.at(0)->property("imagePath").toString(), QStringLiteral(":/jyxl/poke/blank"));

    // Duplicates are accepted: eleven places all take "4K", and submit waits for the twelfth.
    for (int i = 0; i < 11; ++i)
        chooseCell(i, QStringLiteral("4K"));
    QVERIFY(!window->submitButton->isEnabled());
    QCOMPARE(window->recallCells.at(10)->property("imagePath").toString(), QStringLiteral(":/jyxl/poke/4K"));
    // Only the place clicked last stays marked.
    QCOMPARE(cellGround(window->recallCells.at(10)), QColor(Qt::blue));
    for (int i = 0; i < 10; ++i)
        QCOMPARE(cellGround(window->recallCells.at(i)), QColor(0xC9, 0xC9, 0xC9));
    // The twelfth choice completes the grid and enables submit.
    chooseCell(11, QStringLiteral("4K"));
    QVERIFY(window->submitButton->isEnabled());

    // A chosen card comes back preselected: confirming at once keeps it.
    window->recallCells.at(3)->click();
    picker = openPicker();
    QVERIFY(QMetaObject::invokeMethod(picker->findChild<SelectPokeColorAndNumber *>(), "clickButtonOk"));
    QCOMPARE(window->recallCells.at(3)->property("imagePath").toString(), QStringLiteral(":/jyxl/poke/4K"));
    // Choosing alone records nothing; only submit scores.
    QVERIFY(scores(1).isEmpty());
}

void TestPokeTrainingWindow::scoreRecordsAndShowsTheSentence()
{
    openWindow();
    window->toRecall(1);
    // Place 7 wrong: 11 right of 12 is 91.67%, shown as 91%, so the percentage is cut down, not
    // rounded.
    recallAll({7});
    window->submitButton->click();
    QCOMPARE(scores(1), QStringList{QStringLiteral("91%")});
    QCOMPARE(window->resultLabel->text(),
             QStringLiteral("本次检测共 6 组（12 张）扑克牌，您回忆正确 11 张，正确率 91% 。"));
    // Scored places turn red when wrong and green (0x66FF00) when right.
    QCOMPARE(cellGround(window->recallCells.at(7)), QColor(Qt::red));
    QCOMPARE(cellGround(window->recallCells.at(6)), QColor(0x66, 0xFF, 0x00));
    // Course 1 labels show both pegs, body then home.
    QCOMPARE(window->groupLabels.at(0)->text(),
             QStringLiteral("<center>第1组<br><font color='black'>（头顶/鞋柜）</font>") + nbsp4 + QStringLiteral("词21")
                 + nbsp4 + QStringLiteral("词22</center>"));
    // The words shown are the dealt cards', whatever was chosen.
    QVERIFY(window->groupLabels.at(3)->text().contains(QStringLiteral("词27") + nbsp4 + QStringLiteral("词28")));
    // Scoring ends the timed run but keeps the shared flag on for the next deal; submit turns off
    // and continue turns on.
    QVERIFY(!window->running);
    QVERIFY(BaseReadTrainWindow::trainingRunning);
    QVERIFY(!window->submitButton->isEnabled());
    QVERIFY(window->continueButton->isEnabled());
    // The history title counts this run and its total minutes.
    QCOMPARE(window->historyBox->title(), QStringLiteral("练习2、12张牌  | 已练习 1 次，共计 2 分钟 |"));
}

void TestPokeTrainingWindow::scoredGroupLabelsAreMeasuredOnce_data()
{
    QTest::addColumn<bool>("skin");
    QTest::addColumn<int>("course");
    QTest::newRow("12 cards") << false << 1;
    QTest::newRow("52 cards under the skin") << true << 4;
}

void TestPokeTrainingWindow::scoredGroupLabelsAreMeasuredOnce()
{
    QFETCH(bool, skin);
    QFETCH(int, course);
    if (skin) {
        AppConst::applySkin();
        QVERIFY(!qApp->styleSheet().isEmpty());
    }
    openWindow();
    window->toRecall(course);
    recallAll({1});
    window->submitButton->click();
    // Every layout of a scored label's document, from the score until the
    // page is laid out and painted.
    int layouts = 0;
    for (TextLabel *label : window->groupLabels) {
        auto *document = label->findChild<QTextDocument *>();
        QVERIFY(document);
        connect(document->documentLayout(), &QAbstractTextDocumentLayout::update, this, [&layouts] { ++layouts; });
    }
    // Posted layout and paint work is done before the count is read.
    QCoreApplication::sendPostedEvents();
    window->repaint();
    const int groups = window->groupLabels.size();
    // One group label per pair of the course's deal.
    QCOMPARE(groups, PokeTrainingWindow::dealSize(course) / 2);
    // Taking the text in and painting it take six to eight layouts a label;
    // the label's own measure took six more.
    QVERIFY2(layouts <= 9 * groups, qPrintable(QString::number(layouts)));

    // Measured at the size a label of its own would ask for: the page looks
    // the same.
    for (TextLabel *label : window->groupLabels) {
        TextLabel reference(label->text(), 11, QStringLiteral("#000000"), 50, label->parentWidget());
        reference.setTextFormat(Qt::RichText);
        reference.setAlignment(label->alignment());
        reference.ensurePolished();
        QCOMPARE(label->font(), reference.font());
        QCOMPARE(label->sizeHint(), reference.sizeHint());
        QCOMPARE(label->minimumSizeHint(), reference.minimumSizeHint());
    }
    if (skin)
        qApp->setStyleSheet(QString());
}

void TestPokeTrainingWindow::scoredCellsAreDeadAndContinueDealsAgain()
{
    openWindow();
    window->toRecall(1);
    // Every place gets "11"; only the first card is 11, so 1 of 12 is right, which gives 8%.
    for (int i = 0; i < 12; ++i)
        chooseCell(i, QStringLiteral("11"));
    window->submitButton->click();
    QCOMPARE(scores(1), QStringList{QStringLiteral("8%")});
    // A scored place opens no picker.
    window->recallCells.at(2)->click();
    QVERIFY(!openPicker());

    // The next deal draws from a full deck again: the same first cards.
    const QStringList first = window->drawnCards;
    // Continue deals again from a full deck; with the random source fixed at 0, the same first
    // cards come.
    window->continueButton->click();
    QCOMPARE(window->drawnCards, first);
    // The recall grid is emptied and the counter restarts; the deal goes back to untimed turning,
    // with pause still available.
    QVERIFY(window->recallCells.isEmpty());
    QCOMPARE(window->turnButton->text(), QStringLiteral("开始翻牌\n0/12"));
    QVERIFY(!window->running);
    QVERIFY(window->pauseButton->isVisible());
}

void TestPokeTrainingWindow::dealingAgainLeavesNothingBehind()
{
    openWindow();
    // The first deal goes through toRecall; later ones use continue, a full turn and recall.
    const auto dealAndScore = [this](bool first) {
        if (first) {
            window->toRecall(4);
        } else {
            window->continueButton->click();
            window->turnAll();
            window->recallButton->click();
        }
        recallAll();
        window->submitButton->click();
    };
    // Every page, picker and label a deal makes goes with the next one.
    const auto live = [this] { return window->findChildren<QObject *>().size() + QApplication::allWidgets().size(); };
    dealAndScore(true);
    // The last picker must close, and deferred deletions run, before the baseline is taken.
    QTRY_VERIFY(!openPicker());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int afterOne = live();
    for (int d = 0; d < 3; ++d)
        dealAndScore(false);
    // Four scored deals leave four scores.
    QCOMPARE(scores(4).size(), 4);
    // Deletions are deferred, so the count is retried until it drops back to the baseline.
    QTRY_COMPARE(live(), afterOne);
}

void TestPokeTrainingWindow::nextDealShowsNothingOfTheLast_data()
{
    QTest::addColumn<int>("firstCourse");
    QTest::addColumn<bool>("scored");
    QTest::addColumn<int>("nextCourse");

    // The next deal comes after a score, or through a new course started while turning, between 12
    // and 52 cards.
    QTest::newRow("继续测试 after the score") << 1 << true << 1;
    QTest::newRow("stopped while turning, 12 cards after 52") << 4 << false << 1;
    QTest::newRow("stopped while turning, 52 cards after 12") << 1 << false << 4;
}

void TestPokeTrainingWindow::nextDealShowsNothingOfTheLast()
{
    QFETCH(int, firstCourse);
    QFETCH(bool, scored);
    QFETCH(int, nextCourse);

    openWindow();
    window->practise(firstCourse);
    // Guarded, so the checks below fail cleanly if the page is deleted.
    const QPointer<QWidget> firstPage = window->onPage<QWidget>(QStringLiteral("turnPage"));
    QVERIFY(firstPage);
    window->turnAll();
    QVERIFY(!window->homeHintLabel->text().isEmpty());
    if (scored) {
        window->recallButton->click();
        recallAll();
        window->submitButton->click();
        window->continueButton->click();
    } else {
        // Starting another course while turning stops the current one without a prompt.
        window->practise(nextCourse);
    }

    const int n = PokeTrainingWindow::dealSize(nextCourse);
    QCOMPARE(window->drawnCards.size(), n);
    // The page of the first deal, shown again.
    QCOMPARE(window->onPage<QWidget>(QStringLiteral("turnPage")), firstPage.data());
    QVERIFY(firstPage->isVisible());
    QCOMPARE(window->turnButton->text(), QStringLiteral("开始翻牌\n0/%1").arg(n));
    QVERIFY(window->turnButton->isVisible());
    QVERIFY(!window->recallButton->isEnabled());
    // Both card labels are reset to the shared blank picture, compared as images.
    const QImage blank = SharedPictures::pixmap(CardCodeTable::blankPicture()).toImage();
    QCOMPARE(window->leftCardLabel->pixmap(Qt::ReturnByValue).toImage(), blank);
    QCOMPARE(window->rightCardLabel->pixmap(Qt::ReturnByValue).toImage(), blank);
    QVERIFY(window->homeHintLabel->text().isEmpty());
    QVERIFY(window->bodyHintLabel->text().isEmpty());
    // The body hint is shown only for deals of at most 40 cards.
    QCOMPARE(window->bodyHintLabel->isVisible(), n <= 40);

    // Turned again, the hints are this deal's alone.
    window->turnAll();
    // After turning, the hints hold this deal's pairs only: n/2 home lines, and body lines only
    // when the body hint is shown.
    QCOMPARE(window->homeHintLabel->text().count(QStringLiteral("<br>")), n / 2);
    QCOMPARE(window->bodyHintLabel->text().count(QStringLiteral("<br>")), n <= 40 ? n / 2 : 0);
    QVERIFY(window->recallButton->isEnabled());
}

void TestPokeTrainingWindow::nextGridShowsNothingOfTheLast_data()
{
    QTest::addColumn<int>("firstCourse");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("nextCourse");

    // The next grid comes through continue after a score, or through a restart from the recall,
    // including a change of size.
    QTest::newRow("继续测试, 12 cards") << 1 << false << 1;
    QTest::newRow("继续测试, 52 cards") << 4 << false << 4;
    QTest::newRow("stopped in the recall, started again") << 1 << true << 1;
    QTest::newRow("stopped in the recall, 36 cards after 12") << 1 << true << 3;
    QTest::newRow("stopped in the recall, 12 cards after 52") << 4 << true << 1;
}

void TestPokeTrainingWindow::nextGridShowsNothingOfTheLast()
{
    QFETCH(int, firstCourse);
    QFETCH(bool, stopped);
    QFETCH(int, nextCourse);

    openWindow();
    window->toRecall(firstCourse);
    const QPointer<QWidget> firstPage = window->onPage<QWidget>(QStringLiteral("recallPage"));
    // Places 0 and 3 are wrong and all others right.
    recallAll({0, 3});
    // The place clicked last stays marked while its picker is closed.
    window->recallCells.at(5)->click();
    QVERIFY(openPicker());
    QVERIFY(QMetaObject::invokeMethod(openPicker(), "closeWindow"));
    QTRY_VERIFY(!openPicker());
    QCOMPARE(cellGround(window->recallCells.at(5)), QColor(Qt::blue));

    // toRecall first pauses the running recall, which asks; "是" is queued to confirm the stop.
    if (stopped) {
        fixture->prompter.answer(QStringLiteral("是"));
        window->toRecall(nextCourse);
    } else {
        window->submitButton->click();
        // Place 0 was wrong, so the score marks it red.
        QCOMPARE(cellGround(window->recallCells.at(0)), QColor(Qt::red));
        window->continueButton->click();
        window->turnAll();
        // Styling a place costs the trainee more than drawing it: the
        // marks of the score go without a place styled anew.
        StyleChanges changes;
        qApp->installEventFilter(&changes);
        window->recallButton->click();
        qApp->removeEventFilter(&changes);
        // Clearing the score marks must not restyle any recall cell.
        for (auto it = changes.counts.cbegin(); it != changes.counts.cend(); ++it)
            QVERIFY2(!it.key().startsWith(QLatin1String("recallCell")), qPrintable(it.key()));
    }
    const int n = PokeTrainingWindow::dealSize(nextCourse);
    QVERIFY(window->running);
    QCOMPARE(window->recallCells.size(), n);
    QCOMPARE(window->groupLabels.size(), n / 2);
    QVERIFY(window->page()->isVisible());
    // A grid of the size just recalled is the same page again.
    QCOMPARE(window->onPage<QWidget>(QStringLiteral("recallPage")) == firstPage.data(), n == PokeTrainingWindow::dealSize(firstCourse));
    // Every place is blank again, sharing the one blank icon.
    const qint64 blank = SharedPictures::icon(CardCodeTable::blankPicture()).cacheKey();
    for (ToolButton2 *cell : qAsConst(window->recallCells)) {
        QVERIFY2(cell->isVisible(), qPrintable(cell->objectName()));
        QCOMPARE(cell->property("imagePath").toString(), QStringLiteral(":/jyxl/poke/blank"));
        QCOMPARE(cell->icon().cacheKey(), blank);
    }
    // Neither the marks of the score nor the last place clicked.
    QCoreApplication::sendPostedEvents();
    // Places 0 and 3 (wrong), 1 (right) and 5 (last clicked) are all grey again.
    for (int i : {0, 1, 3, 5})
        QCOMPARE(cellGround(window->recallCells.at(i)), QColor(0xC9, 0xC9, 0xC9));
    // Labels go back to plain "group n" text, with no markup from the last score.
    for (int g = 0; g < n / 2; ++g) {
        QCOMPARE(window->groupLabels.at(g)->text(), QStringLiteral("第%1组").arg(g + 1));
        QCOMPARE(window->groupLabels.at(g)->textFormat(), Qt::PlainText);
    }
    QVERIFY(window->resultLabel->text().isEmpty());
    QVERIFY(!window->submitButton->isEnabled());
    QVERIFY(!window->continueButton->isEnabled());

    // The places take a choice again, and the score counts this deal only.
    recallAll({1});
    window->submitButton->click();
    QCOMPARE(cellGround(window->recallCells.at(0)), QColor(0x66, 0xFF, 0x00));
    QCOMPARE(cellGround(window->recallCells.at(1)), QColor(Qt::red));
    QCOMPARE(window->resultLabel->text(), QStringLiteral("本次检测共 %1 组（%2 张）扑克牌，您回忆正确 %3 张，正确率 %4% 。")
                                              .arg(n / 2)
                                              .arg(n)
                                              .arg(n - 1)
                                              .arg(100 * (n - 1) / n));
}

void TestPokeTrainingWindow::codeWordsShowAsText()
{
    QStringList items = storedCodes().split(sep);
    // The first card's code, the second's person and the first home peg all carry markup or
    // colons.
    items[21] = QStringLiteral("<b>x</b>");
    fixture->user()->setNumberCodes(items.join(sep));
    QStringList persons = AppConst::defaultPersonCodes;
    persons[0] = QStringLiteral("刘：备：x");
    fixture->user()->setHumanPokeCodes(persons.join(sep));
    QStringList homes = AppConst::defaultHomeCodes;
    homes[0] = QStringLiteral("<i>柜</i>");
    fixture->user()->setHomeCodes(homes.join(sep));
    openWindow();
    window->practise(1);
    window->turnAll();
    // The hint is rich text, so stored markup is escaped and shows as its tags.
    QCOMPARE(window->homeHintLabel->textFormat(), Qt::RichText);
    QVERIFY(window->homeHintLabel->text().contains(
        pegLine(QStringLiteral("&lt;i&gt;柜&lt;/i&gt;"), QStringLiteral("&lt;b&gt;x&lt;/b&gt;"), QStringLiteral("词22"))));
    // Three parts: the whole person is the word.
    QVERIFY(window->homeHintLabel->text().contains(nbsp4 + QStringLiteral("刘：备：x") + nbsp4 + QStringLiteral("关羽")));

    window->recallButton->click();
    recallAll();
    window->submitButton->click();
    // The scored label escapes the home peg and the code word the same way.
    QVERIFY(window->groupLabels.at(0)->text().contains(QStringLiteral("（头顶/&lt;i&gt;柜&lt;/i&gt;）")));
    QVERIFY(window->groupLabels.at(0)->text().contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
}

void TestPokeTrainingWindow::stoppingAsksOnlyDuringTheRecall()
{
    openWindow();
    // Course 2 deals 24 cards.
    window->practise(2);
    QCOMPARE(window->drawnCards.size(), 24);
    window->turnButton->click();
    // Stopping while turning asks nothing and goes back to idle.
    window->pauseButton->click();
    QCOMPARE(fixture->prompter.messages().size(), 0);
    QVERIFY(!BaseReadTrainWindow::trainingRunning);
    QVERIFY(window->startButton->isVisible());

    window->toRecall(1);
    // During the recall the stop asks; "是" confirms and no score is recorded.
    fixture->prompter.answer(QStringLiteral("是"));
    window->pauseButton->click();
    QCOMPARE(fixture->prompter.titles(), QStringList{QStringLiteral("系统提示")});
    QVERIFY(!window->running);
    QVERIFY(scores(1).isEmpty());
    // The close button hides the window.
    window->closeButton->click();
    QVERIFY(!window->isVisible());
}

// Builds the application object the widget tests need and runs every slot of the class.
QTEST_MAIN(TestPokeTrainingWindow)
#include "tst_poketrainingwindow.moc"
