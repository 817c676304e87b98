#pragma once

#include "TrainBaseWidget.h"

// The memory page of the training centre.
class JYXLWidget : public TrainBaseWidget
{
    Q_OBJECT

public:
    explicit JYXLWidget(QWidget *parent = nullptr);

protected:
    void initCategoryName() override;
    void registerTrainWindows() override;
};
