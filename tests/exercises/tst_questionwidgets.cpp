/*
 * Qt Test cases that build ArticleQuestionWidget from QuestionItem records and check how it marks
 * right options, picks radio buttons or check boxes by question type, judges an answer once, emits
 * its two signals and then locks every option. Each test function runs between init, which fixes
 * RandomSource so options keep record order, and cleanup, which releases it; shuffle sets its own
 * sequence. The static helpers find buttons by text, collect the texts flagged right, and log
 * signal names in emission order. The layout tests put widgets on a page and compare geometry
 * before and after a verdict.
 */
#include "ArticleQuestionWidget.h"
#include "QuestionCheckBox.h"
#include "Question.h"
#include "QuestionItem.h"
#include "QuestionRadioButton.h"
#include "RandomSource.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

// The question widget of the level-test answer sheet: which options are
// right, the single verdict, its two signals and the lock that follows.
class TestQuestionWidgets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fromQuestion_data();
    void fromQuestion();
    void rightOptions_data();
    void rightOptions();
    void radioAnswer_data();
    void radioAnswer();
    void radioLockedAfterVerdict();
    void checkBoxAnswer_data();
    void checkBoxAnswer();
    void checkBoxLockedAfterVerdict();
    void shuffle_data();
    void shuffle();
    void titleIsPlainText();
    void longTitleWraps();
    void nothingMovesAtVerdict_data();
    void nothingMovesAtVerdict();
    void emptyTitleKeepsTheMarks();
    void ampersandInOption();

private:
    // Records the widget's signals by name, in the order they come.
    static QStringList *record(ArticleQuestionWidget *widget);
    // Returns the first option button whose shown text equals text exactly, or nullptr when no
    // button matches.
    static QAbstractButton *optionWithText(ArticleQuestionWidget *widget, const QString &text);
    // Sorting makes the result independent of display order. QString sorts by UTF-16 code unit, so
    // 丁 (U+4E01), 丙 (U+4E19), 乙 (U+4E59), 甲 (U+7532) is the ascending order the expected lists
    // use.
    static QStringList rightTexts(ArticleQuestionWidget *widget);

};

// A fixed sequence of only zeros picks position 0 for every swap, so no swap changes anything and
// tests can rely on record order.
void TestQuestionWidgets::init()
{
    // No swap at all: the display order is the record order.
    RandomSource::fix({0});
}

void TestQuestionWidgets::cleanup()
{
    // Runs after every test function, so the sequence fixed by init or by shuffle does not carry
    // into the next test.
    RandomSource::release();
}

QAbstractButton *TestQuestionWidgets::optionWithText(ArticleQuestionWidget *widget, const QString &text)
{
    for (QAbstractButton *button : widget->optionButtons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

QStringList TestQuestionWidgets::rightTexts(ArticleQuestionWidget *widget)
{
    QStringList texts;
    for (QAbstractButton *button : widget->optionButtons()) {
        if (button->property("rightAnwser").toBool())
            texts << button->text();
    }
    texts.sort();
    return texts;
}

namespace {

// Builds the record every widget test starts from. Only type, options and title vary; id stays 7.
QuestionItem item(int type, const QStringList &options, const QString &title = QStringLiteral("1、哪一个对？"))
{
    QuestionItem question;
    question.id = 7;
    question.type = type;
    question.title = title;
    question.options = options;
    return question;
}

const QStringList fourOptions{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")};

} // namespace

// Each row lists the four stored option strings and the options list expected from
// QuestionItem::fromQuestion.
void TestQuestionWidgets::fromQuestion_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("options");

    const QString a = QStringLiteral("甲"), b = QStringLiteral("乙"), c = QStringLiteral("丙"), d = QStringLiteral("丁");
    QTest::newRow("four options") << QStringList{a, b, c, d} << QStringList{a, b, c, d};
    // An empty third option ends the list after two entries, and the fourth is dropped even though
    // it is set.
    QTest::newRow("no third option") << QStringList{a, b, QString(), d} << QStringList{a, b};
    // An empty fourth option alone keeps all four entries, the empty string included.
    QTest::newRow("third without fourth") << QStringList{a, b, c, QString()} << QStringList{a, b, c, QString()};
}

void TestQuestionWidgets::fromQuestion()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, options);

    Question question;
    question.setId(12);
    question.setType(2);
    question.setTitle(QStringLiteral("哪些对？"));
    question.setOption1(stored.at(0));
    question.setOption2(stored.at(1));
    question.setOption3(stored.at(2));
    question.setOption4(stored.at(3));
    const QuestionItem item = QuestionItem::fromQuestion(question);
    QCOMPARE(item.id, 12);
    QCOMPARE(item.type, 2);
    QCOMPARE(item.title, QStringLiteral("哪些对？"));
    QCOMPARE(item.options, options);
}

