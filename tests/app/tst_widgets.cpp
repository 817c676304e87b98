/*
 * Tests for the application's small widgets: sprite buttons, fitted images, lazily built content
 * pages, labels that fill in escaped values, font sizes scaled by DPI, and a colour contrast
 * helper. Images are written into a temporary directory kept for the whole test object, and the
 * sprite tests tell frames apart by the colour of the pixel at the button's centre. CountingPage
 * counts how often ContentWidget asks a page to build its centre widget, which shows when that
 * building happens. Most tests are data-driven: each row of a _data function runs through the test
 * of the same name.
 */
#include "AppConst.h"
#include "ContentWidget.h"
#include "ContrastRatio.h"
#include "ImageLabel.h"
#include "PushButton.h"
#include "PushButton2.h"
#include "PushButton3.h"
#include "TextLabel.h"
#include "ToolButton.h"
#include "ToolButton2.h"

#include <QHBoxLayout>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

// Frame colours in sprite order; a button's state number is also the index of the colour it must
// show.
const QColor frameColours[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

// A sprite whose four frames are told apart by colour; `extra` columns at
// the right edge are painted black and belong to no frame.
QString writeSprite(const QTemporaryDir &dir, int frameWidth, int height, int extra = 0)
{
    // Frames sit side by side: four frames of 25 pixels plus 2 extra columns give an image 102
    // pixels wide.
    QImage image(4 * frameWidth + extra, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int f = 0; f < 4; ++f)
        for (int x = 0; x < frameWidth; ++x)
            for (int y = 0; y < height; ++y)
                image.setPixelColor(f * frameWidth + x, y, frameColours[f]);
    // The file name carries `extra`, so sprites with and without extra columns do not overwrite
    // each other.
    const QString path = dir.filePath(QStringLiteral("sprite%1.png").arg(extra));
    image.save(path);
    return path;
}

QColor shownColour(PushButton &button)
{
    // Samples the centre pixel, which lies inside the shown frame whatever its exact edges are.
    const QImage shot = button.grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

// Sends a bare event of the given type, used for Enter and Leave, without moving the real mouse.
void sendSimple(QWidget *widget, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(widget, &event);
}

// A content page that only counts its builds and adds a layout to centerWidget, so a built page
// can be told from one that is not.
class CountingPage : public ContentWidget
{
public:
    explicit CountingPage(int *builds, QWidget *parent = nullptr)
        : ContentWidget(parent)
        , m_builds(builds)
    {
    }
    void createCenterWidget() override
    {
        ++*m_builds;
        auto *layout = new QHBoxLayout(centerWidget);
        layout->addWidget(new QWidget);
    }
    QWidget *center() const { return centerWidget; }

private:
    // Points at a counter owned by the test, so the count survives the page being destroyed.
    int *m_builds;
};

} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    void contrastRatio_data();
    void contrastRatio();
    void spriteFrames_data();
    void spriteFrames();
    void spriteWidthNotDivisibleByFour();
    void imageFitting_data();
    void imageFitting();
    void imageLabelFixesFittedSize();
    void contentPageBuildsOnceWhenFirstShown();
    void contentPageNeverShownNeverBuilds();
    void clearLayoutDetachesWidgets();
    void clearEmptyLayout();
    void textLabelEscapesValues_data();
    void textLabelEscapesValues();
    void textLabelShowsValuesLiterally();
    void pointSizesFollowDpi_data();
    void pointSizesFollowDpi();
    void pushButton3GreysOutWhenDisabled();
    void pushButton2TakesPictureSize();
    void selectedToolButtonNeverHovers();
    void toolButton2Style();

private:
    QTemporaryDir m_dir;
};

