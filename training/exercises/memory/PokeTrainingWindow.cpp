/*
 * Runs the playing-card training. Course 0 shows each suit's card codes in tabs, saves the
 * trainee's face-card codes as they are typed, and can run an exam that alternates picture-to-code
 * and code-to-card questions. The other courses deal a set of cards, turn them two at a time with
 * body-peg and home-peg hints, then show a recall grid where the trainee picks every card and
 * submits it for a score. The turning page and the recall grid are kept in keptTurn and keptGrid
 * and reused across deals. While the turning page is shown, a zero-interval timer builds the next
 * grid in slices. showPage clears every pointer list into the old page before it swaps pages.
 */
#include "PokeTrainingWindow.h"

#include "AppConst.h"
#include "CodeEditor.h"
#include "CodeExamButton.h"
#include "ImageLabel.h"
#include "NumberCodeBook.h"
#include "PageLayout.h"
#include "Prompter.h"
#include "PushButton3.h"
#include "SelectPokeColorAndNumber.h"
#include "SelectPokeColorAndNumberWindow.h"
#include "SharedPictures.h"
#include "TextLabel.h"
#include "Timer1.h"
#include "ToolButton2.h"
#include "TrainScoreText.h"
#include "User.h"
#include "UserService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPainter>
#include <QIcon>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalMapper>
#include <QStyle>
#include <QTextDocument>
#include <QTextFrame>
#include <QtMath>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString noticeTitle = QStringLiteral("温馨提示");
const QString nbsp4 = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");
// The fixed size of the turning page's and the recall grid's buttons.
const QSize drillButtonSize(150, 60);
// The recall cells' icon size, used only when the blank card picture has no size.
const QSize cardSize(105, 150);

// The course that shows code theory. Every other course index is a dealing drill whose card count
// comes from dealSize().
enum { CodeTheoryCourse = 0 };

PushButton3 *drillButton(const QString &text, const QString &name)
{
    auto *button = new PushButton3(drillButtonSize, text, 12, QStringLiteral("black"));
    button->setObjectName(name);
    return button;
}

// Rich text from the start, so the hint and result labels can hold <br> and <font> markup.
TextLabel *richLabel(const QString &text, int pointSize, const QString &colour, const QString &name)
{
    auto *label = new TextLabel(text, pointSize, colour, 50);
    label->setTextFormat(Qt::RichText);
    label->setObjectName(name);
    return label;
}

// The name of the recall grid's group g (from 0), as its label shows it
// before and after the score.
QString groupName(int g)
{
    return QStringLiteral("第%1组").arg(g + 1);
}

// The turning page and the recall grid show the central area's grey
// through themselves and through their scroll area.
void makeTransparent(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::transparent, Qt::SolidPattern));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// A place of the recall grid. Its mark is painted under its card, a
// ground of one colour filling the place, grown by a border of the same
// colour once scored: a style sheet of the place's own, or a property a
// sheet matches, would style the place anew at every mark, and after a
// score every place of the grid loses its mark at the next deal.
class RecallCell : public ToolButton2
{
    Q_OBJECT

public:
    RecallCell(const QIcon &blank, QSize iconSize)
        : ToolButton2(blank, QString(), "pokeCell", iconSize, 12, QColor(0, 0, 0), 50)
    {
    }

    // Returns early when nothing changes, so repeated marks cost no repaint. Only a change of
    // border calls updateGeometry, because sizeHint grows by twice the border: a border of 2 adds
    // 4 pixels in each direction.
    void setMark(const QColor &ground, int border)
    {
        if (ground == markGround && border == markBorder)
            return;
        if (border != markBorder) {
            markBorder = border;
            updateGeometry();
        }
        markGround = ground;
        update();
    }

    QSize sizeHint() const override
    {
        return ToolButton2::sizeHint() + QSize(2 * markBorder, 2 * markBorder);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // An invalid colour (CellMark::None) paints no ground. The ground is filled before the
        // button paints, so the card is drawn over it.
        if (markGround.isValid()) {
            QPainter painter(this);
            painter.fillRect(rect(), markGround);
        }
        ToolButton2::paintEvent(event);
    }

private:
    QColor markGround;
    int markBorder = 0;
};

// A group label of the recall grid. Once scored it holds a few lines of
// rich text; a label measures such text by laying its document out six
// times over (three widths asked, each set and put back) after the four
// layouts of taking the text in, each shaping the text anew, and the 26
// labels of a grid made that the most of the score's step. This one
// measures its rich text on a document of its own laid out once, with the
// settings the label gives its own (font, alignment, no wrapping, no
// margin around the text): the size, and so the place of everything on the
// page, comes out the same. Plain text is measured by the label itself.
class GroupLabel : public TextLabel
{
public:
    using TextLabel::TextLabel;

