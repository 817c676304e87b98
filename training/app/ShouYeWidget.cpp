/*
 * Builds the home page and keeps it current. createCenterWidget stacks a fixed account strip above
 * two tabs. The first tab holds a grid with one box per exercise; the box layouts are kept in
 * order so refresh can fill each with one row per course and its training count. The second tab
 * stays empty until it is first opened; then a web view is added and given a local waiting page
 * that loads the statistics address, with an error page ready if that load fails. A refresh
 * requested before the page exists runs once createCenterWidget has built it.
 */
#include "ShouYeWidget.h"

#include "AppConst.h"
#include "ImageLabel.h"
#include "LocalWebView.h"
#include "SpeedLevelTable.h"
#include "SpeedLevels.h"
#include "TextLabel.h"
#include "TrainHistoryService.h"
#include "TrainItem.h"
#include "TrainItemService.h"
#include "User.h"

#include <QDebug>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProgressBar>
#include <QScrollArea>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Group items are found in the catalogue by these exact names; a name that matches nothing leaves
// that group without boxes or rows.
const QString speedGroupName = QStringLiteral("速读训练");
const QString memoryGroupName = QStringLiteral("记忆训练");
// The mind-map lessons keep no per-course counts.
const QString mindMapName = QStringLiteral("思维导图训练");

// Box height at scale 1; boxHeight scales it for larger screens.
const int defaultBoxHeight = 300;
// A course bar is full at this many records, or at its own count when that is higher.
const int fullBarCount = 30;

// A JavaScript string literal that stays one literal inside a <script>
// element: JSON escaping, plus the characters that could end the element
// or the line.
QString scriptLiteral(const QString &value)
{
    QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    literal = literal.mid(1, literal.size() - 2);
    literal.replace(QLatin1Char('<'), QLatin1String("\\u003c"));
    literal.replace(QLatin1Char('>'), QLatin1String("\\u003e"));
    literal.replace(QLatin1Char('&'), QLatin1String("\\u0026"));
    // U+2028 and U+2029 pass through JSON unescaped, but older JavaScript engines treat them as
    // line ends inside a string literal.
    literal.replace(QChar(0x2028), QLatin1String("\\u2028"));
    literal.replace(QChar(0x2029), QLatin1String("\\u2029"));
    return literal;
}

// Replaces each @NAME@ of `pattern` by its value in one pass, so a value
// can never bring in a marker of its own.
QString fillTemplate(const QString &pattern, const QHash<QString, QString> &values)
{
    QString result;
    result.reserve(pattern.size());
    int from = 0;
    // With values {URL: x}, the pattern a@URL@b appends a, then x, then resumes after the second @
    // and appends b. In x@y@URL@, where y is not a key, x@y is copied and the scan resumes at the
    // second @, which then opens @URL@. A lone @ with no partner is copied along with the rest.
    while (from < pattern.size()) {
        const int start = pattern.indexOf(QLatin1Char('@'), from);
        const int end = start < 0 ? -1 : pattern.indexOf(QLatin1Char('@'), start + 1);
        if (end < 0) {
            result += pattern.midRef(from);
            break;
        }
        const QString name = pattern.mid(start + 1, end - start - 1);
        if (values.contains(name)) {
            result += pattern.midRef(from, start - from);
            result += values.value(name);
            from = end + 1;
        } else {
            result += pattern.midRef(from, end - from);
            // from stays on the closing @ so that it can open the next marker.
            from = end;
        }
    }
    return result;
}

// The user's level as the speed-level table can index it.
SpeedLevelTable *levelRecord(const User *user)
{
    // Without a user, the table is asked for level 1.
    return speedLevelRecord(user ? user->level() : 1);
}

} // namespace

// The two services are owned here and freed in the destructor.
ShouYeWidget::ShouYeWidget(QWidget *parent)
    : ContentWidget(parent)
    , trainItemService(new TrainItemService)
    , trainHistoryService(new TrainHistoryService)
{
}

ShouYeWidget::~ShouYeWidget()
{
    delete trainItemService;
    delete trainHistoryService;
}

void ShouYeWidget::createCenterWidget()
{
    auto *splitter = new QSplitter(Qt::Vertical);
    // With zero-width, disabled handles, the strip and the tabs cannot be resized by dragging.
    splitter->setHandleWidth(0);
    splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    createInfoWidget();
    createTabWidget();
    splitter->addWidget(infoWidget);
    splitter->addWidget(tabArea);
    for (int i = 0; i < splitter->count(); ++i)
        splitter->handle(i)->setEnabled(false);

    auto *layout = new QVBoxLayout;
    layout->addWidget(splitter);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    centerWidget->setLayout(layout);

    // refresh returns early while welcomeLabel is null, so its deferred call is made here, after
    // both parts exist.
    if (refreshPending)
        refresh();
}

