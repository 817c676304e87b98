#pragma once

#include "ContentWidget.h"

#include <QStringList>

class LocalWebView;
class QTabWidget;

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

    // The web view of a tab, made now if the tab was never opened; null
    // before the page is built or for a tab it does not have.
    LocalWebView *openTab(int tab);

public slots:
    void createCenterWidget() override;

private:
    QTabWidget *tabs = nullptr;
};
