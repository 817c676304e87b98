/*
 * Runs the courses 0 to 5 on one central area. The graphics view shows the figure courses, the
 * cell grid the Schulte courses, and one label the line blocks. Figure and line courses alternate
 * two timers: the eye-jump timeout draws the current figure or block, and the eye-stop timeout
 * bounces its size by one step and rearms the jump timer. Once the main timer is no longer active,
 * these courses end only when the size is back at its smallest. In the Schulte courses the
 * eye-stop timer limits each grid, and correct clicks drive the run through clickCellBtn and
 * gridTimeUp. Each start method resets the state its own course uses.
 */
#include "VisionRangeWindow.h"

#include "AppConst.h"
#include "DrillView.h"
#include "CheckBox.h"
#include "Prompter.h"
#include "PushButton3.h"
#include "RandomSource.h"
#include "SchulteMaterial.h"
#include "TextLabel.h"
#include "TrainScoreText.h"
#include "User.h"
#include "VisionRangeRules.h"

#include <QComboBox>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString systemTitle = QStringLiteral("系统提示");

// Every cell draws only its left and top border. The last row adds a bottom border and the last
// column a right one, so the outline is closed exactly once. The clicked style also sets white
// text on white, which hides the cell's text.
QString cellStyle(bool clicked, int row, int column, int n)
{
    QString style = clicked ? QStringLiteral("color:white;background-color:white;;border-radius:0px;"
                                             "border-left:1px solid black;;border-top:1px solid black;")
                            : QStringLiteral("background-color:white;border-left:1px solid black;"
                                             "border-top:1px solid black;border-radius:0px;");
    if (row == n - 1)
        style += QStringLiteral("border-bottom:1px solid black;");
    if (column == n - 1)
        style += QStringLiteral("border-right:1px solid black;");
    return style;
}

} // namespace

VisionRangeWindow::VisionRangeWindow(QWidget *parent)
    : ArticleFeedWindow(parent)
    , backgroundColour(QStringLiteral("#C9C9C9"))
{
    build();
}

VisionRangeWindow::VisionRangeWindow()
    : VisionRangeWindow(nullptr)
{
}

void VisionRangeWindow::build()
{
    // The scene is parented to the window. The figure code empties it with clear() before each
    // drawing.
    scene = new QGraphicsScene(this);
    view = DrillView::create(scene);

    // Each character becomes one entry of symbolChars. symbolTextBlock draws its lines from these
    // entries, and prepareTextBlock uses the first as a sample.
    const QString symbols = QStringLiteral("誩騳呌圢夃屽巼卺彃彄彅戙戜斠斢斣旘旙旚欻欼");
    for (const QChar c : symbols)
        symbolChars << QString(c);

    gridWidget = new QWidget;
    gridWidget->setObjectName(QStringLiteral("gridWidget"));
    gridLayout = new QGridLayout(gridWidget);
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    hintLabel = new TextLabel(QStringLiteral("文字舒尔特表提示"), 14, QStringLiteral("#000000"), 50);
    hintLabel->setObjectName(QStringLiteral("hintLabel"));
    lineLabel = new TextLabel(QStringLiteral("字符扩展内容显示区"), 14, QStringLiteral("#000000"), 50);
    lineLabel->setObjectName(QStringLiteral("lineLabel"));
    lineLabel->setTextFormat(Qt::PlainText);

    auto *drill = new QVBoxLayout(centralArea);
    drill->setSpacing(0);
    drill->setContentsMargins(0, 0, 0, 0);
    drill->addWidget(view);
    drill->addWidget(gridWidget, 0, Qt::AlignCenter);
    drill->addWidget(hintLabel, 0, Qt::AlignCenter);
    drill->addWidget(lineLabel, 0, Qt::AlignCenter);
    // Only the view starts out visible. Each start method shows its own widget and hides the
    // others.
    gridWidget->hide();
    hintLabel->hide();
    lineLabel->hide();

    // Texts and hints are cached once per side from minSide to maxSide. Key 0 is kept apart:
    // setGridSize fills it with the digit table for the current side.
    for (int n = SchulteMaterial::minSide; n <= SchulteMaterial::maxSide; ++n) {
        gridTexts[n] = SchulteMaterial::gridText(n);
        gridHints[n] = SchulteMaterial::hint(n);
    }
    const User *user = AppConst::currentUser;
    // With no current user, level 1 is used, which gives a first side of 2 and a largest figure of
    // 2 steps.
    const int level = user ? user->level() : 1;
    setGridSize(VisionRangeRules::firstGridSide(level, maxGridSize));

    titleLabel->setText(tr("vision range course"));
    DrillView::centreScene(scene, view);
    initCourses(QStringLiteral("视幅扩展"));
    // This is the only place maxStepIndex is assigned, so the figure's bounce limit stays at the
    // level read when the window was built.
    maxStepIndex = VisionRangeRules::maxStepIndex(level);
}

