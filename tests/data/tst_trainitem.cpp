/*
 * Tests how TrainItemService fills table6 from TrainCatalogue and how the stored items are read
 * back. Each test first calls initTrainItems, which writes the 54 catalogue nodes with ids in
 * catalogue order starting at 1. The test then checks the rows through the service, through
 * TrainItemDao, or through raw SQL whose text columns are decoded with TextScrambler. Lists and
 * items returned by the service and the DAO belong to the caller, so they are freed with
 * qDeleteAll or held in unique_ptr.
 */
#include "DataTest.h"
#include "DbConn.h"
#include "TextScrambler.h"
#include "TrainCatalogue.h"
#include "TrainItem.h"
#include "TrainItemDao.h"
#include "TrainItemService.h"

#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// One table6 row after decoding, reduced to the fields that must match between two rebuilds;
// operator== lets QCOMPARE compare whole lists of rows.
struct Row
{
    int id;
    int parentId;
    QString name;
    bool operator==(const Row &o) const { return id == o.id && parentId == o.parentId && name == o.name; }
};

// Reads the rows straight from table6, bypassing the DAO, so a rebuild is judged by what is really
// stored. A failed query yields an empty list, which then shows up as a size mismatch in the
// caller.
QList<Row> storedRows()
{
    QList<Row> rows;
    QSqlQuery query(DbConn::database);
    // Rows are ordered by id so that list positions line up with catalogue positions; index i
    // holds id i + 1.
    if (!query.exec(QStringLiteral("select id, f1, f2 from table6 order by id")))
        return rows;
    // f1 and f2 are stored encoded: f1 is decoded and then turned into the parent id, and f2
    // becomes the name.
    const TextScrambler scrambler;
    while (query.next())
        rows.append({query.value(0).toInt(), scrambler.decode(query.value(1).toString()).toInt(),
                     scrambler.decode(query.value(2).toString())});
    return rows;
}

// Only reads the items, so the caller still owns and frees them.
QStringList names(const QList<TrainItem *> &items)
{
    QStringList result;
    for (const TrainItem *item : items)
        result << item->name();
    return result;
}

} // namespace

class TestTrainItem : public DataTest
{
    Q_OBJECT

private slots:
    void defaultRecordAndColumns();
    void rebuildGivesSameIdsEveryTime();
    void kindsAndLevelTestLookups();
    void coursesInCatalogueOrder_data();
    void coursesInCatalogueOrder();
    void onlyExercisesCarryIconAndWindowClass();
    void unknownNamesAndLeaves();
    void valuesAreStoredEncoded();
    void failedRebuildKeepsPreviousCatalogue();
};

void TestTrainItem::defaultRecordAndColumns()
{
    const TrainItem item;
    QCOMPARE(item.id(), 0);
    QCOMPARE(item.parentId(), 0);
    QCOMPARE(item.levels(), 0);
    QVERIFY(item.name().isEmpty() && item.brief().isEmpty() && item.buttonIcon().isEmpty()
            && item.windowClassName().isEmpty());

    const auto map = TrainItem::fieldConfigs();
    QCOMPARE(map.size(), 7);
    QVERIFY(map.value(QStringLiteral("id"))->isPrimaryKey());
    QCOMPARE(map.value(QStringLiteral("parentId"))->columnName(), QStringLiteral("f1"));
    QCOMPARE(map.value(QStringLiteral("windowClassName"))->columnName(), QStringLiteral("f6"));
    QVERIFY(map.value(QStringLiteral("levels"))->isEncoded());
    qDeleteAll(map);
}

void TestTrainItem::rebuildGivesSameIdsEveryTime()
{
    TrainItemService service;
    // An empty message after a successful rebuild shows that success leaves no error text behind.
    QVERIFY(service.initTrainItems());
    QVERIFY(service.message().isEmpty());
    const QList<Row> first = storedRows();
    QCOMPARE(first.size(), 54);

    // Rows of another table must not disturb the counter reset.
    QSqlQuery(DbConn::database).exec(QStringLiteral("insert into table7(f1) values('x')"));
    // A second, separate service instance rebuilds the same table; its ids must equal the first
    // run's, not continue counting from 55.
    QVERIFY(TrainItemService().initTrainItems());
    const QList<Row> second = storedRows();
    QCOMPARE(second, first);

    const QList<TrainCatalogueNode> nodes = TrainCatalogue::nodes();
    QCOMPARE(nodes.size(), 54);
    // latest[L] holds the id of the most recently seen node at level L, so a node at level L must
    // have latest[L-1] as its parent, and a level-0 node has parent 0. Example: id 1 (level 0)
    // sets latest[0] = 1; id 2 (level 1) expects parent 1 and sets latest[1] = 2; id 3 (level 2)
    // expects parent 2.
    int latest[3] = {0, 0, 0};
    for (int i = 0; i < 54; ++i) {
        QCOMPARE(second.at(i).id, i + 1);
        QCOMPARE(second.at(i).name, nodes.at(i).name);
        QCOMPARE(second.at(i).parentId, nodes.at(i).levels ? latest[nodes.at(i).levels - 1] : 0);
        latest[nodes.at(i).levels] = i + 1;
    }
    QCOMPARE(second.at(1).name, QStringLiteral("消除音读"));
    QCOMPARE(second.at(34).name, QStringLiteral("记忆训练"));
    // The last node, id 54, hangs under id 51 together with ids 52 and 53.
    QCOMPARE(second.at(53).parentId, 51);
}

