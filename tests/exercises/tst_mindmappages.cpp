/*
 * Tests the MindMapPages content providers with QtTest: the lesson HTML, the three basic pages,
 * the ten practice pages and the lookup of pages by course. Each test breaks the returned HTML
 * into paragraphs, picture sources and a count of readable characters using the regular-expression
 * helpers below. It then checks titles, paragraph order, question numbering and approximate
 * article length against data rows. Every picture a page names must load from the Qt resource
 * system. Length checks accept anything within a quarter of the expected value.
 */
#include "MindMapPages.h"

#include <QImage>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The readable characters of an HTML text: markup and white space removed.
int textLength(const QString &html)
{
    QString text = html;
    // The tag pattern stops at the first '>', so each tag is removed on its own; white space goes
    // afterwards, so "<p>a b</p>" counts 2.
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text.size();
}

QStringList paragraphs(const QString &html)
{
    QStringList result;
    // The lazy match with DotMatchesEverythingOption lets a paragraph span line breaks and end at
    // its first closing tag.
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("<p>(.*?)</p>"), QRegularExpression::DotMatchesEverythingOption).globalMatch(html);
    while (it.hasNext())
        result.append(it.next().captured(1));
    return result;
}

QStringList pictureNames(const QString &html)
{
    QStringList result;
    // Only single-quoted src values directly after "<img " are collected, in document order.
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("<img src='([^']*)'")).globalMatch(html);
    while (it.hasNext())
        result.append(it.next().captured(1));
    return result;
}

bool withinQuarter(int length, int goal)
{
    // Integer division truncates the bounds: a goal of 300 accepts 225 to 375, and 6000 accepts
    // 4500 to 7500.
    return length >= goal * 3 / 4 && length <= goal * 5 / 4;
}

// Practice pages are split at the paragraph exactly equal to this heading, and the paragraph after
// it must equal the instruction.
const QString practiceHeading = QStringLiteral("根据范文回答以下思考题：");
const QString practiceInstruction =
    QStringLiteral("请学员对所阅读的范文进行认真分析，根据思维导图的关键词要求回答考题并完成该文关键词的提取。");

} // namespace

class TestMindMapPages : public QObject
{
    Q_OBJECT

private slots:
    void lesson();
    void basicPages_data();
    void basicPages();
    void practicePages_data();
    void practicePages();
    void otherCourses();
};

void TestMindMapPages::lesson()
{
    const QString html = MindMapPages::lessonHtml();
    // On failure the message shows the actual character count.
    QVERIFY2(withinQuarter(textLength(html), 6000), qPrintable(QString::number(textLength(html))));
    const QStringList titles = MindMapPages::lessonSectionTitles();
    QCOMPARE(titles.size(), 5);
    // Five sections in order, each headed by its anchor and title.
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("<h2><a name='(a\\d)'></a>([^<]*)</h2>")).globalMatch(html);
    // Counts matched headings, which must carry anchors a1, a2 and so on in order, with titles
    // matching lessonSectionTitles at the same position.
    int section = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QCOMPARE(match.captured(1), QStringLiteral("a%1").arg(section + 1));
        QCOMPARE(match.captured(2), titles.value(section));
        ++section;
    }
    // If the heading markup differs, the loop never runs and this check fails.
    QCOMPARE(section, 5);
    QCOMPARE(pictureNames(html),
             (QStringList{"xljt/image017", "xljt/image018", "xljt/image019", "xljt/image020", "xljt/image038",
                          "xljt/image039", "xljt/image040", "xljt/image041"}));
    // The ":/" prefix looks each name up in the Qt resources; a null image means it is missing or
    // cannot be decoded.
    for (const QString &name : pictureNames(html))
        QVERIFY2(!QImage(QStringLiteral(":/") + name).isNull(), qPrintable(name));
}

void TestMindMapPages::basicPages_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("length");
    QTest::addColumn<QStringList>("pictures");

    // Columns hold the position in basicPages, the expected title, the approximate readable
    // article length, and the expected picture sources in order.
    QTest::newRow("1") << 0 << "《思维导图作笔记的好处》" << 300 << QStringList();
    QTest::newRow("2") << 1 << "《高效速读记忆的重要性》" << 680 << QStringList();
    QTest::newRow("3") << 2 << "《快速阅读的生理基础》" << 1950
                       << QStringList{"jyxl/swdt/image001", "jyxl/swdt/image002", "jyxl/swdt/image003",
                                      "jyxl/swdt/image004", "jyxl/swdt/image005", "jyxl/swdt/image006"};
}

void TestMindMapPages::basicPages()
{
    QFETCH(int, index);
    QFETCH(QString, title);
    QFETCH(int, length);
    QFETCH(QStringList, pictures);

    const QList<MindMapPage> pages = MindMapPages::basicPages();
    QCOMPARE(pages.size(), 3);
    const MindMapPage &page = pages.at(index);
    QCOMPARE(page.title, title);
    const QStringList paras = paragraphs(page.questionHtml);
    QVERIFY(paras.size() > 3);
    // The first paragraph is a fixed instruction whose wording differs only on page 0.
    QCOMPARE(paras.at(0), index == 0 ? QStringLiteral("看完下面的文章后，用纸和笔画思维导图，画完后点击参考答案对照。")
                                     : QStringLiteral("看完下面文章后，用纸和笔画思维导图，画完后点击参考答案对照。"));
    QVERIFY2(paras.at(1).contains(title), qPrintable(paras.at(1)));
    // Paragraphs from the third on make up the article and are joined without a separator before
    // counting.
    const int articleLength = textLength(paras.mid(2).join(QString()));
    QVERIFY2(withinQuarter(articleLength, length), qPrintable(QString::number(articleLength)));
    QCOMPARE(pictureNames(page.questionHtml), pictures);
    for (const QString &name : pictures) {
        const QImage image(QStringLiteral(":/") + name);
        QVERIFY2(!image.isNull(), qPrintable(name));
    }
    // Basic page n (from 0) answers with reference map anwser n+1, so anwser1 to anwser3.
    QCOMPARE(page.answerHtml.trimmed(), QStringLiteral("<p><img src='jyxl/swdt/anwser%1' /></p>").arg(index + 1));
}

