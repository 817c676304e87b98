#pragma once

#include <QToolButton>

// The main window's navigation button: icon and white text over a soft
// gradient while the mouse is on it or while it is the selected page.
class ToolButton : public QToolButton
{
    Q_OBJECT

public:
    ToolButton(const QString &iconPath, int width, int height, Qt::ToolButtonStyle style,
               QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const;
    bool isHovered() const;

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_hovered = false;
    bool m_selected = false;
};
