#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class Article;
class ArticleService;
class CheckBox;
class HistoryTablePages;
class ImageLabel;
class LocalWebView;
class PushButton2;
class PushButton3;
class PushButton4;
class QComboBox;
class QGroupBox;
class QLCDNumber;
class QLayout;
class QSignalMapper;
class QSpinBox;
class QTableWidget;
class QTimer;
class QVBoxLayout;
class RandomArticleThread;
class SelfArticleProgress;
class TextLabel;
class Timer1;
class TrainHistoryService;
class TrainItem;
class TrainItemService;
class UpdateArticleReadCountThread;
class UserService;

// The frame of every exercise window: a frameless full-screen window in
// three columns (course buttons and the remaining time on the left; the
// course description, the history table and the drill area in the centre;
// the options and the window's buttons on the right), the run's life cycle
// (start, pause, stop, the end of a run and its record), the drill timers,
// the rhythm clap, the article-loading threads and the trainee's own
// articles. An exercise window derives from it and adds only its drill.
//
// How a window uses it:
// - Its constructor calls the frame's, then initCourses() with the
//   catalogue name of its exercise (course 0 is then selected and the
//   window's selectCourse override already runs), sets titleLabel's text,
//   shows the hidden options it uses and inserts its own buttons into
//   rightColumn at index 3.
// - startTrain() builds the drill in centralArea and starts mainTimer
//   (as a rule with sessionLength) and the eye timers it needs. The drill
//   timers are single-shot, precise timers; the window restarts them.
//   When startTrain runs, the frame's layout is final, so the drill may
//   measure centralArea.
// - A finished run ends with finishRun(score): the stop sequence (stopRun:
//   running and trainingRunning cleared, setTrainingState(false), which
//   stops the timers and calls stopTrain(), then afterStop()), then
//   recordTrainHistory(score). A run stopped by the trainee records nothing.
// - Every wait that processes events goes through waitProcessingEvents(ms)
//   (false once the window is closed) or, inside a run, waitInRun(ms) (false
//   also once that run has stopped or another has begun). On false the
//   caller returns at once without touching the window.
// - Reading windows request an article with loadArticle() or
//   requestNextArticle() and take it with takeLoadedArticle(), or, in a
//   text drill whose text ran out, with takeNextArticle(); no article means
//   stopForMissingMaterial(). A text drill's afterStop keeps the place in
//   an own article with keepSelfArticleProgress().
class BaseReadTrainWindow : public QWidget
{
    Q_OBJECT

public:
    BaseReadTrainWindow(QWidget *parent, bool useArticles);
    ~BaseReadTrainWindow() override;

    // A run of some exercise window is in progress; the rhythm clap claps
    // only while it is set. GUI thread only.
    static bool trainingRunning;

    // Detaches every widget of the layout (not deleted) and deletes the
    // layout's items, so a page can be swapped for another.
    static void clearLayout(QLayout *layout);
    // For a page made ahead, hidden, while the trainee reads: polishes it
    // and everything in it and lays it out at its present size, so that
    // showing it later only paints. Under the skin's style sheet that first
    // polish and layout are most of what a page made when it is needed
    // keeps the trainee waiting.
    static void layOutAhead(QWidget *page);
    // "M:SS" of a duration in milliseconds.
    static QString formatTime(int ms);

    // Stores one result of the current course for the current user, then
    // reloads the history. Nothing is stored without a logged-in user or a
    // course. Public: the level test's answer sheet hands its score here.
    virtual void recordTrainHistory(const QString &score);