    QSize sizeHint() const override
    {
        // Plain text and wrapped text keep the label's own measuring, which depends on width.
        if (textFormat() != Qt::RichText || wordWrap())
            return TextLabel::sizeHint();
        // The members are mutable caches: the document is laid out again only when the text or the
        // font has changed since the last measure.
        if (measuredText != text() || measuredFont != font()) {
            QTextDocument document;
            document.setUndoRedoEnabled(false);
            document.setDefaultFont(font());
            document.setHtml(text());
            QTextOption option = document.defaultTextOption();
            option.setAlignment(alignment());
            option.setWrapMode(QTextOption::ManualWrap);
            document.setDefaultTextOption(option);
            QTextFrameFormat frame = document.rootFrame()->frameFormat();
            frame.setMargin(0);
            document.rootFrame()->setFrameFormat(frame);
            // No text width, so the document takes its natural unwrapped width.
            document.setTextWidth(-1);
            const QSizeF size = document.size();
            measuredText = text();
            measuredFont = font();
            measuredSize = QSize(qCeil(size.width()), qCeil(size.height()));
        }
        // The extras follow the label's own rule: the margin on both sides, plus the indent along
        // the aligned axis. A negative indent on a framed label is taken as the width of an "x"
        // less both margins.
        int hextra = 2 * margin();
        int vextra = hextra;
        int m = indent();
        if (m < 0 && frameWidth())
            m = fontMetrics().horizontalAdvance(QLatin1Char('x')) - 2 * margin();
        if (m > 0) {
            const Qt::Alignment align = QStyle::visualAlignment(Qt::LeftToRight, alignment());
            if (align & (Qt::AlignLeft | Qt::AlignRight))
                hextra += m;
            if (align & (Qt::AlignTop | Qt::AlignBottom))
                vextra += m;
        }
        const QMargins margins = contentsMargins();
        // Never below a minimum size set on the label.
        return QSize(measuredSize.width() + hextra + margins.left() + margins.right(),
                     measuredSize.height() + vextra + margins.top() + margins.bottom())
            .expandedTo(minimumSize());
    }

    // Without wrapping the label asks no less than its size.
    QSize minimumSizeHint() const override
    {
        if (textFormat() != Qt::RichText || wordWrap())
            return TextLabel::minimumSizeHint();
        // Rich text without wrapping cannot shrink, so the least size is the full size.
        return sizeHint();
    }

private:
    mutable QString measuredText;
    mutable QFont measuredFont;
    mutable QSize measuredSize;
};

QScrollArea *scrollAreaFor(QWidget *page, const QString &name)
{
    // Resizable and centred, so a small page sits in the middle and a large one scrolls.
    // makeTransparent lets the central area's grey show through.
    auto *area = new QScrollArea;
    area->setObjectName(name);
    area->setAlignment(Qt::AlignCenter);
    area->setWidgetResizable(true);
    makeTransparent(area);
    area->setWidget(page);
    return area;
}

} // namespace

PokeTrainingWindow::PokeTrainingWindow(QWidget *parent)
    : BaseReadTrainWindow(parent, false)
    , recordSeparator(QChar(0x1E))
{
    construct();
}

PokeTrainingWindow::PokeTrainingWindow()
    : BaseReadTrainWindow(nullptr, false)
    , recordSeparator(QChar(0x1E))
{
    construct();
}

PokeTrainingWindow::~PokeTrainingWindow() = default;

void PokeTrainingWindow::construct()
{
    // Created first, because every page below is shown through this layout.
    pageLayout = new PageLayout(centralArea);
    titleLabel->setText(QStringLiteral("扑克牌训练"));

    examButton = CodeExamButton::addTo(rightColumn, startButton);
    connect(examButton, &QPushButton::clicked, this, &PokeTrainingWindow::codeExam);

    // Single-shot with no interval: each start runs prepareRecallGrid once, after control returns
    // to the event loop. The recall grid is built between other events rather than in one long
    // step.
    gridAheadTimer = new QTimer(this);
    gridAheadTimer->setObjectName(QStringLiteral("gridAheadTimer"));
    gridAheadTimer->setSingleShot(true);
    gridAheadTimer->setInterval(0);
    connect(gridAheadTimer, &QTimer::timeout, this, &PokeTrainingWindow::prepareRecallGrid);

    initCourses(QStringLiteral("扑克牌训练"));

    // Read once per window. With no user, the home pegs come from an empty text.
    bodyParts = CardCodeTable::bodyPegs();
    myHomeCodes = CardCodeTable::readHomePegs(AppConst::currentUser ? AppConst::currentUser->homeCodes() : QString());
}

// Course 2 deals 24 cards, 3 deals 36, 4 deals 52, and every other course 12. Every count is even
// because cards are turned and scored in pairs.
int PokeTrainingWindow::dealSize(int course)
{
    switch (course) {
    case 2:
        return 24;
    case 3:
        return 36;
    case 4:
        return 52;
    default:
        return 12;
    }
}

// These drills have no rhythm or eye timers and nothing to stop or save on close, so these
// overrides do nothing.
void PokeTrainingWindow::timerMainTimeout() {}
void PokeTrainingWindow::timerEyeJumpTimeout() {}
void PokeTrainingWindow::timerEyeStopTimeout() {}
void PokeTrainingWindow::beforeClose() {}
void PokeTrainingWindow::stopTrain() {}

bool PokeTrainingWindow::canStart()
{
    // Checks the stored text with the book's completeness rule without building a book. No user
    // counts as incomplete.
    const QString stored = AppConst::currentUser ? AppConst::currentUser->numberCodes() : QString();
    if (NumberCodeBook::isCompleteText(stored))
        return true;
    Prompter::Message message;
    message.parent = this;
    message.icon = Prompter::Critical;
    message.title = QStringLiteral("系统提示");
    message.text = QStringLiteral("您尚未完成“编码定位训练”中的“数字编码”！\n“数字编码”是进行“扑克牌训练”的基础，请先完成“数字编码”！");
    message.buttons = QStringList{Prompter::okText};
    message.plainText = true;
    Prompter::current()->showMessage(message);
    return false;
}

bool PokeTrainingWindow::pause()
{
    // The exam button is disabled only when the base class did stop, so a refused pause leaves it
    // as it was.
    const bool stopped = BaseReadTrainWindow::pause();
    if (stopped)
        examButton->setEnabled(false);
    return stopped;
}

void PokeTrainingWindow::startTrain()
{
    rhythmTimer->stop();
    // Looking at codes and turning cards is no run for the frame: stopping
    // asks nothing, while trainingRunning stays as start() set it.
    running = false;
    // No time limit is shown in these courses.
    remainDisplay->hide();
    if (courseIndex == CodeTheoryCourse)
        buildCodeTheoryPage();
    else
        showPickPokeWidget();
}

