/*
 * A window of three code courses: number codes edited on tabs, body parts shown on a picture, and
 * home pegs edited in a grid. startTrain builds the chosen course's editing page, and every edit
 * is saved to the current user at once. codeExam then turns that page into an exam, which
 * checkMyNumberCode, checkBodyCode or checkHomeCode scores before ending the run. examButton also
 * holds state: it is enabled while codes are being set and disabled once an exam starts, which
 * stops further home edits from being saved. showPage clears the per-page widget lists before each
 * new page goes up.
 */
#include "CodePositionWindow.h"

#include "AppConst.h"
#include "CodeEditor.h"
#include "CodeExamButton.h"
#include "ImageLabel.h"
#include "PageLayout.h"
#include "Prompter.h"
#include "PushButton3.h"
#include "PushButton4.h"
#include "RandomSource.h"
#include "TextLabel.h"
#include "TrainHistoryService.h"
#include "TrainItem.h"
#include "Timer1.h"
#include "TrainScoreText.h"
#include "User.h"
#include "UserService.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPointer>
#include <QSignalMapper>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QChar recordSeparator(0x1E);
const QChar fullWidthColon(0xFF1A);
const QString noticeTitle = QStringLiteral("温馨提示");

enum Course { NumberCourse = 0, BodyCourse = 1, HomeCourse = 2 };

TextLabel *codeLabel(const QString &text)
{
    // One size and colour for every key and number label of the code pages.
    return new TextLabel(text, 20, QStringLiteral("#000000"), 50);
}

} // namespace

CodePositionWindow::CodePositionWindow(QWidget *parent)
    : BaseReadTrainWindow(parent, false)
{
    // Both constructors share construct(), so the parented and parentless windows are built alike.
    construct();
}

CodePositionWindow::CodePositionWindow()
    : BaseReadTrainWindow(nullptr, false)
{
    construct();
}

CodePositionWindow::~CodePositionWindow() = default;

void CodePositionWindow::construct()
{
    // The page layout must exist before any showPage call, and every course page goes through it.
    pageLayout = new PageLayout(centralArea);
    titleLabel->setText(QStringLiteral("编码定位"));

    // Placed in the right column and left disabled until startTrain enables it.
    examButton = CodeExamButton::addTo(rightColumn, startButton);
    connect(examButton, &QPushButton::clicked, this, &CodePositionWindow::codeExam);

    initCourses(QStringLiteral("编码定位训练"));
}

QList<NumberCodePair> CodePositionWindow::numberCodePairs()
{
    // The number exam removes one pair per question, so an emptied list is reloaded whole from the
    // user's stored codes.
    if (codePairs.isEmpty())
        initNumberCodes();
    return codePairs;
}

// The courses here use no timed reading, so the frame's timer, close and stop hooks do nothing. A
// run ends through the exams' own checks.
void CodePositionWindow::timerMainTimeout() {}
void CodePositionWindow::timerEyeJumpTimeout() {}
void CodePositionWindow::timerEyeStopTimeout() {}
void CodePositionWindow::beforeClose() {}
void CodePositionWindow::stopTrain() {}

// ------------------------------------------------------------ code lists

void CodePositionWindow::initNumberCodes()
{
    referenceGroups = NumberCodeBook::referenceGroups();
    // Without a current user the book is loaded from an empty text.
    m_numberBook.load(AppConst::currentUser ? AppConst::currentUser->numberCodes() : QString());
    codePairs = m_numberBook.pairs();
}

void CodePositionWindow::loadHomeCodes()
{
    const QString stored = AppConst::currentUser ? AppConst::currentUser->homeCodes() : QString();
    // A blank stored text gives the defaults. Otherwise the stored items are taken as they are,
    // one editor per item, with no padding.
    if (stored.trimmed().isEmpty())
        myHomeCodes = AppConst::defaultHomeCodes;
    else
        myHomeCodes = stored.split(recordSeparator, Qt::KeepEmptyParts);
}

void CodePositionWindow::loadBodyParts()
{
    bodyParts = AppConst::defaultBodyCodes;
}

void CodePositionWindow::saveCurrentUser()
{
    if (AppConst::currentUser)
        userService->updateUser(AppConst::currentUser);
}