void ShouYeWidget::createInfoWidget()
{
    auto *picture = new ImageLabel(QStringLiteral(":/shouYe/info"));
    picture->setScaledContents(false);

    welcomeLabel = new TextLabel(tr("welcome to enjoy vemo training"), 14, QStringLiteral("#000000"), 50);
    welcomeLabel->setObjectName(QStringLiteral("welcomeLabel"));
    // Plain text, so an account or courseware name is never read as rich text.
    welcomeLabel->setTextFormat(Qt::PlainText);

    const User *user = AppConst::currentUser;
    infoLabel = new TextLabel(QString(), 14, QStringLiteral("#000000"), 50);
    infoLabel->setObjectName(QStringLiteral("infoLabel"));
    infoLabel->setTextFormat(Qt::PlainText);
    // The speed here is fixed text; refresh replaces the whole line with values from the level
    // table.
    infoLabel->setText(tr("account") + QStringLiteral("：") + (user ? user->account() : QString())
                       + QStringLiteral("   ") + tr("level") + QStringLiteral("：")
                       + QString::number(user ? user->level() : 0) + QStringLiteral("   ") + tr("speed")
                       + QStringLiteral("：2800字/分钟"));

    auto *labels = new QVBoxLayout;
    labels->addWidget(welcomeLabel);
    labels->addWidget(infoLabel);
    labels->setSpacing(0);
    labels->setContentsMargins(10, 0, 0, 0);

    auto *strip = new QHBoxLayout;
    strip->addWidget(picture);
    strip->addLayout(labels);
    strip->addStretch();
    strip->setSpacing(0);
    strip->setContentsMargins(5, 0, 0, 0);

    infoWidget = new QWidget;
    infoWidget->setObjectName(QStringLiteral("infoWidget"));
    infoWidget->setLayout(strip);
    infoWidget->setFixedHeight(70);
    QPalette grey = infoWidget->palette();
    grey.setBrush(QPalette::Window, QBrush(QColor(240, 240, 240, 255), Qt::SolidPattern));
    infoWidget->setPalette(grey);
    infoWidget->setAutoFillBackground(true);
}

int ShouYeWidget::boxHeight(double dpiScale)
{
    // Scales up to 1.1 give 1.0 or less and keep the default 300; a scale of 1.5 gives 1.4 times
    // 300, about 420, truncated to an int.
    const double scale = dpiScale - 0.1;
    return scale >= 1 ? static_cast<int>(scale * defaultBoxHeight) : defaultBoxHeight;
}

void ShouYeWidget::createTabWidget()
{
    const int height = boxHeight(AppConst::dpiScale());
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("progressGrid"));
    // row is shared by both groups while column restarts in each, so the memory group always
    // begins on a new row.
    int row = -1;

    // Adds one fixed-size box per child exercise of the named group and records its layout in box
    // order; fillProgress later pairs the layouts with exercises by that order.
    const auto addGroup = [&](const QString &groupName, QList<QVBoxLayout *> &layouts, bool skipMindMap) {
        TrainItem *group = trainItemService->getByName(groupName);
        if (!group)
            return;
        const QList<TrainItem *> exercises = trainItemService->getChildren(group->id());
        // The items the service returns are freed here: the group once its id is read, the
        // exercises after the loop.
        delete group;
        int column = -1;
        for (const TrainItem *exercise : exercises) {
            if (skipMindMap && exercise->name() == mindMapName)
                continue;
            auto *layout = new QVBoxLayout;
            layout->setSpacing(0);
            layouts.append(layout);
            auto *box = new QGroupBox(exercise->name() + QStringLiteral("（次）"));
            box->setObjectName(QStringLiteral("progressBox"));
            box->setAlignment(Qt::AlignCenter);
            box->setStyleSheet(QStringLiteral("QGroupBox{font-weight: bold;}"));
            box->setLayout(layout);
            box->setFixedSize(200, height);
            ++column;
            // Four boxes per row: column runs 0 to 3, and the fifth box makes it 4, which wraps to
            // column 0 of a new row. A group's first box also starts a row, because column begins
            // at -1 and becomes 0.
            if (column % 4 == 0) {
                ++row;
                column = 0;
            }
            grid->addWidget(box, row, column);
        }
        qDeleteAll(exercises);
    };
    addGroup(speedGroupName, speedProgressLayouts, false);
    addGroup(memoryGroupName, memoryProgressLayouts, true);

    QPalette transparent = palette();
    transparent.setBrush(QPalette::Window, QBrush(Qt::transparent, Qt::SolidPattern));
    auto *boxes = new QWidget;
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setLayout(grid);
    boxes->setPalette(transparent);
    boxes->setAutoFillBackground(true);

    auto *scrollArea = new QScrollArea;
    scrollArea->setWidget(boxes);
    scrollArea->setAlignment(Qt::AlignCenter);
    scrollArea->setPalette(transparent);
    scrollArea->setAutoFillBackground(true);
    scrollArea->setStyleSheet(QStringLiteral("QScrollArea {border:0px;}"));

    tabWidget = new QTabWidget;
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setDocumentMode(true);
    tabWidget->tabBar()->setProperty("north", true);
    tabWidget->addTab(scrollArea, tr("current training brief"));
    // The page's one web view comes when the tab is first opened: the web
    // engine it starts costs more memory than the rest of the main window,
    // and many trainees never open the tab.
    statisticsTab = new QWidget;
    statisticsTab->setObjectName(QStringLiteral("statisticsTab"));
    auto *statisticsLayout = new QVBoxLayout(statisticsTab);
    statisticsLayout->setSpacing(0);
    statisticsLayout->setContentsMargins(0, 0, 0, 0);
    // Index 1 is the value tabBarChanged waits for.
    tabWidget->addTab(statisticsTab, tr("summary training data"));
    connect(tabWidget, &QTabWidget::currentChanged, this, &ShouYeWidget::tabBarChanged);

    auto *layout = new QVBoxLayout;
    layout->addWidget(tabWidget);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    tabArea = new QWidget;
    tabArea->setLayout(layout);
}