void PokeTrainingWindow::buildCardCodes()
{
    const User *user = AppConst::currentUser;
    // Rebuilt from the user's stored texts on every call, so face codes and number codes edited
    // elsewhere are picked up. With no user both texts are empty.
    cardCodes.build(user ? user->humanPokeCodes() : QString(), NumberCodeBook(user ? user->numberCodes() : QString()));
}

void PokeTrainingWindow::saveCurrentUser()
{
    if (AppConst::currentUser)
        userService->updateUser(AppConst::currentUser);
}

void PokeTrainingWindow::showPage(QWidget *page, Qt::Alignment alignment)
{
    // These lists point into the page that is about to be deleted later. They are emptied here so
    // no handler reaches a deleted widget. selectedCell -1 means no recall cell is selected.
    faceCodeEditors.clear();
    recallCells.clear();
    groupLabels.clear();
    selectedCell = -1;
    // The kept pages leave the layout before the layout deletes what it
    // holds; they stay where they are, hidden, so that they are never
    // styled anew.
    for (QWidget *kept : {static_cast<QWidget *>(keptTurn.area.data()), static_cast<QWidget *>(keptGrid.area.data())}) {
        // Only while in the layout: removed first, so clearPage below neither holds nor deletes
        // the kept pages.
        if (kept && pageLayout->indexOf(kept) >= 0) {
            pageLayout->removeWidget(kept);
            kept->hide();
        }
    }
    if (page)
        pageLayout->setPage(page, alignment);
    else
        pageLayout->clearPage();
}

QString PokeTrainingWindow::pegLine(const QString &peg, const QString &wordA, const QString &wordB)
{
    // Each part is escaped, so a code with "<" or "&" shows as text. The result is the peg in
    // full-width brackets, then the two words, with four non-breaking spaces between.
    return QStringLiteral("（") + peg.toHtmlEscaped() + QStringLiteral("）") + nbsp4 + wordA.toHtmlEscaped() + nbsp4
        + wordB.toHtmlEscaped();
}

// ------------------------------------------------------------ course 0

void PokeTrainingWindow::buildCodeTheoryPage()
{
    // The old page and its editor list go first, then the codes are rebuilt, so the editors start
    // from the stored codes.
    examButton->setEnabled(true);
    showPage(nullptr);
    buildCardCodes();

    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("codeTabs"));
    tabs->setDocumentMode(true);
    tabs->setTabPosition(QTabWidget::South);
    tabs->tabBar()->setProperty("code", true);
    // Parented to the tabs, so it is deleted with the page.
    auto *mapper = new QSignalMapper(tabs);
    QList<QLineEdit *> editors;
    const QStringList &suitNames = CardCodeTable::suitNames();
    int faceIndex = 0;
    for (int t = 0; t < CardCodeTable::suitCount; ++t) {
        auto *grid = new QWidget;
        grid->setContentsMargins(0, 0, 0, 0);
        auto *gridLayout = new QGridLayout(grid);
        gridLayout->setSpacing(0);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        // Even suit indices show their codes in black, odd ones in red.
        const QString colour = t % 2 == 0 ? QStringLiteral(" black;") : QStringLiteral(" red;");
        int row = 0;
        int column = 0;
        // Cards fill five columns per row. The first two rows are read-only. Each editor from the
        // third row on gets the next faceIndex, which runs on across tabs and is the index that
        // setFaceCode receives.
        for (const QString &entry : cardCodes.suitCodeTable.at(t)) {
            auto *cell = new QWidget;
            auto *cellLayout = new QVBoxLayout(cell);
            auto *card = new ImageLabel(CardCodeTable::picturePath(CardCodeTable::cardName(entry)));
            cellLayout->addWidget(card, 0, Qt::AlignCenter);
            auto *editor = new QLineEdit(CardCodeTable::codeText(entry));
            editor->setAlignment(Qt::AlignCenter);
            editor->setContextMenuPolicy(Qt::NoContextMenu);
            QFont font = this->font();
            font.setPointSize(AppConst::scaledPointSize(14));
            editor->setFont(font);
            // 150 where the page has room; on a small screen the five
            // columns narrow down to the card's width instead of losing
            // the fifth past the page's edge.
            editor->setMinimumWidth(card->sizeHint().width());
            editor->setMaximumWidth(150);
            if (row < 2) {
                editor->setStyleSheet(QStringLiteral("border:0px;color:") + colour);
                editor->setReadOnly(true);
            } else {
                editor->setStyleSheet(QStringLiteral("border: 1px solid gray;color:") + colour
                                      + QStringLiteral("border-radius: 0px;padding: 0 4px;background: white;"
                                                       "selection-background-color: darkgray;"));
                editor->setObjectName(QStringLiteral("faceCodeEditor%1").arg(faceIndex));
                editors.append(editor);
                // Connected after the initial text: building the page saves nothing.
                connect(editor, &QLineEdit::textChanged, mapper, qOverload<>(&QSignalMapper::map));
                mapper->setMapping(editor, faceIndex);
                ++faceIndex;
            }
            cellLayout->addWidget(editor, 0, Qt::AlignCenter);
            gridLayout->addWidget(cell, row, column);
            if (++column == 5) {
                ++row;
                column = 0;
            }
        }
        // The grid follows the page's width down to its least and grows no
        // further than its natural size; what is left over lies around it.
        grid->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        auto *area = new QScrollArea;
        area->setAlignment(Qt::AlignCenter);
        area->setWidgetResizable(true);
        area->setStyleSheet(QStringLiteral("border:0px;background-color: white;"));
        area->setWidget(grid);
        tabs->addTab(area, QStringLiteral("  ") + suitNames.at(t) + QStringLiteral("  "));
    }
    // Connected once every editor has its mapping. The int delivered is the face index.
    connect(mapper, &QSignalMapper::mappedInt, this, &PokeTrainingWindow::updateHumanCodes);
    showPage(tabs);
    // Set after showPage, which empties faceCodeEditors.
    faceCodeEditors = editors;
}

