/*
 * Runs the upload page. createCenterWidget() builds the explanation view, labels and upload button
 * once, and refresh() decides from the catalogue and the training history whether the upload gate
 * is open. A refresh requested before the page is built is remembered in m_refreshPending and
 * carried out at the end of createCenterWidget(). The gate walks the exercises under the
 * speed-reading item, skipping the names in notRequired. It needs every course of each remaining
 * exercise to have been trained at least once, then at least levelTestsRequired level tests. The
 * upload itself is handed to CheckUpdateWindow.
 */
#include "UpDownDataWidget.h"

#include "AppConst.h"
#include "CheckUpdateWindow.h"
#include "ImageLabel.h"
#include "LocalWebView.h"
#include "PushButton3.h"
#include "TextLabel.h"
#include "TrainHistoryService.h"
#include "TrainItem.h"
#include "TrainItemService.h"
#include "User.h"

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The name of the catalogue item whose child exercises the gate checks.
const QString speedReading = QStringLiteral("速读训练");
// Auxiliary exercises, and the level test that is counted on its own.
const QStringList notRequired = {QStringLiteral("消除音读"), QStringLiteral("整体感知"), QStringLiteral("水平测试")};
// The same 5 is written into initialRequirement() and levelTestRequirement(); change all three
// together.
constexpr int levelTestsRequired = 5;

