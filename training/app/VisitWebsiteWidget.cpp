#include "VisitWebsiteWidget.h"

#include "AppConst.h"
#include "InfoPage.h"
#include "PushButton3.h"
#include "TextLabel.h"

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
    // The address comes from the settings; the label shows it as plain text.
    page.middleText = tr("website text middle").arg(AppConst::websiteUrl());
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