void PokeTrainingWindow::updateHumanCodes(int editorIndex)
{
    const QLineEdit *editor = faceCodeEditors.value(editorIndex);
    // A missing editor, or a text that setFaceCode does not accept, saves nothing. Otherwise every
    // accepted keystroke is written back to the user and saved.
    if (!editor || !cardCodes.setFaceCode(editorIndex, editor->text()))
        return;
    if (AppConst::currentUser) {
        AppConst::currentUser->setHumanPokeCodes(cardCodes.storedFaceCodes());
        saveCurrentUser();
    }
}

void PokeTrainingWindow::codeExam()
{
    // Rebuilt first, so the exam uses the latest codes. The button acts only in the code-theory
    // course.
    buildCardCodes();
    if (courseIndex != CodeTheoryCourse)
        return;
    if (!cardCodes.faceCodesComplete()) {
        Prompter::warning(this, noticeTitle,
                          QStringLiteral("您还有未完成编码的人物牌，必须设定完所有的编码，才能进行检测训练！"));
        return;
    }
    // running must be true before the first question: answers are ignored otherwise.
    running = true;
    examButton->setEnabled(false);
    showPage(nullptr);
    questionIndex = 0;
    rightCount = 0;
    accuracy = 0;
    // One question per card of the deck.
    questionTotal = CardCodeTable::deckSize;
    showNextExamQuestion();
}

void PokeTrainingWindow::showNextExamQuestion()
{
    answerText.clear();
    const QString entry = cardCodes.drawOne();
    // An empty draw shows no question.
    if (entry.isEmpty())
        return;
    examCardName = CardCodeTable::cardName(entry);
    // The whole code is the answer: a code holding "：" stays whole.
    examCodeWord = CardCodeTable::ownCode(entry);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("examPage"));
    auto *column = new QVBoxLayout(page);
    column->setSpacing(20);
    auto *progress = new TextLabel(QStringLiteral("第 %1 题/共 %2 题    正确率：%3％")
                                       .arg(questionIndex + 1)
                                       .arg(questionTotal)
                                       .arg(accuracy),
                                   14, QStringLiteral("#000000"), 50);
    progress->setObjectName(QStringLiteral("progressLabel"));
    column->addWidget(progress, 0, Qt::AlignCenter);
    auto *questionRow = new QHBoxLayout;
    column->addLayout(questionRow);

    // Questions alternate. Even indices show the card's picture and ask for its code. Odd indices
    // show the code and ask for the card, so question 0 is a picture and question 1 a code.
    if (questionIndex % 2 == 0) {
        auto *picture = new ImageLabel(CardCodeTable::picturePath(examCardName));
        picture->setObjectName(QStringLiteral("questionPicture"));
        questionRow->addWidget(picture, 0, Qt::AlignCenter);
        auto *answerColumn = new QVBoxLayout;
        QLineEdit *editor = CodeEditor::create(this);
        editor->setObjectName(QStringLiteral("answerEditor"));
        editor->setFixedHeight(50);
        // Every edit keeps answerText trimmed. Return submits it through the overload with no
        // argument.
        connect(editor, &QLineEdit::textChanged, this, &PokeTrainingWindow::setAnwserString);
        connect(editor, &QLineEdit::returnPressed, this, qOverload<>(&PokeTrainingWindow::checkCodeTheoryAnwser));
        answerColumn->addWidget(editor, 0, Qt::AlignCenter);
        answerColumn->addWidget(new TextLabel(QStringLiteral("（回答完毕，请按回车键确认）"), 14,
                                              QStringLiteral("#898989"), 50),
                                0, Qt::AlignCenter);
        questionRow->addLayout(answerColumn);
        showPage(page, Qt::AlignCenter);
        // Focus is set after showPage, once the editor sits in the shown page.
        editor->setFocus();
    } else {
        // The trainee's own words: shown as they were typed, never as markup.
        auto *question = new TextLabel(CardCodeTable::codeText(entry), 20, QStringLiteral("#0000FF"), 50);
        question->setTextFormat(Qt::PlainText);
        question->setObjectName(QStringLiteral("questionLabel"));
        questionRow->addWidget(question);
        auto *picker = new SelectPokeColorAndNumber(CardCodeTable::selectPicture());
        picker->setObjectName(QStringLiteral("examPicker"));
        // The picker delivers the chosen card's name, which is compared with examCardName.
        connect(picker, &SelectPokeColorAndNumber::signalClickBtnOk, this,
                qOverload<const QString &>(&PokeTrainingWindow::checkCodeTheoryAnwser));
        questionRow->addWidget(picker);
        showPage(page, Qt::AlignCenter);
    }
}

void PokeTrainingWindow::setAnwserString(const QString &text)
{
    answerText = text.trimmed();
}

void PokeTrainingWindow::checkCodeTheoryAnwser()
{
    // An empty string means "use answerText", the text the editor keeps.
    checkCodeTheoryAnwser(QString());
}