void VisionRangeWindow::beforeClose()
{
}

void VisionRangeWindow::selectCourse(int index)
{
    // The base class handles the selection first. The options are then set for this window: the
    // rhythm sound always shows, the prompt sound for every course except 2 and 3, the font size
    // for courses 4 and 5, and the own-article choice only for course 5.
    BaseReadTrainWindow::selectCourse(index);
    promptSoundOption->hide();
    rhythmSoundOption->show();
    fontSizeChoice->hide();
    if (index != 2 && index != 3)
        promptSoundOption->show();
    if (index == 4 || index == 5)
        fontSizeChoice->show();
    showSelfArticleChoice(index == 5);
    if (index == 5) {
        // An article is loaded on selection only for course 5, and only while needNextArticle is
        // set.
        if (needNextArticle)
            loadArticle();
    }
}

bool VisionRangeWindow::canStart()
{
    // Only course 5, with the own-article option unchecked, depends on articlesLeftOrGoOn. Every
    // other case may start at once.
    if (selfArticleOption->isChecked() || courseIndex != 5)
        return true;
    return articlesLeftOrGoOn();
}

void VisionRangeWindow::afterStop()
{
    // Only course 5 keeps article progress after a stop.
    if (courseIndex == 5)
        keepSelfArticleProgress();
}

// Left empty on purpose. The courses look at mainTimer->isActive() and remainingTime() from their
// own timeouts instead.
void VisionRangeWindow::timerMainTimeout()
{
}

// ---------------------------------------------------------------- start / stop

void VisionRangeWindow::startTrain()
{
    // Courses 0 and 1 share the figure path and 2 and 3 the Schulte path. Every other index takes
    // the text-block path.
    if (courseIndex == 0 || courseIndex == 1)
        startFigure();
    else if (isSchulte())
        startSchulte();
    else
        startTextBlocks();
}

void VisionRangeWindow::stopTrain()
{
    if (courseIndex == 0 || courseIndex == 1) {
        scene->clear();
        // Resetting stepIndex to 0 makes the next figure start with the dot alone.
        stepIndex = 0;
    } else if (isSchulte()) {
        dropGrid();
    }
}

void VisionRangeWindow::endWithMinutes()
{
    // The score is the session length in whole minutes. For example, 300000 ms divided by 60000
    // gives 5.
    finishRun(TrainScoreText::minutes(AppConst::sessionLength / 60000));
}

// ---------------------------------------------------------------- figures

void VisionRangeWindow::drawDot(double x, double y)
{
    // The dot is centred on (x, y): with dotRadius 5 its bounding box starts 5 left of and above
    // the point and is 10 by 10.
    scene->addEllipse(x - dotRadius, y - dotRadius, 2 * dotRadius, 2 * dotRadius, DrillView::pen(Qt::black),
                      QBrush(Qt::black));
}

