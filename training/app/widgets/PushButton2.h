#pragma once

#include <QPushButton>

// A picture button exactly as large as its picture; the skins draw it
// without background or frame.
class PushButton2 : public QPushButton
{
    Q_OBJECT

public:
    PushButton2(const QString &pixmapPath, const QString &toolTip, QWidget *parent = nullptr);
};
