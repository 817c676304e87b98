#pragma once

#include "HoriVertReadBaseWindow.h"

// The speed-reading practice "速读实战": whole articles read glance by
// glance, horizontally in courses 1 and 3 and vertically in 2 and 4; the
// courses 3 and 4 show the glance of the next speed level at the pace of
// the trainee's own. A timed run goes on to the end of the page on which
// its time ran out, then records its minutes.
class ReadCombatWindow : public HoriVertReadBaseWindow
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit ReadCombatWindow(QWidget *parent);
    Q_INVOKABLE ReadCombatWindow();

    // The speed level whose glance size a course shows: the trainee's level
    // (taken as 1 to 63), one above it in the speed-up courses 2 and 3, at
    // most 63.
    static int glanceLevel(int userLevel, int course);

protected:
    void startTrain() override;
    bool canStart() override;
    bool checkTrainTimeOver() override;
    bool handleArticleEnd() override;
};
