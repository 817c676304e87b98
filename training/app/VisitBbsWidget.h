#pragma once

#include "ContentWidget.h"

// The page of the trainees' forum (page "jllt"), with a button that
// opens it in the system's browser.
class VisitBbsWidget : public ContentWidget
{
    Q_OBJECT

public:
    explicit VisitBbsWidget(QWidget *parent = nullptr);

public slots:
    void createCenterWidget() override;
    void openBbs();
};
