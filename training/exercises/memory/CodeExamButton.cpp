#include "CodeExamButton.h"

#include "PushButton3.h"

#include <QVBoxLayout>

PushButton3 *CodeExamButton::addTo(QVBoxLayout *rightColumn, const PushButton3 *startButton)
{
    // The start button gives the size and the point size, which
    // PushButton3 scales to the screen once more.
    auto *button = new PushButton3(startButton->geometry().size(), QStringLiteral("编码检测"),
                                   startButton->font().pointSize(), QStringLiteral("black"));
    button->setObjectName(QStringLiteral("examButton"));
    rightColumn->insertWidget(3, button);
    button->setEnabled(false);
    return button;
}