    // This window's run is in progress.
    bool running = false;
    // close2() is closing the window: the close asks nothing.
    bool closing = false;

public slots:
    virtual void hideEdgeColumn();
    virtual void showEdgeColumn();
    void close2();
    void next();
    void previous();
    bool start();
    virtual bool pause();
    void timerRemainTimeout();
    void clickBriefButton(int btnIndex);
    virtual void timerMainTimeout() = 0;
    virtual void timerEyeJumpTimeout() = 0;
    virtual void timerEyeStopTimeout() = 0;
    void handlerTrainSoundCheckbox(bool checked);
    void handlerFingerSoundCheckbox(bool checked);
    // Covers the first screen's available area.
    void resizeToScreen();
    void handlerFontsizeChanged(int index);
    void handlerSelfArticleCheckbox(bool checked);
    virtual bool manualChangedSelfArticleCombIndex(int index);
    void handlerBackgroundMusicCheckbox(bool checked);
    void fillSelfArticleCombo();
    virtual void timerEliminatePronunciationTimeOut();

protected:
    // The exercise's last word before close2() closes the window.
    virtual void beforeClose() = 0;
    // Begins the drill of the current course.
    virtual void startTrain() = 0;
    // Clears the drill area; called after the drill timers were stopped.
    virtual void stopTrain() = 0;
    // With the prompt-sound option ticked: stops the rhythm clap and plays
    // the prompt tick.
    virtual void playPromptSound();
    // Enables previous and next by the position, shows the course's
    // description and reloads the history. Overrides call it first.
    virtual void selectCourse(int index);
    virtual void loadTrainHistory();
    // A window that refuses the start shows its own message and returns
    // false; the frame then runs the stop sequence.
    virtual bool canStart();
    // Runs at the end of every stop sequence, before any record.
    virtual void afterStop();

    void initCourses(const QString &courseName);
    // Appends to the left column the note of the basic supporting drills
    // (they count for nothing and change no level) and returns it.
    TextLabel *addSupportDrillNote();
    // Switches between the idle look and the running look. The running look
    // is laid out at once.
    void setTrainingState(bool runningLook);
    // In the idle look, the size the central area will have once a run
    // starts: it takes the centre's place, where the description and the
    // history stand. For work a drill can do ahead of its first question.
    QSize centralAreaSizeWhenRunning() const;

    // The stop sequence.
    void stopRun();
    // The end of a finished run: the stop sequence, then the record.
    void finishRun(const QString &score);
    // Waits ms on the installed clock, processing events. False when this
    // window was closed meanwhile; its deletion waits until the handler
    // has returned (HandlerWait).
    bool waitProcessingEvents(int ms);
    // As waitProcessingEvents, and false also when the run that was going
    // on at the call has stopped or another run has begun.
    bool waitInRun(int ms);

    // Starts loading the article for the current option: the own list's
    // current entry when "使用自选文章训练" is ticked, else a random pick.
    void loadArticle();
    // Starts loading the article after the current one: with the own-article
    // option shown and ticked, the list's next entry (the first after the
    // last); else a random pick.
    void requestNextArticle();
    // Waits for the pending load and hands its article over: it becomes
    // currentArticle (owned by the window until the next take), its text
    // currentArticleText, textPosition 0, and needNextArticle is set again;
    // an own article in hand is dropped unread. With nothing loading, a load
    // for the current option is started first. Null when there is no
    // article; the caller then stops with stopForMissingMaterial().
    Article *takeLoadedArticle();
    // The step of the text drills when their text runs out. The text
    // becomes the next article's (without its "\r\n" line breaks). With the
    // own-article option in use: the own article just read to its end is
    // counted as read and the list moves on; the current entry's article
    // comes into hand (selfArticles) and is read from its bookmark; own
    // articles with nothing left from there are counted as read and passed
    // over, once round the list at most. Otherwise the loaded article is
    // read from its start and counted as read at once. False when no
    // article came: the caller then stops with stopForMissingMaterial().
    bool takeNextArticle();
    // After a stop of a text drill reading an own article: an article left
    // part-read keeps the place as its bookmark and as the user's current
    // own article; one read to the end counts as read, its text is emptied
    // and the list moves on. Both records are saved. Nothing without an own
    // article in hand.
    void keepSelfArticleProgress();
    // Stops the run without a record and tells the trainee that no article
    // is available.
    void stopForMissingMaterial();
    // Shows the own-article list at selfArticles' current entry as the
    // program's change, not the trainee's choice; that entry becomes
    // selfArticleIndex.
    void followSelfArticleEntry();
    // The own article in hand (owned by selfArticles), or null.
    Article *currentSelfArticle() const;
    // The own-article option is shown (by the exercise) and ticked.
    bool selfArticleInUse() const;
    // Shows or hides the own-article option. Its list shows with it only
    // while it holds an article: an empty, greyed list tells the trainee
    // nothing, and ticking the option explains and opens the manager.
    void showSelfArticleChoice(bool shown);
    // fillSelfArticleCombo has run: the list holds the own articles and
    // passes the trainee's choices on.
    bool selfArticleListFilled() const;

