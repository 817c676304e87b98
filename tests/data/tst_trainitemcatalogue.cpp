/*
 * Checks the HTML descriptions (briefs) that TrainCatalogue builds for its 54 nodes. The checks
 * cover which pictures each brief shows and that they exist in the resources, the anchored
 * headings of exercises and the centred headings of courses, picture styles, sections shared by
 * groups of courses in a fixed order, and the exact text of the kinds and the level test. All
 * tests but the last read TrainCatalogue alone, without a database. The last one stores the
 * catalogue through TrainItemService in a temporary program folder and compares stored briefs with
 * built ones. The helpers pictures and expectedPictures turn a brief into the ordered list of
 * picture paths it shows.
 */
#include "TempProgramFolder.h"
#include "TrainCatalogue.h"
#include "TrainItem.h"
#include "TrainItemService.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

// The picture style that most exercise and course briefs use; the exercise rows in
// exerciseFragments_data override it where a brief differs.
const QString defaultStyle = QStringLiteral("float:left;margin:10px;");

struct Picture
{
    QString path;
    QString style;
};

// Extracts the src and style of each img tag in one exact form: single quotes, src before style,
// self-closing. Tags written any other way are not matched, which the tag count in
// everyNodeHasItsPicturesAndTheyExist detects.
QList<Picture> pictures(const QString &brief)
{
    // Static, so the pattern is compiled once for every brief checked.
    static const QRegularExpression img(QStringLiteral("<img src='([^']*)' style='([^']*)'/>"));
    QList<Picture> found;
    auto it = img.globalMatch(brief);
    while (it.hasNext()) {
        const auto m = it.next();
        found.append({m.captured(1), m.captured(2)});
    }
    return found;
}

// Builds picture paths with the number zero-padded to three digits. For example,
// series("sdxl/html", {1}) gives "sdxl/html/image001", which is the src at the start of both kind
// briefs.
QStringList series(const char *folder, std::initializer_list<int> numbers)
{
    QStringList list;
    for (int n : numbers)
        list << QStringLiteral("%1/image%2").arg(QLatin1String(folder)).arg(n, 3, 10, QLatin1Char('0'));
    return list;
}

// The pictures each node's description shows, by id.
QMap<int, QStringList> expectedPictures()
{
    // Ids that are never assigned, such as 33, 34, 47 to 50 and 52 to 54, get an empty list from
    // value(), meaning that their briefs must show no picture.
    QMap<int, QStringList> map;
    // Both kinds show the same single picture.
    map[1] = map[35] = series("sdxl/html", {1});
    map[2] = series("sdxl/html", {11, 12, 13});
    // Each of the five courses, ids 3 to 7, shows one picture taken in turn from this list;
    // image015 serves two neighbouring courses.
    const QStringList xcyd = series("sdxl/html", {14, 15, 15, 16, 13});
    for (int i = 0; i < 5; ++i)
        map[3 + i] = QStringList{xcyd.at(i)};
    map[8] = series("sdxl/html", {17, 18, 19});
    // Courses 9 to 12 each show one of the exercise's pictures 17 to 20, while the exercise (id 8)
    // shows only 17 to 19.
    for (int i = 0; i < 4; ++i)
        map[9 + i] = series("sdxl/html", {17 + i});
    map[13] = series("sdxl/html", {2, 3, 4, 5});
    const QStringList sfkz = series("sdxl/html", {2, 3, 4, 21, 22, 5});
    for (int i = 0; i < 6; ++i)
        map[14 + i] = QStringList{sfkz.at(i)};
    map[20] = series("sdxl/html", {6, 7});
    const QStringList jdyd = series("sdxl/html", {23, 24, 25, 26, 6, 7});
    for (int i = 0; i < 6; ++i)
        map[21 + i] = QStringList{jdyd.at(i)};
    map[27] = series("sdxl/html", {8, 9});
    const QStringList sdsz = series("sdxl/html", {9, 8, 9, 8});
    for (int i = 0; i < 4; ++i)
        map[28 + i] = QStringList{sdsz.at(i)};
    map[32] = series("sdxl/html", {10});
    map[36] = series("jyxl/html", {5, 6});
    for (int i = 0; i < 4; ++i)
        map[37 + i] = series("jyxl/html", {1 + i});
    map[41] = series("jyxl/html", {7});
    for (int i = 0; i < 3; ++i)
        map[42 + i] = series("jyxl/html", {7 + i});
    map[45] = map[46] = series("jyxl/html", {10});
    // This picture is not in an html subfolder and not under the series naming helper.
    map[51] = QStringList{QStringLiteral("xljt/image020")};
    return map;
}

