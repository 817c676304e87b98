#include "ArticleQuestionWidget.h"

#include "ImageLabel.h"
#include "QuestionCheckBox.h"
#include "QuestionRadioButton.h"
#include "RandomSource.h"
#include "SharedPictures.h"
#include "TextLabel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

namespace {

const char rightProperty[] = "rightAnwser";

ImageLabel *createMark(const QString &path, const QString &name, QWidget *parent)
{
    // Two marks for every question of a sheet: one decode of each.
    auto *mark = new ImageLabel(parent);
    mark->setPixmap(SharedPictures::pixmap(path));
    mark->setObjectName(name);
    mark->setScaledContents(true);
    mark->setFixedSize(20, 14);
    mark->hide();
    return mark;
}

// A button text shows "&" as a shortcut mark unless it is doubled; an
// option is text from the article or the server and shows as it is.
QString buttonText(QString option)
{
    return option.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

ArticleQuestionWidget::ArticleQuestionWidget(const QuestionItem &item, QWidget *parent, Order order)
    : QWidget(parent)
    , id(item.id)
    , type(item.type)
    , title(item.title)
    , options(item.options)
{
    // Both marks share one slot that is there before the verdict: a mark
    // that took its place only then would push the title to the right,
    // rewrap it, and move every option below under the trainee's pointer.
    auto *markSlot = new QWidget(this);
    markSlot->setObjectName(QStringLiteral("markSlot"));
    rightMark = createMark(QStringLiteral(":/sdxl/gou"), QStringLiteral("rightMark"), markSlot);
    wrongMark = createMark(QStringLiteral(":/sdxl/cha"), QStringLiteral("wrongMark"), markSlot);
    markSlot->setFixedSize(rightMark->size());

    auto *layout = new QVBoxLayout;

    // Without a title the marks still get their row, so the verdict shows.
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(markSlot, 0, Qt::AlignLeft);
    if (!title.trimmed().isEmpty()) {
        auto *titleLabel = new TextLabel(title, 11, QStringLiteral("#000000"), 75, this);
        titleLabel->setObjectName(QStringLiteral("titleLabel"));
        titleLabel->setTextFormat(Qt::PlainText);
        titleLabel->setWordWrap(true);
        // A long title wraps; an alignment here would hold the label to its
        // one-line width and cut the wrapped lines off.
        titleRow->addWidget(titleLabel, 1);
    }
    titleRow->addStretch();
    layout->addLayout(titleRow);

    optionGroup = new QButtonGroup(this);
    optionGroup->setObjectName(QStringLiteral("optionGroup"));
    for (int i = 0; i < options.size(); ++i) {
        QAbstractButton *button = nullptr;
        if (type < 2) {
            button = new QuestionRadioButton(buttonText(options.at(i)), this);
            optionGroup->addButton(button);
        } else {
            button = new QuestionCheckBox(buttonText(options.at(i)), this);
        }
        button->setObjectName(QStringLiteral("option%1").arg(i));
        button->setProperty(rightProperty, type == 0 ? i == 0 : i < type);
        buttons.append(button);
    }
    connect(optionGroup, QOverload<QAbstractButton *, bool>::of(&QButtonGroup::buttonToggled), this,
            &ArticleQuestionWidget::checkRadioAnwser);

    // n swaps of two positions each; a position may come up twice, so every
    // order, the record's own included, can come out.
    const int n = order == Shuffled ? buttons.size() : 0;
    for (int i = 0; i < n; ++i) {
        const int a = RandomSource::pickIndex(n);
        const int b = RandomSource::pickIndex(n);
        buttons.swapItemsAt(a, b);
    }
    for (QAbstractButton *button : qAsConst(buttons))
        layout->addWidget(button, 0, Qt::AlignLeft);

    if (type >= 2) {
        confirmButton = new QPushButton(QStringLiteral(" 确认本题答案 "), this);
        confirmButton->setObjectName(QStringLiteral("confirmButton"));
        confirmButton->setStyleSheet(QStringLiteral("border:1px solid black;color:blue;background-color:#CCCCCC;"));
        layout->addWidget(confirmButton, 0, Qt::AlignLeft);
        connect(confirmButton, &QPushButton::clicked, this, &ArticleQuestionWidget::checkChkAnwser);
        // The button goes once pressed; its place stays, so the questions
        // below do not move up under the trainee's next click.
        QSizePolicy policy = confirmButton->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        confirmButton->setSizePolicy(policy);
    }

    setLayout(layout);
}

bool ArticleQuestionWidget::isRightOption(const QAbstractButton *button)
{
    return button->property(rightProperty).toBool();
}

void ArticleQuestionWidget::markOption(QAbstractButton *button)
{
    if (auto *radio = qobject_cast<QuestionRadioButton *>(button))
        radio->locked = true;
    else if (auto *box = qobject_cast<QuestionCheckBox *>(button))
        box->locked = true;
    button->setStyleSheet(isRightOption(button) ? QStringLiteral("color:#0000FF") : QStringLiteral("color:gray;"));
}

void ArticleQuestionWidget::checkRadioAnwser(QAbstractButton *button, bool checked)
{
    // No radio button is checked before the first choice, so the first
    // toggle is that choice, whatever its direction.
    Q_UNUSED(checked)
    if (answered)
        return;
    const QList<QAbstractButton *> groupButtons = optionGroup->buttons();
    for (QAbstractButton *option : groupButtons)
        markOption(option);
    answered = true;
    announce(isRightOption(button));
}

void ArticleQuestionWidget::checkChkAnwser()
{
    if (answered)
        return;
    confirmButton->hide();
    bool right = true;
    for (QAbstractButton *button : qAsConst(buttons)) {
        markOption(button);
        if (right && isRightOption(button) != button->isChecked())
            right = false;
    }
    answered = true;
    announce(right);
}

void ArticleQuestionWidget::announce(bool right)
{
    (right ? rightMark : wrongMark)->show();
    // The owner may open a message box or rebuild its page on either
    // signal; the second one is only sent while this widget still exists.
    QPointer<ArticleQuestionWidget> self(this);
    if (right)
        emit anwserIsRight();
    if (self)
        emit finishAnwser();
}