// Each row is a sequence of input events; the button must then show the
// frame of its state and have clicked the given number of times.
void TestWidgets::spriteFrames_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("clicks");

    QTest::newRow("untouched") << QStringList() << 0 << 0;
    // States: 0 normal, 1 hover, 2 pressed; after a click the mouse is still over the button, so
    // it ends in hover.
    QTest::newRow("hover") << QStringList{"enter"} << 1 << 0;
    QTest::newRow("hover then leave") << QStringList{"enter", "leave"} << 0 << 0;
    QTest::newRow("left press") << QStringList{"enter", "pressLeft"} << 2 << 0;
    QTest::newRow("left click") << QStringList{"enter", "pressLeft", "releaseLeft"} << 1 << 1;
    QTest::newRow("released off the button")
        << QStringList{"enter", "pressLeft", "leave", "releaseOutside"} << 1 << 1;
    QTest::newRow("right press ignored") << QStringList{"enter", "pressRight"} << 1 << 0;
    QTest::newRow("right click ignored") << QStringList{"enter", "pressRight", "releaseRight"} << 1 << 0;
    QTest::newRow("right release ends left press")
        << QStringList{"pressLeft", "pressRight", "releaseRight"} << 1 << 1;
    QTest::newRow("second release no click")
        << QStringList{"pressLeft", "releaseLeft", "releaseLeft"} << 1 << 1;
}

void TestWidgets::spriteFrames()
{
    QFETCH(QStringList, events);
    QFETCH(int, state);
    QFETCH(int, clicks);

    PushButton button(writeSprite(m_dir, 25, 20));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    for (const QString &e : events) {
        if (e == QLatin1String("enter"))
            sendSimple(&button, QEvent::Enter);
        else if (e == QLatin1String("leave"))
            sendSimple(&button, QEvent::Leave);
        else if (e == QLatin1String("pressLeft"))
            QTest::mousePress(&button, Qt::LeftButton);
        else if (e == QLatin1String("pressRight"))
            QTest::mousePress(&button, Qt::RightButton);
        else if (e == QLatin1String("releaseLeft"))
            QTest::mouseRelease(&button, Qt::LeftButton);
        else if (e == QLatin1String("releaseRight"))
            QTest::mouseRelease(&button, Qt::RightButton);
        else if (e == QLatin1String("releaseOutside"))
            QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 200));
    }
    QCOMPARE(button.state(), state);
    QCOMPARE(shownColour(button), frameColours[state]);
    QCOMPARE(clicked.count(), clicks);
    for (const QList<QVariant> &args : clicked)
        QCOMPARE(args.value(0).toBool(), false);
}

void TestWidgets::spriteWidthNotDivisibleByFour()
{
    PushButton button(writeSprite(m_dir, 25, 20, 2));
    // The frame width is the image width divided by four, rounding down: 102 / 4 = 25, so the 2
    // black columns belong to no frame.
    QCOMPARE(button.size(), QSize(25, 20));
    sendSimple(&button, QEvent::Enter);
    QTest::mousePress(&button, Qt::LeftButton);
    // The pressed frame starts at 2 × 25 = 50.
    QCOMPARE(button.frameRect(), QRect(50, 0, 25, 20));
    const QImage shot = button.grab().toImage();
    // The pressed frame fills the button edge to edge; no black column.
    QCOMPARE(shot.pixelColor(0, 10), frameColours[2]);
    QCOMPARE(shot.pixelColor(24, 10), frameColours[2]);
}

void TestWidgets::imageFitting_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("limits");
    QTest::addColumn<QSize>("fitted");

    // The picture is scaled by one factor to fit both limits: 400×300 in 200×200 scales by 0.5 to
    // 200×150.
    QTest::newRow("too wide") << QSize(400, 300) << QSize(200, 200) << QSize(200, 150);
    // Height decides: 100 / 300 of 400 is 133.3, shown as 133.
    QTest::newRow("too high") << QSize(400, 300) << QSize(400, 100) << QSize(133, 100);
    // 300×400 in 200×100 must end at 100 high, a factor of 0.25, giving 75×100.
    QTest::newRow("both, width first") << QSize(300, 400) << QSize(200, 100) << QSize(75, 100);
    QTest::newRow("inside keeps size") << QSize(100, 50) << QSize(200, 200) << QSize(100, 50);
    QTest::newRow("exactly the limits") << QSize(200, 200) << QSize(200, 200) << QSize(200, 200);
    // Pictures smaller than the limits are never scaled up.
    QTest::newRow("never enlarged") << QSize(10, 10) << QSize(1000, 1000) << QSize(10, 10);
    // A zero-sized picture stays 0×0 instead of being scaled.
    QTest::newRow("empty picture") << QSize(0, 0) << QSize(50, 50) << QSize(0, 0);
}

