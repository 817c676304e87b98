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

signals:
    void doubleClickSignal();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool wheelEnabled = false;
};
