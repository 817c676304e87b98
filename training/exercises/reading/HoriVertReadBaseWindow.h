#pragma once

#include "BaseReadTrainWindow.h"

#include <QString>
#include <QTextCursor>

#include <memory>

class Article;
class CheckBox;
class QVBoxLayout;
class TextContentBrowser;

// The base of the two windows that pace the trainee's eyes over a real
// article: the level test and the speed-reading practice. It lays the
// article out in the reading area, lights one glance group after the other
// at the rhythm of the trainee's speed level (eye-jump tick: light the next
// group; eye-stop tick: end the fixation, turn the page when it is full),
// feeds the area in chunks of 10000 characters, honours a page-down request
// and keeps the bookmark of a self-chosen article when a run stops.
//
// A derived window sets `horizontal` (and, for the level test,
// `useTestArticle` and an empty `articleText`) before it calls
// HoriVertReadBaseWindow::startTrain, and implements the two end rules:
// checkTrainTimeOver (asked first at every eye-stop tick) and
// handleArticleEnd (the reading reached the end of the loaded text).
//
// The members below are public so that the level test and the tests can
// reach them; they are named as the window's object names where they are
// widgets.
class HoriVertReadBaseWindow : public BaseReadTrainWindow
{
    Q_OBJECT

public:
    HoriVertReadBaseWindow(QWidget *parent, bool pageDownAllowed, bool useArticles);
    ~HoriVertReadBaseWindow() override;

    // Loads the next article text into articleText and returns a copy of
    // it: the self-chosen article at the list's entry from its bookmark on
    // (when the own-article option is shown and ticked; an own article with
    // no text left from its bookmark counts as read and the next one is
    // taken, once round the list at most), else the next test article (with
    // useTestArticle), else the user's next reading text. Empty when there
    // is none. Loads on the calling (GUI) thread.
    QString loadArticleText();
    // The page is used up: the lines counted so far and the margins pass
    // the reading area's height (horizontal), or reach it (vertical).
    bool pageFull() const;
    // The distance from one line of the reading area to the next as its
    // document lays them out, in whole pixels.
    int linePitch() const;

    // Reading direction of the current course: true horizontal.
    bool horizontal = true;
    // The current article's text as loaded (an own article: from its
    // bookmark on); empty means the next start loads a new one.
    QString articleText;
    QVBoxLayout *areaLayout;
    TextContentBrowser *readingArea;
    // The end of the lit group; while a group is lit it selects exactly it.
    QTextCursor readCursor;
    // The limit the current group may not pass: horizontally the start of
    // the next line, vertically where the group after the current one
    // starts; at the end of the text it stands at the end.
    QTextCursor guardCursor;
    int fontSize = 0;
    int lineHeight = 0;
    const QString dimColour;
    const QString highlightColour;
    // Characters per glance (horizontal) or per line (vertical), from
    // "字/行："; lines per glance (vertical) from "行数：".
    int charsPerLine = 1;
    int linesPerGlance = 1;
    int usedLines = 0;
    int groupsPerPage = 1;
    int glanceIndex = 0;
    int lastGroupLines = 0;
    int bottomMargin = 0;
    // Above the first line: the margin the reading area's view keeps from
    // the stage's edges (its document keeps none).
    int topMargin = 0;
    // A double click may request a page down.
    bool pageDownAllowed;
    bool pageDownRequested = false;
    // readCursor's position plus pageOffset: the position in the article
    // (an own article: in its whole content), kept across page turns.
    int readPosition = 0;
    int pageOffset = 0;
    // Load the next test article instead of a reading text.
    bool useTestArticle = false;
    // The test article loaded last, owned by this window until the next
    // test article is loaded (or the window goes).
    Article *testArticle = nullptr;
    // "醒目显示文章": the text outside the lit group in black.
    CheckBox *highlightCheck;
    // Characters of articleText handed to the reading area so far.
    int feedOffset = 0;

public slots:
    void timerMainTimeout() override;
    void timerEyeJumpTimeout() override;
    void timerEyeStopTimeout() override;
    void doPageDown();
    bool manualChangedSelfArticleCombIndex(int index) override;
    void showForecolorChkToggled(bool checked);

protected:
    void beforeClose() override;
    void startTrain() override;
    void stopTrain() override;
    void playPromptSound() override;
    void selectCourse(int index) override;
    void afterStop() override;

    // True when it has ended the run; the tick then does nothing more.
    virtual bool checkTrainTimeOver() = 0;
    // True when it has ended the run or taken over. False after it has put
    // a new text into the reading area (showNewText).
    virtual bool handleArticleEnd() = 0;

    void layoutArticleText();
    // Puts the first 10000 characters of text into the reading area in the
    // normal colour and starts a new page at its top (feedOffset 10000).
    void showNewText(const QString &text);
    // "#000000" with the highlight option ticked, else dimColour.
    QString baseColour() const;

private:
    // Both cursors and the counters to the top, the whole text in the
    // normal colour.
    void startPage();
    void turnPage();
    bool skipBlanks(int step);
    void loadSelfArticle();

    std::unique_ptr<Article> m_testArticle;
    // Counts this window's runs, so a tick that processes events can tell
    // that its run is over.
    quint64 m_readRun = 0;
};
