#pragma once

#include <QWidget>

class PushButton;
class QLabel;

// The title bar of the frameless windows: logo, title text and five sprite
// buttons that only emit signals; the window decides what they do.
class TitleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TitleWidget(QWidget *parent = nullptr);

    PushButton *skinButton() const;
    PushButton *mainMenuButton() const;
    PushButton *minButton() const;
    PushButton *maxButton() const;
    PushButton *closeButton() const;
    QLabel *titleLabel() const;
    void hideLogo();

signals:
    void signalMin();
    void signalMax();
    void signalMainMenu();
    void signalClose();
    void signalSkin();

private:
    QLabel *m_logoLabel;
    QLabel *m_titleLabel;
    PushButton *m_mainMenuButton;
    PushButton *m_minButton;
    PushButton *m_maxButton;
    PushButton *m_closeButton;
    PushButton *m_skinButton;
};
