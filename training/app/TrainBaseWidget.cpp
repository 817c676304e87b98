/*
 * Builds a training-centre page from the catalogue. The subclass names the root item in
 * initCategoryName(); the root's brief and every child's brief are joined into one description in
 * a web view, and each child gets a button below it. The hover and click handlers look items up by
 * button position, so items must keep the order the buttons were made in. The page holds the
 * TrainItem objects in items and deletes them with itself.
 */
#include "TrainBaseWidget.h"

#include "AppConst.h"
#include "ClassRegistry.h"
#include "LocalWebView.h"
#include "ToolButton2.h"
#include "TrainItem.h"
#include "TrainItemService.h"

#include <QColor>
#include <QDebug>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>

TrainBaseWidget::TrainBaseWidget(const char *pageKey, QWidget *parent)
    : ContentWidget(parent)
    , itemService(std::make_unique<TrainItemService>())
    , pageKey(pageKey)
{
}

TrainBaseWidget::~TrainBaseWidget()
{
    // qDeleteAll deletes each TrainItem that items points to; the list holds raw pointers from
    // getChildren().
    qDeleteAll(items);
}

void TrainBaseWidget::createCenterWidget()
{
    // The subclass sets categoryName here, before getByName() below looks the root up by it.
    initCategoryName();

    QString description;
    // The root is needed only for its brief and id, so it is deleted at once. When it is missing,
    // items stays empty and the page shows no buttons and an empty description.
    if (TrainItem *root = itemService->getByName(categoryName)) {
        description = root->brief();
        items = itemService->getChildren(root->id());
        delete root;
    } else {
        qDebug() << "training centre: no catalogue root" << categoryName;
    }

    auto *buttonLayout = new QHBoxLayout;
    buttonLayout->addStretch();
    for (int i = 0; i < items.size(); ++i) {
        const TrainItem *item = items.at(i);
        // The root's text comes first, then each item's text in button order.
        description += item->brief();
        auto *button = new ToolButton2(item->buttonIcon(), QString(), pageKey, QSize(95, 95), 12,
                                       QColor(0, 0, 0, 255), 50);
        button->setObjectName(QStringLiteral("itemButton%1").arg(i));
        button->setToolTip(item->name());
        // i is captured by value, so the "id" the handlers get is an index into items, not a
        // catalogue id.
        connect(button, &ToolButton2::signalMouseEnter, this, [this, i] { itemButtonsMouseEnter(i); });
        connect(button, &ToolButton2::clicked, this, [this, i] { itemButtonsClicked(i); });
        buttonLayout->addWidget(button);
    }
    buttonLayout->addStretch();
    buttonLayout->setSpacing(50);
    buttonLayout->setContentsMargins(0, 0, 0, 5);

    descriptionView = new LocalWebView(description, QStringList(), QUrl(QStringLiteral("qrc:/")));
    descriptionView->setObjectName(QStringLiteral("descriptionView"));

    auto *viewLayout = new QVBoxLayout;
    viewLayout->addWidget(descriptionView);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QGroupBox;
    frame->setLayout(viewLayout);
    frame->setStyleSheet(QStringLiteral("QGroupBox{border:1px solid #c9c9c9;margin:5px;}"));

    auto *pageLayout = new QVBoxLayout;
    pageLayout->addWidget(frame);
    pageLayout->addLayout(buttonLayout);
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    centerWidget->setLayout(pageLayout);
}

void TrainBaseWidget::itemButtonsMouseEnter(int id)
{
    // Ignores a hover before the view exists or an index outside items.
    if (!descriptionView || id < 0 || id >= items.size())
        return;
    // The view's document was set with the base "qrc:/", so this only moves
    // to the item's anchor.
    descriptionView->load(QUrl(QStringLiteral("qrc:/#") + items.at(id)->name()));
}

void TrainBaseWidget::itemButtonsClicked(int id)
{
    if (id < 0 || id >= items.size())
        return;
    // Runs on every click, before the lookup, so the class name the catalogue gives can be found
    // in the registry.
    registerTrainWindows();

    const QString className = items.at(id)->windowClassName();
    QObject *created = ClassRegistry::create(className);
    if (!created) {
        qDebug() << "training centre: no window class registered as" << className;
        return;
    }
    // ClassRegistry::create() returns a QObject. A non-widget result is deleted here because
    // nothing else refers to it.
    auto *window = qobject_cast<QWidget *>(created);
    if (!window) {
        qDebug() << "training centre: registered class is not a window:" << className;
        delete created;
        return;
    }
    // Every click makes a new window; nothing keeps it, so it must go when
    // it is closed even if the class itself does not say so.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showFullScreen();
    // After showFullScreen(), only the size is set, to the first screen's available area; the
    // position is left unchanged.
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (!screens.isEmpty())
        window->resize(screens.first()->availableGeometry().size());
    // Checked because the main window may not exist; the exercise window then simply opens over
    // nothing.
    if (AppConst::mainWindow)
        AppConst::mainWindow->hide();
}
