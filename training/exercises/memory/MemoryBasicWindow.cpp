/*
 * Runs the basic memory training's four drills in the frame's central area: clicking numbers in
 * order (all or only odd) against the main timer, counting a two-digit number in a 5 × 5 grid of
 * digits, and finding a remembered picture among others. startTrain resets the shared grid and
 * answer-row layouts and dispatches by courseIndex. Each drill then drives itself from its click
 * handlers, pausing with waitInRun and ending with finishRun or stopRun. Per-question widgets are
 * rebuilt and deleted later, while the picture stage is built once and kept. Pictures are decoded
 * ahead on a worker into a cache keyed by path, valid for one shown size.
 */
#include "MemoryBasicWindow.h"

#include "AnswerOptionMarks.h"
#include "AppConst.h"
#include "DigitCountQuestion.h"
#include "DigitOrderGrid.h"
#include "ImageLabel.h"
#include "PictureButton.h"
#include "PictureRecallRound.h"
#include "Prompter.h"
#include "PushButton3.h"
#include "PushButton4.h"
#include "ScrambledImage.h"
#include "SoundEffects.h"
#include "TextLabel.h"
#include "Timer1.h"
#include "TrainHistoryService.h"
#include "TrainItem.h"
#include "TrainScoreText.h"
#include "Workers.h"

#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QPixmap>
#include <QPointer>
#include <QRadioButton>
#include <QSignalMapper>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// These values are compared with courseIndex. 0 and 1 are also handed to DigitOrderGrid as its
// course, so they must stay equal to its AllNumbers and OddNumbers.
enum Course { DigitOrderCourse = 0, OddOrderCourse = 1, DigitCountCourse = 2, PictureRecallCourse = 3 };

const QString noticeTitle = QStringLiteral("温馨提示");
const QString cellStyle = QStringLiteral("background-color:white;border:1px solid black;border-radius:0px;");
const QString rightCellStyle =
    QStringLiteral("color:white;background-color:#66FF00;border:1px solid white;border-radius:0px;");
const QString wrongCellStyle = QStringLiteral("color:white;background-color:red;border:1px solid white;border-radius:0px;");
const QString rightSound = QStringLiteral(":/sounds/anwserOK");
const QString wrongSound = QStringLiteral(":/sounds/anwserError");

// Pauses in milliseconds: between rows of the number drill, after a counting answer, during the
// picture preview, and after a picture answer.
constexpr int rowPauseMs = 200;
constexpr int answerPauseMs = 2000;
constexpr int previewMs = 5000;
constexpr int pictureAnswerPauseMs = 3000;

// Sets the object name and hands the object back, so a widget is made, named and assigned in one
// expression.
template<typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

} // namespace

MemoryBasicWindow::MemoryBasicWindow(QWidget *parent)
    : BaseReadTrainWindow(parent, false)
{
    construct();
}

MemoryBasicWindow::MemoryBasicWindow()
    : BaseReadTrainWindow(nullptr, false)
{
    construct();
}

MemoryBasicWindow::~MemoryBasicWindow() = default;

void MemoryBasicWindow::construct()
{
    answerRowWidget = named(new QWidget, "answerRowWidget");
    answerRowLayout = named(new QHBoxLayout(answerRowWidget), "answerRowLayout");
    answerRowLayout->setSpacing(15);
    gridWidget = named(new QWidget, "gridWidget");
    gridLayout = named(new QGridLayout(gridWidget), "gridLayout");
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    // The stretches before and after keep the answer row and the grid together in the vertical
    // middle of the central area.
    contentLayout = named(new QVBoxLayout(centralArea), "contentLayout");
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addStretch();
    contentLayout->addWidget(answerRowWidget, 0, Qt::AlignCenter);
    contentLayout->addWidget(gridWidget, 0, Qt::AlignCenter);
    contentLayout->addStretch();
    // Only the counting drill shows the answer row; it stays hidden until startCountRound.
    answerRowWidget->hide();

    titleLabel->setText(QStringLiteral("基础训练"));
    initCourses(QStringLiteral("基础训练"));
    // The picture list is read once per window. Files that later fail to decode are removed from
    // it, and nothing here adds them back.
    loadImageFiles();
}

