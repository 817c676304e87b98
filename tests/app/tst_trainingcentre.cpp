/*
 * Qt Test suite for the training centre. It checks the class registry that builds windows from a
 * registered class name, the category pages that lay out one icon button per exercise beside a
 * shared description view, and the click path that opens an exercise window and hides the main
 * window. initTestCase prepares a temporary program folder with its database and a training
 * fixture. It also publishes a plain widget through AppConst::mainWindow, whose visibility the
 * click tests read. cleanup deletes leftover FakeExerciseWindow top-levels and shows that widget
 * again, so each test starts with the main window visible.
 */
#include "AppConst.h"
#include "BaseReadTrainWindow.h"
#include "ClassRegistry.h"
#include "JYXLWidget.h"
#include "LocalWebView.h"
#include "ReadCombatWindow.h"
#include "SDXLWidget.h"
#include "SpeedLevels.h"
#include "SpeedLevels.h"
#include "TextLabel.h"
#include "TempProgramFolder.h"
#include "ToolButton2.h"
#include "TrainItem.h"
#include "TrainingFixture.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QTranslator>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

#include <memory>

// Stand-ins for exercise windows: created by name through the registry.
class FakeExerciseWindow : public QWidget
{
    Q_OBJECT

public:
    // The registry can call only Q_INVOKABLE constructors, and create leaves the result without a
    // parent. Counting in constructed lets tests see whether registering or a failed click built
    // an instance.
    Q_INVOKABLE explicit FakeExerciseWindow(QWidget *parent)
        : QWidget(parent)
    {
        ++constructed;
    }
    // Delegates to the parent-taking constructor, so a build through either constructor raises
    // constructed exactly once.
    Q_INVOKABLE FakeExerciseWindow()
        : FakeExerciseWindow(nullptr)
    {
    }

    // Never reset during the run, so tests save its value first and compare the difference
    // afterwards.
    static int constructed;
};
int FakeExerciseWindow::constructed = 0;

// Registrable, but offers no constructor the registry can call.
class WindowWithoutInvokable : public QWidget
{
    Q_OBJECT

public:
    // Without Q_INVOKABLE, unknownOrUnbuildableClassGivesNothing expects contains to be true but
    // create to return null.
    explicit WindowWithoutInvokable(QWidget *parent = nullptr)
        : QWidget(parent)
    {
    }
};

// The speed-reading root with its real items; only the window class of one
// item is pointed elsewhere, so a click can open a window that exists here.
class TestCentrePage : public TrainBaseWidget
{
    Q_OBJECT

public:
    // The default root is the speed-reading category. A name that matches no category gives a page
    // with no items, as missingRootGivesAnEmptyPage checks.
    explicit TestCentrePage(const QString &root = QStringLiteral("速读训练"))
        : TrainBaseWidget("sdxl")
        , root(root)
    {
    }

    // Tests call this only after shownAndBuilt, when items holds the category's entries. The index
    // must lie within items.
    void useWindowClass(int index, const QString &className)
    {
        items.at(index)->setWindowClassName(className);
    }

    // Raised on every registerTrainWindows call. The tests expect 1 after the first click and 2
    // after the second, so registration happens per click rather than when the page is built.
    int registrations = 0;

protected:
    void initCategoryName() override
    {
        categoryName = root;
    }
    // Only FakeExerciseWindow is registered here, so an item pointed at any other unregistered
    // name cannot be created.
    void registerTrainWindows() override
    {
        ++registrations;
        ClassRegistry::registerClass<FakeExerciseWindow>();
    }

private:
    QString root;
};

namespace {

// Button order: the indices in readingDrillsOpen_data and the lookup in
// speedReadingPageOpensReadCombat depend on it.
const QStringList speedItems{QStringLiteral("消除音读"), QStringLiteral("整体感知"), QStringLiteral("视幅扩展"),
                             QStringLiteral("焦点移动"), QStringLiteral("速读实战"), QStringLiteral("水平测试")};
const QStringList memoryItems{QStringLiteral("基础训练"), QStringLiteral("编码定位训练"),
                              QStringLiteral("扑克牌训练"), QStringLiteral("思维导图训练")};

// Looks up itemButton0, itemButton1 and so on, and stops at the first missing index. A gap in the
// numbering hides every later button, and an empty page yields an empty list.
QList<ToolButton2 *> itemButtons(QWidget *page)
{
    QList<ToolButton2 *> buttons;
    for (int i = 0;; ++i) {
        auto *button = page->findChild<ToolButton2 *>(QStringLiteral("itemButton%1").arg(i));
        if (!button)
            return buttons;
        buttons << button;
    }
}

// Whether the page has built its contents, which it does when first shown.
bool built(QWidget *page)
{
    // Child names are searched recursively, so the view counts wherever it sits in the page's
    // tree.
    return page->findChild<LocalWebView *>(QStringLiteral("descriptionView")) != nullptr;
}

// Shows the page, which builds it on the way.
bool shownAndBuilt(QWidget *page)
{
    page->show();
    return built(page);
}

// Only top-level widgets are scanned, so an exercise window given a parent would not be counted.
QList<FakeExerciseWindow *> openExerciseWindows()
{
    QList<FakeExerciseWindow *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<FakeExerciseWindow *>(widget))
            windows << window;
    }
    return windows;
}

} // namespace