    bool isEdgeColumnCollapsed() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    const int columnWidth = 150;
    const bool useArticles;

    // Left column.
    QVBoxLayout *leftColumn;
    TextLabel *titleLabel;
    QWidget *courseButtonArea;
    QVBoxLayout *courseButtonLayout;
    QLCDNumber *remainDisplay;

    // Centre.
    QGroupBox *descriptionBox;
    LocalWebView *descriptionView;
    QGroupBox *historyBox;
    QTableWidget *historyTable;
    // Fills the table with the rows in view.
    HistoryTablePages *historyPages;
    QWidget *centralArea;

    // Right column; exercises insert their own buttons into rightColumn at
    // index 3 (above "播放背景音乐").
    QWidget *rightColumnWidget;
    ImageLabel *logo;
    PushButton2 *hideArrow;
    PushButton2 *showArrow;
    QWidget *settingsWidget;
    QVBoxLayout *rightColumn;
    CheckBox *selfArticleOption;
    QComboBox *selfArticleList;
    CheckBox *musicOption;
    CheckBox *promptSoundOption;
    CheckBox *rhythmSoundOption;
    QComboBox *fontSizeChoice;
    QSpinBox *lineCountSpin;
    QSpinBox *charsPerLineSpin;
    PushButton3 *previousButton;
    PushButton3 *nextButton;
    PushButton3 *startButton;
    PushButton3 *pauseButton;
    PushButton3 *closeButton;

    // The run.
    int sessionLength;
    int eyeJumpTime = 0;
    int eyeStopTime = 0;
    QTimer *mainTimer;
    QTimer *eyeJumpTimer;
    QTimer *eyeStopTimer;
    QTimer *remainTimer;
    Timer1 *rhythmTimer;
    const QString historyTitleFormat;
    const QString promptSoundPath;

    std::unique_ptr<TrainItemService> trainItemService;
    std::unique_ptr<TrainHistoryService> trainHistoryService;
    std::unique_ptr<UserService> userService;
    std::unique_ptr<ArticleService> articleService;

    // Courses.
    QString courseName;
    QList<TrainItem *> courseItems;
    QStringList courseBriefs;
    QList<PushButton4 *> courseButtons;
    int courseIndex = -1;
    QSignalMapper *courseMapper = nullptr;

    // Articles.
    RandomArticleThread *articleThread;
    UpdateArticleReadCountThread *readCountThread;
    bool needNextArticle = true;
    QString currentArticleText;
    int textPosition = 0;
    std::unique_ptr<Article> currentArticle;
    // The way through the own-article list; the list follows its entry.
    std::unique_ptr<SelfArticleProgress> selfArticles;
    const QString materialsUsedUpText;
    int selfArticleIndex = 0;
    bool selfArticleState = false;
    bool selfArticleChangeArmed = true;

private:
    void buildLeftColumn(QWidget *column);
    void buildCentre(QWidget *centre);
    void buildRightColumn(QWidget *column);
    void buildSettings();
    // The right column's width from what it shows, never below the left's.
    void fitRightColumn();
    void saveCurrentUser();
    void appendSelfArticles(const QList<Article *> &articles);
    // The list's entries handed to selfArticles, its current entry with them.
    void passSelfArticleEntries();
    // Waits for the pending load (starting one for the current option when
    // none is pending) and takes its result; needNextArticle is set again.
    std::unique_ptr<Article> waitForLoadedArticle();
    void runSelfArticleManager();
    void layOutNow();
    // Resizes to the current first screen and follows its available area.
    void followFirstScreen();

    QWidget *m_centre = nullptr;
    // Counts the runs started, so a wait can tell that its run is over even
    // when the next one has already begun.
    quint64 m_runSerial = 0;
    // The close was accepted: waits report it, the deletion follows.
    bool m_closed = false;
    bool m_selfListConnected = false;
    bool m_selfArticleChoiceShown = false;
    QMetaObject::Connection m_screenGeometry;
};