// The main timer's timeout does nothing. The number drill notices that its time is up only at the
// next click, through mainTimer's remaining time.
void MemoryBasicWindow::timerMainTimeout() {}
void MemoryBasicWindow::timerEyeJumpTimeout() {}
void MemoryBasicWindow::timerEyeStopTimeout() {}
void MemoryBasicWindow::beforeClose() {}
void MemoryBasicWindow::stopTrain() {}

void MemoryBasicWindow::discardLayout(QLayout *layout)
{
    // The widgets are gathered before clearLayout runs, since once the layout is cleared its items
    // can no longer be walked.
    QList<QWidget *> widgets;
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget *widget = layout->itemAt(i)->widget())
            widgets.append(widget);
    clearLayout(layout);
    // The picture stage lives in gridLayout. Dropping these pointers along with its widgets makes
    // buildPictureStage build the stage anew rather than use deleted widgets.
    if (layout == gridLayout) {
        m_preview = nullptr;
        m_previewCaption = nullptr;
        m_previewPicture = nullptr;
        m_pictures.clear();
    }
    // Later, not now: the widget whose click led here may still be on the
    // call stack.
    for (QWidget *widget : qAsConst(widgets))
        widget->deleteLater();
}

QSignalMapper *MemoryBasicWindow::freshMapper()
{
    // Every grid gets a fresh mapper, so no mappings of deleted cells remain. The old mapper is
    // deleted later because the click being handled may have arrived through it.
    if (m_mapper)
        m_mapper->deleteLater();
    m_mapper = new QSignalMapper(this);
    return m_mapper;
}

void MemoryBasicWindow::startTrain()
{
    // The frame may just have started the clap; these drills go without it.
    rhythmTimer->stop();
    // The picture stage stays for the next run.
    if (courseIndex != PictureRecallCourse)
        discardLayout(gridLayout);
    // Whatever answer row an earlier counting run left is cleared for every course.
    discardLayout(answerRowLayout);
    // The cells of the other drills meet; only pictures keep a gap.
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // The old widgets leave these lists, so the contains checks in the click handlers reject
    // anything still waiting for deletion.
    cells.clear();
    cellLabels.clear();
    imageButtons.clear();
    // A run stopped during a pause leaves these flags set; clearing them lets the new run accept
    // clicks and answers.
    cellPause = false;
    questionOpen = false;

    if (courseIndex == DigitOrderCourse || courseIndex == OddOrderCourse) {
        rows = DigitOrderGrid::rows;
        cols = DigitOrderGrid::cols;
        cellSize = 80;
        remainDisplay->show();
        answerRowWidget->hide();
        gridWidget->show();
        // The fixed size leaves 50 px around the row: with 80 px cells and 5 columns this gives
        // 450 × 130.
        gridWidget->setFixedSize(cellSize * cols + 50, rows * cellSize + 50);
        expectedNumber = 1;
        createCellGrid();
        // The clock does not run yet. The first right click on 1 starts mainTimer from
        // savedRemaining, so reading the row costs no time.
        savedRemaining = sessionLength;
        // The frame shows the interval once this returns; an earlier run
        // left the time it had when it was last restarted.
        mainTimer->setInterval(sessionLength);
        // The best score comes from the history service for the course's item, or is 0 when there
        // is no item. With 0, resultText leaves the history part out.
        historyBest = courseIndex < courseItems.size()
                          ? trainHistoryService->updateBestScore(courseItems.at(courseIndex)->id())
                          : 0;
        runBest = 1;
    }
    // Question counters for the counting and picture drills; the number drill does not read them.
    questionIndex = 0;
    rightAnswers = 0;
    if (courseIndex == DigitCountCourse) {
        remainDisplay->hide();
        startCountRound();
    } else if (courseIndex == PictureRecallCourse) {
        remainDisplay->hide();
        startImageRound();
    }
}