void PokeTrainingWindow::checkCodeTheoryAnwser(const QString &string)
{
    if (!running)
        return;
    // A name from the picker replaces answerText. An empty answer is ignored, so an early Return
    // is not counted as wrong.
    if (!string.isEmpty())
        answerText = string;
    if (answerText.isEmpty())
        return;
    const bool cardAsked = questionIndex % 2 == 1;
    // Exact comparison: an odd question with the card name, an even one with the whole code word.
    // Example: at questionIndex 3 the card is asked.
    const bool right = answerText == (cardAsked ? examCardName : examCodeWord);
    if (right) {
        ++rightCount;
    } else {
        const QString shown = cardAsked
            ? QStringLiteral("<img src='") + CardCodeTable::picturePath(examCardName) + QStringLiteral("'/>")
            : examCodeWord.toHtmlEscaped();
        // The message may run its own event loop, during which the window can close or the run can
        // stop. The pointer and running are checked before going on.
        QPointer<PokeTrainingWindow> self(this);
        Prompter::Message message;
        message.parent = this;
        message.icon = Prompter::Critical;
        message.title = QStringLiteral("出错了");
        message.text = QStringLiteral("您的答案出错了！<br>正确答案是：<br>") + shown;
        message.buttons = QStringList{Prompter::okText};
        Prompter::current()->showMessage(message);
        if (!self || !running)
            return;
    }
    ++questionIndex;
    // Accuracy counts only the questions answered so far.
    accuracy = TrainScoreText::percentOf(rightCount, questionIndex);
    if (questionIndex < questionTotal)
        showNextExamQuestion();
    else
        finishRun(TrainScoreText::percent(accuracy));
}

// ------------------------------------------------------------ the drill

void PokeTrainingWindow::showPickPokeWidget()
{
    // running stays false until the recall grid is shown, so the turning page asks nothing on
    // stop.
    examButton->setEnabled(false);
    running = false;
    showPage(nullptr);
    buildCardCodes();
    turnedCount = 0;
    const int n = dealSize(courseIndex);
    drawnCards = cardCodes.deal(n);

    // Built once. Every later deal resets its two cards, texts and buttons.
    if (!keptTurn.area)
        buildTurnPage();
    const QPixmap blank = SharedPictures::pixmap(CardCodeTable::blankPicture());
    keptTurn.left->setPixmap(blank);
    keptTurn.right->setPixmap(blank);
    keptTurn.turn->setText(QStringLiteral("开始翻牌\n0/%1").arg(n));
    keptTurn.recall->setEnabled(false);
    keptTurn.bodyHint->clear();
    keptTurn.homeHint->clear();
    // 26 pairs are more than the 20 body parts: only home pegs then.
    keptTurn.bodyHint->setHidden(n > bodyParts.size() * 2);
    // Called on the layout directly: showPage(nullptr) above already took the kept pages out, so
    // clearPage inside setPage deletes nothing kept.
    pageLayout->setPage(keptTurn.area);
    // The drill's handlers use these members, so they point at the kept widgets again.
    leftCardLabel = keptTurn.left;
    rightCardLabel = keptTurn.right;
    turnButton = keptTurn.turn;
    recallButton = keptTurn.recall;
    bodyHintLabel = keptTurn.bodyHint;
    homeHintLabel = keptTurn.homeHint;
    // The grid is prepared in the background unless a whole grid for this many cards is already
    // kept.
    if (!keptGrid.area || !keptGrid.whole || keptGrid.cards != n)
        gridAheadTimer->start();
}

void PokeTrainingWindow::buildTurnPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("turnPage"));
    makeTransparent(page);
    auto *column = new QVBoxLayout(page);
    column->setSpacing(20);

    auto *cardRow = new QHBoxLayout;
    keptTurn.left = new ImageLabel(CardCodeTable::blankPicture());
    keptTurn.left->setObjectName(QStringLiteral("leftCardLabel"));
    keptTurn.right = new ImageLabel(CardCodeTable::blankPicture());
    keptTurn.right->setObjectName(QStringLiteral("rightCardLabel"));
    cardRow->addStretch();
    cardRow->addWidget(keptTurn.left, 0, Qt::AlignCenter);
    cardRow->addWidget(keptTurn.right, 0, Qt::AlignCenter);
    cardRow->addStretch();
    column->addLayout(cardRow);

    auto *buttonRow = new QHBoxLayout;
    keptTurn.turn = drillButton(QString(), QStringLiteral("turnButton"));
    connect(keptTurn.turn, &QPushButton::clicked, this, &PokeTrainingWindow::pickNextPoke);
    keptTurn.recall = drillButton(QStringLiteral("回忆牌面"), QStringLiteral("recallButton"));
    connect(keptTurn.recall, &QPushButton::clicked, this, &PokeTrainingWindow::showRetellWidget);
    buttonRow->addStretch();
    buttonRow->addWidget(keptTurn.turn, 0, Qt::AlignCenter);
    buttonRow->addWidget(keptTurn.recall, 0, Qt::AlignCenter);
    buttonRow->addStretch();
    column->addLayout(buttonRow);

    auto *hintRow = new QHBoxLayout;
    hintRow->setSpacing(60);
    keptTurn.bodyHint = richLabel(QString(), 12, QStringLiteral("#0000FF"), QStringLiteral("bodyHintLabel"));
    keptTurn.homeHint = richLabel(QString(), 12, QStringLiteral("#0000FF"), QStringLiteral("homeHintLabel"));
    hintRow->addStretch();
    hintRow->addWidget(keptTurn.bodyHint);
    hintRow->addWidget(keptTurn.homeHint);
    hintRow->addStretch();
    column->addLayout(hintRow);
    column->addStretch();

    keptTurn.area = scrollAreaFor(page, QStringLiteral("turnArea"));
}

