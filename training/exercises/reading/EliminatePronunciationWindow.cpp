/*
 * Runs the eliminate-pronunciation drill in five courses picked by courseIndex: courses 0 to 2
 * light lettered dots in turn on a graphics scene, course 3 shows pictures from a folder, and
 * course 4 shows one word from each of four word lists in a shuffled 2x2 grid. canStart checks the
 * material, then startTrain resets the drill and starts mainTimer for the session and the rhythm
 * timer. The dot courses advance in timerEliminatePronunciationTimeOut, while the picture and word
 * courses alternate eyeJumpTimer (show the next one) and eyeStopTimer (hold it) until mainTimer
 * has stopped. pictureList is used up as pictures are shown and refilled from the folder.
 */
#include "EliminatePronunciationWindow.h"

#include "AppConst.h"
#include "DrillView.h"
#include "ImageLabel.h"
#include "Prompter.h"
#include "PronunciationRules.h"
#include "PushButton3.h"
#include "RandomSource.h"
#include "ScrambledImage.h"
#include "TextLabel.h"
#include "TextScrambler.h"
#include "Timer1.h"
#include "TrainScoreText.h"

#include <QDir>
#include <QFile>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QGridLayout>
#include <QTimer>
#include <QVBoxLayout>

// Hook that updateImage calls with the window as parent; while it is empty, updateImage only
// reports that updating is not offered.
std::function<void(QWidget *parent)> EliminatePronunciationWindow::pictureUpdater;

namespace {

const QString promptTitle = QStringLiteral("温馨提示");
const QString materialMissing = QStringLiteral("训练材料缺失，无法进行当前训练！\n\n请更新训练材料或重新安装软件。");

} // namespace