class TestTrainingCentre : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void registeredClassIsCreatedByName();
    void registeringBuildsNothingAndKeepsTheEntry();
    void unknownOrUnbuildableClassGivesNothing();

    void pageHasOneButtonPerExercise_data();
    void pageHasOneButtonPerExercise();
    void missingRootGivesAnEmptyPage();
    void pointingAtAButtonScrollsToItsAnchor();
    void clickOpensAFreshWindowAndHidesTheMainWindow();
    void clickOnAnUnregisteredClassOpensNothing();
    void memoryPageOpensItsWindows_data();
    void memoryPageOpensItsWindows();
    void readingDrillsOpen_data();
    void readingDrillsOpen();
    void speedReadingPageOpensReadCombat();

private:
    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<TrainingFixture> fixture;
    // Published through AppConst::mainWindow in initTestCase. The click tests show it first and
    // then check that opening an exercise hid it.
    std::unique_ptr<QWidget> mainWindow;
};

void TestTrainingCentre::initTestCase()
{
    // A fixed scale keeps the pixel sizes compared later, such as 95x95 icons, independent of the
    // machine's screen.
    AppConst::setDpiScaleOverride(1.0);
    folder = std::make_unique<TempProgramFolder>();
    // A failure in initTestCase stops QtTest from running any test function, so every later test
    // may assume the database and fixture exist.
    QVERIFY(folder->isValid());
    QVERIFY(folder->openDatabase());
    fixture = std::make_unique<TrainingFixture>();
    QVERIFY(fixture->build());
    mainWindow = std::make_unique<QWidget>();
    AppConst::mainWindow = mainWindow.get();
}

void TestTrainingCentre::cleanup()
{
    // Removes windows left open by a test, so each test's openExerciseWindows count starts from
    // zero. Other window classes are deleted inside their own tests.
    for (FakeExerciseWindow *window : openExerciseWindows())
        delete window;
    // Tests that open an exercise leave this hidden, so it is shown again for the next one.
    mainWindow->show();
}

void TestTrainingCentre::registeredClassIsCreatedByName()
{
    ClassRegistry::registerClass<FakeExerciseWindow>();
    QVERIFY(ClassRegistry::contains(QStringLiteral("FakeExerciseWindow")));

    // The caller owns what create returns, and unique_ptr deletes it when the test ends.
    std::unique_ptr<QObject> created(ClassRegistry::create(QStringLiteral("FakeExerciseWindow")));
    QVERIFY(created);
    QCOMPARE(created->metaObject()->className(), "FakeExerciseWindow");
    // A top-level window, not a child of anything.
    QVERIFY(!created->parent());

    // A second create must give a distinct object: the registry builds fresh on each call instead
    // of handing back a cached one.
    std::unique_ptr<QObject> second(ClassRegistry::create(QStringLiteral("FakeExerciseWindow")));
    QVERIFY(second);
    QVERIFY(second.get() != created.get());
}

void TestTrainingCentre::registeringBuildsNothingAndKeepsTheEntry()
{
    const int before = FakeExerciseWindow::constructed;
    ClassRegistry::registerClass<FakeExerciseWindow>();
    // Registering twice, by template and by meta-object, and passing null must construct nothing
    // and must not disturb the entry.
    ClassRegistry::registerClass(&FakeExerciseWindow::staticMetaObject);
    ClassRegistry::registerClass(nullptr);
    QCOMPARE(FakeExerciseWindow::constructed, before);

    // The entry still works after the duplicate and null registrations, and exactly one
    // construction results.
    std::unique_ptr<QObject> created(ClassRegistry::create(QStringLiteral("FakeExerciseWindow")));
    QVERIFY(qobject_cast<FakeExerciseWindow *>(created.get()));
    QCOMPARE(FakeExerciseWindow::constructed, before + 1);
}

