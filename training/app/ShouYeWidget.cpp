#include "ShouYeWidget.h"

#include "LocalWebView.h"
#include "TextLabel.h"
#include "TrainHistoryService.h"
#include "TrainItemService.h"

#include <QStringList>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

ShouYeWidget::ShouYeWidget(QWidget *parent)
    : ContentWidget(parent)
    , trainItemService(new TrainItemService)
    , trainHistoryService(new TrainHistoryService)
    , statisticWebView(new LocalWebView(QString(), QStringList(), QUrl(QStringLiteral("qrc:/"))))
{
}

ShouYeWidget::~ShouYeWidget()
{
    delete trainItemService;
    delete trainHistoryService;
    if (!statisticWebView->parent())
        delete statisticWebView;
}

void ShouYeWidget::createCenterWidget() {}
void ShouYeWidget::refresh() {}
void ShouYeWidget::resetTabs() { statisticsLoaded = false; }
void ShouYeWidget::loadStatistics() {}
void ShouYeWidget::statisticWebviewLoadFinished(bool) {}
void ShouYeWidget::tabBarChanged(int) {}
int ShouYeWidget::boxHeight(double) { return 300; }
QString ShouYeWidget::statisticsPage(const QString &, const QString &, bool) { return QString(); }
void ShouYeWidget::createInfoWidget() {}
void ShouYeWidget::createTabWidget() {}
void ShouYeWidget::fillProgress(const QString &, const QList<QVBoxLayout *> &) {}
QWidget *ShouYeWidget::courseRow(const QString &, int) { return nullptr; }
