#pragma once

#include "ContentWidget.h"

// The page about the trainees' forum (page "jllt"). Its centre is still empty.
class VisitBbsWidget : public ContentWidget
{
    Q_OBJECT

public:
    explicit VisitBbsWidget(QWidget *parent = nullptr);

public slots:
    void createCenterWidget() override;
};
