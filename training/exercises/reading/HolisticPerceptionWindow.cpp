/*
 * Runs the holistic perception drill as a cycle of turns inside one scene. Each turn clears the
 * stage, counts down from 3, and places hidden items at random in a square stage. Course 0 places
 * one kind of shape, course 1 all three, course 2 digit groups and the rest passage text groups.
 * The items are shown together for eyeStopTime, then hidden, and a question panel of radio options
 * asks how many there were. The main timer is paused while the panel waits and resumed with its
 * remaining time once every row is answered. A turn that begins after the session ends the run
 * with the percentage of right answers.
 */
#include "HolisticPerceptionWindow.h"

#include "AnswerOptionMarks.h"
#include "AppConst.h"
#include "CheckBox.h"
#include "DrillView.h"
#include "HolisticRules.h"
#include "ImageLabel.h"
#include "PushButton3.h"
#include "RandomSource.h"
#include "TextLabel.h"
#include "TrainScoreText.h"
#include "User.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGraphicsItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QPointer>
#include <QRadioButton>
#include <QSignalMapper>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Built afresh for every turn: course 1 takes a colour out per kind.
QList<QColor> turnColours()
{
    return {Qt::red, Qt::green, Qt::blue, Qt::yellow};
}

QFont drillFont(int points)
{
    QFont font(AppConst::fontFamily());
    // The point size goes through AppConst's scaling, so drill text follows the display scale.
    font.setPointSize(AppConst::scaledPointSize(points));
    return font;
}

int currentUserLevel()
{
    const User *user = AppConst::currentUser;
    // Without a logged-in user the level is 0.
    return user ? user->level() : 0;
}

} // namespace

HolisticPerceptionWindow::HolisticPerceptionWindow(QWidget *parent)
    : BaseReadTrainWindow(parent, false)
    , passage(HolisticRules::passage())
{
    scene = new QGraphicsScene(this);
    scene->setObjectName(QStringLiteral("scene"));
    view = DrillView::create(scene);
    view->setObjectName(QStringLiteral("view"));

    stageLayout = new QVBoxLayout(centralArea);
    stageLayout->setSpacing(0);
    stageLayout->setContentsMargins(0, 0, 0, 0);
    stageLayout->addWidget(view);

    titleLabel->setText(tr("Holistic Perception course"));
    DrillView::centreScene(scene, view);
    initCourses(QStringLiteral("整体感知"));
    // The item count starts from the user's level until a difficulty box changes it.
    countLevel = currentUserLevel();

    auto *mapper = new QSignalMapper(this);
    const QStringList texts{QStringLiteral("降低Ⅰ档难度"), QStringLiteral("降低Ⅱ档难度"), QStringLiteral("降低Ⅲ档难度")};
    for (int i = 0; i < texts.size(); ++i) {
        auto *box = new CheckBox(texts.at(i));
        box->setObjectName(QStringLiteral("difficultyBox%1").arg(i + 1));
        box->setStyleSheet(QStringLiteral("color:white;"));
        difficultyBoxes << box;
        // Each box's click is mapped to its index, so clickDiffcultyOptions learns which box was
        // clicked.
        connect(box, &QCheckBox::clicked, mapper, QOverload<>::of(&QSignalMapper::map));
        mapper->setMapping(box, i);
    }
    connect(mapper, &QSignalMapper::mappedInt, this, &HolisticPerceptionWindow::clickDiffcultyOptions);
    // Each goes in on top: III first, so that they read I, II, III.
    for (int i = difficultyBoxes.size() - 1; i >= 0; --i)
        rightColumn->insertWidget(0, difficultyBoxes.at(i), 0, Qt::AlignTop);

    noteLabel = addSupportDrillNote();
    rhythmSoundOption->show();
}

HolisticPerceptionWindow::HolisticPerceptionWindow()
    : HolisticPerceptionWindow(nullptr)
{
}

void HolisticPerceptionWindow::beforeClose()
{
}

void HolisticPerceptionWindow::stopTrain()
{
}

void HolisticPerceptionWindow::timerMainTimeout()
{
}

void HolisticPerceptionWindow::clearStage()
{
    // The bookkeeping lists hold pointers into the scene or the panel, so they are emptied before
    // those items are deleted. The view stays disabled until a question panel needs clicks.
    placedRects.clear();
    view->setEnabled(false);
    flashItems.clear();
    rightMarks.clear();
    wrongMarks.clear();
    blankMarks.clear();
    // The question panel may be the sender still on the stack (its last
    // answer waits 500 ms, during which a stop and a new start can come):
    // it goes once control is back in the event loop.
    for (QGraphicsItem *item : scene->items()) {
        if (auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item)) {
            scene->removeItem(proxy);
            proxy->deleteLater();
        }
    }
    // Proxies were taken out of the scene above, so clear() deletes only the rest.
    scene->clear();
}