void CodePositionWindow::updateMyNumberCodes(int editorIndex)
{
    if (editorIndex < 0 || editorIndex >= numberEditors.size())
        return;
    // The code that setCode returns goes into codePairs and decides the label, not the editor's
    // raw text.
    const QString code = m_numberBook.setCode(editorIndex, numberEditors.at(editorIndex)->text());
    // codePairs can be shorter than the editors while a number exam has been drawing from it.
    if (editorIndex < codePairs.size())
        codePairs[editorIndex].code = code;
    if (AppConst::currentUser) {
        AppConst::currentUser->setNumberCodes(m_numberBook.storedText());
        saveCurrentUser();
    }
    // value() gives null past the labels' end. An emptied code brings the reference words back,
    // and any code hides them.
    if (TextLabel *words = referenceLabels.value(editorIndex))
        words->setText(code.isEmpty() ? NumberCodeBook::referenceWords(editorIndex) : QString());
}

void CodePositionWindow::updateMyHomeCodes(int editorIndex)
{
    // Disabled during and after an exam: the home exam types into these
    // very editors, and the stored codes are its answer key.
    if (!examButton->isEnabled())
        return;
    // The editor writes into myHomeCodes at its own index, so both lists must reach it.
    if (editorIndex < 0 || editorIndex >= homeEditors.size() || editorIndex >= myHomeCodes.size())
        return;
    // cleanItem removes U+001E and trims, so a typed separator cannot add an item to the joined
    // list.
    myHomeCodes[editorIndex] = NumberCodeBook::cleanItem(homeEditors.at(editorIndex)->text());
    if (AppConst::currentUser) {
        AppConst::currentUser->setHomeCodes(myHomeCodes.join(recordSeparator));
        saveCurrentUser();
    }
}

// ------------------------------------------------------------ practice

void CodePositionWindow::loadTrainHistory()
{
    BaseReadTrainWindow::loadTrainHistory();
    // Checked before indexing, since the base may leave courseIndex outside the course lists.
    if (courseIndex < 0 || courseIndex >= courseItems.size() || courseIndex >= courseButtons.size())
        return;
    // The base's table holds one row per record of the course.
    historyBox->setTitle(QStringLiteral("练习%1  | 已测试 %2 次 |")
                             .arg(courseButtons.at(courseIndex)->text())
                             .arg(historyTable->rowCount()));
}

bool CodePositionWindow::pause()
{
    // The exam button is disabled only when the base really stopped.
    const bool stopped = BaseReadTrainWindow::pause();
    if (stopped)
        examButton->setEnabled(false);
    return stopped;
}

QLabel *CodePositionWindow::createPictureLabel(const QString &path)
{
    // Sized to the central area so the picture fits the page.
    auto *label = new ImageLabel(path, centralArea->width(), centralArea->height());
    label->setObjectName(QStringLiteral("pictureLabel"));
    return label;
}

void CodePositionWindow::showPage(QWidget *page, Qt::Alignment alignment)
{
    // These lists point into the page being replaced. They are emptied first so no handler reaches
    // an old widget, and each builder fills them again after showPage.
    numberEditors.clear();
    referenceLabels.clear();
    homeEditors.clear();
    confirmButton = nullptr;
    bodyRows.clear();
    bodyEditors.clear();
    if (page)
        pageLayout->setPage(page, alignment);
    else
        pageLayout->clearPage();
}

void CodePositionWindow::startTrain()
{
    rhythmTimer->stop();
    // Setting codes is no run for the frame: stopping or closing asks
    // nothing, while trainingRunning stays as start() set it.
    running = false;
    showPage(nullptr);
    // Enabled while codes are being set: updateMyHomeCodes saves only then, and codeExam disables
    // it when an exam begins.
    examButton->setEnabled(true);
    remainDisplay->hide();
    switch (courseIndex) {
    case NumberCourse:
        buildNumberPage();
        break;
    case BodyCourse:
        buildBodyPage();
        break;
    case HomeCourse:
        buildHomePage();
        break;
    default:
        break;
    }
}

