#include "TextContentBrowser.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

TextContentBrowser::TextContentBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
}

bool TextContentBrowser::isWheelEnabled() const
{
    return wheelEnabled;
}

void TextContentBrowser::setWheelEnabled(bool enabled)
{
    wheelEnabled = enabled;
}

void TextContentBrowser::mousePressEvent(QMouseEvent *event)
{
    event->ignore();
}

void TextContentBrowser::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    emit doubleClickSignal();
}

void TextContentBrowser::wheelEvent(QWheelEvent *event)
{
    if (wheelEnabled)
        QTextBrowser::wheelEvent(event);
    else
        event->ignore();
}

void TextContentBrowser::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}