void HolisticPerceptionWindow::startTrain()
{
    clearStage();
    pauseButton->setEnabled(true);
    DrillView::centreScene(scene, view);
    // The stage square is derived from the view's height.
    stageRect = HolisticRules::stageRect(HolisticRules::stageSide(view->height()));
    totalQuestions = 0;
    rightAnswers = 0;
    countLevel = HolisticRules::startCountLevel(countLevel);
    eyeJumpTimer->start(eyeJumpTime);
    mainTimer->start(sessionLength);
}

void HolisticPerceptionWindow::timerEyeJumpTimeout()
{
    if (!running)
        return;
    clearStage();
    // timerMainTimeout does nothing, so the session's end is noticed only here, at the start of a
    // turn.
    if (!mainTimer->isActive()) {
        endRun();
        return;
    }
    scene->addRect(stageRect, DrillView::pen(Qt::black), QBrush(Qt::white));
    // A false from either step means the run stopped during a wait. The turn is dropped without
    // starting the eye-stop timer.
    if (!countDown() || !drawItems())
        return;
    // Items are placed hidden and shown together, so the flash begins only once placement is
    // complete.
    for (QGraphicsItem *item : qAsConst(flashItems))
        item->show();
    eyeStopTimer->start(eyeStopTime);
}

bool HolisticPerceptionWindow::countDown()
{
    QGraphicsTextItem *digit = scene->addText(QStringLiteral("3"), drillFont(30));
    digit->setObjectName(QStringLiteral("countdown"));
    digit->setDefaultTextColor(Qt::red);
    const QRectF box = digit->boundingRect();
    // The digit is centred on the origin, the middle of the stage.
    digit->setPos(-box.width() / 2, -box.height() / 2);
    // Escape still pauses; the button would only invite a click mid-count.
    pauseButton->setEnabled(false);
    for (int left = 3; left >= 1; --left) {
        digit->setPlainText(QString::number(left));
        // Each digit waits 1000 ms, so the count takes three seconds, unless the wait reports that
        // the run stopped.
        if (!waitInRun(1000))
            return false;
    }
    pauseButton->setEnabled(true);
    scene->removeItem(digit);
    delete digit;
    return true;
}

bool HolisticPerceptionWindow::drawItems()
{
    const int count = HolisticRules::itemCount(countLevel);
    // Courses other than 1 leave all three counts at 0.
    shapeCounts = {0, 0, 0};
    if (courseIndex == 0) {
        const int kind = RandomSource::pickIndex(3);
        const QColor colour = turnColours().at(RandomSource::pickIndex(4));
        // Course 0 uses one random kind and colour, and its question asks only for the number of
        // items actually placed.
        return addShapes(kind, count, colour).has_value();
    }
    if (courseIndex == 1)
        return drawShapeMix(count);
    return drawGroups(count);
}

bool HolisticPerceptionWindow::drawShapeMix(int count)
{
    // Each kind takes a random remaining count and colour, both removed afterwards, so no two
    // kinds share a colour. counts must hold at least three entries. shapeCounts records how many
    // shapes were actually placed, which can be fewer than asked when the stage fills.
    QVector<int> counts = HolisticRules::shapeSplit(count);
    QList<QColor> colours = turnColours();
    for (int kind = 0; kind < 3; ++kind) {
        const int colourIndex = RandomSource::pickIndex(colours.size());
        const int countIndex = RandomSource::pickIndex(counts.size());
        const std::optional<QList<QGraphicsItem *>> added = addShapes(kind, counts.at(countIndex), colours.at(colourIndex));
        if (!added)
            return false;
        shapeCounts[kind] = added->size();
        colours.removeAt(colourIndex);
        counts.removeAt(countIndex);
    }
    return true;
}

bool HolisticPerceptionWindow::drawGroups(int count)
{
    const QFont font = drillFont(20);
    for (int i = 0; i < count; ++i) {
        QString text;
        if (courseIndex == 2) {
            for (int k = 0; k < groupLength; ++k)
                text += QString::number(RandomSource::pickIndex(10));
        } else {
            text = randomTextGroup(groupLength);
        }
        QGraphicsTextItem *item = scene->addText(text, font);
        item->setDefaultTextColor(Qt::black);
        item->hide();
        const QRectF box = item->boundingRect();
        // The group is placed by its text's bounding box.
        const std::optional<QRectF> place = placeRandomRect(box.width(), box.height());
        // nullopt means the run stopped during placement.
        if (!place)
            return false;
        if (place->isEmpty()) {
            // The stage is full: the question asks for what was drawn.
            scene->removeItem(item);
            delete item;
            break;
        }
        item->setPos(place->topLeft());
        flashItems << item;
    }
    return true;
}

