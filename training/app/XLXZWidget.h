#pragma once

#include "ContentWidget.h"

#include <QStringList>

// The lecture hall (page "xlxz"): six tabs of illustrated reading, each with
// its floating table of contents.
class XLXZWidget : public ContentWidget
{
    Q_OBJECT

public:
    explicit XLXZWidget(QWidget *parent = nullptr);

    // The section titles of a tab's table of contents, in anchor order.
    static QStringList sectionTitles(int tab);
    static constexpr int tabCount = 6;

public slots:
    void createCenterWidget() override;
};