// Two paragraphs that end several courses; the second is twoMinutes on its own, which other
// courses use without the first.
const QString eyeClosing = QStringLiteral(
    "<p>训练时，由于眼睛肌肉运动量大，会有酸涩感，请适当休息或做一做眼保健操，有助于缓解疲劳和保护视力。</p>"
    "<p>每次训练时间为2分钟，左下角有倒计时显示，可以针对弱项进行多次训练。中途退出，系统将不记录训练成绩，请合理安排训练时间。</p>");
const QString twoMinutes = QStringLiteral(
    "<p>每次训练时间为2分钟，左下角有倒计时显示，可以针对弱项进行多次训练。中途退出，系统将不记录训练成绩，请合理安排训练时间。</p>");
const QString eyeMethod = QStringLiteral("<p>【方法】</p><p>身体端坐，保持舒适坐姿，眼睛距离屏幕30-40厘米，保持平视。</p>");
const QString threeModes = QStringLiteral("<p>本项目提供三种训练模式，请根据自身情况加以选择：");
// A red paragraph that the level-test courses and the end of the level-test exercise brief must
// contain word for word.
const QString uploadRule = QStringLiteral(
    "<p style='color:red'>“视幅扩展”、“焦点移动”和“速读实战”项目中的每个训练必须完成1次，且至少有5次“水平测试”成绩后，"
    "才能上传本阶段训练成绩并更新训练课程。</p>");

} // namespace

// Derives from QObject rather than DataTest; only storedBriefsMatchCatalogue needs a database and
// opens its own.
class TestTrainItemCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void everyNodeHasItsPicturesAndTheyExist_data();
    void everyNodeHasItsPicturesAndTheyExist();
    void exerciseFragments_data();
    void exerciseFragments();
    void courseHeadings();
    void sharedParts_data();
    void sharedParts();
    void kindsAndLevelTestQuotedExactly();
    void mindMapCoursesArePlainTitles();
    void exerciseIconsExist();
    void storedBriefsMatchCatalogue();
};

void TestTrainItemCatalogue::everyNodeHasItsPicturesAndTheyExist_data()
{
    QTest::addColumn<int>("id");
    // One data row per node, named by its catalogue name so that a failure names the node; row id
    // - 1 is the node's index.
    for (int id = 1; id <= 54; ++id)
        QTest::newRow(qPrintable(TrainCatalogue::nodes().at(id - 1).name)) << id;
}

void TestTrainItemCatalogue::everyNodeHasItsPicturesAndTheyExist()
{
    QFETCH(int, id);
    const TrainCatalogueNode node = TrainCatalogue::nodes().at(id - 1);
    const QString brief = TrainCatalogue::brief(node);
    QVERIFY(!brief.isEmpty());
    // A leftover HTML comment in a brief would fail this check.
    QVERIFY(!brief.contains(QStringLiteral("<!--")));
    QStringList paths;
    for (const Picture &picture : pictures(brief)) {
        paths << picture.path;
        // Brief paths are relative, so existence is checked under the resource prefix ":/".
        QVERIFY2(QFile::exists(QStringLiteral(":/") + picture.path), qPrintable(picture.path));
    }
    // Every picture tag is in the recognised form.
    QCOMPARE(brief.count(QStringLiteral("<img ")), paths.size());
    // The comparison includes order and repeats, not just the set of pictures.
    QCOMPARE(paths, expectedPictures().value(id));
}