void VisionRangeWindow::clearFigure()
{
    // clear() removes every item, including the previous figure, so the centre dot is drawn again
    // at once.
    scene->clear();
    drawDot(0, 0);
    view->centerOn(0, 0);
}

void VisionRangeWindow::startFigure()
{
    gridWidget->hide();
    hintLabel->hide();
    lineLabel->hide();
    view->show();
    stepIndex = 0;
    shrinking = false;
    view->centerOn(0, 0);
    drawDot(0, 0);
    // The main timer spans the whole session, while the two eye timers alternate inside it.
    mainTimer->start(sessionLength);
    const QWidget *centre = centralArea->parentWidget();
    // The step is sized from the centre area's parent widget, using the smaller of its width and
    // height.
    stepUnit = VisionRangeRules::stepUnit(qMin(centre->width(), centre->height()), dotRadius);
    stepLength = VisionRangeRules::stepLength(stepUnit);
    if (courseIndex == 0) {
        eyeJumpTimer->start(eyeJumpTime);
    } else {
        // Starting with soundPlayed true means the first ring, drawn after the 30 ms
        // firstRingDelay at the dot's radius, plays no prompt sound. Each bounce clears the flag,
        // so every later ring sounds once.
        soundPlayed = true;
        ringRadius = dotRadius;
        eyeJumpTimer->start(firstRingDelay);
    }
}

void VisionRangeWindow::timerEyeJumpTimeout()
{
    // Ignores a timeout that arrives after the run has stopped.
    if (!running)
        return;
    if (courseIndex == 0) {
        clearFigure();
        // The square's half side is stepIndex * stepLength. At index 0 all sixteen dots sit on the
        // centre dot.
        for (const QPointF &p : VisionRangeRules::squarePoints(double(stepIndex * stepLength)))
            drawDot(p.x(), p.y());
        playPromptSound();
    } else if (courseIndex == 1) {
        clearFigure();
        scene->addEllipse(-ringRadius, -ringRadius, 2 * ringRadius, 2 * ringRadius, DrillView::pen(Qt::black, 2.0), Qt::NoBrush);
        if (!soundPlayed)
            playPromptSound();
        soundPlayed = true;
        // The radius for the next drawing is computed after this one is drawn. It moves by one
        // stepLength toward stepIndex * stepLength. For example, a ring of 30 growing at index 2
        // with a step of 30 becomes min(60, 60) = 60.
        ringRadius = VisionRangeRules::nextRingRadius(ringRadius, stepIndex, stepLength, dotRadius, shrinking);
    } else if (isText()) {
        lineLabel->setFixedSize(0, 0);
        // running is checked again after the block is made, so a run that stopped meanwhile shows
        // nothing.
        const QString block = courseIndex == 4 ? symbolTextBlock() : nextTextBlock();
        if (!running)
            return;
        lineLabel->setText(block);
        const QSize hint = lineLabel->sizeHint();
        // The label takes its text's natural size but is never larger than the central area in
        // either dimension.
        lineLabel->setFixedSize(qMin(hint.width(), centralArea->width()), qMin(hint.height(), centralArea->height()));
        lineLabel->repaint();
        playPromptSound();
    } else {
        // The Schulte courses never use the jump timer, so nothing is rearmed here.
        return;
    }
    eyeStopTimer->start(eyeStopTime);
}

void VisionRangeWindow::timerEyeStopTimeout()
{
    if (!running)
        return;
    if (isSchulte()) {
        // In the Schulte courses this timer is the per-grid time limit set on the first correct
        // click.
        gridTimeUp();
        return;
    }
    // After the main timer has stopped, the figure or lines still finish their sweep back to the
    // smallest size before the run ends with a minutes score.
    const bool timeLeft = mainTimer->isActive();
    if (isText()) {
        if (!timeLeft && charsPerLine <= minCharsPerLine) {
            endWithMinutes();
            return;
        }
        // Lines bounce by one character per stop. For example, a maximum of 20 gives a minimum of
        // 10, and the lines run 10..20..10.
        VisionRangeRules::bounce(charsPerLine, shrinking, minCharsPerLine, maxCharsPerLine);
    } else {
        if (!timeLeft && stepIndex <= 0) {
            endWithMinutes();
            return;
        }
        // The figure runs 0..maxStepIndex..0. Clearing soundPlayed lets the next ring play the
        // prompt sound.
        VisionRangeRules::bounce(stepIndex, shrinking, 0, maxStepIndex);
        soundPlayed = false;
    }
    eyeJumpTimer->start(eyeJumpTime);
}