void TestTrainingCentre::unknownOrUnbuildableClassGivesNothing()
{
    QVERIFY(!ClassRegistry::create(QStringLiteral("NoSuchWindow")));
    // An empty name also yields null rather than matching anything.
    QVERIFY(!ClassRegistry::create(QString()));
    // The name alone is not enough: a class must be registered to be made.
    QVERIFY(!ClassRegistry::create(QStringLiteral("QWidget")));

    ClassRegistry::registerClass<WindowWithoutInvokable>();
    QVERIFY(ClassRegistry::contains(QStringLiteral("WindowWithoutInvokable")));
    // Registered yet unbuildable: contains is true while create returns null.
    QVERIFY(!ClassRegistry::create(QStringLiteral("WindowWithoutInvokable")));
}

void TestTrainingCentre::pageHasOneButtonPerExercise_data()
{
    // pageKey picks the page class and also names the boolean property each button must carry.
    QTest::addColumn<QString>("pageKey");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("icons");
    QTest::newRow("speed reading") << "sdxl" << speedItems
                                   << QStringList{":/sdxl/xcyd", ":/sdxl/ztgz", ":/sdxl/sfkz",
                                                  ":/sdxl/jdyd", ":/sdxl/sdsz", ":/sdxl/spcs"};
    QTest::newRow("memory") << "jyxl" << memoryItems
                            << QStringList{":/jyxl/jcxl", ":/jyxl/bmdw", ":/jyxl/pkpxl", ":/jyxl/swdtxl"};
}

void TestTrainingCentre::pageHasOneButtonPerExercise()
{
    QFETCH(QString, pageKey);
    QFETCH(QStringList, names);
    QFETCH(QStringList, icons);

    std::unique_ptr<TrainBaseWidget> page;
    // Any key other than sdxl builds a JYXLWidget.
    if (pageKey == QLatin1String("sdxl"))
        page = std::make_unique<SDXLWidget>();
    else
        page = std::make_unique<JYXLWidget>();
    // Nothing is built before the event loop turns.
    QCoreApplication::processEvents();
    // Neither construction nor a pass of the event loop builds the page; only showing it does.
    QVERIFY(!built(page.get()));
    QVERIFY(shownAndBuilt(page.get()));

    const QList<ToolButton2 *> buttons = itemButtons(page.get());
    QCOMPARE(buttons.size(), names.size());
    for (int i = 0; i < buttons.size(); ++i) {
        ToolButton2 *button = buttons.at(i);
        QCOMPARE(button->toolTip(), names.at(i));
        QCOMPARE(button->iconSize(), QSize(95, 95));
        QVERIFY(button->text().isEmpty());
        // For example, every button on the sdxl page must have property "sdxl" set to true.
        QVERIFY(button->property(pageKey.toLatin1().constData()).toBool());
        QVERIFY(!button->icon().isNull());
        // Checks that the resource path itself loads at 95x95, not only that the button has some
        // icon.
        QVERIFY(!QIcon(icons.at(i)).pixmap(95, 95).isNull());
    }

    // Every exercise's description, anchor included, in the one view.
    const QString document = page->findChild<LocalWebView *>(QStringLiteral("descriptionView"))->document();
    // Starting at -1 lets the first anchor sit at index 0. A missing name gives indexOf -1, which
    // fails at > previous, and strict growth forces anchors into button order.
    int previous = -1;
    for (const QString &name : names) {
        const int at = document.indexOf(QStringLiteral("name='%1'").arg(name));
        QVERIFY2(at > previous, qPrintable(name));
        previous = at;
    }

    // One centred row: stretch, the buttons, stretch.
    auto *row = qobject_cast<QBoxLayout *>(buttons.first()->parentWidget()->layout()->itemAt(1)->layout());
    QVERIFY(row);
    QCOMPARE(row->count(), names.size() + 2);
    QVERIFY(row->itemAt(0)->spacerItem());
    QCOMPARE(row->itemAt(1)->widget(), buttons.first());
    QVERIFY(row->itemAt(row->count() - 1)->spacerItem());
}

void TestTrainingCentre::missingRootGivesAnEmptyPage()
{
    TestCentrePage page(QStringLiteral("没有这个分类"));
    QVERIFY(shownAndBuilt(&page));
    QVERIFY(itemButtons(&page).isEmpty());
    // Checks that no ToolButton2 exists anywhere, not merely none under the itemButton names.
    QVERIFY(page.findChildren<ToolButton2 *>().isEmpty());
    const QString document = page.findChild<LocalWebView *>(QStringLiteral("descriptionView"))->document();
    // With no exercises, the description holds only the style frame.
    QCOMPARE(document, LocalWebView::styleFrame());
}