void TestMindMapPages::practicePages_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("questions");

    QTest::newRow("1") << 0 << "《洪水中的神父》" << 800 << 6;
    QTest::newRow("2") << 1 << "《领导的影响力来自哪里》" << 1850 << 5;
    QTest::newRow("3") << 2 << "《新道路交通安全法解读》" << 1330 << 11;
    QTest::newRow("4") << 3 << "《林肯轿车将十岁女童拖出3000米致死》" << 660 << 6;
    QTest::newRow("5") << 4 << "《老年人的合理营养》" << 3160 << 11;
    QTest::newRow("6") << 5 << "《安利如何打造自己的品牌》" << 2210 << 9;
    QTest::newRow("7") << 6 << "《甲申年的中国外交》" << 2390 << 5;
    QTest::newRow("8") << 7 << "《2005，中国走进和谐社会》" << 1990 << 7;
    QTest::newRow("9") << 8 << "《把木梳卖给和尚》" << 950 << 6;
    QTest::newRow("10") << 9 << "《四龄童家门口被绑走》" << 1590 << 5;
}

void TestMindMapPages::practicePages()
{
    QFETCH(int, index);
    QFETCH(QString, title);
    QFETCH(int, length);
    QFETCH(int, questions);

    const QList<MindMapPage> pages = MindMapPages::practicePages();
    QCOMPARE(pages.size(), 10);
    const MindMapPage &page = pages.at(index);
    QCOMPARE(page.title, title);

    // Title, article, the heading, the instruction, then the questions.
    const QStringList paras = paragraphs(page.questionHtml);
    QVERIFY2(paras.value(0).contains(title), qPrintable(paras.value(0)));
    const int heading = paras.indexOf(practiceHeading);
    // indexOf gives -1 when the heading is absent, and index 1 would leave no article, so both
    // fail here.
    QVERIFY(heading > 1);
    QCOMPARE(paras.value(heading + 1), practiceInstruction);
    // Takes the paragraphs between title and heading; with the heading at 5 that is paragraphs 1
    // to 4.
    const int articleLength = textLength(paras.mid(1, heading - 1).join(QString()));
    QVERIFY2(withinQuarter(articleLength, length), qPrintable(QString::number(articleLength)));
    const QStringList asked = paras.mid(heading + 2);
    QCOMPARE(asked.size(), questions);
    for (int q = 0; q < asked.size(); ++q)
        QVERIFY2(asked.at(q).startsWith(QStringLiteral("%1、").arg(q + 1)), qPrintable(asked.at(q)));

    // One answer per question, then the reference map.
    const QStringList answers = paragraphs(page.answerHtml);
    QCOMPARE(answers.size(), questions + 1);
    for (int q = 0; q < questions; ++q)
        QVERIFY2(answers.at(q).startsWith(QStringLiteral("%1、答案：").arg(q + 1)), qPrintable(answers.at(q)));
    // Practice maps continue after the basic ones: index 0 gives anwser4 and index 9 gives
    // anwser13.
    QCOMPARE(answers.last(), QStringLiteral("<img src='jyxl/swdt/anwser%1' />").arg(index + 4));
}

void TestMindMapPages::otherCourses()
{
    QCOMPARE(MindMapPages::pagesOfCourse(1).size(), 3);
    QCOMPARE(MindMapPages::pagesOfCourse(2).size(), 10);
    // Course numbers other than 1 and 2 yield empty lists.
    QVERIFY(MindMapPages::pagesOfCourse(0).isEmpty());
    QVERIFY(MindMapPages::pagesOfCourse(3).isEmpty());
    // Every reference map is a JPEG within the sizes the pages are laid out for.
    for (int n = 1; n <= 13; ++n) {
        const QString path = QStringLiteral(":/jyxl/swdt/anwser%1").arg(n);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        // The first bytes must be the JPEG start-of-image marker followed by the prefix of the
        // next marker.
        QVERIFY(file.read(3).startsWith("\xFF\xD8\xFF"));
        const QImage image(path);
        QVERIFY2(image.width() >= 537 && image.width() <= 1380, qPrintable(path));
        QVERIFY2(image.height() >= 325 && image.height() <= 951, qPrintable(path));
    }
    // Both body images must be exactly 550 by 944.
    QCOMPARE(QImage(QStringLiteral(":/jyxl/bodycode")).size(), QSize(550, 944));
    QCOMPARE(QImage(QStringLiteral(":/jyxl/blankbody")).size(), QSize(550, 944));
}

QTEST_GUILESS_MAIN(TestMindMapPages)
#include "tst_mindmappages.moc"
