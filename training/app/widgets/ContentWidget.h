#pragma once

#include <QWidget>

class QLayout;
class QShowEvent;

// The base of the main window's pages: a white page with one centre widget
// whose contents are built when the page is first shown, so the main window
// can create every page before the login without building any of them, and
// a page the trainee never opens is never built.
class ContentWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ContentWidget(QWidget *parent = nullptr);

    // Takes every item out of `layout`; widgets are detached (hidden, no
    // parent) but not deleted, everything else is deleted with its item.
    static void clearLayout(QLayout *layout);

public slots:
    // Builds the contents into the centre widget, giving it its layout.
    virtual void createCenterWidget() = 0;

protected:
    void showEvent(QShowEvent *event) override;

    QWidget *centerWidget;
};