void MemoryBasicWindow::selectCourse(int index)
{
    BaseReadTrainWindow::selectCourse(index);
    // While the trainee reads what the course asks, not at its first
    // question.
    if (index != PictureRecallCourse || running)
        return;
    // The stage is built on selection so prepareFirstQuestion can size the pictures for the area
    // as it will be while running. It then starts decoding them in the background.
    buildPictureStage();
    prepareFirstQuestion();
}

void MemoryBasicWindow::loadTrainHistory()
{
    BaseReadTrainWindow::loadTrainHistory();
    // Only the counting and picture courses get the retitled history box.
    if (courseIndex != DigitCountCourse && courseIndex != PictureRecallCourse)
        return;
    // Guards the lookups below against a course index that has no item or button.
    if (courseIndex >= courseItems.size() || courseIndex >= courseButtons.size())
        return;
    // The base's table holds one row per record of the course.
    historyBox->setTitle(QStringLiteral("练习%1  | 已测试 %2 次 |")
                             .arg(courseButtons.at(courseIndex)->text())
                             .arg(historyTable->rowCount()));
}

// ------------------------------------------------------------ digit order

void MemoryBasicWindow::createCellGrid()
{
    discardLayout(gridLayout);
    cells.clear();
    QSignalMapper *mapper = freshMapper();
    // Example, course 1 with expectedNumber 3: numbers() gives 2 … 6, which shuffled() then lays
    // out in a random order.
    const QList<int> numbers = DigitOrderGrid::shuffled(DigitOrderGrid::numbers(courseIndex, expectedNumber));
    for (int i = 0; i < numbers.size(); ++i) {
        auto *cell = named(new PushButton3(QSize(cellSize, cellSize), QString::number(numbers.at(i)), 16,
                                           QStringLiteral("black")),
                           "cell");
        connect(cell, &QPushButton::clicked, mapper, QOverload<>::of(&QSignalMapper::map));
        // Each cell maps to itself, so clickCellBtn receives the very button that was clicked.
        mapper->setMapping(cell, cell);
        cells.append(cell);
        gridLayout->addWidget(cell, i / cols, i % cols, Qt::AlignCenter);
        cell->setStyleSheet(cellStyle);
    }
    connect(mapper, &QSignalMapper::mappedWidget, this, &MemoryBasicWindow::clickCellBtn);
}

void MemoryBasicWindow::clickCellBtn(QWidget *widget)
{
    auto *cell = qobject_cast<PushButton3 *>(widget);
    // Clicks are ignored while no run is going, during the pause after a right click, and for any
    // widget not in the current row.
    if (!running || cellPause || !cell || !cells.contains(cell))
        return;
    // Only 1 may start a row from the beginning, and it also starts the clock with savedRemaining.
    // savedRemaining holds the whole session at the start of a run, and the time left after a
    // wrong click, so a restart keeps the time already spent.
    if (expectedNumber == 1) {
        if (cell->text() != QLatin1String("1")) {
            Prompter::information(this, noticeTitle, QStringLiteral("请点数字“1”！"));
            return;
        }
        mainTimer->start(savedRemaining);
        rightCellClick(cell);
    } else if (cell->text() == QString::number(expectedNumber)) {
        rightCellClick(cell);
    } else {
        wrongCellClick(cell);
    }
}

