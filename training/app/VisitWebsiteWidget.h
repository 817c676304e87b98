#pragma once

#include "ContentWidget.h"

// The page about the maker's web site (page "fwwz"). Its centre is still empty.
class VisitWebsiteWidget : public ContentWidget
{
    Q_OBJECT

public:
    explicit VisitWebsiteWidget(QWidget *parent = nullptr);

public slots:
    void createCenterWidget() override;
};
