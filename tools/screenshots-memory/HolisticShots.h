#pragma once

class QWidget;
class ScreenshotSession;

// Opens "整体感知" from the speed-reading page and saves it idle, during a
// turn's countdown, flashing character groups, asking for them, and with
// the three questions of the shape mix answered (one wrong). Returns the
// number of pictures that failed.
int shootHolistic(ScreenshotSession &session, QWidget *speedReadingPage);