void MemoryBasicWindow::rightCellClick(PushButton3 *cell)
{
    runBest = qMax(runBest, expectedNumber);
    // Disabled first: the button greys itself on the change.
    cell->setEnabled(false);
    cell->setStyleSheet(rightCellStyle);
    // The time left is read before stopping, since remainingTime() of a stopped timer is -1. A -1
    // here therefore also marks a timer that has already run out.
    const int remaining = mainTimer->isActive() ? mainTimer->remainingTime() : -1;
    mainTimer->stop();

    cellPause = true;
    // Clicks are refused while the green cell stays for 200 ms. If waitInRun reports the run no
    // longer going, nothing further is done.
    if (!waitInRun(rowPauseMs))
        return;
    cellPause = false;

    // Restarting with the remaining time keeps the pause off the clock. A value of 0 or -1 means
    // time ran out, and the run ends below.
    if (remaining > 0) {
        mainTimer->start(remaining);
        expectedNumber = DigitOrderGrid::next(courseIndex, expectedNumber);
        createCellGrid();
        return;
    }
    // The window may be gone or the run stopped by the time the message returns, so both are
    // checked before finishing.
    const QPointer<MemoryBasicWindow> self(this);
    Prompter::information(this, noticeTitle,
                          QStringLiteral("本次训练时间到！\n") + DigitOrderGrid::resultText(historyBest, runBest));
    if (self && running)
        finishRun(TrainScoreText::number(runBest));
}

void MemoryBasicWindow::wrongCellClick(PushButton3 *cell)
{
    cell->setStyleSheet(wrongCellStyle);
    const QString expectedText = QString::number(expectedNumber);
    // The number that should have been clicked is shown green beside the red wrong cell.
    for (PushButton3 *other : qAsConst(cells))
        if (other->text() == expectedText)
            other->setStyleSheet(rightCellStyle);
    // remainingTime() is -1 when the timer has already stopped, so a value below 1 means no time
    // was left.
    savedRemaining = mainTimer->remainingTime();
    mainTimer->stop();

    const QPointer<MemoryBasicWindow> self(this);
    const QString result = DigitOrderGrid::resultText(historyBest, runBest);
    if (savedRemaining < 1) {
        Prompter::critical(this, noticeTitle,
                           QStringLiteral("注意力不集中，点错了！\n本次训练时间到，下次继续努力吧！\n") + result);
        if (self && running)
            finishRun(TrainScoreText::number(runBest));
        return;
    }
    Prompter::critical(this, noticeTitle, QStringLiteral("注意力不集中，点错了！\n重新开始吧！\n") + result);
    if (!self || !running)
        return;
    // The row goes back to 1 with the time kept in savedRemaining. The clock stays stopped until 1
    // is clicked again.
    expectedNumber = 1;
    createCellGrid();
}

// ------------------------------------------------------------ digit counting

void MemoryBasicWindow::startCountRound()
{
    // Every counting question builds a new grid and a new answer row.
    discardLayout(gridLayout);
    discardLayout(answerRowLayout);
    rows = 5;
    cols = 5;
    cellSize = 100;
    cellLabels.clear();
    answerRowWidget->show();
    gridWidget->show();
    // Cells are half as high as they are wide: 5 × 100 + 10 = 510 wide and 5 × 50 + 10 = 260 high.
    gridWidget->setFixedSize(cellSize * cols + 10, int(rows * cellSize * 0.5 + 10));

    const DigitCountQuestion question = DigitCountQuestion::draw();
    for (int k = 0; k < question.cells.size(); ++k) {
        auto *label = named(new TextLabel(question.cells.at(k), 14, QStringLiteral("#000000"), 50), "cellLabel");
        // Each cell fills its share of the grid, so the borders meet.
        label->setFixedSize(cellSize, cellSize / 2);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(cellStyle);
        cellLabels.append(label);
        gridLayout->addWidget(label, k / cols, k % cols, Qt::AlignCenter);
    }
    createAnswerRow(question);
}

