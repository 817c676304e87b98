#pragma once

#include "ContentWidget.h"

#include <memory>

class LocalWebView;
class PushButton3;
class TextLabel;
class TrainHistoryService;
class TrainItemService;

// The upload-and-update page (page "scgx"): explains the upload, decides
// from the local training history whether the trainee has done enough to
// upload (the gate), and opens the upload.
class UpDownDataWidget : public ContentWidget
{
    Q_OBJECT

public:
    explicit UpDownDataWidget(QWidget *parent = nullptr);
    ~UpDownDataWidget() override;

    // Recomputes the gate from the database and shows the ready or the
    // blocked state. Before the page is built it runs once the page is.
    void refresh();

    // The requirement texts of the gate.
    static QString initialRequirement();
    static QString exerciseRequirement(const QString &exerciseName);
    static QString levelTestRequirement();

public slots:
    void createCenterWidget() override;
    void handleUploadData();

private:
    // The requirement the current user does not meet yet; empty when the
    // upload may go ahead.
    QString unmetRequirement();
    void showBlocked(const QString &requirement);
    void showReady();

    std::unique_ptr<TrainItemService> trainItemService;
    std::unique_ptr<TrainHistoryService> trainHistoryService;
    LocalWebView *descriptionView = nullptr;
    TextLabel *statusLabel = nullptr;
    PushButton3 *uploadButton = nullptr;
    TextLabel *requirementLabel = nullptr;
    bool m_refreshPending = false;
};