// The rows expect the first type options in record order to be right. Type 0 behaves as 1, type 1
// gives radio buttons, type 2 and above give check boxes with a confirm button, and a type above
// the option count marks every option right.
void TestQuestionWidgets::rightOptions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("checkBoxes");
    QTest::addColumn<QStringList>("right");

    QTest::newRow("type 0 counts as 1") << 0 << fourOptions << false << QStringList{QStringLiteral("甲")};
    QTest::newRow("type 1") << 1 << fourOptions << false << QStringList{QStringLiteral("甲")};
    QTest::newRow("type 1, two options") << 1 << QStringList(fourOptions.mid(0, 2)) << false << QStringList{QStringLiteral("甲")};
    QTest::newRow("type 2") << 2 << fourOptions << true << QStringList{QStringLiteral("乙"), QStringLiteral("甲")};
    QTest::newRow("type above the option count")
        << 6 << fourOptions << true
        << QStringList{QStringLiteral("丁"), QStringLiteral("丙"), QStringLiteral("乙"), QStringLiteral("甲")};
    QTest::newRow("no options") << 1 << QStringList() << false << QStringList();
}

void TestQuestionWidgets::rightOptions()
{
    QFETCH(int, type);
    QFETCH(QStringList, options);
    QFETCH(bool, checkBoxes);
    QFETCH(QStringList, right);

    // init has fixed a sequence with no swaps, so record order and display order are the same.
    ArticleQuestionWidget widget(item(type, options));
    QCOMPARE(widget.optionButtons().size(), options.size());
    for (QAbstractButton *button : widget.optionButtons()) {
        if (checkBoxes)
            QVERIFY(qobject_cast<QuestionCheckBox *>(button));
        else
            QVERIFY(qobject_cast<QuestionRadioButton *>(button));
    }
    QCOMPARE(rightTexts(&widget), right);
    // Only the check-box form has a confirm button.
    QCOMPARE(widget.findChild<QPushButton *>(QStringLiteral("confirmButton")) != nullptr, checkBoxes);
    QVERIFY(widget.findChild<QLabel *>(QStringLiteral("rightMark"))->isHidden());
    QVERIFY(widget.findChild<QLabel *>(QStringLiteral("wrongMark"))->isHidden());
}

// The list lives on the heap because the lambdas outlive this call. Using the widget as context
// stops the appends when the widget goes, and the destroyed handler then frees the list.
QStringList *TestQuestionWidgets::record(ArticleQuestionWidget *widget)
{
    auto *names = new QStringList;
    connect(widget, &ArticleQuestionWidget::anwserIsRight, widget, [names] { names->append(QStringLiteral("right")); });
    connect(widget, &ArticleQuestionWidget::finishAnwser, widget, [names] { names->append(QStringLiteral("finish")); });
    connect(widget, &QObject::destroyed, [names] { delete names; });
    return names;
}

// A radio question is judged on the click itself. A right choice emits anwserIsRight before
// finishAnwser, and a wrong one emits only finishAnwser.
void TestQuestionWidgets::radioAnswer_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("emitted");

    QTest::newRow("right choice") << QStringLiteral("甲") << QStringList{QStringLiteral("right"), QStringLiteral("finish")};
    QTest::newRow("wrong choice") << QStringLiteral("丙") << QStringList{QStringLiteral("finish")};
}

void TestQuestionWidgets::radioAnswer()
{
    QFETCH(QString, choice);
    QFETCH(QStringList, emitted);

    ArticleQuestionWidget widget(item(1, fourOptions));
    QStringList *names = record(&widget);
    // The widget has to be shown and exposed before simulated mouse clicks reach its buttons.
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    QAbstractButton *chosen = optionWithText(&widget, choice);
    QTest::mouseClick(chosen, Qt::LeftButton);

    QCOMPARE(*names, emitted);
    QVERIFY(widget.isAnswered());
    QVERIFY(chosen->isChecked());
    const bool right = emitted.contains(QStringLiteral("right"));
    QCOMPARE(widget.findChild<QLabel *>(QStringLiteral("rightMark"))->isVisible(), right);
    QCOMPARE(widget.findChild<QLabel *>(QStringLiteral("wrongMark"))->isVisible(), !right);
    for (QAbstractButton *button : widget.optionButtons()) {
        const bool rightOption = button->text() == QStringLiteral("甲");
        // Colours follow the right option, not the choice: with a wrong choice the chosen button
        // turns gray too, and 甲 stays blue.
        QCOMPARE(button->styleSheet(), rightOption ? QStringLiteral("color:#0000FF") : QStringLiteral("color:gray;"));
        // static_cast relies on type 1 producing QuestionRadioButton, which rightOptions checks.
        QVERIFY(static_cast<QuestionRadioButton *>(button)->locked);
    }
}

