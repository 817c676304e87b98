/*
 * Runs the focus-movement drill in one graphics view. Dot courses draw a road and move a black dot
 * along FocusMovePath on each eye-jump tick. Text courses show a fixed-size block of article text
 * at ten stops, alternating eye-jump ticks that show it with eye-stop ticks that hide it.
 * startTrain prepares either mode and starts the main timer for the session length. Once that
 * timer has run out, a dot run ends when the dot reaches its road's end point, and a text run ends
 * after the block has shown at the last stop; both finish with the session's minutes.
 */
#include "FocusMoveWindow.h"

#include "AppConst.h"
#include "DrillView.h"
#include "CheckBox.h"
#include "KinsokuLineBreaker.h"
#include "TextLabel.h"
#include "Timer1.h"
#include "TrainScoreText.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainterPath>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

FocusMoveWindow::FocusMoveWindow(QWidget *parent)
    : ArticleFeedWindow(parent)
    , blockColour(QStringLiteral("#008080"))
{
    scene = new QGraphicsScene(this);
    view = DrillView::create(scene);

    // The block moves freely over the view, so it is the view's child and
    // not in the layout.
    textBlock = new TextLabel(QStringLiteral("文字内容"), 12, QStringLiteral("#FFFFFF"), 50, view);
    textBlock->setObjectName(QStringLiteral("textBlock"));
    textBlock->setTextFormat(Qt::PlainText);
    textBlock->hide();

    auto *drill = new QVBoxLayout(centralArea);
    drill->setSpacing(0);
    drill->setContentsMargins(0, 0, 0, 0);
    drill->addWidget(view);

    titleLabel->setText(tr("focus move course"));
    DrillView::centreScene(scene, view);
    initCourses(QStringLiteral("焦点移动"));
}

FocusMoveWindow::FocusMoveWindow()
    : FocusMoveWindow(nullptr)
{
}

void FocusMoveWindow::beforeClose()
{
}

void FocusMoveWindow::timerMainTimeout()
{
}

void FocusMoveWindow::selectCourse(int index)
{
    BaseReadTrainWindow::selectCourse(index);
    // The font size, prompt sound and rhythm sound options matter only to the text courses, and an
    // article is loaded as soon as a text course is picked if one is still needed.
    for (QWidget *w : std::initializer_list<QWidget *>{fontSizeChoice, promptSoundOption, rhythmSoundOption})
        w->setVisible(index == 4 || index == 5);
    showSelfArticleChoice(index == 4 || index == 5);
    if ((index == 4 || index == 5) && needNextArticle)
        loadArticle();
}

bool FocusMoveWindow::canStart()
{
    // Dot courses and a self-chosen article can start without further checks; only article-fed
    // text runs depend on articlesLeftOrGoOn.
    if (selfArticleOption->isChecked() || !isText())
        return true;
    return articlesLeftOrGoOn();
}

void FocusMoveWindow::afterStop()
{
    if (isText())
        keepSelfArticleProgress();
}

void FocusMoveWindow::endWithMinutes()
{
    // The score is the configured session length in whole minutes, not the time actually trained:
    // 300000 ms gives 5.
    finishRun(TrainScoreText::minutes(AppConst::sessionLength / 60000));
}

void FocusMoveWindow::stopTrain()
{
    if (!isText()) {
        // scene->clear() deletes the dot item, so the pointer is reset here; otherwise placeDot
        // would delete it a second time.
        scene->clear();
        dotItem = nullptr;
    }
    textBlock->hide();
}

void FocusMoveWindow::startTrain()
{
    if (isText()) {
        view->show();
        textBlock->hide();
        // When the block cannot be prepared, the run is stopped before any timer starts.
        if (!prepareTextBlock()) {
            stopRun();
            return;
        }
        computeTextStops();
        // -1, so the first tick's increment shows stop 0.
        stopIndex = -1;
        mainTimer->start(sessionLength);
        eyeJumpTimer->start(eyeJumpTime);
        return;
    }
    view->show();
    textBlock->hide();
    scene->clear();
    dotItem = nullptr;
    // The road is sized from the view as it is now shown, in scene coordinates centred on the
    // origin by centreScene.
    const int w = view->width();
    const int h = view->height();
    DrillView::centreScene(scene, view);
    path.setUp(courseIndex, w, h, dotRadius);
    if (courseIndex == 0) {
        const int r = path.circleRadius();
        scene->addEllipse(-r, -r, 2 * r, 2 * r, DrillView::pen(Qt::black), Qt::NoBrush);
    } else if (courseIndex == 1 || courseIndex == 2) {
        QPainterPath wave;
        const QVector<QPointF> points = path.wavePoints();
        if (!points.isEmpty()) {
            wave.moveTo(points.first());
            for (const QPointF &p : points)
                wave.lineTo(p);
        }
        scene->addPath(wave, DrillView::pen(Qt::black));
    } else {
        const QVector<QPointF> c = path.corners(); // TL, BR, TR, BL
        // The lines follow the dot's travel order, closing from BL back to TL.
        scene->addLine(QLineF(c[0], c[1]), DrillView::pen(Qt::black));
        scene->addLine(QLineF(c[1], c[2]), DrillView::pen(Qt::black));
        scene->addLine(QLineF(c[2], c[3]), DrillView::pen(Qt::black));
        scene->addLine(QLineF(c[3], c[0]), DrillView::pen(Qt::black));
    }
    // The centre disc is added before the dot, and placeDot re-adds the dot later on each step, so
    // the dot is stacked above it where they overlap.
    scene->addEllipse(-5, -5, 10, 10, QPen(Qt::white), QBrush(Qt::white));
    placeDot();
    mainTimer->start(sessionLength);
    // Only course 2's first interval is scaled by the view's proportions.
    eyeJumpTimer->start(courseIndex == 2 ? FocusMovePath::verticalWaveInterval(w, h, dotInterval) : dotInterval);
    rhythmTimer->stop();
}