void PokeTrainingWindow::pickNextPoke()
{
    // Stops once no pair is left to turn, and when the turning page's widgets are gone.
    if (!turnButton || !bodyHintLabel || !homeHintLabel || turnedCount + 1 >= drawnCards.size())
        return;
    // The headers are written on the first pair of each pass. The checks below append lines only
    // under a header, so a new pass starts its hints afresh.
    if (turnedCount == 0) {
        bodyHintLabel->setText(QStringLiteral("人体定位编码提示："));
        homeHintLabel->setText(QStringLiteral("家居定位编码提示："));
    }
    const QString a = drawnCards.at(turnedCount);
    const QString b = drawnCards.at(turnedCount + 1);
    leftCardLabel->setPixmap(QPixmap(CardCodeTable::picturePath(CardCodeTable::cardName(a))));
    rightCardLabel->setPixmap(QPixmap(CardCodeTable::picturePath(CardCodeTable::cardName(b))));
    const QString wordA = CardCodeTable::entryCodeWord(a);
    const QString wordB = CardCodeTable::entryCodeWord(b);
    // Pair index: turnedCount 4 turns cards 4 and 5 and uses peg 2.
    const int g = turnedCount / 2;
    const QString lineStart = QStringLiteral("<br><font color='black'>");
    const QString lineEnd = QStringLiteral("</font>");
    if (!bodyHintLabel->isHidden() && !bodyHintLabel->text().isEmpty())
        bodyHintLabel->setText(bodyHintLabel->text() + lineStart + pegLine(bodyParts.value(g), wordA, wordB) + lineEnd);
    if (!homeHintLabel->text().isEmpty())
        homeHintLabel->setText(homeHintLabel->text() + lineStart + pegLine(myHomeCodes.value(g), wordA, wordB) + lineEnd);

    turnedCount += 2;
    // Recall stays disabled until a full pass has been turned.
    recallButton->setEnabled(false);
    const int n = drawnCards.size();
    if (turnedCount < n) {
        turnButton->setText(QStringLiteral("继续翻牌\n%1/%2").arg(turnedCount).arg(n));
    } else {
        turnButton->setText(QStringLiteral("再翻一次牌"));
        // Back to 0 after the last pair, so the same deal can be turned again before recall.
        turnedCount = 0;
        recallButton->setEnabled(true);
    }
}

void PokeTrainingWindow::showRetellWidget()
{
    // From here selectPoke and the submit button accept input.
    running = true;
    showPage(nullptr);
    const int n = drawnCards.size();
    // A whole kept grid for this many cards is reset and reused. Otherwise a new one is built now,
    // all at once.
    if (keptGrid.area && keptGrid.whole && keptGrid.cards == n) {
        resetRecallGrid();
        pageLayout->setPage(keptGrid.area);
    } else {
        buildRecallGrid(n);
    }
    // Copied from keptGrid in both cases, so the handlers see the grid that is shown.
    recallCells = keptGrid.cells;
    groupLabels = keptGrid.labels;
    submitButton = keptGrid.submit;
    continueButton = keptGrid.again;
    resultLabel = keptGrid.result;
}

void PokeTrainingWindow::prepareRecallGrid()
{
    const int n = drawnCards.size();
    // Only beside the turning page of a deal, never over another page.
    if (!keptTurn.area || pageLayout->indexOf(keptTurn.area) < 0 || n < 2)
        return;
    // Nothing left to prepare.
    if (keptGrid.area && keptGrid.whole && keptGrid.cards == n)
        return;
    // A missing grid, or a finished one for a different count, is replaced. A grid still being
    // filled gets more groups: max(2, (n / 3 + 1) rounded down to even) cells per step. Example:
    // 52 cards add 18 cells per step (18, 36, 52), so start, three fills and finish take five
    // timer rounds. 12 cards add 4 per step.
    if (!keptGrid.area || keptGrid.whole || keptGrid.cards != n)
        startRecallGrid(n, true);
    else if (keptGrid.cells.size() + 1 < n)
        addRecallGroups(keptGrid.cells.size() + qMax(2, (n / 3 + 1) & ~1));
    else
        finishRecallGrid(true);
    // The timer starts again until the grid is whole. Each round yields to the event loop in
    // between.
    if (!keptGrid.whole)
        gridAheadTimer->start();
}

void PokeTrainingWindow::buildRecallGrid(int cards)
{
    // The same three steps as the background build, run in one go and shown at once.
    startRecallGrid(cards, false);
    addRecallGroups(cards);
    finishRecallGrid(false);
}

void PokeTrainingWindow::startRecallGrid(int cards, bool ahead)
{
    // The previous grid is hidden and deleted later, because a handler of its own may still be
    // running.
    if (keptGrid.area) {
        keptGrid.area->hide();
        keptGrid.area->deleteLater();
    }
    // Resets cells, labels, buttons, whole and cards together, so no pointer into the old grid
    // remains.
    keptGrid = RecallGrid();

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("recallPage"));
    makeTransparent(page);
    new QGridLayout(page);
    // In place before it is filled, and each group in the grid before its
    // cells: under the skin's style sheet every change of a widget's parent
    // styles the widget and all it holds anew, and a page filled first and
    // placed after styled each of its 80 widgets three times. Hidden while
    // it fills: a widget added to a shown page is shown on its own.
    QScrollArea *area = scrollAreaFor(page, QStringLiteral("recallArea"));
    if (ahead) {
        // Where the page layout will put it, outside the layout meanwhile,
        // so that taking it in moves it to no other parent.
        area->setParent(centralArea);
    } else {
        pageLayout->setPage(area);
    }
    area->hide();
    // Parented to the page and named, so that addRecallGroups can find it in a later step and it
    // is deleted with the page.
    auto *mapper = new QSignalMapper(page);
    mapper->setObjectName(QStringLiteral("recallMapper"));
    connect(mapper, &QSignalMapper::mappedInt, this, &PokeTrainingWindow::selectPoke);
    keptGrid.area = area;
    keptGrid.cards = cards;
}