void MemoryBasicWindow::createAnswerRow(const DigitCountQuestion &question)
{
    rightMark = named(new ImageLabel(QStringLiteral(":/sdxl/gou")), "rightMark");
    wrongMark = named(new ImageLabel(QStringLiteral(":/sdxl/cha")), "wrongMark");
    markPlaceholder = named(new TextLabel(QString(), 11, QStringLiteral("#000000"), 50), "markPlaceholder");
    // The row keeps its width when a mark takes the placeholder's place.
    markPlaceholder->setFixedSize(rightMark->sizeHint());

    auto *questionLabel = named(new TextLabel(DigitCountQuestion::questionText(questionIndex + 1, question.target), 16,
                                              QStringLiteral("#000000"), 50),
                                "questionLabel");
    answerRowLayout->addWidget(questionLabel, 0, Qt::AlignLeft);

    // A new group is made for each question. The old one is deleted later since its toggle signal
    // may be the one currently being handled.
    if (m_optionGroup)
        m_optionGroup->deleteLater();
    m_optionGroup = new QButtonGroup(this);
    m_optionGroup->setExclusive(true);
    const QString rightValue = QString::number(question.rightCount);
    for (int value : question.options) {
        auto *option = named(new QRadioButton(QString::number(value)), "option");
        QFont font = option->font();
        font.setPointSize(AppConst::scaledPointSize(16));
        option->setFont(font);
        // The right value and the target ride on each option, so the toggle handler needs no
        // stored question.
        option->setProperty("rightValue", rightValue);
        option->setProperty("targetDigit", question.target);
        AnswerOptionMarks::open(option);
        m_optionGroup->addButton(option);
        answerRowLayout->addWidget(option, 0, Qt::AlignLeft);
    }
    // buttonToggled also fires for the button being unchecked. The bool is ignored, and
    // questionOpen lets only the first toggle count.
    connect(m_optionGroup, QOverload<QAbstractButton *, bool>::of(&QButtonGroup::buttonToggled), this,
            &MemoryBasicWindow::checkDigitAnwser);

    answerRowLayout->addWidget(markPlaceholder, 0, Qt::AlignLeft);
    answerRowLayout->addWidget(rightMark, 0, Qt::AlignLeft);
    answerRowLayout->addWidget(wrongMark, 0, Qt::AlignLeft);
    rightMark->hide();
    wrongMark->hide();
    questionOpen = true;
}

void MemoryBasicWindow::checkDigitAnwser(QAbstractButton *button, bool)
{
    if (!running || !questionOpen || !button || !button->group() || button->group() != m_optionGroup)
        return;
    // The question is closed first, so the unchecking toggle, or a change of choice during the
    // pause, is not taken as a second answer.
    questionOpen = false;
    ++questionIndex;
    AnswerOptionMarks::answer(button->group()->buttons(), button, button->property("rightValue").toString());
    markPlaceholder->hide();
    if (button->text() == button->property("rightValue").toString()) {
        rightMark->show();
        ++rightAnswers;
    } else {
        wrongMark->show();
    }
    const QString target = button->property("targetDigit").toString();
    // The labels still hold plain digits here, since each question makes new ones, so every
    // occurrence gets its red markup exactly once.
    for (TextLabel *label : qAsConst(cellLabels))
        label->setText(DigitCountQuestion::highlighted(label->text(), target));

    // The marks and highlights stay for 2 s before the next question or the score.
    if (!waitInRun(answerPauseMs))
        return;
    // questionIndex was already raised above, so with questionCount 10 the score follows the tenth
    // answer.
    if (questionIndex < questionCount)
        startCountRound();
    else
        finishRun(TrainScoreText::percent(TrainScoreText::percentOf(rightAnswers, questionCount)));
}

// ------------------------------------------------------------ picture recall

void MemoryBasicWindow::loadImageFiles()
{
    imageFiles = PictureRecallRound::listFiles(AppConst::programDir());
}

