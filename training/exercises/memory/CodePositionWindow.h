#pragma once

#include "BaseReadTrainWindow.h"
#include "NumberCodeBook.h"

#include <QList>
#include <QString>
#include <QStringList>

class PageLayout;
class PushButton3;
class QLabel;
class QLineEdit;
class TextLabel;

// The code-positioning training ("编码定位训练"): three peg lists to learn
// and test. Course 0 sets the 110 number codes beside the built-in
// reference words, course 1 shows the body-code figure, course 2 sets the
// home codes. The frame's start button opens the course's practice page,
// where every edit is saved at once; "编码检测" then runs the course's exam.
//
// While the trainee practises, the window is not running for the frame
// (stopping or closing asks nothing); an exam makes it running until the
// exam ends or is stopped.
class CodePositionWindow : public BaseReadTrainWindow
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit CodePositionWindow(QWidget *parent);
    Q_INVOKABLE CodePositionWindow();
    ~CodePositionWindow() override;

    // The trainee's number codes by key, in key order, read from the stored
    // list when the window has none yet; the same pairs again after that.
    // The playing-card training reads codes through NumberCodeBook itself.
    QList<NumberCodePair> numberCodePairs();

public slots:
    void timerMainTimeout() override;
    void timerEyeJumpTimeout() override;
    void timerEyeStopTimeout() override;
    void codeExam();
    void updateMyNumberCodes(int editorIndex);
    void updateMyHomeCodes(int editorIndex);
    void setNumberCodeAnwserString(const QString &text);
    void checkMyNumberCode();
    void checkBodyCode(int index);
    void checkHomeCode();
    bool pause() override;

protected:
    void beforeClose() override;
    void startTrain() override;
    void stopTrain() override;
    void loadTrainHistory() override;

    void initNumberCodes();
    void loadHomeCodes();
    void loadBodyParts();
    QLabel *createPictureLabel(const QString &path);

    void showNextNumberQuestion();
    void showBodyCodeTest();
    // Opens the next row of the body test and gives its editor the focus.
    void revealBodyRow(int index);

    // The code lists: reference words, the trainee's number codes (the
    // number exam removes each pair it asks), body parts and home codes.
    QList<QStringList> referenceGroups;
    QList<NumberCodePair> codePairs;
    QStringList bodyParts;
    QStringList myHomeCodes;

    PushButton3 *examButton = nullptr;
    PageLayout *pageLayout = nullptr;
    QList<QLineEdit *> numberEditors;
    QList<TextLabel *> referenceLabels;
    QList<QLineEdit *> homeEditors;
    PushButton3 *confirmButton = nullptr;

    // The running number-code exam.
    int questionTotal = 0;
    int questionIndex = 0;
    int rightCount = 0;
    int accuracy = 0;
    QString answerText;
    NumberCodePair currentPair;
    // The body test.
    QList<QWidget *> bodyRows;
    QList<QLineEdit *> bodyEditors;

private:
    void construct();
    // Replaces the page in the central area; the lists of the old page's
    // widgets are emptied with it.
    void showPage(QWidget *page, Qt::Alignment alignment = Qt::Alignment());
    void buildNumberPage();
    void buildBodyPage();
    void buildHomePage();
    // Scores a fill-in test (body or home codes): records the result,
    // lists the wrong positions, then ends the run.
    void scoreFillIn(const QStringList &expected, const QList<QLineEdit *> &editors);
    // A message box whose text is shown as plain text (codes are the
    // trainee's words). Returns the chosen button's index.
    int showBox(int icon, const QString &title, const QString &text, const QStringList &buttons = QStringList(),
                int defaultButton = 0);
    void saveCurrentUser();

    NumberCodeBook m_numberBook;
};