// Reads the explanation HTML from the resources; if the file cannot be opened, it returns an empty
// string and the view stays blank.
QString explanation()
{
    QFile file(QStringLiteral(":/downData/html/explanation"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

UpDownDataWidget::UpDownDataWidget(QWidget *parent)
    : ContentWidget(parent)
    , trainItemService(std::make_unique<TrainItemService>())
    , trainHistoryService(std::make_unique<TrainHistoryService>())
{
    // The page key; the navigation and the tests find the page by it.
    setObjectName(QStringLiteral("scgx"));
}

UpDownDataWidget::~UpDownDataWidget() = default;

QString UpDownDataWidget::initialRequirement()
{
    return QStringLiteral("“视幅扩展”、“焦点移动”和“速读实战”项目中的每个训练必须完成1次，且至少完成5次“速读训练－水平测试”");
}

QString UpDownDataWidget::exerciseRequirement(const QString &exerciseName)
{
    return QStringLiteral("“") + exerciseName + QStringLiteral("”项目中的每个训练必须完成1次。");
}

QString UpDownDataWidget::levelTestRequirement()
{
    return QStringLiteral("“水平测试”需要完成至少5次有效测试。");
}

void UpDownDataWidget::createCenterWidget()
{
    // Tests may build the page before its own timer does.
    if (descriptionView)
        return;

    descriptionView = new LocalWebView(explanation(), QStringList(), QUrl(QStringLiteral("qrc:/")));
    descriptionView->setObjectName(QStringLiteral("descriptionView"));
    auto *frameLayout = new QVBoxLayout;
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(descriptionView);
    auto *frame = new QGroupBox;
    frame->setStyleSheet(QStringLiteral("QGroupBox{border:1px solid #c9c9c9;margin:5px;}"));
    frame->setLayout(frameLayout);

    auto *picture = new ImageLabel(QStringLiteral(":/downData/info"));
    picture->setObjectName(QStringLiteral("infoPicture"));
    picture->setFixedSize(125, 100);
    picture->setScaledContents(true);

    auto *top = new TextLabel(tr("downData text top"), 18, QStringLiteral("#000000"), 75);
    top->setObjectName(QStringLiteral("topText"));
    top->setContentsMargins(0, 0, 0, 5);
    // Starts with the ready text; refresh() replaces it. refresh() also tests this pointer to know
    // whether the page has been built yet.
    statusLabel = new TextLabel(tr("downData text middle"), 14, QStringLiteral("#3a9801"), 50);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    requirementLabel = new TextLabel(initialRequirement(), 11, QStringLiteral("#FF0000"), 50);
    requirementLabel->setObjectName(QStringLiteral("requirementLabel"));
    auto *bottom = new TextLabel(tr("downData text bottom"), 11, QStringLiteral("gray"), 50);
    bottom->setObjectName(QStringLiteral("bottomText"));

    uploadButton = new PushButton3(QSize(120, 40), QStringLiteral(":/downData/info"), tr("downData button text"), 12,
                                   QSize(45, 30), QStringLiteral("#FFFFFF"));
    uploadButton->setObjectName(QStringLiteral("uploadButton"));
    connect(uploadButton, &PushButton3::clicked, this, &UpDownDataWidget::handleUploadData);

    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(10, 0, 0, 0);
    column->addStretch();
    column->addWidget(top);
    column->addStretch();
    column->addWidget(statusLabel);
    column->addWidget(requirementLabel);
    column->addStretch();
    column->addWidget(bottom);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 10, 0, 10);
    row->addStretch();
    row->addWidget(picture, 0, Qt::AlignCenter);
    row->addLayout(column);
    row->addStretch();
    row->addWidget(uploadButton, 0, Qt::AlignLeft);
    row->addStretch();

    auto *page = new QVBoxLayout;
    page->setSpacing(0);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(frame);
    page->addLayout(row);
    page->addStretch();
    centerWidget->setLayout(page);

    // A refresh that was requested before the page existed runs now, so the labels show the real
    // gate state from the start.
    if (m_refreshPending)
        refresh();
}

void UpDownDataWidget::refresh()
{
    // No labels yet: the request is only remembered, and createCenterWidget() carries it out.
    if (!statusLabel) {
        m_refreshPending = true;
        return;
    }
    m_refreshPending = false;
    const QString requirement = unmetRequirement();
    if (requirement.isEmpty())
        showReady();
    else
        showBlocked(requirement);
}

QString UpDownDataWidget::unmetRequirement()
{
    // Without a trainee or the catalogue nothing can have been done yet.
    const User *user = AppConst::currentUser;
    // An id of 0 counts as no logged-in trainee.
    if (!user || user->id() == 0)
        return initialRequirement();
    // The unique_ptr deletes the item that getByName() returned, on every return path.
    std::unique_ptr<TrainItem> kind(trainItemService->getByName(speedReading));
    if (!kind)
        return initialRequirement();

    QString requirement;
    // Keyed by course id; value() gives 0 for a course that has never been trained.
    const QHash<int, int> counts = trainHistoryService->countsByCourse();
    const QList<TrainItem *> exercises = trainItemService->getChildren(kind->id());
    // The first incomplete exercise in catalogue order decides the message, and later exercises
    // are not checked.
    for (const TrainItem *exercise : exercises) {
        if (notRequired.contains(exercise->name()))
            continue;
        const QList<TrainItem *> courses = trainItemService->getChildren(exercise->id());
        bool complete = true;
        // For example, courses counted 3, 0 and 2 stop at the second with complete false. An
        // exercise with no courses counts as complete.
        for (const TrainItem *course : courses) {
            complete = counts.value(course->id()) > 0;
            if (!complete)
                break;
        }
        // Each exercise's courses are freed before its result is acted on; the exercises are freed
        // after the loop, including after a break.
        qDeleteAll(courses);
        if (!complete) {
            requirement = exerciseRequirement(exercise->name());
            break;
        }
    }
    qDeleteAll(exercises);
    if (!requirement.isEmpty())
        return requirement;
    // Reached only once every required exercise is complete; for example, 4 level tests still
    // return the level-test text.
    if (trainHistoryService->levelTestCount() < levelTestsRequired)
        return levelTestRequirement();
    return QString();
}

void UpDownDataWidget::showBlocked(const QString &requirement)
{
    requirementLabel->setText(requirement);
    statusLabel->setText(QStringLiteral("您尚未完成必要的训练和测试，还不能上传更新！"));
    statusLabel->setStyleSheet(QStringLiteral("color:#ff0000"));
    uploadButton->setEnabled(false);
    requirementLabel->show();
}

void UpDownDataWidget::showReady()
{
    // Restores the text and the green colour that createCenterWidget() first gave the label.
    statusLabel->setText(tr("downData text middle"));
    statusLabel->setStyleSheet(QStringLiteral("color:#3a9801"));
    uploadButton->setEnabled(true);
    requirementLabel->hide();
}

void UpDownDataWidget::handleUploadData()
{
    const User *user = AppConst::currentUser;
    // Without a logged-in trainee, the click does nothing.
    if (!user || user->id() == 0)
        return;
    // The window runs the rest and deletes itself.
    auto *window = new CheckUpdateWindow(user->account(), user->password(), AppConst::mainWindow.data(), true);
    window->start();
}