void CodePositionWindow::buildNumberPage()
{
    // Reread so the tabs show the stored codes and the book matches what the editors edit.
    initNumberCodes();
    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("numberTabs"));
    tabs->setDocumentMode(true);
    tabs->setTabPosition(QTabWidget::South);
    tabs->tabBar()->setProperty("code", true);
    // Eleven tabs are wider than the page on a small screen: arrows reach
    // the rest rather than the window growing past the screen's edge.
    tabs->setUsesScrollButtons(true);
    tabs->setElideMode(Qt::ElideNone);
    auto *mapper = new QSignalMapper(tabs);
    QList<QLineEdit *> editors;
    QList<TextLabel *> labels;
    // A quarter of the central area leaves room for the key label and the reference words in the
    // same row.
    const int editorWidth = centralArea->width() / 4;
    // k counts across all groups, and it is the index passed to updateMyNumberCodes for the book,
    // codePairs and the label alike.
    int k = 0;
    for (const QStringList &group : qAsConst(referenceGroups)) {
        auto *page = new QWidget;
        page->setStyleSheet(QStringLiteral("background-color: white;"));
        page->setContentsMargins(20, 20, 20, 20);
        auto *grid = new QGridLayout(page);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        for (int r = 0; r < group.size(); ++r, ++k) {
            // A reference item is key, "：", words. value() gives an empty part where one is
            // missing.
            const QStringList parts = group.at(r).split(fullWidthColon);
            grid->addWidget(codeLabel(parts.value(0) + fullWidthColon), r, 0, Qt::AlignRight);

            QLineEdit *editor = CodeEditor::create(this);
            editor->setObjectName(QStringLiteral("numberEditor%1").arg(k));
            editor->setText(codePairs.value(k).code);
            editor->setFixedSize(editorWidth, 50);
            grid->addWidget(editor, r, 1, Qt::AlignLeft);
            editors.append(editor);
            // Connected after the initial text: building the page saves nothing.
            connect(editor, &QLineEdit::textChanged, mapper, qOverload<>(&QSignalMapper::map));
            mapper->setMapping(editor, k);

            TextLabel *words = codeLabel(parts.value(1));
            words->setObjectName(QStringLiteral("referenceLabel%1").arg(k));
            // The reference words stay visible only where the trainee has no code yet.
            if (!codePairs.value(k).code.trimmed().isEmpty())
                words->clear();
            grid->addWidget(words, r, 2, Qt::AlignLeft);
            labels.append(words);
        }
        // The tab is named after the group's first and last keys.
        const QString first = group.value(0).split(fullWidthColon).value(0);
        const QString last = group.value(group.size() - 1).split(fullWidthColon).value(0);
        tabs->addTab(page, QStringLiteral("  %1  到  %2  ").arg(first, last));
    }
    // mappedInt carries k from the editor that changed.
    connect(mapper, &QSignalMapper::mappedInt, this, &CodePositionWindow::updateMyNumberCodes);
    showPage(tabs);
    // Assigned after showPage, which empties these lists.
    numberEditors = editors;
    referenceLabels = labels;
}

void CodePositionWindow::buildBodyPage()
{
    loadBodyParts();
    showPage(createPictureLabel(QStringLiteral(":/jyxl/bodycode")), Qt::AlignCenter);
}

