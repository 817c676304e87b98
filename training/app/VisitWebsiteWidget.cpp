#include "VisitWebsiteWidget.h"

#include "AppConst.h"
#include "InfoPage.h"
#include "PushButton3.h"
#include "TextLabel.h"

#include <QUrl>

VisitWebsiteWidget::VisitWebsiteWidget(QWidget *parent)
    : ContentWidget(parent)
{
    // The page key; the navigation and the tests find the page by it.
    setObjectName(QStringLiteral("fwwz"));
}

void VisitWebsiteWidget::createCenterWidget()
{
    InfoPage page;
    page.infoPicture = QStringLiteral(":/website/info");
    page.bannerPicture = QStringLiteral(":/website/banner");
    // The address comes from the settings; the label shows it as plain text,
    // without the marker that only the opened link carries.
    QString address = QUrl(AppConst::websiteUrl()).adjusted(QUrl::RemoveQuery).toString();
    if (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    page.middleText = tr("website text middle").arg(address);
    page.buttonText = tr("website button text");
    PushButton3 *button = page.build(centerWidget);
    if (auto *middle = centerWidget->findChild<TextLabel *>(QStringLiteral("middleText")))
        middle->setTextFormat(Qt::PlainText);
    connect(button, &PushButton3::clicked, this, &VisitWebsiteWidget::openWebSite);
}

void VisitWebsiteWidget::openWebSite()
{
    AppConst::openWebSite();
}