void PokeTrainingWindow::addRecallGroups(int upTo)
{
    QWidget *page = keptGrid.area->widget();
    auto *grid = static_cast<QGridLayout *>(page->layout());
    auto *mapper = page->findChild<QSignalMapper *>(QStringLiteral("recallMapper"), Qt::FindDirectChildrenOnly);
    // The blank card decoded once for all the places of every grid.
    const QIcon blankIcon = SharedPictures::icon(CardCodeTable::blankPicture());
    const QSize blankSize = SharedPictures::pixmap(CardCodeTable::blankPicture()).size();
    const QSize iconSize = blankSize.isEmpty() ? cardSize : blankSize;
    // Never past the grid's card count. Cells are added in pairs from where the last step stopped.
    const int cards = qMin(upTo, keptGrid.cards);
    for (int p = keptGrid.cells.size(); p + 1 < cards; p += 2) {
        auto *group = new QGridLayout;
        group->setContentsMargins(0, 0, 0, 30);
        const int j = p / 2;
        // Three groups per grid row. Example: p 8 is group 4, at row 1 and column 1.
        grid->addLayout(group, j / 3, j % 3);
        for (int i = 0; i < 2; ++i) {
            auto *cell = new RecallCell(blankIcon, iconSize);
            cell->setObjectName(QStringLiteral("recallCell%1").arg(p + i));
            cell->setToolButtonStyle(Qt::ToolButtonIconOnly);
            // Holds the path of the picture the cell shows. The blank path means no card has been
            // chosen yet, which updatePoke and resetRecallGrid test.
            cell->setProperty("imagePath", CardCodeTable::blankPicture());
            group->addWidget(cell, 0, i);
            keptGrid.cells.append(cell);
            connect(cell, &QToolButton::clicked, mapper, qOverload<>(&QSignalMapper::map));
            // The mapped int is the cell's card index, p or p + 1.
            mapper->setMapping(cell, p + i);
        }
        TextLabel *label = new GroupLabel(groupName(p / 2), 11, QStringLiteral("#000000"), 50);
        label->setTextFormat(Qt::RichText);
        label->setObjectName(QStringLiteral("groupLabel%1").arg(p / 2));
        // Plain until the score puts its pegs in: a rich-text label lays out
        // a whole document to measure itself, and the grid has 26 of them.
        label->setTextFormat(Qt::PlainText);
        group->addWidget(label, 1, 0, 1, 2, Qt::AlignHCenter | Qt::AlignTop);
        keptGrid.labels.append(label);
    }
}

void PokeTrainingWindow::finishRecallGrid(bool ahead)
{
    QScrollArea *area = keptGrid.area;
    QWidget *page = area->widget();
    auto *grid = static_cast<QGridLayout *>(page->layout());
    // The number of group rows, rounded up. 26 labels take 9 rows, so the result goes in row 9 and
    // the buttons in row 10.
    const int groupRows = (keptGrid.labels.size() + 2) / 3;
    keptGrid.result = richLabel(QString(), 12, QStringLiteral("#0000FF"), QStringLiteral("resultLabel"));
    grid->addWidget(keptGrid.result, groupRows, 0, 1, 3, Qt::AlignHCenter | Qt::AlignBottom);
    auto *buttons = new QHBoxLayout;
    grid->addLayout(buttons, groupRows + 1, 0, 1, 3);
    keptGrid.submit = drillButton(QStringLiteral("回忆完毕\n提交成绩"), QStringLiteral("submitButton"));
    // Enabled only once every cell has a card (updatePoke) and again after a reset.
    keptGrid.submit->setEnabled(false);
    connect(keptGrid.submit, &QPushButton::clicked, this, &PokeTrainingWindow::checkSelectedPokeAnwser);
    keptGrid.again = drillButton(QStringLiteral("继续测试"), QStringLiteral("continueButton"));
    keptGrid.again->setEnabled(false);
    connect(keptGrid.again, &QPushButton::clicked, this, &PokeTrainingWindow::showPickPokeWidget);
    buttons->addWidget(keptGrid.submit, 0, Qt::AlignHCenter | Qt::AlignBottom);
    buttons->addWidget(keptGrid.again, 0, Qt::AlignHCenter | Qt::AlignBottom);
    // The groups stay together at the top; the sentence and the buttons
    // take the room below them.
    grid->setRowStretch(groupRows, 1);
    keptGrid.whole = true;
    // A grid built on demand was hidden while it filled and is shown now.
    if (!ahead) {
        area->show();
        return;
    }
    // A grid built ahead takes the turning area's geometry, so it is laid out at the size it will
    // be shown at.
    area->setGeometry(keptTurn.area->geometry());
    BaseReadTrainWindow::layOutAhead(area);
    // The size the scroll area will give the page: its view, less the
    // scroll bar when the page is taller, never under the page's least.
    QSize view = area->maximumViewportSize();
    const QSize least = page->minimumSizeHint();
    if (least.height() > view.height())
        view.rwidth() -= area->verticalScrollBar()->sizeHint().width();
    page->resize(view.expandedTo(least));
    BaseReadTrainWindow::layOutAhead(page);
}