// ---------------------------------------------------------------- text blocks

void VisionRangeWindow::startTextBlocks()
{
    view->hide();
    gridWidget->hide();
    hintLabel->hide();
    lineLabel->show();
    // If the block cannot be prepared, the run is stopped before any timer starts.
    if (!prepareTextBlock()) {
        stopRun();
        return;
    }
    // Lines start at their shortest length and first grow.
    charsPerLine = minCharsPerLine;
    shrinking = false;
    mainTimer->start(sessionLength);
    eyeJumpTimer->start(eyeJumpTime);
}

bool VisionRangeWindow::prepareTextBlock()
{
    // The spin boxes are read at every start, so a change applies to the next run.
    maxCharsPerLine = charsPerLineSpin->value();
    lineCount = lineCountSpin->value();
    minCharsPerLine = VisionRangeRules::minCharsPerLine(maxCharsPerLine);
    lineLabel->setFont(blockFont());
    lineLabel->setStyleSheet(QStringLiteral("background-color:") + backgroundColour + QLatin1Char(';'));
    lineLabel->setAlignment(Qt::AlignLeft);
    lineLabel->hide();
    // Any fixed size left by an earlier block is lifted before the label is measured.
    lineLabel->setMinimumSize(0, 0);
    lineLabel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // A full block at the longest line length is measured twice, once with the first symbol and
    // once with a CJK sample. The larger width and the larger height are kept, so keepFontSizeFor
    // gets the largest block either text course can draw. If it returns false, the start fails.
    QSize largest;
    for (const QString &sample : {symbolChars.value(0), QStringLiteral("测")}) {
        QStringList lines;
        for (int i = 0; i < lineCount; ++i)
            lines << sample.repeated(maxCharsPerLine);
        lineLabel->setText(lines.join(QLatin1Char('\n')));
        largest = largest.expandedTo(lineLabel->sizeHint());
    }
    lineLabel->setText(QString());
    if (!keepFontSizeFor(largest))
        return false;
    lineLabel->show();
    return true;
}

