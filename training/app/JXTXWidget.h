#pragma once

#include "ContentWidget.h"

// The calm-breathing page (page "jxtx"). Its centre is still empty.
class JXTXWidget : public ContentWidget
{
    Q_OBJECT

public:
    explicit JXTXWidget(QWidget *parent = nullptr);

public slots:
    void createCenterWidget() override;
};