void FocusMoveWindow::placeDot()
{
    // The dot is replaced on each step rather than moved. centerOn keeps the origin in the middle
    // of the view.
    if (dotItem) {
        scene->removeItem(dotItem);
        delete dotItem;
    }
    const QPointF c = path.centre();
    dotItem = scene->addEllipse(c.x() - dotRadius, c.y() - dotRadius, 2 * dotRadius, 2 * dotRadius,
                                QPen(Qt::black), QBrush(Qt::black));
    view->centerOn(0, 0);
}

void FocusMoveWindow::timerEyeJumpTimeout()
{
    if (!running)
        return;
    if (!isText()) {
        // timeUp is true once the main timer has stopped, so the dot keeps moving after the
        // session until step reports its end point.
        if (!path.step(!mainTimer->isActive())) {
            endWithMinutes();
            return;
        }
        placeDot();
        eyeJumpTimer->start(dotInterval);
        return;
    }
    stopIndex = (stopIndex + 1) % 10;
    const QString block = nextTextBlock();
    // running is checked again after nextTextBlock, because the run may no longer be going once it
    // returns.
    if (!running)
        return;
    textBlock->setText(block);
    textBlock->show();
    // value() yields QPoint(0, 0) for an index that stopPositions does not hold.
    textBlock->move(stopPositions.value(stopIndex));
    playPromptSound();
    eyeStopTimer->start(eyeStopTime);
}

void FocusMoveWindow::timerEyeStopTimeout()
{
    if (!running || !isText())
        return;
    // While the session lasts, or until the block has shown at stop 9, the block is hidden and the
    // next jump is scheduled; a timed-out run therefore completes the current pass of stops.
    if (mainTimer->isActive() || stopIndex <= 8) {
        textBlock->hide();
        eyeJumpTimer->start(eyeJumpTime);
        return;
    }
    endWithMinutes();
}

bool FocusMoveWindow::prepareTextBlock()
{
    // The block is measured with lineCount rows of charsPerLine wide characters. The size limits
    // are lifted first, so sizeHint is not capped by an earlier fixed size: 3 lines of 10
    // characters gives the block's size for 30 characters.
    textBlock->setFont(blockFont());
    lineCount = lineCountSpin->value();
    charsPerLine = charsPerLineSpin->value();
    textBlock->setMinimumSize(0, 0);
    textBlock->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QStringList rows;
    for (int i = 0; i < lineCount; ++i)
        rows << QStringLiteral("测").repeated(charsPerLine);
    textBlock->setText(rows.join(QLatin1Char('\n')));
    QSize size = textBlock->sizeHint();
    if (!keepFontSizeFor(size))
        return false;
    // The block never exceeds the central area, and the measuring text is cleared once the size is
    // fixed.
    size = size.boundedTo(centralArea->size());
    textBlock->setFixedSize(size);
    textBlock->setStyleSheet(QStringLiteral("background-color:") + blockColour + QStringLiteral(";color:#FFFFFF;"));
    textBlock->setAlignment(Qt::AlignLeft);
    textBlock->setText(QString());
    return true;
}

void FocusMoveWindow::computeTextStops()
{
    // The stops span the stage but keep the text a margin from its edges.
    const int margin = KinsokuLineBreaker::stageMargin(QFontMetrics(blockFont()));
    // This needs the block's fixed size, so it must follow prepareTextBlock. For example, a view
    // 800 wide, a block 300 wide and a margin of 20 give a free width of 460. After the shift, x
    // runs from 20 to 480, so the block's right edge stops at 780, 20 short of the view's edge.
    stopPositions = FocusMovePath::textStops(courseIndex, view->width() - textBlock->width() - 2 * margin,
                                             view->height() - textBlock->height() - 2 * margin);
    for (QPoint &stop : stopPositions)
        stop += QPoint(margin, margin);
}