void TestTrainItemCatalogue::exerciseFragments_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("opening");

    // The two memory exercises with pictures pushed only to the right; 编码定位训练 uses a bare
    // float:left instead.
    const QString narrow = QStringLiteral("float:left;margin-right:20px;");
    QTest::newRow("消除音读") << "消除音读" << "消除音读训练" << defaultStyle
                          << "当我们最初学习阅读书籍时，老师教给我们的方法是“逐字阅读”，以及用手指“划读”";
    QTest::newRow("整体感知") << "整体感知" << "整体感知训练" << defaultStyle
                          << "“整体感知”顾名思义，就是对眼睛看到的信息（包括文字、图形、数字等），从整体上进行把握";
    QTest::newRow("视幅扩展") << "视幅扩展" << "视幅扩展训练" << defaultStyle
                          << "人眼对画面感知的研究及实践表明：视幅广度不是一个点、一条线，而是一个面。";
    QTest::newRow("焦点移动") << "焦点移动" << "焦点移动训练" << defaultStyle
                          << "在前面的视幅扩展训练中，是在眼睛不动的情况下，扩大视野幅度，让我们一眼能够尽量多地捕获信息。";
    QTest::newRow("速读实战") << "速读实战" << "速读实战训练" << defaultStyle
                          << "速读实战是综合应用了“消除音读”、“整体感知”、“视幅扩展”和“焦点移动”的所有训练成果和技巧";
    QTest::newRow("水平测试") << "水平测试" << "训练水平测试" << defaultStyle
                          << "在经过上述一系列的训练之后，通过阅读文章并完成相应测试题，以此来检验您的训练成果。";
    QTest::newRow("基础训练") << "基础训练" << "基础训练" << defaultStyle << "对事物保持专注力和注意力，是进行记忆的前提条件。";
    QTest::newRow("编码定位训练") << "编码定位训练" << "编码定位训练" << "float:left;"
                            << "采用编码是保持记忆的一个重要手段，也是人们保持长期记忆的基础。";
    QTest::newRow("扑克牌训练") << "扑克牌训练" << "扑克牌训练" << narrow
                           << "扑克牌记忆训练是记忆界十分常用且经常讲授的一个记忆项目，它同时也是一项极具挑战性和记忆难度的记忆技能。";
    QTest::newRow("思维导图训练") << "思维导图训练" << "思维导图训练" << narrow << "科学研究已经充分证明：人类的思维特征是呈放射性的";
}

void TestTrainItemCatalogue::exerciseFragments()
{
    QFETCH(QString, name);
    QFETCH(QString, heading);
    QFETCH(QString, style);
    QFETCH(QString, opening);
    const QList<TrainCatalogueNode> nodes = TrainCatalogue::nodes();
    // Looks the exercise up by name, because the data rows carry names rather than ids.
    auto node = std::find_if(nodes.begin(), nodes.end(), [&](const TrainCatalogueNode &n) { return n.name == name; });
    QVERIFY(node != nodes.end());
    QCOMPARE(node->levels, 1);
    const QString brief = TrainCatalogue::brief(*node);

    // "qrc:/#" + name must land on the anchor.
    QVERIFY(brief.startsWith(QStringLiteral("<hr><p><h2><a name='") + name + QStringLiteral("'></a>") + heading
                             + QStringLiteral("</h2></p>")));
    // Every picture in the exercise brief must use the style of its row.
    for (const Picture &picture : pictures(brief))
        QCOMPARE(picture.style, style);
    const QString principle = QStringLiteral("<p>【训练原理】</p><p>") + opening;
    // The level-test brief has no bracketed section headings at all, so its opening is checked as
    // a plain paragraph.
    if (name == QStringLiteral("水平测试")) {
        QVERIFY(!brief.contains(QStringLiteral("【")));
        QVERIFY(brief.contains(QStringLiteral("<p>") + opening));
    } else {
        QVERIFY2(brief.contains(principle), qPrintable(brief));
    }
}

void TestTrainItemCatalogue::courseHeadings()
{
    for (const TrainCatalogueNode &node : TrainCatalogue::nodes()) {
        // Only courses built from a brief file get a centred heading; the others are skipped.
        if (node.levels != 2 || node.briefFile.isEmpty())
            continue;
        // The title is the text after the "、" numbering. For example, "2、纵向测试" gives "纵向测试".
        const QString title = node.name.section(QStringLiteral("、"), 1);
        const QString brief = TrainCatalogue::brief(node);
        QVERIFY2(brief.startsWith(QStringLiteral("<p><h2 style='text-align:center;'>") + title
                                  + QStringLiteral("</h2></p>")),
                 qPrintable(node.name));
        for (const Picture &picture : pictures(brief))
            QCOMPARE(picture.style, defaultStyle);
    }
}

