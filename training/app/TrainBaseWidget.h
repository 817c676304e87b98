#pragma once

#include "ContentWidget.h"

#include <QList>
#include <QString>

#include <memory>

class LocalWebView;
class TrainItem;
class TrainItemService;

// A training-centre page: one large button per exercise of its catalogue
// root above the joined descriptions. Pointing at a button scrolls the
// description to that exercise; a click opens a fresh exercise window,
// created by the class name the catalogue gives, and hides the main window.
class TrainBaseWidget : public ContentWidget
{
    Q_OBJECT

public:
    TrainBaseWidget(const char *pageKey, QWidget *parent = nullptr);
    ~TrainBaseWidget() override;

    void createCenterWidget() override;

public slots:
    void itemButtonsMouseEnter(int id);
    void itemButtonsClicked(int id);

protected:
    virtual void initCategoryName() = 0;
    virtual void registerTrainWindows() = 0;

    QString categoryName;
    LocalWebView *descriptionView = nullptr;
    std::unique_ptr<TrainItemService> itemService;
    QList<TrainItem *> items;
    const char *pageKey;
};