void ShouYeWidget::refresh()
{
    if (!welcomeLabel) {
        refreshPending = true;
        return;
    }
    refreshPending = false;

    const User *user = AppConst::currentUser;
    const SpeedLevelTable *record = levelRecord(user);
    const QString dictName = user ? user->dictName() : QString();
    welcomeLabel->setText(tr("welcome to enjoy vemo training") + QStringLiteral("   当前课件：") + dictName);

    // Without a level record, the level comes from the user, or is 0 when there is no user.
    QString info = QStringLiteral("训练帐号：") + (user ? user->account() : QString()) + QStringLiteral("   ")
                 + QStringLiteral("级别：")
                 + QString::number(record ? record->level() : (user ? user->level() : 0));
    // Speed and target appear only when the table has an entry for the user's level.
    if (record) {
        info += QStringLiteral("   速度：") + QString::number(record->speed()) + QStringLiteral("字/分钟")
              + QStringLiteral("   目标：") + record->description();
    }
    infoLabel->setText(info);

    // Every course's count in one query, however long the history: a
    // read of each course's records would cost the page a pass over the
    // whole history per course.
    const QHash<int, int> counts = trainHistoryService->countsByCourse();
    // Both groups share one count table.
    fillProgress(speedGroupName, speedProgressLayouts, counts);
    fillProgress(memoryGroupName, memoryProgressLayouts, counts);
}

void ShouYeWidget::fillProgress(const QString &groupName, const QList<QVBoxLayout *> &layouts,
                                const QHash<int, int> &counts)
{
    TrainItem *group = trainItemService->getByName(groupName);
    if (!group)
        return;
    const QList<TrainItem *> exercises = trainItemService->getChildren(group->id());
    delete group;

    // Positions follow the boxes, which leave the mind map out.
    int position = 0;
    for (const TrainItem *exercise : exercises) {
        if (exercise->name() == mindMapName)
            continue;
        // Exercises beyond the boxes already built are ignored, so a catalogue that grew after the
        // page was made adds no rows.
        if (position >= layouts.size())
            break;
        QVBoxLayout *layout = layouts.at(position++);

        // The old rows are never shown again.
        QList<QWidget *> oldRows;
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget *row = layout->itemAt(i)->widget())
                oldRows.append(row);
        }
        ContentWidget::clearLayout(layout);
        // deleteLater frees each row once control returns to the event loop, not during this pass.
        for (QWidget *row : oldRows)
            row->deleteLater();

        const QList<TrainItem *> courses = trainItemService->getChildren(exercise->id());
        for (const TrainItem *course : courses) {
            // The row shows the course name from its third character on; counts.value gives 0 for
            // a course with no records.
            layout->addWidget(courseRow(course->name().mid(2), counts.value(course->id())));
            layout->addStretch(0);
        }
        qDeleteAll(courses);
    }
    qDeleteAll(exercises);
}