void TestTrainItemCatalogue::sharedParts_data()
{
    // first and last are an inclusive range of ids that share the listed parts.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // absent lists text that none of the briefs in the range may contain.
    QTest::addColumn<QStringList>("parts"); // in this order
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("消除音读 courses")
        << 3 << 7 << QStringList{"<p>【姿势】</p>", "<p>【方法】</p>", "<p>【目标】</p>", "<p>【提示】</p>", twoMinutes}
        << QStringList();
    QTest::newRow("整体感知 courses")
        << 9 << 12
        << QStringList{"<p>【方法】</p><p>聆听节奏音，手指做“变奏位置训练”，每次倒计时后，会闪现一个画面，请在4个选项中选择正确答案。",
                       "<p>【提示】</p>", "<p><font color='red'>注意，不要去数个数，而是依靠对画面的整体重现，感知准确数量。",
                       "每次训练时间为2分钟"}
        << QStringList();
    QTest::newRow("视幅扩展 figures and text") << 14 << 15 << QStringList{eyeMethod, threeModes, eyeClosing} << QStringList();
    // The two Schulte-grid courses lack the three-modes paragraph that their neighbours 14, 15, 18
    // and 19 have.
    QTest::newRow("视幅扩展 Schulte grids")
        << 16 << 17 << QStringList{"<p>【训练原理】</p>", eyeMethod, "<p>【提示】</p>", eyeClosing} << QStringList{threeModes};
    QTest::newRow("视幅扩展 symbols and text")
        << 18 << 19 << QStringList{"<p>【训练原理】</p>", eyeMethod, threeModes, eyeClosing} << QStringList();
    QTest::newRow("焦点移动 dot")
        << 21 << 24 << QStringList{eyeMethod, "<p>【提示】</p><p>训练过程中，眼动头不动，在跟随黑圈移动时", eyeClosing}
        << QStringList{threeModes};
    QTest::newRow("焦点移动 text")
        << 25 << 26
        << QStringList{eyeMethod, "<p>【提示】</p>", "<p>特别注意，在暂停时不要逐行逐个扫视文字", threeModes, eyeClosing}
        << QStringList();
    QTest::newRow("速读实战") << 28 << 31
                          << QStringList{"<p>【方法】</p>", "“整体感知”", "<p>【提示】</p>", threeModes, eyeClosing}
                          << QStringList();
    QTest::newRow("水平测试") << 33 << 34 << QStringList{"<p>【方法】</p>", uploadRule, "<p>【提示】</p>", "双击", threeModes}
                          << QStringList();
    QTest::newRow("基础训练 timed") << 37 << 38 << QStringList{"<p>【方法】</p>", "<p>【目标】</p>", "<p>【提示】</p>"}
                                << QStringList();
    // The two search courses have no goal section, unlike the timed courses 37 and 38.
    QTest::newRow("基础训练 search") << 39 << 40 << QStringList{"<p>【方法】</p>", "<p>【提示】</p>"}
                                 << QStringList{"<p>【目标】</p>"};
    QTest::newRow("编码定位训练") << 42 << 44 << QStringList{"<p>【原理简介】</p>", "<p>【训练说明】</p>"} << QStringList();
    QTest::newRow("扑克牌训练 drills")
        << 47 << 50
        << QStringList{"<p>【原理简介】</p>", "<p>【训练说明】</p>", "“翻牌”", "“回忆牌面”", "“回忆完毕提交成绩”"}
        << QStringList();
}

void TestTrainItemCatalogue::sharedParts()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QStringList, parts);
    QFETCH(QStringList, absent);
    const QList<TrainCatalogueNode> nodes = TrainCatalogue::nodes();
    for (int id = first; id <= last; ++id) {
        const QString brief = TrainCatalogue::brief(nodes.at(id - 1));
        // from moves past the end of each part that is found, so the parts must appear in the
        // listed order without overlapping. If a part occurs only before the previous one, indexOf
        // returns -1 and the row fails.
        int from = 0;
        for (const QString &part : parts) {
            const int at = brief.indexOf(part, from);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("%1 lacks %2").arg(nodes.at(id - 1).name, part)));
            from = at + part.size();
        }
        for (const QString &part : absent)
            QVERIFY2(!brief.contains(part), qPrintable(nodes.at(id - 1).name));
    }
}