// Picks a wrong option first, so the right mark would be the visible sign if a later input were
// judged again.
void TestQuestionWidgets::radioLockedAfterVerdict()
{
    ArticleQuestionWidget widget(item(1, fourOptions));
    QStringList *names = record(&widget);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    QAbstractButton *wrong = optionWithText(&widget, QStringLiteral("乙"));
    QTest::mouseClick(wrong, Qt::LeftButton);
    // After the first click the verdict has been given, and only finishAnwser was emitted.
    QCOMPARE(*names, QStringList{QStringLiteral("finish")});

    // Neither a click nor the keys move the choice once it is judged.
    QAbstractButton *right = optionWithText(&widget, QStringLiteral("甲"));
    QTest::mouseClick(right, Qt::LeftButton);
    right->setFocus();
    QTest::keyClick(right, Qt::Key_Space);
    wrong->setFocus();
    QTest::keyClick(wrong, Qt::Key_Down);
    QTest::keyClick(wrong, Qt::Key_Up);
    // Only the first, wrong choice stays checked after all of those inputs.
    for (QAbstractButton *button : widget.optionButtons())
        QCOMPARE(button->isChecked(), button == wrong);
    QCOMPARE(*names, QStringList{QStringLiteral("finish")});
    QVERIFY(widget.findChild<QLabel *>(QStringLiteral("rightMark"))->isHidden());
}

// The rows expect a check-box answer to be right only when the ticked set equals the right set
// exactly. A missing or an extra tick makes it wrong, and with no options both sets are empty, so
// confirming counts as right.
void TestQuestionWidgets::checkBoxAnswer_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<bool>("right");

    const QString a = QStringLiteral("甲"), b = QStringLiteral("乙"), c = QStringLiteral("丙"), d = QStringLiteral("丁");
    QTest::newRow("both right ones") << 2 << fourOptions << QStringList{a, b} << true;
    QTest::newRow("one right one missing") << 2 << fourOptions << QStringList{a} << false;
    QTest::newRow("right ones and a wrong one") << 2 << fourOptions << QStringList{a, b, d} << false;
    QTest::newRow("only wrong ones") << 2 << fourOptions << QStringList{c, d} << false;
    QTest::newRow("no box ticked") << 2 << fourOptions << QStringList() << false;
    QTest::newRow("type 3, two options, both ticked") << 3 << QStringList(fourOptions.mid(0, 2)) << QStringList{a, b} << true;
    // Type 9 with four options makes all four right, so all four have to be ticked.
    QTest::newRow("type above the count, all ticked") << 9 << fourOptions << fourOptions << true;
    QTest::newRow("type above the count, one left") << 9 << fourOptions << QStringList{a, b, c} << false;
    QTest::newRow("no options") << 2 << QStringList() << QStringList() << true;
}

void TestQuestionWidgets::checkBoxAnswer()
{
    QFETCH(int, type);
    QFETCH(QStringList, options);
    QFETCH(QStringList, ticked);
    QFETCH(bool, right);

    ArticleQuestionWidget widget(item(type, options));
    QStringList *names = record(&widget);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    for (const QString &text : qAsConst(ticked))
        QTest::mouseClick(optionWithText(&widget, text), Qt::LeftButton);
    // Ticking judges nothing; only the confirm button does.
    QVERIFY(names->isEmpty());
    QVERIFY(!widget.isAnswered());

    auto *confirm = widget.findChild<QPushButton *>(QStringLiteral("confirmButton"));
    QVERIFY(confirm->isVisible());
    QTest::mouseClick(confirm, Qt::LeftButton);

    const QStringList expected = right ? QStringList{QStringLiteral("right"), QStringLiteral("finish")}
                                       : QStringList{QStringLiteral("finish")};
    QCOMPARE(*names, expected);
    // The confirm button hides at the verdict, and the ticks stay as they were given.
    QVERIFY(confirm->isHidden());
    QCOMPARE(widget.findChild<QLabel *>(QStringLiteral("rightMark"))->isVisible(), right);
    QCOMPARE(widget.findChild<QLabel *>(QStringLiteral("wrongMark"))->isVisible(), !right);
    for (QAbstractButton *button : widget.optionButtons()) {
        QCOMPARE(button->isChecked(), ticked.contains(button->text()));
        // Colours come from the rightAnwser property, not from what was ticked.
        QCOMPARE(button->styleSheet(), button->property("rightAnwser").toBool() ? QStringLiteral("color:#0000FF")
                                                                              : QStringLiteral("color:gray;"));
    }
}

