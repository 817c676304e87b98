#pragma once

#include <QTextBrowser>

// The reading area of the paced reading windows: the trainee can neither
// place a caret nor select text, keys go on to the exercise window, the
// wheel scrolls only when allowed, and a double click is reported.
class TextContentBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit TextContentBrowser(QWidget *parent = nullptr);

    bool isWheelEnabled() const;
    void setWheelEnabled(bool enabled);

    // From now on shows whole lines only, never a part of one: the document
    // keeps no margin of its own, the view leaves `top` above the text and
    // `side` left and right of it, and paints nothing from where the first
    // line that would not show whole begins. A scroll stops at the top of
    // a line.
    void showWholeLines(int top, int side);
    // The height of the view's part that shows text: down to the first
    // line that does not fit whole, as the text is laid out now.
    int wholeLinesHeight() const;
    // The distance from one line of text to the next in the document's
    // default font, as the document lays out one-line paragraphs.
    qreal linePitch() const;

signals:
    void doubleClickSignal();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void snapToLine(int value);
    // The top and bottom of every laid-out line, in document coordinates,
    // until `visit` returns false.
    template<typename Visit>
    void forEachLine(Visit visit) const;

    bool wheelEnabled = false;
    bool wholeLinesOnly = false;
    bool snapping = false;
};