void TestTrainItemCatalogue::kindsAndLevelTestQuotedExactly()
{
    const QList<TrainCatalogueNode> nodes = TrainCatalogue::nodes();
    // Index 0 is id 1, the reading kind; its picture uses margin 20px, not the default style.
    const QString reading = TrainCatalogue::brief(nodes.at(0));
    QVERIFY(reading.startsWith(QStringLiteral("<img src='sdxl/html/image001' style='float:left;margin:20px;'/>")));
    QVERIFY(reading.contains(QStringLiteral("<h2>速读创奇迹，人生显精彩</h2>")));
    QVERIFY(reading.endsWith(QStringLiteral(
        "<p>【训练提示】</p><p>按以下顺序进行训练效果最佳：消除音读－整体感知－视幅扩展－焦点移动－速读实战－水平测试</p>"
        "<p><font color='red'>以上六个训练可以循环反复进行。其中“消除音读” 和“整体感知”是速读记忆的基础辅助训练，"
        "不做为级别升降考核依据，若您已经掌握，可跳过该项训练。</font><p><font color='red'>其余速读训练项目必须完成1次，"
        "且至少有5次“速读训练－水平测试”成绩后，可以“上传更新”，以获取下一阶段训练材料并获得相应的训练级别提升！</font></p>")));

    // Index 34 is id 35, the memory kind, which starts with the same picture.
    const QString memory = TrainCatalogue::brief(nodes.at(34));
    QVERIFY(memory.startsWith(QStringLiteral("<img src='sdxl/html/image001' style='float:left;margin:20px;'/>")));
    QVERIFY(memory.contains(QStringLiteral("<h2>记忆展神奇，训练出天才</h2>")));
    QVERIFY(memory.endsWith(QStringLiteral(
        "<p>【训练提示】</p><p>请按以下顺序训练效果最佳：<font color='red'>基础训练－编码定位训练－扑克牌训练－思维导图训练</font></p>"
        "<p>记忆训练需要长期坚持和不断巩固，以上四个训练可以循环反复进行。</p>")));

    // Index 31 is id 32, the level-test exercise, whose brief must end with its plain paragraphs
    // followed by uploadRule.
    const QString test = TrainCatalogue::brief(nodes.at(31));
    QVERIFY(test.endsWith(QStringLiteral(
        "<p>在经过上述一系列的训练之后，通过阅读文章并完成相应测试题，以此来检验您的训练成果。</p>"
        "<p>在阅读文章过程中，请综合应用“消除音读”、“整体感知”、“视幅扩展”和“焦点移动”的方法，阅读完毕，"
        "请完成两部分测试题：文章测试和闪读测试。</p><p>文章测试题，是一些与文章内容相关的选择题，请根据阅读理解，"
        "勾选正确答案；</p><p>闪读测试题，请一眼看清楚一闪而逝的文字，并在测试题中勾选出出现过的文字。</p>")
        + uploadRule));
}

void TestTrainItemCatalogue::mindMapCoursesArePlainTitles()
{
    const QList<TrainCatalogueNode> nodes = TrainCatalogue::nodes();
    // Ids 52 to 54, the mind-map courses, have briefs that are their titles alone, with no markup.
    QCOMPARE(TrainCatalogue::brief(nodes.at(51)), QStringLiteral("原理讲解"));
    QCOMPARE(TrainCatalogue::brief(nodes.at(52)), QStringLiteral("基础训练"));
    QCOMPARE(TrainCatalogue::brief(nodes.at(53)), QStringLiteral("实战训练"));
}

void TestTrainItemCatalogue::exerciseIconsExist()
{
    int exercises = 0;
    for (const TrainCatalogueNode &node : TrainCatalogue::nodes()) {
        if (node.levels != 1)
            continue;
        ++exercises;
        // Exercise icons are stored as full resource paths, so they are checked as given, without
        // adding a prefix.
        QVERIFY2(QFile::exists(node.buttonIcon), qPrintable(node.buttonIcon));
    }
    // Exactly 10 nodes are exercises.
    QCOMPARE(exercises, 10);
}

void TestTrainItemCatalogue::storedBriefsMatchCatalogue()
{
    TempProgramFolder folder;
    QVERIFY(folder.openDatabase());
    TrainItemService service;
    QVERIFY(service.initTrainItems());
    const QList<TrainCatalogueNode> nodes = TrainCatalogue::nodes();
    // Samples a kind, two exercises, another exercise and the last course; each stored id must
    // equal the node's catalogue position.
    for (int id : {1, 13, 20, 45, 54}) {
        std::unique_ptr<TrainItem> item(service.getByName(nodes.at(id - 1).name));
        QVERIFY(item);
        QCOMPARE(item->id(), id);
        QCOMPARE(item->brief(), TrainCatalogue::brief(nodes.at(id - 1)));
    }
}

QTEST_GUILESS_MAIN(TestTrainItemCatalogue)
#include "tst_trainitemcatalogue.moc"