void MemoryBasicWindow::buildPictureStage()
{
    // The stage is built once and kept across questions and runs. discardLayout(gridLayout) nulls
    // m_preview, which is what lets it be built again.
    if (m_preview)
        return;
    discardLayout(gridLayout);
    // Each widget made in its place: one made alone and put into the window
    // is styled twice, once as a window of its own.
    m_preview = named(new QWidget(gridWidget), "previewWidget");
    auto *previewLayout = new QVBoxLayout(m_preview);
    m_previewCaption =
        named(new TextLabel(QString(), 16, QStringLiteral("#000000"), 50, m_preview), "previewCaption");
    m_previewPicture = new PictureButton(m_preview);
    // Only shown: no frame, not even under the pointer.
    m_previewPicture->setFrame(PictureRecallRound::Frame::Plain);
    previewLayout->addWidget(m_previewCaption, 0, Qt::AlignCenter);
    previewLayout->addWidget(m_previewPicture, 0, Qt::AlignCenter);
    m_preview->hide();
    // The preview spans every cell of the side × side grid, so it fills the stage while the
    // picture buttons are hidden.
    gridLayout->addWidget(m_preview, 0, 0, PictureRecallRound::side, PictureRecallRound::side, Qt::AlignCenter);
    for (int i = 0; i < PictureRecallRound::pictureCount; ++i) {
        auto *button = new PictureButton(gridWidget);
        button->hide();
        // The lambda hands the button itself to clickImageBtn, which then checks that it belongs
        // to the current question.
        connect(button, &QToolButton::clicked, this, [this, button] { clickImageBtn(button); });
        gridLayout->addWidget(button, i / PictureRecallRound::side, i % PictureRecallRound::side, Qt::AlignCenter);
        m_pictures.append(button);
    }
    gridWidget->ensurePolished();
}