std::optional<QList<QGraphicsItem *>> HolisticPerceptionWindow::addShapes(int kind, int count, const QColor &colour)
{
    const QPen pen = DrillView::pen(colour);
    const QBrush brush(colour);
    QList<QGraphicsItem *> added;
    for (int i = 0; i < count; ++i) {
        // Returns nullopt when the run stopped. An empty rectangle means no room is left, and the
        // shapes placed so far are returned. Kind 0 is a square, 1 a disc, and any other value a
        // triangle with its apex at the top centre.
        const std::optional<QRectF> place = placeRandomRect(HolisticRules::shapeSize, HolisticRules::shapeSize);
        if (!place)
            return std::nullopt;
        if (place->isEmpty())
            break;
        const QRectF r = *place;
        QAbstractGraphicsShapeItem *shape = nullptr;
        if (kind == 0)
            shape = scene->addRect(r, pen, brush);
        else if (kind == 1)
            shape = scene->addEllipse(r, pen, brush);
        else
            shape = scene->addPolygon(QPolygonF(QVector<QPointF>{QPointF(r.center().x(), r.top()), r.bottomLeft(), r.bottomRight()}),
                                      pen, brush);
        shape->hide();
        added << shape;
    }
    flashItems << added;
    return added;
}

std::optional<QRectF> HolisticPerceptionWindow::placeRandomRect(double width, double height)
{
    // The callback lets the search wait in the run between attempts; a stop ends the placement
    // with nullopt, and an empty rectangle means the stage is full.
    const HolisticRules::Placement placement =
        HolisticRules::placeRandomRect(stageRect, placedRects, width, height, [this] { return waitInRun(0); });
    if (placement.stopped)
        return std::nullopt;
    return placement.rect;
}

QString HolisticPerceptionWindow::randomTextGroup(int length) const
{
    return HolisticRules::randomTextGroup(passage, length);
}

void HolisticPerceptionWindow::timerEyeStopTimeout()
{
    if (!running)
        return;
    // Time spent answering is not counted against the session: the rest is kept and restarted in
    // checkAnwser.
    remainingTime = mainTimer->remainingTime();
    mainTimer->stop();
    view->setEnabled(true);
    for (QGraphicsItem *item : qAsConst(flashItems))
        item->hide();
    answeredCount = 0;
    rightMarks.clear();
    wrongMarks.clear();
    blankMarks.clear();

    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("questionPanel"));
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    // shapeCounts has three entries, so three sets of marks are built even for one-question
    // courses; createAnswerRow shows the placeholder only for the rows it builds.
    for (int i = 0; i < shapeCounts.size(); ++i) {
        auto *right = new ImageLabel(QStringLiteral(":/sdxl/gou"), panel);
        right->setObjectName(QStringLiteral("rightMark"));
        auto *wrong = new ImageLabel(QStringLiteral(":/sdxl/cha"), panel);
        wrong->setObjectName(QStringLiteral("wrongMark"));
        auto *blank = new TextLabel(QString(), 11, QStringLiteral("#000000"), 50, panel);
        blank->setObjectName(QStringLiteral("blankMark"));
        // The placeholder takes a mark's size, so the row keeps its width when a mark replaces it.
        blank->setFixedSize(right->sizeHint());
        // Rows that use them show their placeholders; the marks of rows a
        // course does not ask stay out of sight.
        for (QWidget *mark : {static_cast<QWidget *>(right), static_cast<QWidget *>(wrong),
                              static_cast<QWidget *>(blank)})
            mark->hide();
        rightMarks << right;
        wrongMarks << wrong;
        blankMarks << blank;
    }
    auto *rows = new QVBoxLayout(panel);
    rows->setSpacing(0);
    rows->setContentsMargins(0, 0, 0, 0);
    if (courseIndex == 1) {
        const QStringList questions{QStringLiteral("正方形个数？"), QStringLiteral("实心圆个数？"),
                                    QStringLiteral("三角形个数？")};
        for (int i = 0; i < questions.size(); ++i)
            rows->addLayout(createAnswerRow(questions.at(i), shapeCounts.at(i), i));
        // turnQuestions tells checkAnwser when the whole panel has been answered.
        turnQuestions = questions.size();
    } else {
        const QString question = courseIndex == 0   ? QStringLiteral("图形个数？")
                                 : courseIndex == 2 ? QStringLiteral("数字组数？")
                                                    : QStringLiteral("文字组数？");
        rows->addLayout(createAnswerRow(question, flashItems.size(), 0));
        turnQuestions = 1;
    }
    totalQuestions += turnQuestions;
    panel->adjustSize();
    QGraphicsProxyWidget *proxy = scene->addWidget(panel);
    // scene->addWidget gives the panel to the proxy, which is centred on the origin.
    proxy->setPos(-(panel->width() / 2), -(panel->height() / 2));
}

