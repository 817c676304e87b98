#pragma once

#include "ContentWidget.h"

// The page about the maker's web site (page "fwwz"), with a button that
// opens it in the system's browser.
class VisitWebsiteWidget : public ContentWidget
{
    Q_OBJECT

public:
    explicit VisitWebsiteWidget(QWidget *parent = nullptr);

public slots:
    void createCenterWidget() override;
    void openWebSite();
};
