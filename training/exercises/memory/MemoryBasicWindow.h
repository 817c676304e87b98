#pragma once

#include "BaseReadTrainWindow.h"
#include "PictureRecallRound.h"

#include <QList>
#include <QString>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QStringList>

#include <optional>

class DigitCountQuestion;
class ImageLabel;
class PictureButton;
class PushButton3;
class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QHBoxLayout;
class QSignalMapper;
class QVBoxLayout;
class TextLabel;

// The basic memory training ("基础训练"): four short attention drills.
// Courses 0 and 1 (digit order) show a row of five numbers to click in
// order from 1 (course 1: the odd ones) against a clock that runs only from
// a right click on "1" to the next wrong click; the score is the highest
// number reached. Course 2 (digit counting) asks 20 times how often a
// two-digit number occurs in a 5 × 5 grid of digits. Course 3 (picture
// recall) shows a picture for 5 s and asks 20 times to find it among 25.
//
// Each drill builds its page in the frame's central area and waits through
// waitInRun: a run stopped (or replaced) during a wait builds and records
// nothing more.
class MemoryBasicWindow : public BaseReadTrainWindow
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit MemoryBasicWindow(QWidget *parent);
    Q_INVOKABLE MemoryBasicWindow();
    ~MemoryBasicWindow() override;

public slots:
    void timerMainTimeout() override;
    void timerEyeJumpTimeout() override;
    void timerEyeStopTimeout() override;
    void clickCellBtn(QWidget *cell);
    void checkDigitAnwser(QAbstractButton *button, bool checked);
    void clickImageBtn(QWidget *button);

protected:
    void beforeClose() override;
    void startTrain() override;
    void stopTrain() override;
    void loadTrainHistory() override;
    void selectCourse(int index) override;

    QVBoxLayout *contentLayout;
    QGridLayout *gridLayout;
    QWidget *gridWidget;
    int rows = 1;
    int cols = 5;
    int cellSize = 80;
    QList<PushButton3 *> cells;
    int expectedNumber = 1;
    int savedRemaining = 0;
    int historyBest = 0;
    int runBest = 1;
    QHBoxLayout *answerRowLayout;
    QWidget *answerRowWidget;
    const int questionCount = 20;
    int questionIndex = 0;
    int rightAnswers = 0;
    ImageLabel *rightMark = nullptr;
    ImageLabel *wrongMark = nullptr;
    TextLabel *markPlaceholder = nullptr;
    QList<TextLabel *> cellLabels;
    QStringList imageFiles;
    // The pictures decoded so far, by path, for the window's life, made to
    // fit the grid's buttons: a question shows 25 of the 40, and decoding
    // and scaling them was most of its time.
    QHash<QString, QImage> decodedPictures;
    // The grid's pictures of the question on show, once they take answers:
    // empty while the picture to remember is shown alone.
    QList<PictureButton *> imageButtons;

    // The 200 ms after a right click: cell clicks are ignored until the
    // next row is up.
    bool cellPause = false;
    // The counting question on show takes its one answer.
    bool questionOpen = false;

private:
    void construct();
    void createCellGrid();
    void rightCellClick(PushButton3 *cell);
    void wrongCellClick(PushButton3 *cell);
    void startCountRound();
    void createAnswerRow(const DigitCountQuestion &question);
    void loadImageFiles();
    void startImageRound();
    // The picture-recall stage in the grid: the picture to remember with
    // its caption, and the 25 pictures of the grid, hidden. Built once a
    // window (nothing when it stands), when the course is chosen or its first
    // question comes, and again after another drill took it down; every
    // question only gives them other pictures and frames. Building them
    // anew each question, and moving the old ones out, restyled every one
    // of them under the skin's style sheet twice a question.
    void buildPictureStage();
    // While the course is read in a window that has shown no picture yet:
    // draws the first question and decodes its pictures off the GUI thread
    // at the size the drill area will have. A fresh window otherwise decoded
    // and scaled the picture to remember, and read the header of the 24
    // others, between the click on "开始" and the picture on show.
    void prepareFirstQuestion();
    // The question prepareFirstQuestion() drew, or another one when it is
    // gone or its picture to remember no longer decodes: false, with
    // nothing drawn, when the folder has too few pictures left.
    bool drawQuestion(PictureRecallRound *round);
    // A picture of the folder from decodedPictures, decoded here and kept
    // there when it is not in yet.
    QImage decodedPicture(const QString &path);
    // A picture of the grid read only far enough to know it is one: a 1 x 1
    // picture then (the decoded one when at hand), else a null one.
    QImage probedPicture(const QString &path) const;
    // A drawn picture of the grid, once decoded.
    QImage gridPicture(const QString &path);
    // The size the pictures are shown at; another one lets the pictures
    // decoded so far go.
    void showPicturesAt(const QSize &size);
    // Starts decoding, off the GUI thread, those of the pictures not decoded
    // yet; collectDecoded() waits for the end and keeps them.
    void decodeAhead(const QStringList &paths);
    void collectDecoded();
    // Takes every widget out of the layout and frees it once unused.
    void discardLayout(QLayout *layout);
    // A fresh signal mapper for the page's cells; the previous one goes.
    QSignalMapper *freshMapper();

    QSignalMapper *m_mapper = nullptr;
    QWidget *m_preview = nullptr;
    TextLabel *m_previewCaption = nullptr;
    PictureButton *m_previewPicture = nullptr;
    QList<PictureButton *> m_pictures;
    QButtonGroup *m_optionGroup = nullptr;
    // The pictures decoded off the GUI thread while the course is read or a
    // question's picture is on show: decoding and scaling a whole grid's
    // worth on the GUI thread held that picture back about four frames.
    QFuture<QHash<QString, QImage>> m_decoding;
    bool m_decodingAhead = false;
    QSize m_shownSize;
    // Drawn by prepareFirstQuestion(); taken by the next first question.
    std::optional<PictureRecallRound> m_firstQuestion;
};