namespace {

// A picture as its button shows it: made smaller to fit the button's icon
// size, never larger, as the icon itself would at each paint.
QImage shownPicture(const QString &file, const QSize &size)
{
    const QImage picture = loadScrambledImage(file);
    const QSize shown = PictureRecallRound::shownSize(picture.size(), size);
    // A null picture, or one that already fits, is returned as it is without scaling.
    if (picture.isNull() || shown == picture.size())
        return picture;
    return picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QImage MemoryBasicWindow::decodedPicture(const QString &path)
{
    // Decoded pictures are cached per path at m_shownSize. showPicturesAt empties the cache when
    // that size changes.
    const auto known = decodedPictures.constFind(path);
    if (known != decodedPictures.constEnd())
        return *known;
    const QImage picture = shownPicture(QDir(AppConst::programDir()).filePath(path), m_shownSize);
    // Failures are not cached, so a later call tries the file again.
    if (!picture.isNull())
        decodedPictures.insert(path, picture);
    return picture;
}

QImage MemoryBasicWindow::probedPicture(const QString &path) const
{
    const auto known = decodedPictures.constFind(path);
    if (known != decodedPictures.constEnd())
        return *known;
    // Nothing is decoded here; the code only checks whether the file reads as a scrambled picture.
    // A non-null 1 × 1 image answers yes and a null image answers no, and drawing only needs to
    // tell the two apart.
    return isScrambledImage(QDir(AppConst::programDir()).filePath(path)) ? QImage(1, 1, QImage::Format_RGB32)
                                                                          : QImage();
}

void MemoryBasicWindow::prepareFirstQuestion()
{
    // Once pictures are decoded, a first question finds most of them ready.
    if (m_firstQuestion || !decodedPictures.isEmpty() || m_decodingAhead || !isVisible())
        return;
    // Pictures are sized for the area as it will be during the run, so the first round finds them
    // at the right size.
    showPicturesAt(PictureRecallRound::pictureSize(centralAreaSizeWhenRunning()));
    PictureRecallRound round;
    const auto probe = [this](const QString &path) { return probedPicture(path); };
    // Too few pictures: the start says so.
    if (!round.drawTarget(&imageFiles, probe) || !round.drawOthers(&imageFiles, probe))
        return;
    // The target holds only the probe's result here; drawQuestion decodes it when the question is
    // asked.
    round.target = QImage();
    decodeAhead(round.paths);
    m_firstQuestion = round;
}

bool MemoryBasicWindow::drawQuestion(PictureRecallRound *round)
{
    // A prepared first question is used once and then dropped.
    if (m_firstQuestion) {
        *round = *m_firstQuestion;
        m_firstQuestion.reset();
        // Ready unless the drill area came out at another size.
        collectDecoded();
        round->target = decodedPicture(round->targetPath);
        if (!round->target.isNull())
            return true;
        // The prepared target would not decode, so it leaves the file list and a new question is
        // drawn below.
        imageFiles.removeOne(round->targetPath);
    }
    // The grid is drawn before the picture to remember is shown, so that a
    // set too small for it is told at once, but only the shown picture is
    // decoded now: the others are only read far enough to know they are
    // pictures, and decoded while the shown one is on screen.
    const auto load = [this](const QString &path) { return decodedPicture(path); };
    const auto probe = [this](const QString &path) { return probedPicture(path); };
    // Returns false when either draw fails, which startImageRound reports as missing material.
    return round->drawTarget(&imageFiles, load) && round->drawOthers(&imageFiles, probe);
}

QImage MemoryBasicWindow::gridPicture(const QString &path)
{
    const QImage picture = decodedPicture(path);
    // Its header read as a picture's, its data did not: shown empty this
    // once and drawn no more.
    if (picture.isNull())
        imageFiles.removeOne(path);
    return picture;
}

void MemoryBasicWindow::showPicturesAt(const QSize &size)
{
    // At the same size the cached pictures still fit.
    if (size == m_shownSize)
        return;
    // A pending decode is gathered before the cache is emptied, so its pictures at the old size
    // cannot land in the cache later.
    collectDecoded();
    decodedPictures.clear();
    m_shownSize = size;
}

void MemoryBasicWindow::decodeAhead(const QStringList &paths)
{
    // Gathering first lets the check below skip paths that are already done. It also keeps only
    // one decode in flight, since m_decoding is overwritten.
    collectDecoded();
    QStringList missing;
    for (const QString &path : paths)
        if (!decodedPictures.contains(path))
            missing.append(path);
    if (missing.isEmpty())
        return;
    // Copies only: the window may go before the decoding ends.
    const QString programDir = AppConst::programDir();
    const QSize size = m_shownSize;
    m_decoding = Workers::run([missing, programDir, size] {
        QHash<QString, QImage> decoded;
        for (const QString &path : missing) {
            // The worker stops early when Workers asks it to. Paths it left out are decoded on
            // demand by decodedPicture.
            if (Workers::stopping())
                break;
            decoded.insert(path, shownPicture(QDir(programDir).filePath(path), size));
        }
        return decoded;
    });
    m_decodingAhead = true;
}

void MemoryBasicWindow::collectDecoded()
{
    if (!m_decodingAhead)
        return;
    m_decodingAhead = false;
    // result() waits for the worker if it has not finished yet.
    const QHash<QString, QImage> decoded = m_decoding.result();
    m_decoding = QFuture<QHash<QString, QImage>>();
    // Null pictures are skipped, so a file that fails is tried again by decodedPicture.
    for (auto it = decoded.cbegin(); it != decoded.cend(); ++it)
        if (!it.value().isNull())
            decodedPictures.insert(it.key(), it.value());
}

void MemoryBasicWindow::startImageRound()
{
    discardLayout(answerRowLayout);
    imageButtons.clear();
    rows = PictureRecallRound::side;
    cols = PictureRecallRound::side;
    buildPictureStage();
    // The last question's grid goes at once, whatever this one comes to.
    for (PictureButton *button : qAsConst(m_pictures))
        button->hide();

    // room is the size one picture may take in the area.
    const QSize area = centralArea->size();
    const QSize room = PictureRecallRound::pictureSize(area);
    showPicturesAt(room);
    PictureRecallRound round;
    // With too few usable pictures the run stops after a warning. The QPointer covers the window
    // going away while the message is up.
    if (!drawQuestion(&round)) {
        const QPointer<MemoryBasicWindow> self(this);
        Prompter::warning(this, noticeTitle,
                          QStringLiteral("训练材料缺失，无法进行当前训练！\n\n请更新训练材料或重新安装软件。"));
        if (self && running)
            stopRun();
        return;
    }
    // The grid's pictures decode in the background during the 5 s preview.
    decodeAhead(round.paths);

    answerRowWidget->hide();
    gridWidget->show();
    gridWidget->setFixedSize(area);
    const int gap = PictureRecallRound::gap;
    gridLayout->setSpacing(gap);
    gridLayout->setContentsMargins(gap, gap, gap, gap);
    // The frame hugs the picture: its own shape, not the cell's.
    const auto shownSize = [&room](const QImage &picture) {
        return PictureRecallRound::shownSize(picture.size(), room);
    };

    // The picture to remember, alone first.
    m_previewCaption->setText(QStringLiteral("第 %1 题").arg(questionIndex + 1));
    m_previewPicture->setPicture(round.target, shownSize(round.target));
    m_preview->show();

    const QPointer<MemoryBasicWindow> self(this);
    // Pause stays off while the picture to remember is shown. It is turned back on only if the
    // window still exists.
    pauseButton->setEnabled(false);
    const bool going = waitInRun(previewMs);
    if (self)
        pauseButton->setEnabled(true);
    if (!going)
        return;
    // Waits for any decoding still going, so the grid below takes its pictures from the cache.
    collectDecoded();

    m_preview->hide();
    for (int i = 0; i < PictureRecallRound::pictureCount; ++i) {
        const bool answer = i == round.answerIndex;
        // The answer cell shows the already decoded target. Other cells come through gridPicture,
        // which drops files that fail.
        const QImage picture = answer ? round.target : gridPicture(round.paths.at(i));
        PictureButton *button = m_pictures.at(i);
        button->setPicture(picture, shownSize(picture));
        button->setProperty("isAnwser", answer);
        button->setProperty("canClick", true);
        button->setFrame(PictureRecallRound::Frame::Open);
        button->show();
        imageButtons.append(button);
    }
}

void MemoryBasicWindow::clickImageBtn(QWidget *widget)
{
    auto *button = qobject_cast<PictureButton *>(widget);
    // canClick is cleared after an answer, so further clicks during the 3 s pause count for
    // nothing.
    if (!running || !button || !imageButtons.contains(button) || !button->property("canClick").toBool())
        return;
    ++questionIndex;
    const bool right = button->property("isAnwser").toBool();
    for (PictureButton *each : qAsConst(imageButtons)) {
        using Frame = PictureRecallRound::Frame;
        // The right picture is framed Right whatever was clicked. A wrong click also frames the
        // clicked picture Wrong, and the rest are framed Plain.
        each->setFrame(each->property("isAnwser").toBool() ? Frame::Right : each == button ? Frame::Wrong : Frame::Plain);
        each->setProperty("canClick", false);
    }
    if (right) {
        SoundEffects::current()->play(rightSound);
        ++rightAnswers;
    } else {
        SoundEffects::current()->play(wrongSound);
    }

    const QPointer<MemoryBasicWindow> self(this);
    pauseButton->setEnabled(false);
    const bool going = waitInRun(pictureAnswerPauseMs);
    if (self)
        pauseButton->setEnabled(true);
    if (!going)
        return;
    // As in the counting drill, questionIndex is already raised here, so the last answer leads
    // straight to the score.
    if (questionIndex < questionCount)
        startImageRound();
    else
        finishRun(TrainScoreText::percent(TrainScoreText::percentOf(rightAnswers, questionCount)));
}
