#pragma once

#include "PictureRecallRound.h"
#include "ToolButton2.h"

class ImageLabel;

// A picture of the picture-recall grid: the picture as its icon, in a
// frame that it paints itself. A question marks all 25 pictures twice
// (open, then answered); a style sheet per state restyled each picture at
// every mark, which was most of the grid's work. The button keeps room for
// the frame around its icon in every state, so no picture moves when one
// is marked; an answered Right or Wrong picture also shows the tick or the
// cross in its corner, inside the frame.
class PictureButton : public ToolButton2
{
    Q_OBJECT
public:
    explicit PictureButton(QWidget *parent);

    // Shows `picture` at `size` (an empty picture: nothing, in that room),
    // the frame around it.
    void setPicture(const QImage &picture, const QSize &size);

    PictureRecallRound::Frame frame() const { return m_frame; }
    void setFrame(PictureRecallRound::Frame frame);
    // The colour the frame is painted in now: Open is white under the
    // pointer only; transparent when none is painted.
    QColor frameColour() const;

protected:
    // Painted anew when the pointer comes and goes: a raised tool button
    // updates itself then.
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeMark();

    PictureRecallRound::Frame m_frame = PictureRecallRound::Frame::Open;
    ImageLabel *m_mark = nullptr;
};
