/*
 * Specialises the horizontal/vertical reading window for the combat course. startTrain sets the
 * direction and glance size from the speed table. canStart may warn when reading material is used
 * up. checkTrainTimeOver ends a run only after the timer has stopped and the page is done.
 * handleArticleEnd loads the next article behind a waiting window.
 */
#include "ReadCombatWindow.h"

#include "AppConst.h"
#include "ArticleService.h"
#include "CheckBox.h"
#include "Prompter.h"
#include "SpeedLevelTable.h"
#include "SpeedLevels.h"
#include "TextContentBrowser.h"
#include "TextLabel.h"
#include "TrainScoreText.h"
#include "User.h"
#include "WaitingWindow.h"

#include <QComboBox>
#include <QDebug>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>

ReadCombatWindow::ReadCombatWindow(QWidget *parent)
    : HoriVertReadBaseWindow(parent, false, true)
{
    titleLabel->setText(tr("read combat course"));
    initCourses(QStringLiteral("速读实战"));
    showSelfArticleChoice(true);
}

ReadCombatWindow::ReadCombatWindow()
    : ReadCombatWindow(nullptr)
{
}

int ReadCombatWindow::glanceLevel(int userLevel, int course)
{
    // Example: level 0 in course 2 is bounded to 1 and then raised to 2; a level above
    // speedLevelCount in course 3 stays at speedLevelCount.
    const int level = qBound(1, userLevel, speedLevelCount);
    const bool speedUp = course == 2 || course == 3;
    return speedUp ? qMin(level + 1, speedLevelCount) : level;
}

void ReadCombatWindow::startTrain()
{
    horizontal = courseIndex == 0 || courseIndex == 2;
    const User *user = AppConst::currentUser;
    if (const SpeedLevelTable *record = speedLevelRecord(glanceLevel(user ? user->level() : 1, courseIndex))) {
        charsPerLineSpin->setValue(record->charsPerLine());
        lineCountSpin->setValue(record->lineCount());
    }
    HoriVertReadBaseWindow::startTrain();
}

bool ReadCombatWindow::canStart()
{
    // A self-chosen article, no signed-in user, or reading material still left means no warning.
    // When the category is used up, only the first button (yes) starts the run.
    if (selfArticleOption->isChecked())
        return true;
    User *user = AppConst::currentUser;
    if (!user || !articleService->isCategoryUsedUp(user, QStringLiteral("阅读类")))
        return true;
    const int answer = Prompter::ask(this, Prompter::Question, QStringLiteral("温馨提示"),
                                     materialsUsedUpText
                                         + QStringLiteral("\n您还可以自行添加文章做为训练材料进行训练。\n\n继续本项目的训练吗？"),
                                     {Prompter::yesText, Prompter::noText}, 1);
    return answer == 0;
}

bool ReadCombatWindow::checkTrainTimeOver()
{
    if (mainTimer->isActive())
        return false;
    // After the timer stops, the run goes on until the read cursor reaches the guard cursor or the
    // page fills. The recorded minutes are sessionLength in milliseconds turned to minutes, so
    // 600000 gives 10.
    if (readCursor.position() >= guardCursor.position() || pageFull()) {
        finishRun(TrainScoreText::minutes(AppConst::sessionLength / 60000));
        return true;
    }
    return false;
}

bool ReadCombatWindow::handleArticleEnd()
{
    centralArea->hide();
    // QPointer turns null if the waiting window is deleted during the wait, so closeWaiting closes
    // it only while it still exists. Every path that leaves without showing a new text returns
    // true.
    QPointer<WaitingWindow> waiting = new WaitingWindow(QStringLiteral("温馨提示"),
                                                        QStringLiteral("正在载入训练文章……"), this, false);
    waiting->show();
    const auto closeWaiting = [&waiting] {
        if (waiting)
            waiting->close();
    };
    if (!waitInRun(100)) {
        closeWaiting();
        return true;
    }
    const QString text = loadArticleText();
    if (text.isEmpty()) {
        closeWaiting();
        stopForMissingMaterial();
        return true;
    }
    showNewText(text);
    qDebug() << "取下一篇文章，阅读区：" << readingArea->toPlainText().size();
    closeWaiting();
    centralArea->show();
    return false;
}
