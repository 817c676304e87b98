#pragma once

#include "BaseReadTrainWindow.h"
#include "CardCodeTable.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class ImageLabel;
class PageLayout;
class PushButton3;
class QLineEdit;
class QScrollArea;
class QTimer;
class TextLabel;
class ToolButton2;

// The playing-card training ("扑克牌训练"). Course 0 shows every card with
// its code (number cards with the trainee's number code, read only; face
// cards with their person, edited and saved at once) and runs the card code
// exam: 52 questions, alternately card to code (typed) and code to card
// (chosen with the card picker). Courses 1 to 4 deal 12, 24, 36 or 52 cards,
// turned two at a time beside their pegs (body parts and home codes), then
// recalled place by place with the card picker and scored.
//
// The frame sees a run only where stopping would lose an answer: during the
// code exam and the recall. The overview, the turning page and a scored
// grid stop without a question; a scored grid stays until "继续测试" deals
// again or the trainee stops.
class PokeTrainingWindow : public BaseReadTrainWindow
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit PokeTrainingWindow(QWidget *parent);
    Q_INVOKABLE PokeTrainingWindow();
    ~PokeTrainingWindow() override;

    // The number of cards a course deals.
    static int dealSize(int course);

public slots:
    void timerMainTimeout() override;
    void timerEyeJumpTimeout() override;
    void timerEyeStopTimeout() override;
    void updateHumanCodes(int editorIndex);
    void codeExam();
    void setAnwserString(const QString &text);
    void checkCodeTheoryAnwser(const QString &string);
    void checkCodeTheoryAnwser();
    void pickNextPoke();
    void showRetellWidget();
    void selectPoke(int index);
    void updatePoke(const QString &imageName);
    void checkSelectedPokeAnwser();
    void showPickPokeWidget();
    bool pause() override;

protected:
    void beforeClose() override;
    void startTrain() override;
    void stopTrain() override;
    bool canStart() override;

    void buildCardCodes();
    void showNextExamQuestion();

    const QString recordSeparator;
    PageLayout *pageLayout = nullptr;
    PushButton3 *examButton = nullptr;
    // faceCodes, suitCodeTable and cardPool.
    CardCodeTable cardCodes;
    QList<QLineEdit *> faceCodeEditors;
    QStringList bodyParts;
    QStringList myHomeCodes;

    // The drill.
    QStringList drawnCards;
    int turnedCount = 0;
    QPointer<ImageLabel> leftCardLabel;
    QPointer<ImageLabel> rightCardLabel;
    QPointer<TextLabel> bodyHintLabel;
    QPointer<TextLabel> homeHintLabel;
    QPointer<PushButton3> turnButton;
    QPointer<PushButton3> recallButton;
    QList<ToolButton2 *> recallCells;
    QList<TextLabel *> groupLabels;
    int selectedCell = -1;
    QPointer<PushButton3> submitButton;
    QPointer<PushButton3> continueButton;
    QPointer<TextLabel> resultLabel;

    // The code exam.
    int questionTotal = 0;
    int questionIndex = 0;
    int rightCount = 0;
    int accuracy = 0;
    QString answerText;
    QString examCardName;
    QString examCodeWord;

private:
    // The turning page, built at the first deal and kept hidden between
    // deals, as the recall page is.
    struct TurnPage
    {
        QPointer<QScrollArea> area;
        ImageLabel *left = nullptr;
        ImageLabel *right = nullptr;
        PushButton3 *turn = nullptr;
        PushButton3 *recall = nullptr;
        TextLabel *bodyHint = nullptr;
        TextLabel *homeHint = nullptr;
    };
    // The recall page of the last deal size recalled, kept hidden between
    // deals: under the skin's style sheet building and styling its 80
    // widgets costs the trainee more than a frame, and "继续测试" deals the
    // same size again.
    struct RecallGrid
    {
        QPointer<QScrollArea> area;
        QList<ToolButton2 *> cells;
        QList<TextLabel *> labels;
        PushButton3 *submit = nullptr;
        PushButton3 *again = nullptr;
        TextLabel *result = nullptr;
        // The places it is made for, and whether it is whole: made ahead,
        // it is filled a few groups a step.
        int cards = 0;
        bool whole = false;
    };

    void construct();
    void buildTurnPage();
    // The whole recall page at once, in its place.
    void buildRecallGrid(int cards);
    // The steps of making it: the empty page (`ahead`: hidden beside the
    // turning page, not in its place), its groups of places up to `upTo`
    // places, and the sentence and buttons below them (`ahead`: then laid
    // out at the turning page's size).
    void startRecallGrid(int cards, bool ahead);
    void addRecallGroups(int upTo);
    void finishRecallGrid(bool ahead);
    // While the trainee turns the cards of a deal: the recall page for as
    // many cards, when none is kept. Made when it was needed, the first
    // grid of a window, of a process most of all, kept the trainee waiting
    // for several frames after "回忆牌面"; made ahead in one step, it held
    // the turning page still for more than a frame. So one step of it a
    // turn of the event loop: the empty page, a third of the groups at a
    // time, the rest and the layout.
    void prepareRecallGrid();
    // Back to blank places, plain group names, no sentence.
    void resetRecallGrid();
    // How a place looks: unmarked, blank or chosen; selected while its
    // picker is open or until another place is clicked; right or wrong once
    // scored.
    enum class CellMark { None, Selected, Right, Wrong };
    static void markCell(ToolButton2 *cell, CellMark mark);
    // Replaces the page in the central area; the lists of the old page's
    // widgets are emptied with it.
    void showPage(QWidget *page, Qt::Alignment alignment = Qt::Alignment());
    void buildCodeTheoryPage();
    void saveCurrentUser();
    // A line of a hint or group label: the peg in full-width parentheses,
    // then the two code words, every value escaped.
    static QString pegLine(const QString &peg, const QString &wordA, const QString &wordB);

    TurnPage keptTurn;
    RecallGrid keptGrid;
    // Runs prepareRecallGrid() once a deal's turning page is on show: one
    // timer, restarted at each deal, so that deals never queue up calls.
    QTimer *gridAheadTimer = nullptr;
};
