#pragma once

#include "ContentWidget.h"

#include <QHash>
#include <QList>
#include <QString>

class LocalWebView;
class QTabWidget;
class QVBoxLayout;
class TextLabel;
class TrainHistoryService;
class TrainItemService;

// The home page: a strip with the trainee's account, level and speed, a tab
// counting how often each course was trained, and a tab with the training
// statistics page of the web server.
class ShouYeWidget : public ContentWidget
{
    Q_OBJECT

public:
    explicit ShouYeWidget(QWidget *parent = nullptr);
    ~ShouYeWidget() override;

    void createCenterWidget() override;

    // Rewrites the account strip and rebuilds every course row.
    void refresh();
    // Back to the first tab; the next visit to the statistics tab fetches
    // the page again.
    void resetTabs();
    // Shows the waiting page, which navigates to the statistics page; the
    // first one makes the tab's web view.
    void loadStatistics();

    // The height of a course box at a screen scale (logical DPI / 96).
    static int boxHeight(double dpiScale);
    // The waiting page of the statistics tab, or its error page, for the
    // statistics address `url`; the address goes into the script only as
    // an escaped literal.
    static QString statisticsPage(const QString &url, const QString &fontFamily, bool failed);

    // The statistics page has been requested since the last reset.
    bool statisticsLoaded = false;

public slots:
    void statisticWebviewLoadFinished(bool ok);
    void tabBarChanged(int index);

private:
    void createInfoWidget();
    void createTabWidget();
    // counts: the current user's records of each course.
    void fillProgress(const QString &groupName, const QList<QVBoxLayout *> &layouts, const QHash<int, int> &counts);
    QWidget *courseRow(const QString &courseName, int count);

    QWidget *infoWidget = nullptr;
    QWidget *tabArea = nullptr;
    TextLabel *welcomeLabel = nullptr;
    TextLabel *infoLabel = nullptr;
    QList<QVBoxLayout *> speedProgressLayouts;
    QList<QVBoxLayout *> memoryProgressLayouts;
    TrainItemService *trainItemService;
    TrainHistoryService *trainHistoryService;
    QTabWidget *tabWidget = nullptr;
    QWidget *statisticsTab = nullptr;
    // Made by the first load of the statistics.
    LocalWebView *statisticWebView = nullptr;
    // The error page for the statistics address last loaded.
    QString errorHtml;
    // A refresh asked for before the page was built runs once it is.
    bool refreshPending = false;
};