void TestTrainingCentre::pointingAtAButtonScrollsToItsAnchor()
{
    SDXLWidget page;
    // 900x500 keeps the view shorter than its content, so there is room to scroll. The QTRY checks
    // wait for the web layout to finish.
    page.resize(900, 500);
    page.show();
    QVERIFY(shownAndBuilt(&page));
    auto *view = page.findChild<LocalWebView *>(QStringLiteral("descriptionView"));
    QWebFrame *frame = view->page()->mainFrame();
    QTRY_VERIFY(frame->contentsSize().height() > view->height());
    QCOMPARE(frame->scrollPosition().y(), 0);

    // An Enter event stands in for hovering without moving the real cursor. The view's URL then
    // carries the item name as its fragment.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(itemButtons(&page).at(2), &enter);
    QTRY_COMPARE(view->url(), QUrl(QStringLiteral("qrc:/#视幅扩展")));
    QTRY_VERIFY(frame->scrollPosition().y() > 0);
    const int atThird = frame->scrollPosition().y();

    // Further down for a later exercise, back up for the first.
    QApplication::sendEvent(itemButtons(&page).at(4), &enter);
    QTRY_COMPARE(view->url(), QUrl(QStringLiteral("qrc:/#速读实战")));
    // 速读实战 comes after 视幅扩展 in the document, so its anchor lies lower and the scroll must grow.
    QTRY_VERIFY(frame->scrollPosition().y() > atThird);
    QApplication::sendEvent(itemButtons(&page).at(0), &enter);
    QTRY_VERIFY(frame->scrollPosition().y() < atThird);
    // Still the same document: pointing only moves within it.
    QVERIFY(frame->toHtml().contains(QStringLiteral("水平测试")));
}

void TestTrainingCentre::clickOpensAFreshWindowAndHidesTheMainWindow()
{
    mainWindow->show();
    TestCentrePage page;
    QVERIFY(shownAndBuilt(&page));
    // Only item 2 is redirected. The others keep their real classes, which this page never
    // registers.
    page.useWindowClass(2, QStringLiteral("FakeExerciseWindow"));
    const QList<ToolButton2 *> buttons = itemButtons(&page);

    buttons.at(2)->click();
    QCOMPARE(page.registrations, 1);
    QList<FakeExerciseWindow *> windows = openExerciseWindows();
    QCOMPARE(windows.size(), 1);
    QPointer<FakeExerciseWindow> first = windows.first();
    QVERIFY(first->isVisible());
    // Full screen, then fitted to the screen's available area.
    QCOMPARE(first->size(), QGuiApplication::screens().first()->availableGeometry().size());
    QVERIFY(!first->parent());
    QVERIFY(!mainWindow->isVisible());

    // Closing deletes it; the next click makes a new one.
    first->close();
    // QTRY keeps the event loop running while it polls, so deletion that is deferred to the loop
    // also passes.
    QTRY_VERIFY(first.isNull());
    // Shown again so that hiding by the second click can be observed.
    mainWindow->show();
    buttons.at(2)->click();
    QCOMPARE(page.registrations, 2);
    windows = openExerciseWindows();
    QCOMPARE(windows.size(), 1);
    QVERIFY(windows.first()->isVisible());
    QVERIFY(!mainWindow->isVisible());
}

void TestTrainingCentre::clickOnAnUnregisteredClassOpensNothing()
{
    mainWindow->show();
    TestCentrePage page;
    QVERIFY(shownAndBuilt(&page));
    page.useWindowClass(0, QStringLiteral("NoSuchExerciseWindow"));
    const int before = FakeExerciseWindow::constructed;
    // Comparing the total top-level count catches any window being created, not just
    // FakeExerciseWindow.
    const int windowsBefore = QApplication::topLevelWidgets().size();

    itemButtons(&page).at(0)->click();
    QCOMPARE(page.registrations, 1);
    QCOMPARE(FakeExerciseWindow::constructed, before);
    QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
    // A failed creation must leave the main window visible.
    QVERIFY(mainWindow->isVisible());
}