void TestTrainItem::kindsAndLevelTestLookups()
{
    TrainItemService service;
    QVERIFY(service.initTrainItems());
    // Parent id 0 selects the roots: exactly the two kinds, at ids 1 and 35.
    const QList<TrainItem *> kinds = service.getChildren(0);
    QCOMPARE(names(kinds), (QStringList{QStringLiteral("速读训练"), QStringLiteral("记忆训练")}));
    QCOMPARE(kinds.at(0)->id(), 1);
    QCOMPARE(kinds.at(1)->id(), 35);
    QCOMPARE(kinds.at(1)->levels(), 0);
    qDeleteAll(kinds);

    // getByName returns an owned item, or null when no stored name equals the argument.
    std::unique_ptr<TrainItem> test(service.getByName(QStringLiteral("水平测试")));
    QVERIFY(test);
    QCOMPARE(test->id(), 32);
    QCOMPARE(test->parentId(), 1);
    QCOMPARE(test->levels(), 1);
    const QList<TrainItem *> courses = service.getChildren(32);
    QCOMPARE(courses.size(), 2);
    QCOMPARE(courses.at(0)->id(), 33);
    QCOMPARE(courses.at(1)->id(), 34);
    QCOMPARE(courses.at(1)->name(), QStringLiteral("2、纵向测试"));
    QCOMPARE(courses.at(1)->levels(), 2);
    qDeleteAll(courses);

    // The DAO is used directly. findChildrenByName looks up the parent by its name rather than by
    // its id and returns the same children as getChildren(32).
    TrainItemDao dao;
    std::unique_ptr<TrainItem> byId(dao.findById(35));
    QVERIFY(byId);
    QCOMPARE(byId->name(), QStringLiteral("记忆训练"));
    const QList<TrainItem *> byName = dao.findChildrenByName(QStringLiteral("水平测试"));
    QCOMPARE(names(byName), (QStringList{QStringLiteral("1、横向测试"), QStringLiteral("2、纵向测试")}));
    qDeleteAll(byName);
}

void TestTrainItem::coursesInCatalogueOrder_data()
{
    QTest::addColumn<QString>("exercise");
    QTest::addColumn<QStringList>("courses");
    // Builds one data row named after the exercise; fromUtf8 is needed because the literals are
    // raw UTF-8 byte strings.
    auto row = [](const char *exercise, std::initializer_list<const char *> courses) {
        QStringList list;
        for (const char *c : courses)
            list << QString::fromUtf8(c);
        QTest::newRow(exercise) << QString::fromUtf8(exercise) << list;
    };
    row("消除音读", {"1、单一节奏训练", "2、位置循环训练", "3、变奏位置训练", "4、无声看图训练", "5、无声思考训练"});
    row("整体感知", {"1、单一图形感知", "2、多图形感知", "3、数字感知", "4、文字感知"});
    row("视幅扩展", {"1、方形扩展", "2、圆形扩展", "3、数字舒尔特表", "4、文字舒尔特表", "5、字符扩展", "6、文字扩展"});
    row("焦点移动", {"1、圆形移动", "2、波形横向移动", "3、波形纵向移动", "4、交叉移动", "5、文字横向移动", "6、文字纵向移动"});
    row("速读实战", {"1、横向阅读", "2、纵向阅读", "3、横向提速", "4、纵向提速"});
    row("水平测试", {"1、横向测试", "2、纵向测试"});
    row("基础训练", {"1、点选数字", "2、点选奇数", "3、寻找同数", "4、寻找图片"});
    row("编码定位训练", {"1、数字编码", "2、人体编码", "3、家居定位"});
    row("扑克牌训练", {"1、编码原理", "2、12张牌", "3、24张牌", "4、36张牌", "5、52张牌"});
    row("思维导图训练", {"1、原理讲解", "2、基础训练", "3、实战训练"});
    // The two kind rows check a kind's children, the exercises, in the same way as an exercise's
    // courses.
    row("速读训练", {"消除音读", "整体感知", "视幅扩展", "焦点移动", "速读实战", "水平测试"});
    row("记忆训练", {"基础训练", "编码定位训练", "扑克牌训练", "思维导图训练"});
}

