#pragma once

class PushButton3;
class QVBoxLayout;

// The "编码检测" button of the code windows (code positioning, playing
// cards): as large as the frame's start button, in the right column at the
// exercises' place (index 3), disabled until a course page offers its exam.
class CodeExamButton
{
public:
    static PushButton3 *addTo(QVBoxLayout *rightColumn, const PushButton3 *startButton);
};