void TestWidgets::imageFitting()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, limits);
    QFETCH(QSize, fitted);
    QCOMPARE(ImageLabel::fittedSize(picture, limits.width(), limits.height()), fitted);
}

void TestWidgets::imageLabelFixesFittedSize()
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = m_dir.filePath(QStringLiteral("picture.png"));
    QVERIFY(image.save(path));

    ImageLabel label(path, 400, 100);
    // The label is fixed at the fitted size, while the pixmap keeps its full 400×300 and is scaled
    // only when drawn.
    QCOMPARE(label.minimumSize(), QSize(133, 100));
    QCOMPARE(label.maximumSize(), QSize(133, 100));
    QVERIFY(label.hasScaledContents());
    QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(400, 300));

    // Without limits the size hint is the picture's own size.
    ImageLabel natural(path);
    QCOMPARE(natural.sizeHint(), QSize(400, 300));
}

void TestWidgets::contentPageBuildsOnceWhenFirstShown()
{
    int builds = 0;
    QWidget window;
    auto *page = new CountingPage(&builds, &window);
    QCoreApplication::processEvents();
    QCOMPARE(builds, 0);
    QVERIFY(page->center()->layout() == nullptr);
    // Shown with a window that is not on screen: still not built.
    page->show();
    QCOMPARE(builds, 0);
    // Built on the way to the screen, before anything is painted.
    window.show();
    QCOMPARE(builds, 1);
    QVERIFY(page->center()->layout() != nullptr);
    page->hide();
    page->show();
    window.hide();
    window.show();
    // Hiding and showing the page or its window again must not build it a second time.
    QCoreApplication::processEvents();
    QCOMPARE(builds, 1);
    // A content page fills its background with white.
    QCOMPARE(page->palette().color(QPalette::Window), QColor(Qt::white));
    QVERIFY(page->autoFillBackground());
}

void TestWidgets::contentPageNeverShownNeverBuilds()
{
    int builds = 0;
    {
        CountingPage page(&builds);
        // Timers and queued events get a chance to run, and a page never shown still must not
        // build.
        QTest::qWait(20);
        QCoreApplication::processEvents();
    }
    QCOMPARE(builds, 0);
    // Built by hand (as the page tests do), the page keeps what it has
    // when it is shown.
    CountingPage built(&builds);
    // A page built by hand counts once, and showing it later does not build it again.
    built.createCenterWidget();
    built.show();
    QCOMPARE(builds, 1);
}

void TestWidgets::clearLayoutDetachesWidgets()
{
    QWidget holder;
    auto *layout = new QVBoxLayout(&holder);
    auto *first = new QWidget;
    auto *second = new QWidget;
    layout->addStretch();
    layout->addWidget(first);
    layout->addStretch();
    layout->addWidget(second);
    layout->addLayout(new QHBoxLayout);
    holder.show();
    QVERIFY(first->isVisible());

    // Stretches, widgets and the nested layout are all removed; the widgets get no parent and are
    // hidden, and from then on the caller owns them.
    ContentWidget::clearLayout(layout);

    QCOMPARE(layout->count(), 0);
    for (QWidget *row : {first, second}) {
        QVERIFY(row->parent() == nullptr);
        QVERIFY(row->isHidden());
    }
    // The two widgets are deleted by hand because clearLayout left them without a parent.
    delete first;
    delete second;
}

void TestWidgets::clearEmptyLayout()
{
    QVBoxLayout layout;
    ContentWidget::clearLayout(&layout);
    QCOMPARE(layout.count(), 0);
}

void TestWidgets::textLabelEscapesValues_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");

    QTest::newRow("markup in a value")
        << QStringLiteral("<b>%1</b>") << QStringList{"<img src=x>"} << QStringLiteral("<b>&lt;img src=x&gt;</b>");
    QTest::newRow("ampersand and quotes")
        << QStringLiteral("<a title=\"%1\">x</a>") << QStringList{"a&\"b"}
        << QStringLiteral("<a title=\"a&amp;&quot;b\">x</a>");
    // Substitution is done in one pass, so a value containing "%2" is not filled in again by the
    // second value.
    QTest::newRow("a value cannot fill a later placeholder")
        << QStringLiteral("%1 / %2") << QStringList{"%2", "two"} << QStringLiteral("%2 / two");
    QTest::newRow("pattern markup kept")
        << QStringLiteral("<font color=red>%1</font>%2") << QStringList{"张三", "!"}
        << QStringLiteral("<font color=red>张三</font>!");
    QTest::newRow("placeholder without value kept")
        << QStringLiteral("%1 %3 100%") << QStringList{"a"} << QStringLiteral("a %3 100%");
}

