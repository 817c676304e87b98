#pragma once

#include <QVBoxLayout>

// The layout of an exercise window's central area when the window shows one
// page there at a time (the code-positioning and mind-map windows): spacing
// 0, no margins. Replacing the page deletes the old one later, so its
// editors, signal mappers (parented to the page) and web views do not pile
// up over a long session.
class PageLayout : public QVBoxLayout
{
    Q_OBJECT

public:
    explicit PageLayout(QWidget *area);

    // Takes every page out of the layout and deletes it once control
    // returns to the event loop (a page may be clearing itself from one of
    // its own signals).
    void clearPage();
    // clearPage(), then shows `page`.
    void setPage(QWidget *page, Qt::Alignment alignment = Qt::Alignment());
    // The page shown, or null.
    QWidget *page() const;
};
