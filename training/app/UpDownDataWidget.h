#pragma once

#include "ContentWidget.h"

// The upload-and-update page (page "scgx"). Its centre is still empty.
class UpDownDataWidget : public ContentWidget
{
    Q_OBJECT

public:
    explicit UpDownDataWidget(QWidget *parent = nullptr);

public slots:
    void createCenterWidget() override;
};