QWidget *ShouYeWidget::courseRow(const QString &courseName, int count)
{
    auto *nameLabel = new TextLabel(courseName, 10, QStringLiteral("#000000"), 50);
    nameLabel->setObjectName(QStringLiteral("courseName"));
    nameLabel->setTextFormat(Qt::PlainText);
    auto *countLabel = new TextLabel(QString::number(count), 10, QStringLiteral("#000000"), 50);
    countLabel->setObjectName(QStringLiteral("courseCount"));

    auto *line = new QHBoxLayout;
    line->addWidget(nameLabel);
    line->addStretch();
    line->addWidget(countLabel);

    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("courseProgress"));
    bar->setProperty("shouye", true);
    bar->setStyleSheet(QStringLiteral("QProgressBar{border:0;}"));
    bar->setTextVisible(false);
    bar->setFixedHeight(5);
    // A count of 12 fills 12 of 30; a count of 45 raises the maximum to 45 and fills the bar.
    bar->setMaximum(qMax(fullBarCount, count));
    bar->setValue(count);

    auto *rowLayout = new QVBoxLayout;
    rowLayout->addLayout(line);
    rowLayout->addWidget(bar);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("courseRow"));
    row->setLayout(rowLayout);
    return row;
}

QString ShouYeWidget::statisticsPage(const QString &url, const QString &fontFamily, bool failed)
{
    QFile file(QStringLiteral(":/centre/statistics"));
    // Without the resource both pages are empty: the web view gets empty HTML, and a failed load
    // finds no error page to show.
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "home page: the statistics waiting page is missing";
        return QString();
    }
    const QString pattern = QString::fromUtf8(file.readAll());

    // The family lands inside a quoted CSS value.
    QString family = fontFamily;
    // Removing quotes, backslash, angle brackets, semicolon and braces keeps the family from
    // closing its value, its rule or the style element.
    for (const QChar c : {QLatin1Char('\''), QLatin1Char('"'), QLatin1Char('<'), QLatin1Char('>'),
                          QLatin1Char('\\'), QLatin1Char(';'), QLatin1Char('{'), QLatin1Char('}')})
        family.remove(c);

    QHash<QString, QString> values;
    values.insert(QStringLiteral("FONT"), family);
    // ERROR is empty on the waiting page and holds the message on the error page; URL is
    // substituted as a quoted script literal, not as raw text.
    values.insert(QStringLiteral("ERROR"), failed ? QStringLiteral("网络异常，无法获取训练数据！") : QString());
    values.insert(QStringLiteral("URL"), scriptLiteral(url));
    return fillTemplate(pattern, values);
}

void ShouYeWidget::loadStatistics()
{
    const User *user = AppConst::currentUser;
    // Carries the password: never written to the log.
    const QString url = AppConst::trainStatisticUrl(user ? user->account() : QString(),
                                                    user ? user->password() : QString());
    const QString family = AppConst::fontFamily();
    // The error page is built before any view exists, so it is ready when a failed load reports
    // back.
    errorHtml = statisticsPage(url, family, true);
    // Before createTabWidget has run, only errorHtml is set.
    if (!statisticsTab)
        return;
    // Only the first load creates and attaches the view; later loads reuse it.
    if (!statisticWebView) {
        statisticWebView = new LocalWebView(QString(), QStringList(), QUrl(QStringLiteral("qrc:/")));
        statisticWebView->setObjectName(QStringLiteral("statisticWebView"));
        connect(statisticWebView, &QWebView::loadFinished, this, &ShouYeWidget::statisticWebviewLoadFinished);
        statisticsTab->layout()->addWidget(statisticWebView);
    }
    // The waiting page itself navigates to the statistics address; a failure comes back through
    // loadFinished.
    statisticWebView->setHtml(statisticsPage(url, family, false), QUrl());
}

void ShouYeWidget::statisticWebviewLoadFinished(bool ok)
{
    // A failed load shows the error page; without an error page the view is left as it is.
    if (!ok && !errorHtml.isEmpty() && statisticWebView)
        statisticWebView->setHtml(errorHtml, QUrl());
}

void ShouYeWidget::tabBarChanged(int index)
{
    if (index == 1 && !statisticsLoaded) {
        // The flag stays set until resetTabs, so returning to the tab does not load the page
        // again.
        loadStatistics();
        statisticsLoaded = true;
    }
}

void ShouYeWidget::resetTabs()
{
    if (tabWidget)
        tabWidget->setCurrentIndex(0);
    statisticsLoaded = false;
}