void TestWidgets::textLabelEscapesValues()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, values);
    QFETCH(QString, expected);
    QCOMPARE(TextLabel::withValues(pattern, values), expected);
}

void TestWidgets::textLabelShowsValuesLiterally()
{
    TextLabel label(QStringLiteral("<b>欢迎</b>"), 10, QStringLiteral("#1090ed"), 75);
    QCOMPARE(label.styleSheet(), QStringLiteral("color:#1090ed"));
    QCOMPARE(label.font().weight(), 75);

    // A value that looks like no markup at all still shows its characters,
    // not its entities.
    label.setTextWithValues(QStringLiteral("%1"), {QStringLiteral("a < b")});
    QTextDocument shown;
    shown.setHtml(label.text());
    QCOMPARE(label.textFormat(), Qt::RichText);
    QCOMPARE(shown.toPlainText(), QStringLiteral("a < b"));

    label.setTextWithValues(QStringLiteral("帐号：<b>%1</b>"), {QStringLiteral("<i>x</i>")});
    shown.setHtml(label.text());
    QCOMPARE(shown.toPlainText(), QStringLiteral("帐号：<i>x</i>"));
}

void TestWidgets::pointSizesFollowDpi_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("shown");

    // The point size is the requested size divided by the scale, rounded down: 12 / 1.25 = 9.6
    // gives 9, and 10 / 0.75 = 13.3 gives 13.
    QTest::newRow("96 dpi") << 1.0 << 12 << 12;
    QTest::newRow("120 dpi truncates") << 1.25 << 12 << 9;
    QTest::newRow("120 dpi, 10 points") << 1.25 << 10 << 8;
    QTest::newRow("144 dpi") << 1.5 << 10 << 6;
    QTest::newRow("72 dpi") << 0.75 << 10 << 13;
}

void TestWidgets::pointSizesFollowDpi()
{
    QFETCH(double, scale);
    QFETCH(int, requested);
    QFETCH(int, shown);

    AppConst::setDpiScaleOverride(scale);
    PushButton3 button(QSize(95, 30), QStringLiteral("开始"), requested, QStringLiteral("black"));
    TextLabel label(QStringLiteral("x"), requested, QStringLiteral("black"), 50);
    ToolButton2 tool(QString(), QStringLiteral("x"), "sdxl", QSize(16, 16), requested, Qt::black, 50);
    // The override is set back to 0 before the checks, so the sizes read are the ones fixed when
    // the widgets were built.
    AppConst::setDpiScaleOverride(0);

    QCOMPARE(button.font().pointSize(), shown);
    QCOMPARE(label.font().pointSize(), shown);
    QCOMPARE(tool.font().pointSize(), shown);
}

void TestWidgets::pushButton3GreysOutWhenDisabled()
{
    PushButton3 button(QSize(50, 50), QStringLiteral("7"), 12, QStringLiteral("#FFFFFF"));
    QCOMPARE(button.size(), QSize(50, 50));
    QCOMPARE(button.styleSheet(), QStringLiteral("color:#FFFFFF"));
    QCOMPARE(button.property("pushButton3"), QVariant(true));

    button.setEnabled(false);
    // Disabling swaps in a grey style in place of the colour given to the constructor.
    QCOMPARE(button.styleSheet(), QStringLiteral("color:white;background-color:#D3D3D3;"));
    // A style set while disabled stays until the state changes again.
    button.setStyleSheet(QStringLiteral("color:red"));
    QCOMPARE(button.styleSheet(), QStringLiteral("color:red"));
    button.setEnabled(true);
    // Enabling sets "color:black", whatever colour the constructor was given.
    QCOMPARE(button.styleSheet(), QStringLiteral("color:black"));

    // Disabling a button held down releases it.
    button.setDown(true);
    button.setEnabled(false);
    QVERIFY(!button.isDown());
}

