// bench_readexam
// One blink group of the level test on the offscreen platform, built
// without the countdown and flash waits: the previous group's questions
// taken out, the flashed stretch chosen from the cleaned article and shown,
// the group's questions drawn and their widgets laid out and painted in the
// group box. 100 groups each at 1 x 20 and 42 x 40 characters, on 3,000
// characters of our own test articles (varied prose, so fitting options are
// left) and on our repeating river text (at 42 x 40 every piece of the rest
// is also in the flash, so no wrong option fits). As median, 99th
// percentile and maximum. Goal: a group under 20 ms when the text leaves
// fitting options.
#include "ArticleQuestionWidget.h"
#include "BlinkTestRules.h"
#include "ReadingText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

void print(const char *name, QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&values](double fraction) {
        return values.at(std::min(int(values.size()) - 1, int(fraction * values.size())));
    };
    std::printf("  %-34s n=%4d  median %7.3f ms  p99 %7.3f ms  max %7.3f ms\n", name, int(values.size()), at(0.5),
                at(0.99), values.last());
}

// The seed's longer test articles, one after the other, cut to `length`.
QString testArticles(int length)
{
    QString text;
    for (const char *name : {"test-09", "test-10", "test-11", "test-12"}) {
        QFile file(QStringLiteral(SEED_ARTICLES "/%1.json").arg(QLatin1String(name)));
        if (file.open(QIODevice::ReadOnly))
            text += QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("content")).toString();
    }
    return text.left(length);
}

// The blink page as the sheet lays it out: the flashed text above, the
// group box with the questions below.
class BlinkPage : public QWidget
{
public:
    BlinkPage()
    {
        setStyleSheet(QStringLiteral("background:white;"));
        auto *layout = new QVBoxLayout(this);
        text = new QTextBrowser(this);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setWordWrapMode(QTextOption::WrapAnywhere);
        text->setFixedSize(760, 360);
        groupBox = new QGroupBox(this);
        groupBox->setFixedHeight(150);
        groupLayout = new QHBoxLayout(groupBox);
        layout->addWidget(text, 0, Qt::AlignCenter);
        layout->addStretch();
        layout->addWidget(groupBox, 0, Qt::AlignBottom);
        resize(800, 560);
    }

    // One group; returns its number of questions.
    int buildGroup(const QString &cleaned, int rows, int cols, int answered)
    {
        while (QLayoutItem *item = groupLayout->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
        const BlinkFlash flash = BlinkTestRules::chooseFlash(cleaned, rows, cols);
        text->setPlainText(flash.shownText);
        text->hide();
        const QList<QuestionItem> items = BlinkTestRules::buildQuestions(flash.shownText, flash.restText, answered);
        for (const QuestionItem &item : items)
            groupLayout->addWidget(new ArticleQuestionWidget(item, groupBox), 0, Qt::AlignCenter);
        groupBox->setTitle(BlinkTestRules::groupTitle(10, 1, answered, 0));
        text->show();
        QCoreApplication::processEvents();
        repaint();
        return items.size();
    }

private:
    QTextBrowser *text;
    QGroupBox *groupBox;
    QHBoxLayout *groupLayout;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QString varied = BlinkTestRules::cleanedText(testArticles(3000));
    const QString river = BlinkTestRules::cleanedText(riverText(3000));
    if (varied.size() < 2000) {
        std::fprintf(stderr, "bench_readexam: the seed's test articles were not found\n");
        return 1;
    }
    std::printf("blink group: %d and %d cleaned characters\n", int(varied.size()), int(river.size()));

    BlinkPage page;
    page.show();
    QCoreApplication::processEvents();

    struct Case
    {
        const char *name;
        const QString *text;
        int rows;
        int cols;
    };
    const Case cases[] = {
        {"test articles, 1 x 20", &varied, 1, 20},
        {"test articles, 42 x 40", &varied, 42, 40},
        {"river text, 1 x 20", &river, 1, 20},
        {"river text, 42 x 40 (none fits)", &river, 42, 40},
    };
    for (const Case &c : cases) {
        QVector<double> times;
        int answered = 0;
        for (int run = 0; run < 100; ++run) {
            QElapsedTimer timer;
            timer.start();
            answered += page.buildGroup(*c.text, c.rows, c.cols, answered);
            times << timer.nsecsElapsed() / 1e6;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        print(c.name, times);

        // The rules' share: the stretch and the questions without widgets.
        QVector<double> rules;
        for (int run = 0; run < 100; ++run) {
            QElapsedTimer timer;
            timer.start();
            const BlinkFlash flash = BlinkTestRules::chooseFlash(*c.text, c.rows, c.cols);
            BlinkTestRules::buildQuestions(flash.shownText, flash.restText, 0);
            rules << timer.nsecsElapsed() / 1e6;
        }
        print("  of which the rules", rules);
    }
    return 0;
}
