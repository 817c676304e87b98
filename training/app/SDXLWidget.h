#pragma once

#include "TrainBaseWidget.h"

// The speed-reading page of the training centre.
class SDXLWidget : public TrainBaseWidget
{
    Q_OBJECT

public:
    explicit SDXLWidget(QWidget *parent = nullptr);

protected:
    void initCategoryName() override;
    void registerTrainWindows() override;
};
