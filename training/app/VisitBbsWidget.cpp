/*
 * Builds the forum page from InfoPage's shared layout and connects its button to
 * AppConst::openBbs().
 */
#include "VisitBbsWidget.h"

#include "AppConst.h"
#include "InfoPage.h"
#include "PushButton3.h"

VisitBbsWidget::VisitBbsWidget(QWidget *parent)
    : ContentWidget(parent)
{
    // The page key; the navigation and the tests find the page by it.
    setObjectName(QStringLiteral("jllt"));
}

void VisitBbsWidget::createCenterWidget()
{
    InfoPage page;
    page.infoPicture = QStringLiteral(":/bbs/info");
    page.bannerPicture = QStringLiteral(":/bbs/banner");
    page.middleText = tr("bbs text middle");
    page.buttonText = tr("bbs button text");
    // build() lays the page out in centerWidget and returns the button it made.
    PushButton3 *button = page.build(centerWidget);
    connect(button, &PushButton3::clicked, this, &VisitBbsWidget::openBbs);
}

void VisitBbsWidget::openBbs()
{
    AppConst::openBbs();
}
