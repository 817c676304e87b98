#pragma once

#include "BaseReadTrainWindow.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include <functional>

class ImageLabel;
class PushButton3;
class QGraphicsEllipseItem;
class QGraphicsScene;
class QGraphicsView;
class QGridLayout;
class TextLabel;

// "消除音读": drills against inner pronunciation, paced by the rhythm
// clap: dots labelled A to D light up one per clap in a fixed order
// (courses 0 to 2), pictures (3) or four coloured words (4) are shown for
// ten seconds each.
class EliminatePronunciationWindow : public BaseReadTrainWindow
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit EliminatePronunciationWindow(QWidget *parent);
    Q_INVOKABLE EliminatePronunciationWindow();

    // Opens the picture download with the given parent; set by the shell.
    // Unset, "更新图片" only says that the download is not available.
    static std::function<void(QWidget *parent)> pictureUpdater;

public slots:
    bool pause() override;
    void timerMainTimeout() override;
    void timerEliminatePronunciationTimeOut() override;
    void timerEyeJumpTimeout() override;
    void timerEyeStopTimeout() override;
    void updateImage();

protected:
    void beforeClose() override;
    void startTrain() override;
    void stopTrain() override;
    void selectCourse(int index) override;
    bool canStart() override;

    void loadWordLists();
    void reloadPictureList();
    QString randomWord(const QStringList &list) const;
    // The picture folder, below the program folder.
    static QString pictureFolder();

    QGraphicsScene *scene;
    QGraphicsView *view;
    QWidget *gridWidget;
    QGridLayout *gridLayout;
    ImageLabel *pictureLabel;
    QList<QGraphicsEllipseItem *> dotItems;
    QVector<int> dotOrder;
    int orderPosition = 0;
    const QStringList letters;
    QStringList pictureList;
    QList<QStringList> wordLists;
    QList<QPointer<TextLabel>> wordLabels;
    PushButton3 *updateImageButton;
    TextLabel *noteLabel;

private:
    void clearDrill();
    void buildDots();
    void showNextPicture();
    void showNextWords();
    bool wordListsUsable() const;
};