QString VisionRangeWindow::symbolTextBlock()
{
    QStringList lines;
    for (int i = 0; i < lineCount; ++i)
        lines << symbolChars.value(RandomSource::next() % symbolChars.size()).repeated(charsPerLine);
    return lines.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- Schulte grid

void VisionRangeWindow::setGridSize(int n)
{
    // The time limit is n squared seconds: a side of 5 gives 25000 ms. Key 0 of gridTexts is
    // refilled with the digit table for the new side.
    gridSize = n;
    nextGridSize = n + 1;
    gridTimeLimit = n * n * 1000;
    gridTexts[0] = SchulteMaterial::digits(n);
}

void VisionRangeWindow::removeCells()
{
    // Cells that are already gone are skipped through their QPointer. The rest are deleted later,
    // once control returns to the event loop.
    clearLayout(gridLayout);
    for (const QPointer<PushButton3> &cell : qAsConst(cellButtons))
        if (cell)
            cell->deleteLater();
    cellButtons.clear();
}

void VisionRangeWindow::dropGrid()
{
    removeCells();
    inTimeStreak = 0;
}

QString VisionRangeWindow::gridScore() const
{
    // Zero means no grid has been completed during this window's life.
    return lastCompletedSize == 0 ? TrainScoreText::notPassed() : TrainScoreText::gridSize(lastCompletedSize);
}

void VisionRangeWindow::endWithGridScore()
{
    finishRun(gridScore());
}

void VisionRangeWindow::startSchulte()
{
    const int n = gridSize;
    view->hide();
    lineLabel->hide();
    gridWidget->show();
    hintLabel->show();
    gridWidget->setFixedSize(cellSize * n, cellSize * n);
    clickCount = 0;
    // On the first grid the main timer is only given its interval, not started: 180000 ms for side
    // 7, up to 300000 ms for side 10, and the session length for any smaller side. On later grids
    // the time left is stored as the interval and the timer is stopped. The clock therefore stands
    // still until the first correct click starts it again.
    if (!mainTimer->isActive()) {
        mainTimer->setInterval(VisionRangeRules::gridRunLength(n, sessionLength));
    } else {
        const int remaining = mainTimer->remainingTime();
        mainTimer->stop();
        mainTimer->setInterval(qMax(0, remaining));
    }
    removeCells();
    // k is the key into gridTexts: 0 selects the digit table for course 2, and n selects the
    // side's text table for course 3.
    const int k = courseIndex == 2 ? 0 : n;
    if (courseIndex == 3) {
        hintLabel->setText(gridHints.value(n));
        hintLabel->show();
    } else {
        hintLabel->hide();
    }
    const QStringList texts = gridTexts.value(k);
    // Cell i gets text i of the table. A table shorter than n * n leaves the remaining cells with
    // empty text.
    for (int i = 0; i < n * n; ++i) {
        auto *cell = new PushButton3(QSize(cellSize, cellSize), texts.value(i), 12, QStringLiteral("black"));
        cell->setObjectName(QStringLiteral("cell"));
        connect(cell, &QPushButton::clicked, this, [this, cell] { clickCellBtn(cell); });
        cellButtons << cell;
    }
    const int count = cellButtons.size();
    // count random swaps shuffle the cell order, while the order to click stays the order of
    // texts.
    for (int i = 0; i < count; ++i)
        cellButtons.swapItemsAt(RandomSource::pickIndex(count), RandomSource::pickIndex(count));
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            PushButton3 *cell = cellButtons.at(n * r + c);
            gridLayout->addWidget(cell, r, c);
            cell->setStyleSheet(cellStyle(false, r, c, n));
            // The row and column are stored on the cell so its style can be rebuilt when it is
            // clicked.
            cell->setProperty("rowIndex", r);
            cell->setProperty("columnIndex", c);
        }
    }
}