void TestTrainingCentre::readingDrillsOpen_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("className");
    QTest::newRow("消除音读") << 0 << "EliminatePronunciationWindow";
    QTest::newRow("整体感知") << 1 << "HolisticPerceptionWindow";
    QTest::newRow("视幅扩展") << 2 << "VisionRangeWindow";
    QTest::newRow("焦点移动") << 3 << "FocusMoveWindow";
    QTest::newRow("速读实战") << 4 << "ReadCombatWindow";
    QTest::newRow("水平测试") << 5 << "ReadExamWindow";
}

void TestTrainingCentre::readingDrillsOpen()
{
    QFETCH(int, button);
    QFETCH(QString, className);
    mainWindow->show();
    SDXLWidget page;
    QVERIFY(shownAndBuilt(&page));
    // The snapshot restricts the match to windows created by this click. The exact className
    // comparison then rules out subclasses that inherits also accepts.
    const QList<QWidget *> before = QApplication::topLevelWidgets();
    itemButtons(&page).at(button)->click();
    QWidget *opened = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (!before.contains(widget) && widget->inherits(qPrintable(className)))
            opened = widget;
    QVERIFY(opened);
    QCOMPARE(QString::fromLatin1(opened->metaObject()->className()), className);
    QVERIFY(opened->isVisible());
    QVERIFY(!mainWindow->isVisible());
    // Deleted here because cleanup removes only FakeExerciseWindow instances.
    delete opened;
}

void TestTrainingCentre::speedReadingPageOpensReadCombat()
{
    initSpeedLevels();
    QTranslator translator;
    // The translated resource must load, or the title comparison below would be meaningless.
    QVERIFY(translator.load(QStringLiteral(":/qm/Training_zh")));
    QCoreApplication::installTranslator(&translator);
    mainWindow->show();
    SDXLWidget page;
    QVERIFY(shownAndBuilt(&page));
    const QList<ToolButton2 *> buttons = itemButtons(&page);
    // The index is derived from speedItems instead of being hard-coded, and its range is checked
    // before buttons.at is called.
    const int index = speedItems.indexOf(QStringLiteral("速读实战"));
    QVERIFY(index >= 0 && index < buttons.size());

    buttons.at(index)->click();
    // The page registers its window classes as part of the click.
    QVERIFY(ClassRegistry::contains(QStringLiteral("ReadCombatWindow")));
    QPointer<ReadCombatWindow> window;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *combat = qobject_cast<ReadCombatWindow *>(widget))
            window = combat;
    }
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(!mainWindow->isVisible());
    QCOMPARE(window->findChild<TextLabel *>(QStringLiteral("titleLabel"))->text(), QStringLiteral("速读实战"));
    // Closing through close2 must delete the window and bring the main window back.
    window->close2();
    QTRY_VERIFY(window.isNull());
    QVERIFY(mainWindow->isVisible());
    // Removed so later tests see untranslated text.
    QCoreApplication::removeTranslator(&translator);
}

void TestTrainingCentre::memoryPageOpensItsWindows_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("className");

    QTest::newRow("基础训练") << 0 << "MemoryBasicWindow";
    QTest::newRow("编码定位训练") << 1 << "CodePositionWindow";
    QTest::newRow("扑克牌训练") << 2 << "PokeTrainingWindow";
    QTest::newRow("思维导图训练") << 3 << "MindMapTrainingWindow";
}

void TestTrainingCentre::memoryPageOpensItsWindows()
{
    QFETCH(int, item);
    QFETCH(QString, className);

    initSpeedLevels();
    mainWindow->show();
    JYXLWidget page;
    QVERIFY(shownAndBuilt(&page));
    itemButtons(&page).at(item)->click();
    // The page registered this class name while handling the click.
    QVERIFY(ClassRegistry::contains(className));
    QPointer<BaseReadTrainWindow> window;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *exercise = qobject_cast<BaseReadTrainWindow *>(widget);
        // Only visible windows are accepted, so a hidden BaseReadTrainWindow from elsewhere does
        // not match.
        if (exercise && exercise->isVisible())
            window = exercise;
    }
    QVERIFY(window);
    QCOMPARE(QString::fromLatin1(window->metaObject()->className()), className);
    QVERIFY(!mainWindow->isVisible());

    // Its own close button deletes it and brings the main window back.
    QVERIFY(QMetaObject::invokeMethod(window, "close2"));
    QTRY_VERIFY(window.isNull());
    QVERIFY(mainWindow->isVisible());
    // Reset the shared static flag so the next data row starts with it false.
    BaseReadTrainWindow::trainingRunning = false;
}

QTEST_MAIN(TestTrainingCentre)
#include "tst_trainingcentre.moc"