void CodePositionWindow::buildHomePage()
{
    loadHomeCodes();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("homePage"));
    page->setContentsMargins(20, 20, 20, 20);
    auto *grid = new QGridLayout(page);
    grid->setObjectName(QStringLiteral("homeGrid"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *mapper = new QSignalMapper(page);
    // A fifth of the central area per editor, for three label and editor pairs a row.
    const int cellWidth = centralArea->width() / 5;
    QList<QLineEdit *> editors;
    int row = -1;
    int column = 0;
    for (int i = 0; i < myHomeCodes.size(); ++i) {
        // Each code takes a label column and an editor column, so six columns hold three codes.
        // Codes 0 to 2 sit at columns 0, 2 and 4 of row 0, and code 3 opens row 1.
        if (column % 6 == 0) {
            ++row;
            column = 0;
        }
        grid->addWidget(codeLabel(QStringLiteral("%1：").arg(i + 1)), row, column, Qt::AlignRight);
        QLineEdit *editor = CodeEditor::create(this);
        editor->setObjectName(QStringLiteral("homeEditor%1").arg(i));
        editor->setText(myHomeCodes.at(i));
        editor->setFixedSize(cellWidth, 50);
        grid->addWidget(editor, row, column + 1, Qt::AlignLeft);
        column += 2;
        editors.append(editor);
        connect(editor, &QLineEdit::textChanged, mapper, qOverload<>(&QSignalMapper::map));
        mapper->setMapping(editor, i);
    }
    auto *confirm = new PushButton3(QSize(cellWidth, 50), QStringLiteral("确认本次检测"), 20, QStringLiteral("#0000FF"));
    confirm->setObjectName(QStringLiteral("confirmButton"));
    connect(confirm, &QPushButton::clicked, this, &CodePositionWindow::checkHomeCode);
    // With 26 codes, eight rows of three plus two in row 8 put the button at columns 4 and 5 of
    // row 8. With no codes row stays -1, and qMax moves it to row 0.
    grid->addWidget(confirm, qMax(row, 0), column, 1, 2, Qt::AlignRight);
    // Shown only when the home exam starts.
    confirm->hide();
    connect(mapper, &QSignalMapper::mappedInt, this, &CodePositionWindow::updateMyHomeCodes);
    showPage(page);
    homeEditors = editors;
    confirmButton = confirm;
}

// ------------------------------------------------------------ exams

int CodePositionWindow::showBox(int icon, const QString &title, const QString &text, const QStringList &buttons,
                                int defaultButton)
{
    Prompter::Message message;
    message.parent = this;
    message.icon = Prompter::Icon(icon);
    message.title = title;
    message.text = text;
    // An empty button list gives a single OK button.
    message.buttons = buttons.isEmpty() ? QStringList{Prompter::okText} : buttons;
    message.defaultButton = defaultButton;
    message.plainText = true;
    return Prompter::current()->showMessage(message);
}

void CodePositionWindow::codeExam()
{
    switch (courseIndex) {
    case NumberCourse: {
        // Every number code must be set first, and the box names the first missing key.
        const QString missing = m_numberBook.firstMissingKey();
        if (!missing.isEmpty()) {
            showBox(Prompter::Warning, noticeTitle,
                    QStringLiteral("您必须设定完所有的编码，才能进行检测训练！\n未完成的编码是：") + missing);
            return;
        }
        running = true;
        examButton->setEnabled(false);
        showPage(nullptr);
        // A fresh full list, since each question removes its pair.
        codePairs = m_numberBook.pairs();
        questionIndex = 0;
        rightCount = 0;
        accuracy = 0;
        // Fixed before any pair is drawn, so it counts every code.
        questionTotal = codePairs.size();
        showNextNumberQuestion();
        break;
    }
    case BodyCourse:
        running = true;
        examButton->setEnabled(false);
        showPage(nullptr);
        showBodyCodeTest();
        break;
    case HomeCourse:
        for (QLineEdit *editor : qAsConst(homeEditors)) {
            if (editor->text().trimmed().isEmpty()) {
                // The editor may be gone when the box returns, so focus goes through a QPointer.
                QPointer<QLineEdit> guard(editor);
                showBox(Prompter::Warning, noticeTitle, QStringLiteral("您必须设定完所有的编码，才能进行检测训练！"));
                if (guard)
                    guard->setFocus();
                return;
            }
        }
        running = true;
        // Before the editors are emptied: with the button disabled the
        // emptying is not saved.
        examButton->setEnabled(false);
        for (QLineEdit *editor : qAsConst(homeEditors))
            editor->clear();
        if (confirmButton)
            confirmButton->show();
        break;
    default:
        break;
    }
}

void CodePositionWindow::showNextNumberQuestion()
{
    answerText.clear();
    if (codePairs.isEmpty())
        return;
    // The pair is copied here and removed once the page is built, so no pair is asked twice.
    const int r = RandomSource::pickIndex(codePairs.size());
    currentPair = codePairs.at(r);

    auto *prompt = new TextLabel(QStringLiteral("第 %1 题/共 %2 题    正确率：%3％")
                                     .arg(questionIndex + 1)
                                     .arg(questionTotal)
                                     .arg(accuracy),
                                 14, QStringLiteral("#000000"), 50);
    prompt->setObjectName(QStringLiteral("promptLabel"));
    // Odd questions show the trainee's word and ask for its key.
    const QString shown = questionIndex % 2 == 1 ? currentPair.code : currentPair.key;
    auto *question = new TextLabel(shown + fullWidthColon, 20, QStringLiteral("#0000FF"), 50);
    // The trainee's own word: "R&B" or "a>b" must read as typed.
    question->setTextFormat(Qt::PlainText);
    question->setObjectName(QStringLiteral("questionLabel"));
    QLineEdit *editor = CodeEditor::create(this);
    editor->setObjectName(QStringLiteral("answerEditor"));
    editor->setFixedHeight(50);
    connect(editor, &QLineEdit::textChanged, this, &CodePositionWindow::setNumberCodeAnwserString);
    connect(editor, &QLineEdit::returnPressed, this, &CodePositionWindow::checkMyNumberCode);

    auto *answerRow = new QHBoxLayout;
    answerRow->setSpacing(0);
    answerRow->addWidget(question);
    answerRow->addWidget(editor);
    auto *hint = new TextLabel(QStringLiteral("（回答完毕，请按回车键确认）"), 14, QStringLiteral("#898989"), 50);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("numberQuestion"));
    auto *column = new QVBoxLayout(page);
    column->setSpacing(20);
    column->addWidget(prompt, 0, Qt::AlignCenter);
    column->addLayout(answerRow);
    column->addWidget(hint, 0, Qt::AlignCenter);
    showPage(page, Qt::AlignCenter);
    editor->setFocus();
    // Removed last, after currentPair has taken its copy.
    codePairs.removeAt(r);
}

