#pragma once

#include <QWidget>

class QLayout;

// The base of the main window's pages: a white page with one centre widget
// whose contents are built on the first turn of the event loop, so the main
// window can create every page before the login without building them.
class ContentWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ContentWidget(QWidget *parent = nullptr);

    // Takes every item out of `layout`; widgets are detached (hidden, no
    // parent) but not deleted, everything else is deleted with its item.
    static void clearLayout(QLayout *layout);

public slots:
    virtual void createCenterWidget() = 0;

protected:
    QWidget *centerWidget;
};
