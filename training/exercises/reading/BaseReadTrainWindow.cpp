/*
 * Provides the frame of every reading-training window: a left column with course buttons and a
 * countdown, a centre with the course description, the training history and the drill area, and a
 * right column with options and run buttons. Course buttons reach clickBriefButton through a
 * QSignalMapper, and it loads the brief and history of that course. start, pause, stopRun and
 * finishRun drive a run and switch the look through setTrainingState, calling canStart,
 * startTrain, stopTrain and afterStop at fixed points. Articles load on a worker thread, either at
 * random or from the trainee's own list, whose place SelfArticleProgress tracks. Every option
 * change is written to the current user at once.
 */
#include "BaseReadTrainWindow.h"

#include "AppConst.h"
#include "BaseSimpleWindow.h"
#include "Article.h"
#include "ArticleService.h"
#include "CheckBox.h"
#include "Clock.h"
#include "HandlerWait.h"
#include "HistoryTablePages.h"
#include "ImageLabel.h"
#include "LocalWebView.h"
#include "Prompter.h"
#include "PushButton2.h"
#include "PushButton3.h"
#include "PushButton4.h"
#include "RandomArticleThread.h"
#include "SelfArticleProgress.h"
#include "SelfArticleWindow.h"
#include "SharedPictures.h"
#include "SkinBackground.h"
#include "SoundEffects.h"
#include "SpeedLevelTable.h"
#include "SpeedLevels.h"
#include "TextLabel.h"
#include "Timer1.h"
#include "TrainHistory.h"
#include "TrainHistoryService.h"
#include "TrainItem.h"
#include "TrainItemService.h"
#include "UpdateArticleReadCountThread.h"
#include "User.h"
#include "UserService.h"
#include "WaitingWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QMediaPlayer>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSignalMapper>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

// Static and shared across all windows of this class: start sets it, and stopRun, closeEvent and
// the destructor of any such window clear it.
bool BaseReadTrainWindow::trainingRunning = false;

namespace {

struct FontSizeItem
{
    const char *text;
    int points;
};

// Listed in this order in fontSizeChoice, with each item's point size stored as item data.
const FontSizeItem fontSizeItems[] = {
    {"特小字号", 9}, {"较小字号", 12}, {"标准字号", 14}, {"中等字号", 16}, {"较大字号", 20}, {"特大字号", 24},
};
// Index 2 is the 14-point entry, used when the user has no stored size or one that is not in the
// list.
constexpr int standardFontSizeIndex = 2;

const QString promptTitle = QStringLiteral("温馨提示");

// The window colour shows only when the widget fills its own background, which is why auto-fill is
// switched on.
void setWindowColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Sets the object name and returns the same object, so a widget can be named in the expression
// that creates it.
template<typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

CheckBox *whiteCheckBox(const QString &text, const char *name)
{
    auto *box = named(new CheckBox(text), name);
    box->setStyleSheet(QStringLiteral("color:white;"));
    return box;
}

PushButton3 *frameButton(const QString &text, const char *name)
{
    return named(new PushButton3(QSize(95, 30), text, 10, QStringLiteral("black")), name);
}

} // namespace

BaseReadTrainWindow::BaseReadTrainWindow(QWidget *parent, bool useArticles)
    : QWidget(parent)
    , useArticles(useArticles)
    , sessionLength(AppConst::sessionLength)
    , historyTitleFormat(QStringLiteral("练习%1  | 已练习 %2 次，共计 %3 分钟 |"))
    , promptSoundPath(QStringLiteral(":/sounds/ta"))
    , trainItemService(std::make_unique<TrainItemService>())
    , trainHistoryService(std::make_unique<TrainHistoryService>())
    , userService(std::make_unique<UserService>())
    , articleService(std::make_unique<ArticleService>())
    , selfArticles(std::make_unique<SelfArticleProgress>(*articleService, SelfArticleProgress::DropLineBreaks))
    , materialsUsedUpText(QStringLiteral(
          "您在本训练项目中的训练材料（文章）已经全部使用过了，您可以进行其它项目的训练，或进行“水平测试”后上传成绩并下载新的训练材料！"
          "\n\n您可以继续训练，只是本项目的训练材料均是重复的，可能会影响您的训练效果！"))
{
    // A fresh local account has level 0; the record is then the nearest one.
    const User *user = AppConst::currentUser;
    // Without a user, level 1 is looked up. When no record is found, eyeJumpTime and eyeStopTime
    // keep the values they already had, and the timers below use those as intervals.
    if (const SpeedLevelTable *record = speedLevelRecord(user ? user->level() : 1)) {
        eyeJumpTime = record->eyeJumpTime();
        eyeStopTime = record->eyeStopTime();
    }

    auto *windowLayout = new QVBoxLayout(this);
    windowLayout->setSpacing(0);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = named(new QSplitter(Qt::Horizontal), "splitter");
    splitter->setHandleWidth(0);
    splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    splitter->setChildrenCollapsible(false);
    windowLayout->addWidget(splitter);

    auto *left = named(new QWidget, "leftColumnWidget");
    auto *centre = named(new QWidget, "centreWidget");
    auto *right = named(new QWidget, "rightColumnWidget");
    // Kept for centralAreaSizeWhenRunning and layOutNow.
    m_centre = centre;
    buildLeftColumn(left);
    buildCentre(centre);
    buildRightColumn(right);
    splitter->addWidget(left);
    splitter->addWidget(centre);
    splitter->addWidget(right);
    // With the handles disabled, the trainee cannot drag the column borders.
    for (int i = 0; i < splitter->count(); ++i)
        splitter->handle(i)->setEnabled(false);

    // A close deletes the window, which is why the QPointer checks after prompts and waits below
    // test whether it still exists.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(SharedPictures::icon(QStringLiteral(":/appImg/logopng_xiao")));
    // Frameless, with no system title bar; paintEvent draws the skin over the whole window.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint);
    setWindowTitle(AppConst::applicationName());

    // The window covers the first screen's available area, from the start
    // and again whenever that area changes (a panel comes or goes, the
    // resolution or the primary screen changes); nothing polls for it.
    followFirstScreen();
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &BaseReadTrainWindow::followFirstScreen);

    mainTimer = named(new QTimer(this), "mainTimer");
    eyeJumpTimer = named(new QTimer(this), "eyeJumpTimer");
    eyeStopTimer = named(new QTimer(this), "eyeStopTimer");
    // All three are single-shot, so each fires once per start. pause reads their remaining times
    // so it can resume them.
    for (QTimer *timer : {mainTimer, eyeJumpTimer, eyeStopTimer}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    // The session length is also what start first shows in the countdown.
    mainTimer->setInterval(sessionLength);
    eyeJumpTimer->setInterval(eyeJumpTime);
    eyeStopTimer->setInterval(eyeStopTime);
    connect(mainTimer, &QTimer::timeout, this, &BaseReadTrainWindow::timerMainTimeout);
    connect(eyeJumpTimer, &QTimer::timeout, this, &BaseReadTrainWindow::timerEyeJumpTimeout);
    connect(eyeStopTimer, &QTimer::timeout, this, &BaseReadTrainWindow::timerEyeStopTimeout);

    remainTimer = named(new QTimer(this), "remainTimer");
    connect(remainTimer, &QTimer::timeout, this, &BaseReadTrainWindow::timerRemainTimeout);
    // Ticks every second from construction on; timerRemainTimeout changes the display only while
    // the main timer runs.
    remainTimer->start(1000);

    rhythmTimer = named(new Timer1(this), "rhythmTimer");
    rhythmTimer->varyingRhythm = true;
    connect(rhythmTimer, &Timer1::signalTimeout, this, &BaseReadTrainWindow::timerEliminatePronunciationTimeOut);

    articleThread = named(new RandomArticleThread(this), "articleThread");
    readCountThread = named(new UpdateArticleReadCountThread(this), "readCountThread");

    // Deferred by 10 ms: filling the list shows a waiting window and processes events, and this
    // way that happens only after the constructors have returned.
    Clock::current()->singleShot(10, this, [this] { fillSelfArticleCombo(); });
}

