#pragma once

#include <QColor>
#include <QIcon>
#include <QSize>
#include <QToolButton>

// An icon button with optional text under the icon, marked with a dynamic
// property that the skin style sheets key their gradients on, and reporting
// the mouse entering it.
class ToolButton2 : public QToolButton
{
    Q_OBJECT

public:
    ToolButton2(const QString &iconPath, const QString &text, const char *property, QSize iconSize,
                int pointSize, const QColor &textColour, int weight, QWidget *parent = nullptr);
    // With an icon already made, which many buttons can share: an icon made
    // from a path decodes its picture once for every button.
    ToolButton2(const QIcon &icon, const QString &text, const char *property, QSize iconSize, int pointSize,
                const QColor &textColour, int weight, QWidget *parent = nullptr);

signals:
    void signalMouseEnter(QEvent *e);

protected:
    void enterEvent(QEvent *event) override;
};