// Ticks one of the two right options and confirms, so the verdict is wrong and any change
// afterwards would show.
void TestQuestionWidgets::checkBoxLockedAfterVerdict()
{
    ArticleQuestionWidget widget(item(2, fourOptions));
    QStringList *names = record(&widget);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    QAbstractButton *first = optionWithText(&widget, QStringLiteral("甲"));
    QTest::mouseClick(first, Qt::LeftButton);
    QTest::mouseClick(widget.findChild<QPushButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
    QCOMPARE(*names, QStringList{QStringLiteral("finish")});

    for (QAbstractButton *button : widget.optionButtons()) {
        QTest::mouseClick(button, Qt::LeftButton);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(button->isChecked(), button == first);
        QVERIFY(static_cast<QuestionCheckBox *>(button)->locked);
    }
    // A second confirm, however it comes, judges nothing again.
    QVERIFY(QMetaObject::invokeMethod(&widget, "checkChkAnwser"));
    QCOMPARE(*names, QStringList{QStringLiteral("finish")});
}

// Each row gives the numbers RandomSource hands out and the display order they lead to for the two
// options 对 and 错.
void TestQuestionWidgets::shuffle_data()
{
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QStringList>("order");

    const QString a = QStringLiteral("对"), b = QStringLiteral("错");
    // Two swaps of two picked positions each.
    QTest::newRow("no-op swaps") << QList<int>{0, 0, 1, 1} << QStringList{a, b};
    // Swapping positions 0 and 1 gives 错, 对, and the second swap, of 1 with 1, leaves it as it is.
    QTest::newRow("one swap") << QList<int>{0, 1, 1, 1} << QStringList{b, a};
    QTest::newRow("two swaps") << QList<int>{1, 0, 0, 1} << QStringList{a, b};
    // The expected order fits numbers taken modulo the option count of two: 7 and 4 give 1 and 0,
    // a swap, and 2 and 2 give 0 and 0, no swap.
    QTest::newRow("large numbers") << QList<int>{7, 4, 2, 2} << QStringList{b, a};
}

void TestQuestionWidgets::shuffle()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QStringList, order);

    // Replaces the sequence fixed by init. It has to come before the widget is constructed,
    // because the order is drawn at construction.
    RandomSource::fix(numbers);
    ArticleQuestionWidget widget(item(1, {QStringLiteral("对"), QStringLiteral("错")}));
    QStringList shown;
    for (QAbstractButton *button : widget.optionButtons())
        shown << button->text();
    QCOMPARE(shown, order);
    // The right option is the record's first, wherever it is shown.
    QCOMPARE(rightTexts(&widget), QStringList{QStringLiteral("对")});

    // The layout shows them in the same order.
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // Buttons lower in the vertical layout have a larger y, so the first shown option has to sit
    // above the second.
    QVERIFY(optionWithText(&widget, order.at(0))->y() < optionWithText(&widget, order.at(1))->y());
}