BaseReadTrainWindow::~BaseReadTrainWindow()
{
    // Deleted in the middle of a run without being closed.
    if (running)
        trainingRunning = false;
    // The threads are children and wait for their runs when deleted; both
    // must be done before the services and results below go.
    delete articleThread;
    delete readCountThread;
    // The course records are owned here; initCourses deletes them the same way before it loads new
    // ones.
    qDeleteAll(courseItems);
    // The web engine would keep the description page's remains; over many
    // exercises opened and left they add up to tens of megabytes.
    delete descriptionView;
    LocalWebView::releaseMemoryCaches();
}

void BaseReadTrainWindow::buildLeftColumn(QWidget *column)
{
    column->setFixedWidth(columnWidth);
    leftColumn = new QVBoxLayout(column);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);

    titleLabel = named(new TextLabel(QStringLiteral("courseName"), 14, QStringLiteral("white"), 75), "titleLabel");
    titleLabel->setContentsMargins(0, 20, 0, 20);
    // Over the course buttons, off the window's edge.
    titleLabel->setAlignment(Qt::AlignCenter);
    leftColumn->addWidget(titleLabel);

    courseButtonArea = named(new QWidget, "courseButtonArea");
    courseButtonLayout = new QVBoxLayout(courseButtonArea);
    courseButtonLayout->setContentsMargins(0, 0, 0, 0);
    courseButtonLayout->setSpacing(0);
    leftColumn->addWidget(courseButtonArea);
    leftColumn->addStretch();

    remainDisplay = named(new QLCDNumber(4), "remainDisplay");
    remainDisplay->setStyleSheet(QStringLiteral("border:0px solid white;"));
    remainDisplay->setSegmentStyle(QLCDNumber::Flat);
    QPalette palette = remainDisplay->palette();
    palette.setColor(QPalette::All, QPalette::WindowText, Qt::white);
    remainDisplay->setPalette(palette);
    remainDisplay->setFixedHeight(50);
    // Hidden while idle; setTrainingState shows it only during a run.
    remainDisplay->hide();
    leftColumn->addWidget(remainDisplay);
}

// Appended after the countdown, at the foot of the left column. The note is returned so the caller
// can adjust it.
TextLabel *BaseReadTrainWindow::addSupportDrillNote()
{
    auto *note = named(new TextLabel(QStringLiteral("本练习为速读记忆的基础辅助训练，不计入总成绩，不影响升降级。\n"
                                                    "若您已经掌握，可跳过该项训练。"),
                                     11, QStringLiteral("#FFFFFF"), 50),
                       "noteLabel");
    note->setWordWrap(true);
    note->setContentsMargins(5, 5, 5, 5);
    leftColumn->addWidget(note);
    return note;
}

void BaseReadTrainWindow::buildCentre(QWidget *centre)
{
    setWindowColour(centre, Qt::white);
    auto *layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);

    descriptionBox = named(new QGroupBox, "descriptionBox");
    descriptionBox->setStyleSheet(QStringLiteral("QGroupBox{border:1px solid #c9c9c9;margin:5px;}"));
    auto *descriptionLayout = new QVBoxLayout(descriptionBox);
    descriptionLayout->setContentsMargins(0, 0, 0, 0);
    descriptionView = named(new LocalWebView(QStringLiteral("<h2>训练说明</h2>"), QStringList(),
                                             QUrl(QStringLiteral("qrc:/"))),
                            "descriptionView");
    descriptionLayout->addWidget(descriptionView);
    layout->addWidget(descriptionBox);

    // The title holds the raw format until loadTrainHistory fills in its three fields.
    historyBox = named(new QGroupBox(historyTitleFormat), "historyBox");
    historyBox->setFixedHeight(200);
    historyBox->setStyleSheet(QStringLiteral(
        "QGroupBox{border:1px solid #c9c9c9;margin:10px 5px 5px 5px;}"
        "QGroupBox::title{subcontrol-origin: margin;subcontrol-position: top center;}"));
    auto *historyLayout = new QVBoxLayout(historyBox);
    // Three columns: run number, date and score. HistoryTablePages fills the rows from the history
    // service.
    historyTable = named(new QTableWidget(0, 3), "historyTable");
    historyTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    historyTable->setSelectionMode(QAbstractItemView::NoSelection);
    historyTable->setFocusPolicy(Qt::NoFocus);
    historyTable->setHorizontalHeaderLabels(
        {QStringLiteral("训练次数"), QStringLiteral("训练日期"), QStringLiteral("训练成绩")});
    historyTable->setColumnWidth(0, 100);
    historyTable->setColumnWidth(1, 250);
    historyTable->horizontalHeader()->setStretchLastSection(true);
    historyTable->verticalHeader()->hide();
    historyPages = new HistoryTablePages(historyTable, trainHistoryService.get());
    historyLayout->addWidget(historyTable);
    layout->addWidget(historyBox);

    auto *drillRow = new QHBoxLayout;
    drillRow->setContentsMargins(0, 0, 0, 0);
    centralArea = named(new QWidget, "centralArea");
    setWindowColour(centralArea, QColor(QStringLiteral("#C9C9C9")));
    // Hidden while idle; setTrainingState swaps it with the description and history when a run
    // starts.
    centralArea->hide();
    drillRow->addWidget(centralArea);
    layout->addLayout(drillRow);
}