void TestWidgets::pushButton2TakesPictureSize()
{
    QImage image(40, 24, QImage::Format_RGB32);
    image.fill(Qt::gray);
    const QString path = m_dir.filePath(QStringLiteral("arrow.png"));
    QVERIFY(image.save(path));

    QWidget holder;
    auto *layout = new QHBoxLayout(&holder);
    auto *button = new PushButton2(path, QStringLiteral("隐藏"));
    layout->addWidget(button);
    holder.resize(400, 300);
    holder.show();
    // The button keeps the picture's 40×24 even though the layout around it has room to grow.
    QCOMPARE(button->size(), QSize(40, 24));
    QCOMPARE(button->iconSize(), QSize(40, 24));
    QCOMPARE(button->toolTip(), QStringLiteral("隐藏"));
    QCOMPARE(button->property("pushButton2"), QVariant(true));
}

void TestWidgets::selectedToolButtonNeverHovers()
{
    ToolButton button(QString(), 48, 48, Qt::ToolButtonTextUnderIcon);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    sendSimple(&button, QEvent::Enter);
    QVERIFY(button.isHovered());
    // A navigation click comes on the press already.
    QTest::mousePress(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!button.isHovered());
    QTest::mouseRelease(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QTest::mousePress(&button, Qt::RightButton);
    QCOMPARE(clicked.count(), 1);

    // Once selected, the button does not show hover even when the mouse enters again.
    button.setSelected(true);
    sendSimple(&button, QEvent::Leave);
    sendSimple(&button, QEvent::Enter);
    QVERIFY(!button.isHovered());
}

void TestWidgets::toolButton2Style()
{
    // Empty text gives an icon-only button; the third argument names a property that is set to
    // true.
    ToolButton2 iconOnly(QString(), QString(), "jyxl", QSize(64, 64), 10, Qt::white, 75);
    QCOMPARE(iconOnly.toolButtonStyle(), Qt::ToolButtonIconOnly);
    QVERIFY(iconOnly.text().isEmpty());
    QCOMPARE(iconOnly.property("jyxl"), QVariant(true));

    ToolButton2 withText(QString(), QStringLiteral("数字记忆"), "sdxl", QSize(64, 64), 10, QColor("#1090ed"), 75);
    QCOMPARE(withText.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(withText.text(), QStringLiteral("数字记忆"));
    // The colour given to the constructor is also used for disabled text.
    QCOMPARE(withText.palette().color(QPalette::Disabled, QPalette::ButtonText), QColor("#1090ed"));
    QList<QEvent::Type> entered;
    // signalMouseEnter passes on the Enter event it received, which the lambda records by type.
    connect(&withText, &ToolButton2::signalMouseEnter, this, [&](QEvent *e) { entered << e->type(); });
    sendSimple(&withText, QEvent::Enter);
    QCOMPARE(entered, QList<QEvent::Type>{QEvent::Enter});
}

void TestWidgets::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    // Figures as the WCAG 2 formula gives them, to two decimals.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("white on black, either order") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("same colour") << QColor(0x66, 0xFF, 0x00) << QColor(0x66, 0xFF, 0x00) << 1.0;
    QTest::newRow("#777 on white, just short") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    QTest::newRow("#767676 on white, just enough") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("blue on white") << QColor(Qt::blue) << QColor(Qt::white) << 8.59;
    QTest::newRow("grey on the drill grey") << QColor(0xA0, 0xA0, 0xA0) << QColor(0xC9, 0xC9, 0xC9) << 1.58;
    // 0x0A is 10 / 255 ≈ 0.039, below the knee of the sRGB curve, so it becomes 0.039 / 12.92 ≈
    // 0.003, and (0.003 + 0.05) / 0.05 ≈ 1.06.
    QTest::newRow("dark channel below the knee") << QColor(0x0A, 0x0A, 0x0A) << QColor(Qt::black) << 1.06;
}

void TestWidgets::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    // The tolerance is half a hundredth, matching figures given to two decimals; on failure the
    // message shows the computed ratio to four decimals.
    QVERIFY2(qAbs(ContrastRatio::between(a, b) - ratio) < 0.005,
             qPrintable(QString::number(ContrastRatio::between(a, b), 'f', 4)));
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