QHBoxLayout *HolisticPerceptionWindow::createAnswerRow(const QString &question, int rightValue, int groupIndex)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(15);
    row->addWidget(new TextLabel(question, 16, QStringLiteral("#000000"), 50), 0, Qt::AlignLeft);

    // The group goes with the question panel that holds the marks.
    auto *group = new QButtonGroup(blankMarks.at(groupIndex)->parentWidget());
    group->setExclusive(true);
    const QFont font = drillFont(16);
    const QVector<int> options = HolisticRules::answerOptions(rightValue, courseIndex == 1);
    for (int option : options) {
        auto *button = new QRadioButton(QString::number(option));
        button->setObjectName(QStringLiteral("answerOption"));
        button->setFont(font);
        // The right value is stored as text so it can be compared with the button's text.
        // groupIndex names the row, and its marks, that the button belongs to.
        button->setProperty("rightValue", QString::number(rightValue));
        button->setProperty("groupIndex", groupIndex);
        AnswerOptionMarks::open(button);
        group->addButton(button);
        row->addWidget(button, 0, Qt::AlignLeft);
    }
    row->addWidget(blankMarks.at(groupIndex), 0, Qt::AlignLeft);
    row->addWidget(rightMarks.at(groupIndex), 0, Qt::AlignLeft);
    row->addWidget(wrongMarks.at(groupIndex), 0, Qt::AlignLeft);
    blankMarks.at(groupIndex)->show();
    // In an exclusive group, buttonToggled fires for the button turned off as well as the one
    // turned on.
    connect(group, QOverload<QAbstractButton *, bool>::of(&QButtonGroup::buttonToggled), this, &HolisticPerceptionWindow::checkAnwser);
    return row;
}

void HolisticPerceptionWindow::checkAnwser(QAbstractButton *button, bool checked)
{
    // The first toggle of a row is its answer, whatever it says.
    Q_UNUSED(checked)
    QButtonGroup *group = button ? button->group() : nullptr;
    const int row = button ? button->property("groupIndex").toInt() : -1;
    // A hidden placeholder means the row has already been answered, so every later toggle of that
    // row returns here.
    if (!running || !group || row < 0 || row >= blankMarks.size() || blankMarks.at(row)->isHidden())
        return;
    AnswerOptionMarks::answer(group->buttons(), button, button->property("rightValue").toString());
    blankMarks.at(row)->hide();
    if (button->text() == button->property("rightValue").toString()) {
        rightMarks.at(row)->show();
        ++rightAnswers;
    } else {
        wrongMarks.at(row)->show();
    }
    // Nothing further happens until every row of the panel has an answer.
    if (++answeredCount < turnQuestions)
        return;
    // A remaining time of 0 or less leaves the main timer stopped, so the next turn ends the run.
    if (remainingTime > 0)
        mainTimer->start(remainingTime);
    // The marks stay visible for 500 ms before the next turn is scheduled, unless the run stops
    // during the wait.
    if (!waitInRun(500))
        return;
    eyeJumpTimer->start(eyeJumpTime);
}

void HolisticPerceptionWindow::clickDiffcultyOptions(int chkIndex)
{
    // Each click first resets the level to the user's own, so unchecking a box undoes its effect.
    countLevel = currentUserLevel();
    if (chkIndex < 0 || chkIndex >= difficultyBoxes.size() || !difficultyBoxes.at(chkIndex)->isChecked())
        return;
    // Checking a box unchecks the others, so at most one difficulty applies.
    for (int i = 0; i < difficultyBoxes.size(); ++i)
        if (i != chkIndex)
            difficultyBoxes.at(i)->setChecked(false);
    countLevel = HolisticRules::countLevel(countLevel, chkIndex);
}

void HolisticPerceptionWindow::endRun()
{
    // A run that ends before its first question has nothing to score.
    if (totalQuestions == 0) {
        stopRun();
        return;
    }
    // rightAnswers and totalQuestions count rows, not turns, so each course 1 turn weighs three
    // questions.
    finishRun(TrainScoreText::percent(TrainScoreText::percentOf(rightAnswers, totalQuestions)));
}
