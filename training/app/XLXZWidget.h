#pragma once

#include "ContentWidget.h"

// The lecture hall (page "xlxz"). Its centre is still empty.
class XLXZWidget : public ContentWidget
{
    Q_OBJECT

public:
    explicit XLXZWidget(QWidget *parent = nullptr);

public slots:
    void createCenterWidget() override;
};