void VisionRangeWindow::clickCellBtn(QWidget *cellbtn)
{
    auto *cell = qobject_cast<PushButton3 *>(cellbtn);
    const int n = gridSize;
    const int k = courseIndex == 2 ? 0 : n;
    // Clicks outside a running Schulte course, or after the grid is full, are ignored.
    if (!running || !cell || !isSchulte() || clickCount >= n * n)
        return;
    // Only the next text in order counts. A wrong click changes nothing.
    if (cell->text() != gridTexts.value(k).value(clickCount))
        return;
    // The first correct click starts the grid's time limit and resumes the main timer from its
    // stored interval.
    if (clickCount == 0) {
        eyeStopTimer->start(gridTimeLimit);
        mainTimer->start();
        hintSearchPos = 0;
    }
    if (courseIndex == 3) {
        const QString hint = gridHints.value(n);
        // In course 3 the hint is coloured up to the clicked text. The search starts at
        // hintSearchPos, which advances by one per click. If the text is not found, i is -1 and
        // the whole hint stays uncoloured.
        const int i = hint.indexOf(cell->text(), hintSearchPos);
        hintLabel->setText(QStringLiteral("<font color='blue'>") + hint.left(i + 1) + QStringLiteral("</font>")
                           + hint.mid(i + 1));
        ++hintSearchPos;
    }
    cell->setEnabled(false);
    cell->setStyleSheet(cellStyle(true, cell->property("rowIndex").toInt(), cell->property("columnIndex").toInt(), n));
    // The grid is complete on the n-squared-th correct click.
    if (++clickCount < n * n)
        return;

    lastCompletedSize = n;
    eyeStopTimer->stop();
    // self is checked after each prompt returns, because the window may be gone or the run stopped
    // by then.
    const QPointer<VisionRangeWindow> self(this);
    // If the run time ran out while the grid was being finished, the run ends with this side as
    // its score.
    if (!mainTimer->isActive()) {
        Prompter::information(this, systemTitle,
                              QStringLiteral("训练时间到！！") + (challengeMode ? QStringLiteral("本轮挑战")
                                                                                : QStringLiteral("本轮训练"))
                                  + QStringLiteral("结束！"));
        if (!self || !running)
            return;
        dropGrid();
        endWithGridScore();
        return;
    }
    // The time left is saved and the clock is stopped for a 300 ms pause. If waitInRun fails,
    // nothing more happens.
    const int remaining = mainTimer->remainingTime();
    mainTimer->stop();
    if (!waitInRun(300))
        return;
    // The streak runs 0 to 1 to 2, and the third grid in time resets it to 0. Below maxGridSize,
    // the third grid in time also offers the next side. Accepting grows the grid and sets
    // challengeMode; refusing drops the cells.
    if (inTimeStreak + 1 < 3) {
        ++inTimeStreak;
    } else {
        inTimeStreak = 0;
        if (n < maxGridSize) {
            const bool accepted = Prompter::confirm(
                this, systemTitle,
                challengeMode ? QStringLiteral("祝贺您，您已在规定时间内连续三次完成挑战，您可以向更高难度发起挑战！\n"
                                               "想继续挑战吗？")
                              : QStringLiteral("祝贺您，您已在规定时间内连续三次完成训练，您已获得挑战更高难度舒尔特表的资格！\n"
                                               "想挑战更高难度的舒尔特表吗？"),
                true);
            if (!self || !running)
                return;
            if (accepted) {
                challengeMode = true;
                setGridSize(nextGridSize);
            } else {
                dropGrid();
            }
        }
    }
    // startTrain builds the next grid, and startSchulte then stops the clock again, holding the
    // remaining time as its interval.
    mainTimer->start(qMax(0, remaining));
    startTrain();
}

void VisionRangeWindow::gridTimeUp()
{
    const int n = gridSize;
    // A time-limit timeout that arrives after the grid was completed does nothing.
    if (clickCount >= n * n)
        return;
    inTimeStreak = 0;
    // The value is -1 when the main timer is not active, meaning the run time is used up.
    const int remaining = mainTimer->isActive() ? mainTimer->remainingTime() : -1;
    mainTimer->stop();
    const QPointer<VisionRangeWindow> self(this);
    Prompter::warning(this, systemTitle,
                      (challengeMode ? QStringLiteral("本次挑战的规定时间是") : QStringLiteral("本次训练的规定时间是"))
                          + QString::number(n * n)
                          + (challengeMode ? QStringLiteral("秒，您已超时！挑战失败！！")
                                           : QStringLiteral("秒，您已超时！请继续努力！！")));
    if (!self || !running)
        return;
    // With no time left, the run ends. In challenge mode a second message comes first and the
    // cells are dropped.
    if (remaining < 1) {
        if (challengeMode) {
            Prompter::critical(this, systemTitle,
                               QStringLiteral("您在本轮挑战中出现了点小问题，挑战失败。\n请不要气馁，继续努力！"));
            if (!self || !running)
                return;
            dropGrid();
        }
        endWithGridScore();
        return;
    }
    // With time left, a grid of the same gridSize is built again, after dropping the cells in
    // challenge mode.
    mainTimer->start(remaining);
    if (challengeMode)
        dropGrid();
    startTrain();
}