void TestTrainItem::coursesInCatalogueOrder()
{
    QFETCH(QString, exercise);
    QFETCH(QStringList, courses);
    TrainItemService service;
    QVERIFY(service.initTrainItems());
    std::unique_ptr<TrainItem> parent(service.getByName(exercise));
    QVERIFY(parent);
    // The names must match in order, so this also checks that children come back in catalogue
    // order.
    const QList<TrainItem *> children = service.getChildren(parent->id());
    QCOMPARE(names(children), courses);
    qDeleteAll(children);
}

void TestTrainItem::onlyExercisesCarryIconAndWindowClass()
{
    QVERIFY(TrainItemService().initTrainItems());
    TrainItemDao dao;
    for (int id = 1; id <= 54; ++id) {
        std::unique_ptr<TrainItem> item(dao.findById(id));
        QVERIFY(item);
        // Level 1 marks an exercise. Only exercises may carry a button icon and a window class;
        // kinds (level 0) and courses (level 2) must have both empty.
        const bool exercise = item->levels() == 1;
        QCOMPARE(!item->buttonIcon().isEmpty(), exercise);
        QCOMPARE(!item->windowClassName().isEmpty(), exercise);
    }
    std::unique_ptr<TrainItem> cards(dao.findByName(QStringLiteral("扑克牌训练")));
    QCOMPARE(cards->buttonIcon(), QStringLiteral(":/jyxl/pkpxl"));
    QCOMPARE(cards->windowClassName(), QStringLiteral("PokeTrainingWindow"));
}

void TestTrainItem::unknownNamesAndLeaves()
{
    TrainItemService service;
    // Before any rebuild in this test, even a real catalogue name finds nothing.
    QVERIFY(!service.getByName(QStringLiteral("速读训练"))); // nothing stored yet
    QVERIFY(service.initTrainItems());
    QVERIFY(!service.getByName(QStringLiteral("不存在")));
    // A leading blank makes the name differ, so names are matched without trimming.
    QVERIFY(!service.getByName(QStringLiteral(" 水平测试"))); // exact name only
    // Id 33 is a course, a leaf with no children, and id 999 does not exist; both give an empty
    // list, not an error.
    QVERIFY(service.getChildren(33).isEmpty());
    QVERIFY(service.getChildren(999).isEmpty());
    TrainItemDao dao;
    QVERIFY(dao.findChildrenByName(QStringLiteral("不存在")).isEmpty());
    // 55 is one past the last id.
    QVERIFY(!dao.findById(55));
}

void TestTrainItem::valuesAreStoredEncoded()
{
    QVERIFY(TrainItemService().initTrainItems());
    QSqlQuery raw(DbConn::database);
    // Reads row 2 raw to see the stored text rather than what the DAO decodes.
    QVERIFY(raw.exec(QStringLiteral("select id, f1, f2, f4, f5 from table6 where id = 2")));
    QVERIFY(raw.next());
    const TextScrambler scrambler;
    QCOMPARE(raw.value(0).toInt(), 2);
    // Numbers are stored as their decimal text and then encoded, so parent id 1 appears as
    // encode("1").
    QCOMPARE(raw.value(1).toString(), scrambler.encode(QStringLiteral("1")));
    QCOMPARE(raw.value(2).toString(), scrambler.encode(QStringLiteral("消除音读")));
    QCOMPARE(raw.value(3).toString(), scrambler.encode(QStringLiteral("1")));
    QCOMPARE(raw.value(4).toString(), scrambler.encode(QStringLiteral(":/sdxl/xcyd")));
    // Confirms that the stored name is not the plain text.
    QVERIFY(raw.value(2).toString() != QStringLiteral("消除音读"));
}

void TestTrainItem::failedRebuildKeepsPreviousCatalogue()
{
    QVERIFY(TrainItemService().initTrainItems());
    const QList<Row> before = storedRows();
    QSqlQuery sql(DbConn::database);
    // The trigger refuses any insert once table6 holds 10 rows. With the 54 rows already there, or
    // with 10 after a clear, the rebuild cannot finish in either order, and the earlier rows must
    // survive untouched.
    QVERIFY(sql.exec(QStringLiteral("create trigger refuse before insert on table6 "
                                    "when (select count(*) from table6) >= 10 "
                                    "begin select raise(abort, 'table full'); end")));
    TrainItemService service;
    QVERIFY(!service.initTrainItems());
    // The SQLite error raised by the trigger reaches the service's message.
    QVERIFY(service.message().contains(QStringLiteral("table full")));
    QCOMPARE(storedRows(), before);

    // Once the cause is gone the next start rewrites with the same ids.
    QVERIFY(sql.exec(QStringLiteral("drop trigger refuse")));
    // The same service object that failed before can rebuild once the cause is gone.
    QVERIFY(service.initTrainItems());
    QCOMPARE(storedRows(), before);
}

// The test class is declared in this .cpp file, so its moc output is included right after the
// main.
QTEST_GUILESS_MAIN(TestTrainItem)
#include "tst_trainitem.moc"