void CodePositionWindow::setNumberCodeAnwserString(const QString &text)
{
    // Kept trimmed, so an answer of blanks counts as empty and Enter ignores it.
    answerText = text.trimmed();
}

void CodePositionWindow::checkMyNumberCode()
{
    // Enter on an empty answer does nothing, and once the run has ended the editor no longer
    // scores.
    if (answerText.isEmpty() || !running)
        return;
    // The reverse of the question: even questions showed the key and expect the trainee's word,
    // odd ones the reverse.
    const QString expected = questionIndex % 2 == 0 ? currentPair.code : currentPair.key;
    if (answerText == expected) {
        ++rightCount;
    } else {
        // The box may return after the window is gone or the run has stopped. Then nothing more is
        // asked.
        QPointer<CodePositionWindow> self(this);
        showBox(Prompter::Critical, QStringLiteral("出错了"),
                QStringLiteral("您的答案出错了！\n") + currentPair.key + fullWidthColon + currentPair.code);
        if (!self || !running)
            return;
    }
    ++questionIndex;
    // Accuracy over the questions answered so far, shown in the next prompt.
    accuracy = TrainScoreText::percentOf(rightCount, questionIndex);
    if (questionIndex < questionTotal)
        showNextNumberQuestion();
    else
        finishRun(TrainScoreText::percent(accuracy));
}

void CodePositionWindow::showBodyCodeTest()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("bodyTest"));
    auto *row = new QHBoxLayout(page);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    left->setContentsMargins(10, 10, 10, 10);
    auto *right = new QVBoxLayout;
    right->setContentsMargins(10, 10, 10, 10);
    row->addLayout(left);
    row->addWidget(createPictureLabel(QStringLiteral(":/jyxl/blankbody")), 0, Qt::AlignCenter);
    row->addLayout(right);

    auto *mapper = new QSignalMapper(page);
    QList<QWidget *> rows;
    QList<QLineEdit *> editors;
    for (int i = 0; i < bodyParts.size(); ++i) {
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("bodyRow%1").arg(i));
        // Rows start with no height, and revealBodyRow opens them one at a time.
        line->setFixedHeight(0);
        auto *lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        lineLayout->addWidget(codeLabel(QStringLiteral("%1：").arg(i + 1)));
        QLineEdit *editor = CodeEditor::create(this);
        editor->setObjectName(QStringLiteral("bodyEditor%1").arg(i));
        editor->setFixedHeight(50);
        editor->setToolTip(QStringLiteral("回答完毕，请按回车键确认"));
        // A row not yet reached has no height; its editor must not take
        // the focus (Tab) and an answer typed out of sight.
        editor->hide();
        lineLayout->addWidget(editor, 0, Qt::AlignLeft);
        // Enter in editor i checks body part i.
        connect(editor, &QLineEdit::returnPressed, mapper, qOverload<>(&QSignalMapper::map));
        mapper->setMapping(editor, i);
        editors.append(editor);
        rows.append(line);
        (i % 2 == 0 ? left : right)->addWidget(line, 0, Qt::AlignLeft);
    }
    connect(mapper, &QSignalMapper::mappedInt, this, &CodePositionWindow::checkBodyCode);
    showPage(page, Qt::AlignCenter);
    bodyRows = rows;
    bodyEditors = editors;
    if (!bodyRows.isEmpty())
        revealBodyRow(0);
}