void BaseReadTrainWindow::buildRightColumn(QWidget *column)
{
    // As wide as the left column, wider where its texts need it: the font,
    // the skin's check boxes and the options an exercise shows decide. The
    // splitter shares out spare width by the columns' present widths, so
    // the column holds a fixed width that follows its contents.
    rightColumnWidget = column;
    column->setFixedWidth(columnWidth);
    // The filter sees this column's layout requests, so fitRightColumn runs whenever its contents
    // change size.
    column->installEventFilter(this);
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 10, 0, 10);

    logo = named(new ImageLabel(QStringLiteral(":/appImg/logo_verticle")), "logo");
    logo->setScaledContents(false);
    layout->addWidget(logo, 0, Qt::AlignTop | Qt::AlignHCenter);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    hideArrow = named(new PushButton2(QStringLiteral(":/sdxl/hideRightArrow"), tr("hide right column")), "hideArrow");
    showArrow = named(new PushButton2(QStringLiteral(":/sdxl/showRightArrow"), tr("show right column")), "showArrow");
    showArrow->hide();
    connect(hideArrow, &QPushButton::clicked, this, &BaseReadTrainWindow::hideEdgeColumn);
    connect(showArrow, &QPushButton::clicked, this, &BaseReadTrainWindow::showEdgeColumn);

    settingsWidget = named(new QWidget, "settingsWidget");
    // Collapsed, the settings keep their height: the arrow that brings them
    // back stays where it was, halfway down the column.
    QSizePolicy keepsHeight = settingsWidget->sizePolicy();
    keepsHeight.setRetainSizeWhenHidden(true);
    settingsWidget->setSizePolicy(keepsHeight);
    rightColumn = new QVBoxLayout(settingsWidget);
    rightColumn->setSpacing(10);
    rightColumn->setContentsMargins(0, 0, 5, 0);
    buildSettings();

    row->addWidget(hideArrow);
    row->addStretch();
    row->addWidget(settingsWidget);
    row->addStretch();
    row->addWidget(showArrow);
    layout->addLayout(row);
}

bool BaseReadTrainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A child shown, hidden or restyled asks its parent for a new layout.
    if (watched == rightColumnWidget && event->type() == QEvent::LayoutRequest)
        fitRightColumn();
    return QWidget::eventFilter(watched, event);
}

void BaseReadTrainWindow::fitRightColumn()
{
    // The column never goes below columnWidth: a layout hint narrower than that keeps columnWidth,
    // and a wider hint becomes the new fixed width.
    const int width = qMax(columnWidth, rightColumnWidget->layout()->sizeHint().width());
    // Set only when the width changes, so a repeated request with the same hint does nothing.
    if (rightColumnWidget->minimumWidth() != width || rightColumnWidget->maximumWidth() != width)
        rightColumnWidget->setFixedWidth(width);
}

void BaseReadTrainWindow::buildSettings()
{
    const User *user = AppConst::currentUser;

    selfArticleOption = whiteCheckBox(QStringLiteral("使用自选文章训练"), "selfArticleOption");
    // Unchecked when there is no user.
    selfArticleOption->setChecked(user && user->selfArticle());
    // Hidden here; a window that uses own articles shows it through showSelfArticleChoice.
    selfArticleOption->hide();
    selfArticleList = named(new QComboBox, "selfArticleList");
    // A long title must not widen the column: the list takes the column's
    // width and its titles open in full below it.
    selfArticleList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    selfArticleList->setMinimumContentsLength(6);
    selfArticleList->setEnabled(selfArticleOption->isChecked());
    selfArticleList->hide();

    musicOption = whiteCheckBox(QStringLiteral("播放背景音乐"), "musicOption");
    // Music is on unless the user switched it off, and it is also on when there is no user.
    musicOption->setChecked(!(user && user->musicDisabled()));
    promptSoundOption = whiteCheckBox(QStringLiteral("训练提示音效"), "promptSoundOption");
    promptSoundOption->setChecked(user && user->tipSound());
    promptSoundOption->hide();
    rhythmSoundOption = whiteCheckBox(QStringLiteral("消音节奏音效"), "rhythmSoundOption");
    rhythmSoundOption->setChecked(user && user->rhythmSound());
    rhythmSoundOption->hide();

    fontSizeChoice = named(new QComboBox, "fontSizeChoice");
    fontSizeChoice->setFixedWidth(95);
    for (const FontSizeItem &item : fontSizeItems)
        fontSizeChoice->addItem(QString::fromUtf8(item.text), item.points);
    fontSizeChoice->setCurrentIndex(standardFontSizeIndex);
    // A stored size of 0 or less counts as none. A size that is not among the items leaves the
    // standard entry selected.
    if (user && user->fontSize() > 0) {
        const int found = fontSizeChoice->findData(user->fontSize());
        if (found >= 0)
            fontSizeChoice->setCurrentIndex(found);
    }
    fontSizeChoice->hide();

    const SpeedLevelTable *record = speedLevelRecord(user ? user->level() : 1);
    lineCountSpin = named(new QSpinBox, "lineCountSpin");
    lineCountSpin->setPrefix(QStringLiteral("行数："));
    // Rows range from 1 to 42 and characters per row from 1 to 40. Without a speed record both
    // start at 1.
    lineCountSpin->setRange(1, 42);
    lineCountSpin->setValue(record ? record->lineCount() : 1);
    lineCountSpin->hide();
    charsPerLineSpin = named(new QSpinBox, "charsPerLineSpin");
    charsPerLineSpin->setPrefix(QStringLiteral("字/行："));
    charsPerLineSpin->setRange(1, 40);
    charsPerLineSpin->setValue(record ? record->charsPerLine() : 1);
    charsPerLineSpin->hide();

    previousButton = frameButton(tr("pre button text"), "previousButton");
    nextButton = frameButton(tr("next button text"), "nextButton");
    startButton = frameButton(tr("start button text"), "startButton");
    pauseButton = frameButton(tr("pause button text"), "pauseButton");
    pauseButton->hide();
    closeButton = frameButton(tr("close button text"), "closeButton");

    rightColumn->addWidget(selfArticleOption);
    rightColumn->addWidget(selfArticleList);
    rightColumn->addStretch();
    for (QWidget *widget : std::initializer_list<QWidget *>{musicOption, promptSoundOption, rhythmSoundOption,
                                                           fontSizeChoice, lineCountSpin, charsPerLineSpin,
                                                           previousButton, nextButton, startButton, pauseButton,
                                                           closeButton})
        rightColumn->addWidget(widget);

    connect(selfArticleOption, &QCheckBox::toggled, this, &BaseReadTrainWindow::handlerSelfArticleCheckbox);
    connect(musicOption, &QCheckBox::toggled, this, &BaseReadTrainWindow::handlerBackgroundMusicCheckbox);
    connect(promptSoundOption, &QCheckBox::toggled, this, &BaseReadTrainWindow::handlerTrainSoundCheckbox);
    connect(rhythmSoundOption, &QCheckBox::toggled, this, &BaseReadTrainWindow::handlerFingerSoundCheckbox);
    // Connected only after the stored size was chosen: building saves nothing.
    connect(fontSizeChoice, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BaseReadTrainWindow::handlerFontsizeChanged);
    connect(previousButton, &QPushButton::clicked, this, &BaseReadTrainWindow::previous);
    connect(nextButton, &QPushButton::clicked, this, &BaseReadTrainWindow::next);
    connect(startButton, &QPushButton::clicked, this, &BaseReadTrainWindow::start);
    connect(pauseButton, &QPushButton::clicked, this, &BaseReadTrainWindow::pause);
    connect(closeButton, &QPushButton::clicked, this, &BaseReadTrainWindow::close2);
}