void TestQuestionWidgets::titleIsPlainText()
{
    // The title holds tags and an entity. The label has to show them as typed, so a rich-text
    // label would fail this test.
    const QString title = QStringLiteral("3、<b>粗体</b> &amp; <img src=\"x\"> 是什么？");
    ArticleQuestionWidget widget(item(1, fourOptions, title));
    auto *label = widget.findChild<QLabel *>(QStringLiteral("titleLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), title);
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

// The title is longer than one line at 600 pixels, so the label has to wrap.
void TestQuestionWidgets::longTitleWraps()
{
    const QString title = QStringLiteral("1、根据文章内容，下面哪一种说法最能概括作者对睡眠中大脑活动的看法，"
                                         "以及它和白天学习之间的关系？这一段话还要再长一些，长到一行放不下为止。");
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *widget = new ArticleQuestionWidget(item(1, fourOptions, title));
    layout->addWidget(widget);
    layout->addStretch();
    page.resize(600, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    // Every wrapped line gets its room, also once the mark is shown: none
    // is cut off.
    widget->optionButtons().at(1)->click();
    // Handles pending layout requests so the label's geometry reflects the mark before it is
    // measured.
    QCoreApplication::sendPostedEvents();
    auto *label = widget->findChild<QLabel *>(QStringLiteral("titleLabel"));
    QVERIFY(label->width() <= 600);
    // A height below heightForWidth at the label's own width would mean some wrapped lines are cut
    // off.
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
}

void TestQuestionWidgets::emptyTitleKeepsTheMarks()
{
    // A title of only spaces gives no title label, but the right and wrong marks still have to
    // exist and show.
    ArticleQuestionWidget widget(item(1, fourOptions, QStringLiteral("  ")));
    QVERIFY(!widget.findChild<QLabel *>(QStringLiteral("titleLabel")));
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QTest::mouseClick(optionWithText(&widget, QStringLiteral("甲")), Qt::LeftButton);
    QVERIFY(widget.findChild<QLabel *>(QStringLiteral("rightMark"))->isVisible());
}

void TestQuestionWidgets::ampersandInOption()
{
    // Blink options are pieces of the article: "&" must show, not turn
    // into a shortcut.
    ArticleQuestionWidget widget(item(1, {QStringLiteral("A&B"), QStringLiteral("C")}));
    QAbstractButton *button = widget.optionButtons().at(0);
    // QKeySequence::mnemonic returns an empty sequence when the text defines no shortcut, so the
    // ampersand must be written as the escaped double ampersand.
    QVERIFY(QKeySequence::mnemonic(button->text()).isEmpty());
    QCOMPARE(button->text().replace(QStringLiteral("&&"), QStringLiteral("&")), QStringLiteral("A&B"));
}

// QTEST_MAIN provides main, which runs each private slot and its _data rows between init and
// cleanup. The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestQuestionWidgets)
#include "tst_questionwidgets.moc"

void TestQuestionWidgets::nothingMovesAtVerdict_data()
{
    // Checks both the radio form and the check-box form with its confirm button.
    QTest::addColumn<int>("type");
    QTest::newRow("radio buttons") << 1;
    QTest::newRow("check boxes and confirm") << 2;
}

void TestQuestionWidgets::nothingMovesAtVerdict()
{
    QFETCH(int, type);

    // A title that just fits its line before the verdict: a mark taking
    // room of its own then would wrap it and push the rest down.
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *first = new ArticleQuestionWidget(item(type, fourOptions, QStringLiteral("1、哪一个对？")));
    auto *second = new ArticleQuestionWidget(item(type, fourOptions, QStringLiteral("2、哪一个错？")));
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addStretch();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Fixing the page at its minimum width leaves a title no spare room on its line, so a mark
    // that took space of its own at the verdict would wrap the title and move whatever is below
    // it.
    page.setFixedWidth(page.minimumSizeHint().width());
    QCoreApplication::sendPostedEvents();

    QList<QWidget *> watched;
    for (ArticleQuestionWidget *question : {first, second}) {
        watched << question->findChild<QLabel *>(QStringLiteral("titleLabel"));
        for (QAbstractButton *button : question->optionButtons())
            watched << button;
    }
    // Only the second widget's confirm button is watched, because the first one hides at its
    // verdict.
    watched << second->findChild<QPushButton *>(QStringLiteral("confirmButton"));
    // In the radio rows there is no confirm button, and findChild returns nullptr, so that entry
    // is dropped.
    watched.removeAll(nullptr);
    QList<QRect> before;
    // Records each widget's rectangle in page coordinates, so a shift in any parent layout also
    // counts.
    for (QWidget *widget : qAsConst(watched))
        before << QRect(widget->mapTo(&page, QPoint(0, 0)), widget->size());

    // Option 1 is a wrong choice, so the wrong mark appears. For check boxes the confirm click
    // gives the verdict.
    QTest::mouseClick(first->optionButtons().at(1), Qt::LeftButton);
    if (type >= 2)
        QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
    QVERIFY(first->isAnswered());
    // Posted layout requests and other pending events are handled first, so any move caused by the
    // verdict shows up in the comparison.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    for (int i = 0; i < watched.size(); ++i)
        QCOMPARE(QRect(watched.at(i)->mapTo(&page, QPoint(0, 0)), watched.at(i)->size()), before.at(i));
}
