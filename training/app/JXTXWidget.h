#pragma once

#include "ContentWidget.h"

// The calm-breathing page (page "jxtx"): invites the trainee to breathe
// calmly before training and runs Doder, with the main window hidden and
// its music paused until Doder ends.
class JXTXWidget : public ContentWidget
{
    Q_OBJECT

public:
    explicit JXTXWidget(QWidget *parent = nullptr);

public slots:
    void createCenterWidget() override;
    void startTrain();
};