void BaseReadTrainWindow::clearLayout(QLayout *layout)
{
    BaseSimpleWindow::clearLayout(layout);
}

void BaseReadTrainWindow::layOutAhead(QWidget *page)
{
    page->ensurePolished();
    QLayout *top = page->layout();
    if (!top)
        return;
    // A layout leaves out what is hidden, and a widget never shown counts
    // as hidden until its page is shown. Those the page will show are
    // marked shown now, which shows nothing while the page is hidden.
    for (QWidget *child : page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // WA_WState_ExplicitShowHide is set once show() or hide() has been called, so a child
        // hidden on purpose stays hidden. Top-level windows are left alone.
        if (child->isHidden() && !child->isWindow() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            child->setVisible(true);
    }
    // Activating now computes the geometries, so the page can be measured while it is still
    // hidden.
    top->activate();
}

QString BaseReadTrainWindow::formatTime(int ms)
{
    // 125000 ms gives 125 s, which is 2 minutes and 5 seconds, shown as "2:05". Seconds are padded
    // to two digits; minutes are not.
    const int seconds = ms / 1000;
    const int minutes = seconds / 60;
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds - 60 * minutes, 2, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------- courses

void BaseReadTrainWindow::initCourses(const QString &name)
{
    courseName = name;
    qDeleteAll(courseItems);
    courseItems.clear();
    // The parent record is found by name and owned here until the function returns. An unknown
    // name leaves no courses and no buttons.
    std::unique_ptr<TrainItem> item(trainItemService->getByName(name));
    if (item)
        courseItems = trainItemService->getChildren(item->id());

    courseMapper = new QSignalMapper(this);
    for (int i = 0; i < courseItems.size(); ++i) {
        // Brief, button and mapper index share the position i, so index i selects the same course
        // everywhere.
        courseBriefs.append(courseItems.at(i)->brief());
        auto *button = new PushButton4(courseItems.at(i)->name());
        button->setObjectName(QStringLiteral("courseButton%1").arg(i));
        courseButtons.append(button);
        courseButtonLayout->addWidget(button, 0, Qt::AlignRight);
        connect(button, &QPushButton::clicked, courseMapper, QOverload<>::of(&QSignalMapper::map));
        courseMapper->setMapping(button, i);
    }
    // No stretch in here: the column's own stretch keeps the buttons at the
    // top, and what a window puts right below them stays right below them.
    connect(courseMapper, &QSignalMapper::mappedInt, this, &BaseReadTrainWindow::clickBriefButton);
    if (!courseButtons.isEmpty())
        emit courseButtons.first()->clicked();
}

void BaseReadTrainWindow::clickBriefButton(int btnIndex)
{
    // Only the clicked button gets the selected style. courseIndex is set before selectCourse,
    // which reads it for the previous and next buttons.
    for (int i = 0; i < courseButtons.size(); ++i) {
        if (i == btnIndex)
            courseButtons.at(i)->setSelectedStyle();
        else
            courseButtons.at(i)->setNormalStyle();
    }
    courseIndex = btnIndex;
    selectCourse(btnIndex);
}

void BaseReadTrainWindow::selectCourse(int index)
{
    // Rejects an index outside the course list before it indexes courseBriefs.
    if (courseBriefs.isEmpty() || courseButtons.isEmpty() || index < 0 || index >= courseBriefs.size())
        return;
    // With 3 courses, index 2 disables next and index 0 disables previous.
    nextButton->setEnabled(courseIndex < courseButtons.size() - 1);
    previousButton->setEnabled(courseIndex > 0);
    descriptionView->setStyledHtml(courseBriefs.at(index));
    loadTrainHistory();
}

void BaseReadTrainWindow::next()
{
    // Goes through the button's click, so the styles, brief and history change just as they do for
    // a mouse click.
    if (courseIndex + 1 >= courseButtons.size())
        return;
    ++courseIndex;
    emit courseButtons.at(courseIndex)->clicked();
}

void BaseReadTrainWindow::previous()
{
    if (courseIndex <= 0 || courseIndex > courseButtons.size())
        return;
    --courseIndex;
    emit courseButtons.at(courseIndex)->clicked();
}

// ---------------------------------------------------------------- history

void BaseReadTrainWindow::loadTrainHistory()
{
    if (courseIndex < 0 || courseIndex >= courseItems.size())
        return;
    const int trainItemId = courseItems.at(courseIndex)->id();
    const int count = trainHistoryService->countHistories(trainItemId);
    // Every recorded run counts as a full session: 30 runs of 600000 ms give 300 minutes. The
    // qint64 product keeps a large count clear of int overflow.
    const qint64 minutes = qint64(AppConst::sessionLength) * count / 60000;
    const QString courseText = courseIndex < courseButtons.size() ? courseButtons.at(courseIndex)->text() : QString();
    // Fills the title's three fields in order: course name, run count and minutes.
    historyBox->setTitle(historyTitleFormat.arg(courseText).arg(count).arg(minutes));
    historyPages->show(trainItemId, count);
}

void BaseReadTrainWindow::recordTrainHistory(const QString &score)
{
    qDebug() << "添加训练历史记录";
    const User *user = AppConst::currentUser;
    // Nothing is recorded without a user with a positive id or without a valid course.
    if (!user || user->id() <= 0 || courseIndex < 0 || courseIndex >= courseItems.size())
        return;
    TrainHistory history;
    history.setUid(user->id());
    history.setTrainItemId(courseItems.at(courseIndex)->id());
    history.setTrainDateTime(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    history.setTrainScore(score);
    // Stored as not yet uploaded.
    history.setIsUploaded(0);
    trainHistoryService->addTrainHistory(&history);
    // Reloaded so the new run shows in the table and in the title's count.
    loadTrainHistory();
}

// ---------------------------------------------------------------- the run

bool BaseReadTrainWindow::canStart()
{
    // Lets every start through.
    return true;
}

void BaseReadTrainWindow::afterStop()
{
}

bool BaseReadTrainWindow::start()
{
    if (!canStart()) {
        // A refused start still goes through stopRun, so the idle look and afterStop follow as
        // they do after any stop.
        stopRun();
        return false;
    }
    trainingRunning = true;
    running = true;
    // Every start gets a new serial; waitInRun compares it to tell a wait left from an earlier run
    // apart from the current one.
    ++m_runSerial;
    setTrainingState(true);
    // The rhythm timer starts only when its option is on and the timer is not already running.
    if (!rhythmTimer->isActive() && rhythmSoundOption->isChecked())
        rhythmTimer->start();
    const QPointer<BaseReadTrainWindow> self(this);
    startTrain();
    // If startTrain led to the window's deletion, the pointer is null and nothing more is touched.
    if (!self)
        return false;
    // Shows the full session length at once; timerRemainTimeout counts it down from then on.
    remainDisplay->display(formatTime(mainTimer->interval()));
    return true;
}

void BaseReadTrainWindow::setTrainingState(bool runningLook)
{
    const bool idle = !runningLook;
    nextButton->setEnabled(idle);
    previousButton->setEnabled(idle);
    startButton->setVisible(idle);
    pauseButton->setVisible(runningLook);
    closeButton->setEnabled(idle);
    remainDisplay->setVisible(runningLook);
    fontSizeChoice->setEnabled(idle);

    if (runningLook) {
        selfArticleOption->setEnabled(false);
        selfArticleList->setEnabled(false);
    } else {
        selfArticleOption->setEnabled(true);
        selfArticleList->setEnabled(selfArticleOption->isChecked());
        // When idle, previous and next follow the course position instead of the plain idle state:
        // with 4 courses at index 3, next stays disabled.
        previousButton->setEnabled(courseIndex > 0);
        nextButton->setEnabled(courseIndex < courseButtons.size() - 1);
    }

    // Running swaps the description and history for the drill area.
    descriptionBox->setVisible(idle);
    historyBox->setVisible(idle);
    centralArea->setVisible(runningLook);

    // Going idle also brings back a collapsed right column and stops all four timers before
    // stopTrain runs.
    if (idle) {
        showEdgeColumn();
        mainTimer->stop();
        eyeJumpTimer->stop();
        eyeStopTimer->stop();
        rhythmTimer->stop();
        stopTrain();
    }

    for (PushButton4 *button : qAsConst(courseButtons))
        button->setEnabled(idle);
    if (runningLook)
        layOutNow();
    update();
}

QSize BaseReadTrainWindow::centralAreaSizeWhenRunning() const
{
    // The whole centre widget; while running, the description and history are hidden and no longer
    // take its space.
    return m_centre->size();
}

void BaseReadTrainWindow::layOutNow()
{
    // The drill measures its area as soon as it starts; the layouts would
    // otherwise settle only at the next turn of the event loop.
    for (QWidget *widget : {static_cast<QWidget *>(this), m_centre, centralArea}) {
        if (QLayout *layout = widget->layout()) {
            layout->invalidate();
            layout->activate();
        }
    }
    // Layout requests posted to any widget are delivered now instead of at the next turn of the
    // event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

bool BaseReadTrainWindow::pause()
{
    centralArea->hide();
    // Remaining times are read before the timers stop, because stop() discards them. An inactive
    // timer reports -1.
    const int mainLeft = mainTimer->remainingTime();
    const int eyeJumpLeft = eyeJumpTimer->remainingTime();
    const int eyeStopLeft = eyeStopTimer->remainingTime();
    const bool rhythmWasOn = rhythmTimer->isActive();
    mainTimer->stop();
    eyeJumpTimer->stop();
    eyeStopTimer->stop();
    rhythmTimer->stop();

    // Outside a run, pause stops at once without asking.
    if (running) {
        const QPointer<BaseReadTrainWindow> self(this);
        const int answer = Prompter::ask(this, Prompter::Question, QStringLiteral("系统提示"),
                                         QStringLiteral("本次训练尚未完成，如果停止，将不记录训练成绩！\n确定停止本次训练吗？"),
                                         {Prompter::yesText, Prompter::noText}, 1);
        if (!self)
            return false;
        // Answer 1 is the second button, the "no" text: the run resumes where it was.
        if (answer == 1) {
            centralArea->show();
            // A main timer with 0 ms left is not restarted. An eye timer with 0 ms left is
            // restarted and fires at the next turn of the event loop.
            if (mainLeft > 0)
                mainTimer->start(mainLeft);
            if (eyeJumpLeft >= 0)
                eyeJumpTimer->start(eyeJumpLeft);
            if (eyeStopLeft >= 0)
                eyeStopTimer->start(eyeStopLeft);
            if (rhythmWasOn)
                rhythmTimer->start();
            return false;
        }
    }
    // The run ends without a record.
    stopRun();
    return true;
}

void BaseReadTrainWindow::stopRun()
{
    // Every stop ends here: the flags are cleared, the idle look stops the timers and calls
    // stopTrain, and then afterStop runs.
    running = false;
    trainingRunning = false;
    setTrainingState(false);
    afterStop();
}

void BaseReadTrainWindow::finishRun(const QString &score)
{
    const QPointer<BaseReadTrainWindow> self(this);
    // Only a finished run records a score, and only if the window survived the stop.
    stopRun();
    if (self)
        recordTrainHistory(score);
}

bool BaseReadTrainWindow::waitProcessingEvents(int ms)
{
    // The window outlives the wait even when it is closed meanwhile: the
    // handler that waits, and the signal mapper that may have called it,
    // are still on the stack.
    return HandlerWait::wait(this, ms) && !m_closed;
}

bool BaseReadTrainWindow::waitInRun(int ms)
{
    const quint64 serial = m_runSerial;
    if (!waitProcessingEvents(ms))
        return false;
    // False when the window closed, the run stopped, or a new run began during the wait. A pause
    // followed by a start raises m_runSerial, so a step from the old run does not carry on into
    // the new one.
    return running && m_runSerial == serial;
}

void BaseReadTrainWindow::timerRemainTimeout()
{
    // Only the display changes here; an idle main timer leaves the last value shown.
    if (mainTimer->isActive())
        remainDisplay->display(formatTime(mainTimer->remainingTime()));
}

void BaseReadTrainWindow::timerEliminatePronunciationTimeOut()
{
    // Each rhythm tick processes events for 20 ms.
    waitProcessingEvents(20);
}

void BaseReadTrainWindow::playPromptSound()
{
    if (!promptSoundOption->isChecked())
        return;
    // The prompt sound takes the rhythm's place: the rhythm timer stops before the sound plays.
    rhythmTimer->stop();
    SoundEffects::current()->play(promptSoundPath);
}

// ---------------------------------------------------------------- closing

void BaseReadTrainWindow::close2()
{
    const QPointer<BaseReadTrainWindow> self(this);
    // beforeClose may delete the window; in that case nothing of it is touched afterwards.
    beforeClose();
    if (!self)
        return;
    AppConst::refreshAccountInfo();
    if (QWidget *main = AppConst::mainWindow)
        main->show();
    // Setting closing lets closeEvent skip its question, because this path has already decided to
    // close.
    closing = true;
    close();
}

void BaseReadTrainWindow::closeEvent(QCloseEvent *event)
{
    // A close from anywhere else, such as the title bar or the system, asks first. Answer 1, the
    // "no" button, keeps the window open.
    if (!closing) {
        const QPointer<BaseReadTrainWindow> self(this);
        const int answer = Prompter::ask(
            this, Prompter::Question, promptTitle,
            QStringLiteral("您正在训练窗口进行训练，强行退出软件，将不记录本次训练成绩。<br><br>确定结束训练，退出训练系统吗？"),
            {Prompter::yesText, Prompter::noText}, 1);
        // The window may be gone once the question returns; the event is then left alone.
        if (!self)
            return;
        if (answer == 1) {
            event->ignore();
            return;
        }
    }
    // The window goes without a record: nothing of its run may keep going
    // until the deferred deletion, nor leave the clap of other windows on.
    m_closed = true;
    running = false;
    trainingRunning = false;
    mainTimer->stop();
    eyeJumpTimer->stop();
    eyeStopTimer->stop();
    rhythmTimer->stop();
    event->accept();
}

void BaseReadTrainWindow::keyPressEvent(QKeyEvent *event)
{
    // Other keys are dropped here.
    if (event->key() != Qt::Key_Escape)
        return;
    // Escape works in steps: first it brings back a collapsed column, during a run it pauses, and
    // only when idle does it close.
    if (isEdgeColumnCollapsed())
        showEdgeColumn();
    else if (running)
        pause();
    else
        close2();
}

// ---------------------------------------------------------------- columns

bool BaseReadTrainWindow::isEdgeColumnCollapsed() const
{
    // The show arrow is visible only while the column is collapsed; hideEdgeColumn and
    // showEdgeColumn toggle it.
    return !showArrow->isHidden();
}

void BaseReadTrainWindow::hideEdgeColumn()
{
    hideArrow->hide();
    showArrow->show();
    // Hidden as well as narrowed: a control out of sight must not take the
    // focus (Tab) nor a key press meant for the drill.
    for (QWidget *widget : {settingsWidget, courseButtonArea}) {
        // The width is kept in a dynamic property so showEdgeColumn can restore it.
        widget->setProperty("mywidth", widget->width());
        widget->setFixedWidth(0);
        widget->hide();
    }
    update();
}

void BaseReadTrainWindow::showEdgeColumn()
{
    hideArrow->show();
    showArrow->hide();
    for (QWidget *widget : {settingsWidget, courseButtonArea}) {
        const QVariant width = widget->property("mywidth");
        // A widget that was never collapsed has no stored width and keeps its own.
        if (width.isValid())
            widget->setFixedWidth(width.toInt());
        widget->show();
    }
    update();
}

void BaseReadTrainWindow::mouseReleaseEvent(QMouseEvent *)
{
    // A click anywhere in the window brings back a collapsed column.
    if (isEdgeColumnCollapsed())
        showEdgeColumn();
}

void BaseReadTrainWindow::paintEvent(QPaintEvent *)
{
    SkinBackground::paint(this);
}

void BaseReadTrainWindow::resizeToScreen()
{
    // The primary screen is always the first of the application's list.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size());
}

void BaseReadTrainWindow::followFirstScreen()
{
    // The previous screen's connection is dropped first, so only the current primary screen's
    // changes resize the window. Disconnecting an empty connection does nothing.
    disconnect(m_screenGeometry);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        m_screenGeometry = connect(screen, &QScreen::availableGeometryChanged, this, &BaseReadTrainWindow::resizeToScreen);
    resizeToScreen();
}

// ---------------------------------------------------------------- options

void BaseReadTrainWindow::saveCurrentUser()
{
    // Called after every option change, so each one is stored at once.
    if (User *user = AppConst::currentUser)
        userService->updateUser(user);
}

void BaseReadTrainWindow::handlerTrainSoundCheckbox(bool checked)
{
    // Prompt sound and rhythm sound exclude each other: checking one unchecks the other if it was
    // checked, and that box's own handler then saves its state as well.
    if (checked)
        rhythmSoundOption->setChecked(false);
    if (User *user = AppConst::currentUser)
        user->setTipSound(checked);
    saveCurrentUser();
}

void BaseReadTrainWindow::handlerFingerSoundCheckbox(bool checked)
{
    if (checked) {
        promptSoundOption->setChecked(false);
        // Outside a run, the rhythm begins with the next start.
        if (running)
            rhythmTimer->start();
    } else {
        rhythmTimer->stop();
    }
    if (User *user = AppConst::currentUser)
        user->setRhythmSound(checked);
    saveCurrentUser();
}

void BaseReadTrainWindow::handlerFontsizeChanged(int index)
{
    if (User *user = AppConst::currentUser)
        user->setFontSize(fontSizeChoice->itemData(index).toInt());
    saveCurrentUser();
}

void BaseReadTrainWindow::handlerBackgroundMusicCheckbox(bool checked)
{
    // When a player exists, music follows the box at once. The user keeps the inverted flag, music
    // disabled.
    if (QMediaPlayer *player = AppConst::musicPlayer) {
        if (checked)
            player->play();
        else
            player->pause();
    }
    if (User *user = AppConst::currentUser)
        user->setMusicDisabled(!checked);
    saveCurrentUser();
}

// ---------------------------------------------------------------- articles

void BaseReadTrainWindow::loadArticle()
{
    // An own article is fetched by the list's current id; otherwise a random one is fetched.
    // needNextArticle set to false means a request is already on its way.
    if (selfArticleOption->isChecked())
        articleThread->startById(selfArticleList->currentData().toInt());
    else
        articleThread->startRandom();
    needNextArticle = false;
}

bool BaseReadTrainWindow::selfArticleInUse() const
{
    // Own articles count only while the option is visible: a window that never shows it uses
    // random articles even when the user's setting is on.
    return !selfArticleOption->isHidden() && selfArticleOption->isChecked();
}

bool BaseReadTrainWindow::selfArticleListFilled() const
{
    // The list counts as filled once fillSelfArticleCombo has connected it.
    return m_selfListConnected;
}

void BaseReadTrainWindow::requestNextArticle()
{
    const int count = selfArticleList->count();
    if (selfArticleInUse() && count > 0)
        articleThread->startById(selfArticleList->itemData((selfArticleList->currentIndex() + 1) % count).toInt());
    else if (selfArticleInUse())
        articleThread->startById(0);
    else
        articleThread->startRandom();
    needNextArticle = false;
}

std::unique_ptr<Article> BaseReadTrainWindow::waitForLoadedArticle()
{
    // A load starts here only if none was requested since the last take and the thread is idle;
    // the call then blocks until the thread ends.
    if (needNextArticle && !articleThread->isRunning())
        loadArticle();
    articleThread->wait();
    // Marks that the next article still has to be requested.
    needNextArticle = true;
    // The caller owns the article; the result is null when the load found none.
    return articleThread->takeArticle();
}

Article *BaseReadTrainWindow::takeLoadedArticle()
{
    // The own-article progress is dropped first, because the random article replaces whatever was
    // in hand.
    selfArticles->drop();
    currentArticle = waitForLoadedArticle();
    // Without an article the text is empty, and takeNextArticle then reports false.
    currentArticleText = currentArticle ? currentArticle->content() : QString();
    textPosition = 0;
    return currentArticle.get();
}

Article *BaseReadTrainWindow::currentSelfArticle() const
{
    return selfArticles->article();
}

bool BaseReadTrainWindow::takeNextArticle()
{
    if (!selfArticleInUse()) {
        Article *article = takeLoadedArticle();
        if (!article)
            return false;
        // CRLF pairs are removed only on this path; own articles take their text from
        // SelfArticleProgress.
        currentArticleText.remove(QStringLiteral("\r\n"));
        // Each random article that is taken is counted as read on the second thread.
        readCountThread->startUpdate(article->id());
        return true;
    }
    // Only a text that ran out was read to its end; one the trainee's
    // choice emptied left nothing in hand.
    if (!currentArticleText.isEmpty())
        selfArticles->finish();
    currentArticle.reset();
    currentArticleText.clear();
    textPosition = 0;
    // The record loaded ahead is used when it is still the current entry's.
    const bool found = selfArticles->take(waitForLoadedArticle());
    // The list's current entry follows the progress whether or not an article came.
    followSelfArticleEntry();
    if (!found)
        return false;
    currentArticleText = selfArticles->text();
    // Reading resumes at the progress start position rather than at 0.
    textPosition = selfArticles->start();
    return true;
}

void BaseReadTrainWindow::keepSelfArticleProgress()
{
    if (!selfArticleOption->isChecked() || !selfArticles->article())
        return;
    // keep returns the id stored as the user's current own article. When it returns 0, the text
    // and position in hand are cleared as well.
    const int current = selfArticles->keep(textPosition);
    if (current == 0) {
        currentArticleText.clear();
        textPosition = 0;
    }
    followSelfArticleEntry();
    if (User *user = AppConst::currentUser)
        user->setCurrentSelfAricleId(current);
    saveCurrentUser();
}

void BaseReadTrainWindow::stopForMissingMaterial()
{
    // The run stops before the warning opens, so no timer fires while it is shown.
    stopRun();
    Prompter::warning(this, promptTitle, QStringLiteral("没有可用的训练文章"));
}

void BaseReadTrainWindow::followSelfArticleEntry()
{
    const int entry = selfArticles->currentEntry();
    // An entry past the end of the list leaves the list unchanged.
    if (entry >= selfArticleList->count())
        return;
    if (entry != selfArticleList->currentIndex()) {
        // The change below is the program's; only a connected list would
        // pass it on to be swallowed.
        if (m_selfListConnected)
            selfArticleChangeArmed = false;
        selfArticleList->setCurrentIndex(entry);
    }
    // Updated even when the list already showed the entry.
    selfArticleIndex = entry;
}

void BaseReadTrainWindow::showSelfArticleChoice(bool shown)
{
    // The wish is kept, so a list filled later appears once it has entries.
    m_selfArticleChoiceShown = shown;
    selfArticleOption->setVisible(shown);
    // The list shows only when it has entries; an empty list stays hidden.
    selfArticleList->setVisible(shown && selfArticleList->count() > 0);
}

void BaseReadTrainWindow::passSelfArticleEntries()
{
    QList<int> ids;
    for (int i = 0; i < selfArticleList->count(); ++i)
        ids << selfArticleList->itemData(i).toInt();
    // Hands the ids in display order and the current index to SelfArticleProgress.
    selfArticles->setEntries(ids, selfArticleList->currentIndex());
}

void BaseReadTrainWindow::appendSelfArticles(const QList<Article *> &articles)
{
    for (const Article *article : articles)
        selfArticleList->addItem(article->title(), article->id());
    showSelfArticleChoice(m_selfArticleChoiceShown);
}

void BaseReadTrainWindow::fillSelfArticleCombo()
{
    // Runs once, and only for windows built with useArticles.
    if (!useArticles || m_selfListConnected)
        return;
    // Held through a QPointer because the waiting window may be deleted while events are processed
    // below.
    QPointer<WaitingWindow> waiting = new WaitingWindow(promptTitle, QStringLiteral("正在刷新自选文章列表，请稍候……"), this, false);
    waiting->show();
    // If the window closed during the wait, the box is closed and nothing is loaded.
    if (!waitProcessingEvents(100)) {
        if (waiting)
            waiting->close();
        return;
    }

    User *user = AppConst::currentUser;
    const QList<Article *> articles = user ? articleService->getSelfArticles(user, false) : QList<Article *>();
    for (const Article *article : articles) {
        selfArticleList->addItem(article->title(), article->id());
        // An article with a bookmark becomes the current entry; when several have one, the last
        // one listed wins.
        if (article->bookmarkPosition() > 0)
            selfArticleList->setCurrentIndex(selfArticleList->count() - 1);
    }
    // The list keeps only titles and ids, so the records are deleted here.
    qDeleteAll(articles);
    showSelfArticleChoice(m_selfArticleChoiceShown);

    selfArticleState = user && user->selfArticle();
    selfArticleIndex = selfArticleList->currentIndex();
    passSelfArticleEntries();
    // Connected only after filling, so the items added and the index set above never reach the
    // change handler.
    connect(selfArticleList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BaseReadTrainWindow::manualChangedSelfArticleCombIndex);
    m_selfListConnected = true;

    if (waiting) {
        waiting->close();
        // Closed and then deleted here, so it does not stay behind as a child of the window.
        delete waiting;
    }
}

void BaseReadTrainWindow::runSelfArticleManager()
{
    // Without parent, as the main menu's own copy is not: the manager is
    // modal over the whole trainer. It deletes itself when closed; one whose
    // exec() ended without a close goes here.
    QPointer<SelfArticleWindow> manager = new SelfArticleWindow;
    Prompter::exec(manager);
    // Only a manager that still exists is handed to deferred deletion.
    if (manager)
        manager->deleteLater();
}

void BaseReadTrainWindow::handlerSelfArticleCheckbox(bool checked)
{
    User *user = AppConst::currentUser;
    // Checking the box with an empty list warns, opens the manager for importing, and reloads. If
    // there are still no articles, the box unchecks itself, which calls this handler again with
    // false.
    if (checked && selfArticleList->count() == 0) {
        const QPointer<BaseReadTrainWindow> self(this);
        Prompter::warning(this, promptTitle,
                          QStringLiteral("您还没有可用的自选文章。如果要使用自选文章进行训练，请先导入文章。"));
        if (!self)
            return;
        runSelfArticleManager();
        if (!self)
            return;
        const QList<Article *> articles = user ? articleService->getSelfArticles(user, false) : QList<Article *>();
        if (articles.isEmpty()) {
            selfArticleOption->setChecked(false);
            return;
        }
        // None of this is the trainee's choice.
        selfArticleList->blockSignals(true);
        appendSelfArticles(articles);
        selfArticleList->setCurrentIndex(0);
        selfArticleList->blockSignals(false);
        selfArticleIndex = 0;
        qDeleteAll(articles);
        passSelfArticleEntries();
    }
    selfArticleList->setEnabled(checked);
    if (user)
        user->setSelfArticle(checked);
    saveCurrentUser();
    // A new article is requested for the new source. The old text is cleared so the next block
    // takes that article.
    loadArticle();
    currentArticleText.clear();
    // The article in hand goes with its text: a stop must not count it.
    selfArticles->drop();
}

bool BaseReadTrainWindow::manualChangedSelfArticleCombIndex(int index)
{
    // A change made by the program disarmed the flag beforehand; that change is swallowed here,
    // and the flag is rearmed for the trainee's next choice.
    if (!selfArticleChangeArmed) {
        selfArticleChangeArmed = true;
        return false;
    }
    std::unique_ptr<Article> previous(articleService->getArticleById(selfArticleList->itemData(selfArticleIndex).toInt()));
    // Leaving an article that was read only partway asks first.
    if (previous && previous->bookmarkPosition() >= 1) {
        const QPointer<BaseReadTrainWindow> self(this);
        const int answer = Prompter::ask(this, Prompter::Question, promptTitle,
                                         QStringLiteral("文章《") + previous->title()
                                             + QStringLiteral("》在上次训练中未阅读完，是否放弃继续阅读而改用新选择的文章？"),
                                         {Prompter::yesText, Prompter::noText}, 1);
        if (!self)
            return false;
        // On "no", the list goes back to the old entry with the flag disarmed, so that change is
        // swallowed, and false tells the caller the choice was not taken.
        if (answer == 1) {
            selfArticleChangeArmed = false;
            selfArticleList->setCurrentIndex(selfArticleIndex);
            return false;
        }
        // On "yes", the old article's bookmark is cleared and saved.
        previous->setBookmarkPosition(0);
        articleService->updateArticle(previous.get());
    }
    selfArticleIndex = index;
    // The progress moves to the chosen entry, and its article is loaded ahead.
    selfArticles->choose(index);
    loadArticle();
    currentArticleText.clear();
    return true;
}
