#include "JXTXWidget.h"

#include "AppConst.h"
#include "InfoPage.h"
#include "ProcessLauncher.h"
#include "ProgramNames.h"
#include "PushButton3.h"
#include "User.h"

#include <QDebug>
#include <QMediaPlayer>

JXTXWidget::JXTXWidget(QWidget *parent)
    : ContentWidget(parent)
{
    // The page key; the navigation and the tests find the page by it.
    setObjectName(QStringLiteral("jxtx"));
}

void JXTXWidget::createCenterWidget()
{
    InfoPage page;
    page.infoPicture = QStringLiteral(":/jxtx/info");
    page.bannerPicture = QStringLiteral(":/jxtx/banner");
    page.middleText = tr("jxtx text middle");
    page.bottomText = tr("jxtx text bottom");
    page.buttonText = tr("jxtx button text");
    PushButton3 *button = page.build(centerWidget);
    connect(button, &PushButton3::clicked, this, &JXTXWidget::startTrain);
}

void JXTXWidget::startTrain()
{
    QWidget *window = AppConst::mainWindow;
    if (window)
        window->hide();
    QMediaPlayer *player = AppConst::musicPlayer;
    if (player)
        player->pause();

    // Blocks without an event loop until Doder ends; a missing or crashing
    // Doder returns at once and the window simply comes back.
    const int result = ProcessLauncher::startAndWait(AppConst::programDir(), ProgramNames::breathing);
    if (result < 0)
        qDebug() << "calm breathing: Doder could not be started or did not end normally";

    if (window)
        window->show();
    const User *user = AppConst::currentUser;
    if (player && user && !user->musicDisabled())
        player->play();
}