EliminatePronunciationWindow::EliminatePronunciationWindow(QWidget *parent)
    : BaseReadTrainWindow(parent, false)
    , letters({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")})
{
    // The view, word grid and picture label share the central area, and startTrain shows only the
    // one the course needs.
    scene = new QGraphicsScene(this);
    view = DrillView::create(scene);
    DrillView::centreScene(scene, view);

    gridWidget = new QWidget;
    gridWidget->setObjectName(QStringLiteral("wordGrid"));
    gridLayout = new QGridLayout(gridWidget);
    gridLayout->setSpacing(40);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    pictureLabel = new ImageLabel;
    pictureLabel->setObjectName(QStringLiteral("pictureLabel"));

    auto *drill = new QVBoxLayout(centralArea);
    drill->setSpacing(0);
    drill->setContentsMargins(0, 0, 0, 0);
    drill->addWidget(view);
    drill->addWidget(gridWidget, 0, Qt::AlignCenter);
    drill->addWidget(pictureLabel, 0, Qt::AlignCenter);
    gridWidget->hide();
    pictureLabel->hide();

    // As large as the start button and with its point size, 10 before
    // scaling to the screen.
    updateImageButton = new PushButton3(startButton->size(), QStringLiteral("更新图片"), 10, QStringLiteral("black"));
    updateImageButton->setObjectName(QStringLiteral("updateImageButton"));
    // Placed at index 3 of the right column and shown only while course 3 is selected (see
    // selectCourse).
    rightColumn->insertWidget(3, updateImageButton);
    updateImageButton->hide();
    connect(updateImageButton, &QPushButton::clicked, this, &EliminatePronunciationWindow::updateImage);

    noteLabel = addSupportDrillNote();

    titleLabel->setText(tr("Eliminate Pronunciation course"));
    initCourses(QStringLiteral("消除音读"));
    loadWordLists();
    // Each picture or word set is held 10 s (eyeStopTime), with 0.1 s (eyeJumpTime) before the
    // next one appears.
    eyeJumpTime = 100;
    eyeStopTime = 10000;
}

EliminatePronunciationWindow::EliminatePronunciationWindow()
    : EliminatePronunciationWindow(nullptr)
{
}

QString EliminatePronunciationWindow::pictureFolder()
{
    return QDir(AppConst::programDir()).filePath(QStringLiteral("resource/wskt"));
}

void EliminatePronunciationWindow::beforeClose()
{
}

void EliminatePronunciationWindow::selectCourse(int index)
{
    BaseReadTrainWindow::selectCourse(index);
    updateImageButton->setVisible(index == 3);
}

// Reads the resources w1 to w4, decodes and splits each one into words; a file that fails to open
// is skipped, so fewer than four lists can result, and wordListsUsable rejects that for course 4.
void EliminatePronunciationWindow::loadWordLists()
{
    wordLists.clear();
    const TextScrambler scrambler;
    for (int k = 1; k <= 4; ++k) {
        QFile file(QStringLiteral(":/files/w%1").arg(k));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        wordLists << PronunciationRules::splitWords(scrambler.decode(QString::fromUtf8(file.readAll())));
    }
}

bool EliminatePronunciationWindow::wordListsUsable() const
{
    // showNextWords draws one word from each of four lists, and randomWord divides by a list's
    // size, so every list must be present and non-empty.
    if (wordLists.size() < 4)
        return false;
    for (const QStringList &list : wordLists)
        if (list.isEmpty())
            return false;
    return true;
}

// Holds bare file names relative to pictureFolder; a missing folder leaves the list empty.
void EliminatePronunciationWindow::reloadPictureList()
{
    pictureList.clear();
    const QDir folder(pictureFolder());
    if (folder.exists())
        pictureList = folder.entryList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot);
}

QString EliminatePronunciationWindow::randomWord(const QStringList &list) const
{
    // The list must not be empty, because its size is the divisor.
    return list.value(RandomSource::next() % list.size());
}

bool EliminatePronunciationWindow::canStart()
{
    // Course 3 lists the folder only when nothing is left from earlier runs; courses 0 to 2 need
    // no material.
    if (courseIndex == 3) {
        if (pictureList.isEmpty())
            reloadPictureList();
        if (pictureList.isEmpty()) {
            Prompter::warning(this, promptTitle, materialMissing);
            return false;
        }
    } else if (courseIndex == 4 && !wordListsUsable()) {
        Prompter::warning(this, promptTitle, materialMissing);
        return false;
    }
    return true;
}

void EliminatePronunciationWindow::clearDrill()
{
    // The dot pointers are dropped before scene->clear() deletes their items, so none is left
    // dangling; the QPointer skips word labels that are already gone.
    dotItems.clear();
    dotOrder.clear();
    orderPosition = 0;
    scene->clear();
    clearLayout(gridLayout);
    for (const QPointer<TextLabel> &label : qAsConst(wordLabels))
        if (label)
            label->deleteLater();
    wordLabels.clear();
}

// Draws 左 and 右 at ±0.2 of the view width, with 40-pixel dots above them, plus dots below for
// every course but 0. For example, a width of 1000 and a text height of 60 put dot A's box at
// (-220, -70), so its centre (-200, -50) sits just above 左, whose top is at -30.
void EliminatePronunciationWindow::buildDots()
{
    const int w = view->width();
    DrillView::centreScene(scene, view);
    QFont big(AppConst::fontFamily());
    big.setPointSize(AppConst::scaledPointSize(50));
    QFont small(AppConst::fontFamily());
    small.setPointSize(AppConst::scaledPointSize(14));

    double h = 0;
    for (const QString &side : {QStringLiteral("左"), QStringLiteral("右")}) {
        auto *text = scene->addSimpleText(side, big);
        text->setBrush(Qt::gray);
        const QRectF r = text->boundingRect();
        const double x = (side == QStringLiteral("左") ? -0.2 : 0.2) * w;
        text->setPos(x - r.width() / 2, -r.height() / 2);
        h = r.height();
    }
    QList<QPointF> corners{{-0.2 * w - 20, -h / 2 - 40}, {0.2 * w - 20, -h / 2 - 40}};
    if (courseIndex != 0)
        corners << QPointF(-0.2 * w - 20, h / 2) << QPointF(0.2 * w - 20, h / 2);
    for (int i = 0; i < corners.size(); ++i) {
        auto *dot = scene->addEllipse(corners[i].x(), corners[i].y(), 40, 40, DrillView::pen(Qt::black), QBrush(Qt::black));
        dot->setZValue(0);
        auto *letter = scene->addSimpleText(letters.at(i), small);
        letter->setBrush(Qt::white);
        // The letters are drawn above their dots (z 1 over z 0).
        letter->setZValue(1);
        const QRectF r = letter->boundingRect();
        letter->setPos(corners[i].x() + 20 - r.width() / 2, corners[i].y() + 20 - r.height() / 2);
        dotItems << dot;
    }
    // Indexes into dotItems; the timer looks them up with value(), so an index out of range lights
    // nothing.
    dotOrder = PronunciationRules::dotOrder(courseIndex);
}

void EliminatePronunciationWindow::startTrain()
{
    clearDrill();
    rhythmTimer->varyingRhythm = PronunciationRules::varyingRhythm(courseIndex);
    if (courseIndex <= 2) {
        view->show();
        pictureLabel->hide();
        gridWidget->hide();
        buildDots();
    } else if (courseIndex == 3) {
        view->hide();
        gridWidget->hide();
        pictureLabel->clear();
        pictureLabel->show();
        // Disabled while pictures run and enabled again in stopTrain. Courses 3 and 4 show their
        // first item only when eyeJumpTimer fires.
        updateImageButton->setEnabled(false);
        eyeJumpTimer->start(eyeJumpTime);
    } else {
        view->hide();
        pictureLabel->hide();
        gridWidget->show();
        eyeJumpTimer->start(eyeJumpTime);
    }
    mainTimer->start(sessionLength);
    rhythmTimer->start();
}

void EliminatePronunciationWindow::stopTrain()
{
    if (courseIndex == 3)
        updateImageButton->setEnabled(true);
}

bool EliminatePronunciationWindow::pause()
{
    // A resumed dot sequence starts again from the first entry of dotOrder.
    orderPosition = 0;
    return BaseReadTrainWindow::pause();
}

void EliminatePronunciationWindow::timerMainTimeout()
{
    // Only a run still going when the session ends is recorded, credited with the configured
    // session length in whole minutes.
    if (running)
        recordTrainHistory(TrainScoreText::minutes(AppConst::sessionLength / 60000));
}

void EliminatePronunciationWindow::timerEliminatePronunciationTimeOut()
{
    if (courseIndex > 2) {
        BaseReadTrainWindow::timerEliminatePronunciationTimeOut();
        return;
    }
    if (!running || dotItems.isEmpty() || dotOrder.isEmpty())
        return;
    // Once the session time is over, the run ends only when orderPosition is back at 0, so the
    // current pass through dotOrder always finishes.
    if (!mainTimer->isActive() && orderPosition == 0) {
        stopRun();
        return;
    }
    for (QGraphicsEllipseItem *dot : qAsConst(dotItems)) {
        dot->setBrush(Qt::black);
        dot->setPen(DrillView::pen(Qt::black));
    }
    // Every dot goes black for 30 ms before the next one turns red, so the same dot lit twice in a
    // row still blinks; if waitInRun fails, the tick ends with all dots black.
    if (!waitInRun(30))
        return;
    QGraphicsEllipseItem *lit = dotItems.value(dotOrder.at(orderPosition));
    if (lit) {
        lit->setBrush(Qt::red);
        lit->setPen(DrillView::pen(Qt::red));
    }
    // With four entries, position 3 lights dotOrder[3] and then wraps to 0.
    orderPosition = (orderPosition + 1) % dotOrder.size();
}

void EliminatePronunciationWindow::timerEyeJumpTimeout()
{
    if (!running)
        return;
    if (courseIndex == 3)
        showNextPicture();
    else if (courseIndex == 4)
        showNextWords();
}

// Draws a random file and removes it from the list, so each picture shows once per listing, and
// files that fail to decode are dropped for another try. A list emptied by a good picture is
// refilled for the next call. If a listing made during this call is empty or has no file that
// decodes, the run stops with a warning.
void EliminatePronunciationWindow::showNextPicture()
{
    QImage image;
    bool freshListing = false;
    while (image.isNull()) {
        if (pictureList.isEmpty()) {
            // A listing in which no file decodes: the material is missing.
            if (freshListing) {
                stopRun();
                Prompter::warning(this, promptTitle, materialMissing);
                return;
            }
            reloadPictureList();
            freshListing = true;
            if (pictureList.isEmpty())
                continue;
        }
        const int i = RandomSource::next() % pictureList.size();
        image = loadScrambledImage(QDir(pictureFolder()).filePath(pictureList.at(i)));
        pictureList.removeAt(i);
        if (!image.isNull() && pictureList.isEmpty())
            reloadPictureList();
    }
    // The label is fixed at the size that fits the central area, and its scaled contents stretch
    // the pixmap to that size.
    const QSize fitted = ImageLabel::fittedSize(image.size(), centralArea->width(), centralArea->height());
    pictureLabel->setScaledContents(true);
    pictureLabel->setPixmap(QPixmap::fromImage(image));
    pictureLabel->setFixedSize(fitted);
    eyeStopTimer->start(eyeStopTime);
}

void EliminatePronunciationWindow::showNextWords()
{
    clearLayout(gridLayout);
    for (const QPointer<TextLabel> &label : qAsConst(wordLabels))
        if (label)
            label->deleteLater();
    wordLabels.clear();
    for (int k = 0; k < wordLists.size() && k < 4; ++k) {
        // Colour follows the list index k, and so does the object name, so word1 always comes from
        // the first list wherever it lands in the grid.
        auto *label = new TextLabel(randomWord(wordLists.at(k)), 22, PronunciationRules::wordColour(k), 50);
        label->setObjectName(QStringLiteral("word%1").arg(k + 1));
        wordLabels << label;
    }
    const int count = wordLabels.size();
    // Count random swaps shuffle the order, then index i goes to row i/2 and column i%2.
    for (int i = 0; i < count; ++i)
        wordLabels.swapItemsAt(RandomSource::next() % 4 % count, RandomSource::next() % 4 % count);
    for (int i = 0; i < count; ++i)
        gridLayout->addWidget(wordLabels.at(i), i / 2, i % 2);
    eyeStopTimer->start(eyeStopTime);
}

void EliminatePronunciationWindow::timerEyeStopTimeout()
{
    if (!running || courseIndex < 3)
        return;
    // The dot courses ignore this timer. Once the session has ended, the picture or word shown
    // last closes the run.
    if (mainTimer->isActive())
        eyeJumpTimer->start(eyeJumpTime);
    else
        stopRun();
}

void EliminatePronunciationWindow::updateImage()
{
    const bool yes = Prompter::confirm(
        this, promptTitle,
        QStringLiteral("如果您在本训练项目中的图片都已重复，可以更新图片资源。\n\n"
                       "更新图片资源需要连接互联网，从我公司服务器获取资源。在更新资源过程中，请勿关闭电脑或断开网络。\n\n"
                       "确定更新图片资源吗？"));
    if (!yes)
        return;
    if (!pictureUpdater) {
        Prompter::information(this, promptTitle, QStringLiteral("图片更新功能尚未提供。"));
        return;
    }
    // The guard skips the clear if the window was destroyed during the updater's call; clearing
    // the list makes canStart and showNextPicture read the folder anew.
    const QPointer<EliminatePronunciationWindow> self(this);
    pictureUpdater(this);
    if (self)
        pictureList.clear();
}