void CodePositionWindow::checkBodyCode(int index)
{
    QLineEdit *editor = bodyEditors.value(index);
    // An accepted answer is read-only; Enter on it again must not score twice.
    if (!running || !editor || editor->isReadOnly() || editor->text().trimmed().isEmpty())
        return;
    // Read-only and grey mark the answer as accepted. The next row opens, and only after the last
    // row is the whole test scored.
    editor->setReadOnly(true);
    editor->setStyleSheet(QStringLiteral("background: #C9C9C9;border: 0px;"));
    if (index + 1 < bodyEditors.size()) {
        revealBodyRow(index + 1);
        return;
    }
    // Each answer is compared with the body part at its index.
    scoreFillIn(bodyParts, bodyEditors);
}

void CodePositionWindow::revealBodyRow(int index)
{
    // Callers pass an index inside bodyRows, and at() does no check.
    bodyRows.at(index)->setFixedHeight(50);
    bodyEditors.at(index)->show();
    bodyEditors.at(index)->setFocus();
}

void CodePositionWindow::checkHomeCode()
{
    if (!running)
        return;
    QPointer<CodePositionWindow> self(this);
    // Yes is button 0, and the default is button 1, no.
    const int answer = showBox(Prompter::Question, noticeTitle, QStringLiteral("编码检测完毕，确认提交成绩吗？"),
                               QStringList{Prompter::yesText, Prompter::noText}, 1);
    // Nothing is submitted if the window is gone, the run has ended, or the answer was not yes.
    if (!self || !running || answer != 0)
        return;
    // The key is the stored home codes. Editing stopped saving when the exam began, so they still
    // hold the codes set before it.
    scoreFillIn(myHomeCodes, homeEditors);
}

void CodePositionWindow::scoreFillIn(const QStringList &expected, const QList<QLineEdit *> &editors)
{
    int right = 0;
    int wrongCount = 0;
    QString wrongText;
    for (int j = 0; j < expected.size(); ++j) {
        const QLineEdit *editor = editors.value(j);
        // The trimmed answer is compared exactly with the expected text. A missing editor counts
        // as wrong.
        if (editor && editor->text().trimmed() == expected.at(j)) {
            ++right;
            continue;
        }
        // Wrong items are parted by a full-width comma, and each group of five starts on a new
        // line, the first group included.
        if (!wrongText.isEmpty())
            wrongText += QChar(0xFF0C);
        if (wrongCount % 5 == 0)
            wrongText += QLatin1Char('\n');
        wrongText += QString::number(j + 1) + fullWidthColon + expected.at(j);
        ++wrongCount;
    }
    // The full-width percent of right answers over all expected items.
    const QString score = TrainScoreText::fullWidthPercent(TrainScoreText::percentOf(right, expected.size()));
    // Recorded before the box is shown, so the score stays even if the window is gone or the run
    // stops before the box returns.
    recordTrainHistory(score);
    if (!wrongText.isEmpty()) {
        QPointer<CodePositionWindow> self(this);
        showBox(Prompter::Warning, noticeTitle,
                QStringLiteral("您本次检测正确率为 ") + score + QStringLiteral("，出错的编码如下：\n") + wrongText);
        if (!self || !running)
            return;
    }
    // Ends the run once the score is recorded and any errors have been shown.
    stopRun();
}