void PokeTrainingWindow::resetRecallGrid()
{
    const QString blank = CardCodeTable::blankPicture();
    const QIcon blankIcon = SharedPictures::icon(blank);
    // Only cells whose icon differs from the blank are given a new icon, so a reused grid sets as
    // few icons as it needs.
    for (ToolButton2 *cell : qAsConst(keptGrid.cells)) {
        markCell(cell, CellMark::None);
        if (cell->property("imagePath").toString() != blank) {
            cell->setIcon(blankIcon);
            cell->setProperty("imagePath", blank);
        }
    }
    for (int g = 0; g < keptGrid.labels.size(); ++g) {
        TextLabel *label = keptGrid.labels.at(g);
        // Back to plain group names, measured by the label itself until the next score.
        label->setTextFormat(Qt::PlainText);
        label->setText(groupName(g));
    }
    keptGrid.result->clear();
    keptGrid.submit->setEnabled(false);
    keptGrid.again->setEnabled(false);
}

void PokeTrainingWindow::markCell(ToolButton2 *cell, CellMark mark)
{
    // Only RecallCell places carry marks. Any other button is left as it is.
    auto *place = qobject_cast<RecallCell *>(cell);
    if (!place)
        return;
    switch (mark) {
    case CellMark::None:
        place->setMark(QColor(), 0);
        break;
    case CellMark::Selected:
        place->setMark(QColor(Qt::blue), 0);
        break;
    case CellMark::Right:
        // Scored marks add a 2-pixel border of the same colour, so a scored cell's size hint grows
        // by 4 pixels each way.
        place->setMark(QColor(0x66, 0xFF, 0x00), 2);
        break;
    case CellMark::Wrong:
        place->setMark(QColor(Qt::red), 2);
        break;
    }
}

void PokeTrainingWindow::selectPoke(int index)
{
    ToolButton2 *cell = recallCells.value(index);
    // Ignored once the run is over or for an index with no cell.
    if (!running || !cell)
        return;
    // At most one cell is marked as selected. The previous one loses its mark.
    if (ToolButton2 *previous = recallCells.value(selectedCell))
        markCell(previous, CellMark::None);
    markCell(cell, CellMark::Selected);
    selectedCell = index;
    // The picker opens with the cell's current picture. Its deliverValue goes to updatePoke, which
    // writes to whichever cell selectedCell names when it arrives.
    auto *picker = new SelectPokeColorAndNumberWindow(cell->property("imagePath").toString(), this);
    connect(picker, &SelectPokeColorAndNumberWindow::deliverValue, this, &PokeTrainingWindow::updatePoke);
    picker->open();
}

void PokeTrainingWindow::updatePoke(const QString &imageName)
{
    ToolButton2 *cell = recallCells.value(selectedCell);
    // An empty name, or one that arrives after the run is over, changes nothing.
    if (!running || !cell || imageName.isEmpty())
        return;
    const QString path = CardCodeTable::picturePath(imageName);
    cell->setIcon(SharedPictures::icon(path));
    cell->setProperty("imagePath", path);
    bool allChosen = true;
    // Submit is enabled only while no cell shows the blank picture.
    for (const ToolButton2 *each : qAsConst(recallCells)) {
        if (each->property("imagePath").toString() == CardCodeTable::blankPicture())
            allChosen = false;
    }
    if (submitButton)
        submitButton->setEnabled(allChosen);
}

void PokeTrainingWindow::checkSelectedPokeAnwser()
{
    // Scores only a run in progress, with submit enabled and one cell per dealt card.
    if (!running || !submitButton || !submitButton->isEnabled() || recallCells.size() != drawnCards.size())
        return;
    const int n = drawnCards.size();
    int right = 0;
    for (int i = 0; i < n; ++i) {
        ToolButton2 *cell = recallCells.at(i);
        // A scored place stays clickable but dead: selectPoke() refuses
        // once the run is over, and the next deal uses the place again.
        const QString chosen = cell->property("imagePath").toString().section(QLatin1Char('/'), -1);
        const QString actual = CardCodeTable::cardName(drawnCards.at(i));
        if (chosen == actual) {
            ++right;
            markCell(cell, CellMark::Right);
        } else {
            markCell(cell, CellMark::Wrong);
        }
        // A label is written once per pair, on its even card.
        if (i % 2 == 0 && i + 1 < n) {
            const int g = i / 2;
            const QString home = myHomeCodes.value(g);
            // The body peg is shown only for deals of up to 40 cards. With 36 cards a label reads
            // body/home; with 52 it shows the home peg alone.
            const QString body = n <= 40 ? bodyParts.value(g) : QString();
            const QString peg = body.isEmpty() ? home : body + QLatin1Char('/') + home;
            TextLabel *label = groupLabels.value(g);
            if (label) {
                label->setTextFormat(Qt::RichText);
                label->setText(QStringLiteral("<center>") + groupName(g)
                               + QStringLiteral("<br><font color='black'>（") + peg.toHtmlEscaped()
                               + QStringLiteral("）</font>") + nbsp4
                               + CardCodeTable::entryCodeWord(drawnCards.at(i)).toHtmlEscaped() + nbsp4
                               + CardCodeTable::entryCodeWord(drawnCards.at(i + 1)).toHtmlEscaped()
                               + QStringLiteral("</center>"));
            }
        }
    }
    const int percent = TrainScoreText::percentOf(right, n);
    // Recording history can close the window, so nothing of this window is touched after that
    // unless the pointer is still set.
    const QPointer<PokeTrainingWindow> self(this);
    recordTrainHistory(TrainScoreText::percent(percent));
    if (!self)
        return;
    submitButton->setEnabled(false);
    continueButton->setEnabled(true);
    // Ends the run: selectPoke and updatePoke refuse from here until the next recall.
    running = false;
    resultLabel->setText(QStringLiteral("本次检测共 %1 组（%2 张）扑克牌，您回忆正确 %3 张，正确率 %4%")
                             .arg(n / 2)
                             .arg(n)
                             .arg(right)
                             .arg(percent)
                         + QStringLiteral(" 。"));
}

#include "PokeTrainingWindow.moc"
