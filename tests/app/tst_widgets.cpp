#include "ContentWidget.h"
#include "ImageLabel.h"
#include "PushButton.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QColor frameColours[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

// A sprite whose four frames are told apart by colour; `extra` columns at
// the right edge are painted black and belong to no frame.
QString writeSprite(const QTemporaryDir &dir, int frameWidth, int height, int extra = 0)
{
    QImage image(4 * frameWidth + extra, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int f = 0; f < 4; ++f)
        for (int x = 0; x < frameWidth; ++x)
            for (int y = 0; y < height; ++y)
                image.setPixelColor(f * frameWidth + x, y, frameColours[f]);
    const QString path = dir.filePath(QStringLiteral("sprite%1.png").arg(extra));
    image.save(path);
    return path;
}

QColor shownColour(PushButton &button)
{
    const QImage shot = button.grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

void sendSimple(QWidget *widget, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(widget, &event);
}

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
    int *m_builds;
};

} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    void spriteFrames_data();
    void spriteFrames();
    void spriteWidthNotDivisibleByFour();
    void imageFitting_data();
    void imageFitting();
    void imageLabelFixesFittedSize();
    void contentPageBuildsOnceFromEventLoop();
    void contentPageDestroyedEarlyNeverBuilds();
    void clearLayoutDetachesWidgets();
    void clearEmptyLayout();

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
    QCOMPARE(button.size(), QSize(25, 20));
    sendSimple(&button, QEvent::Enter);
    QTest::mousePress(&button, Qt::LeftButton);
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

    QTest::newRow("too wide") << QSize(400, 300) << QSize(200, 200) << QSize(200, 150);
    QTest::newRow("too high") << QSize(400, 300) << QSize(400, 100) << QSize(133, 100);
    QTest::newRow("both, width first") << QSize(300, 400) << QSize(200, 100) << QSize(75, 100);
    QTest::newRow("inside keeps size") << QSize(100, 50) << QSize(200, 200) << QSize(100, 50);
    QTest::newRow("exactly the limits") << QSize(200, 200) << QSize(200, 200) << QSize(200, 200);
    QTest::newRow("never enlarged") << QSize(10, 10) << QSize(1000, 1000) << QSize(10, 10);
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
    QCOMPARE(label.minimumSize(), QSize(133, 100));
    QCOMPARE(label.maximumSize(), QSize(133, 100));
    QVERIFY(label.hasScaledContents());
    QCOMPARE(label.pixmap()->size(), QSize(400, 300));

    ImageLabel natural(path);
    QCOMPARE(natural.sizeHint(), QSize(400, 300));
}

void TestWidgets::contentPageBuildsOnceFromEventLoop()
{
    int builds = 0;
    CountingPage page(&builds);
    QCOMPARE(builds, 0);
    QVERIFY(page.center()->layout() == nullptr);
    QTRY_COMPARE(builds, 1);
    QVERIFY(page.center()->layout() != nullptr);
    QCoreApplication::processEvents();
    QCOMPARE(builds, 1);
    QCOMPARE(page.palette().color(QPalette::Window), QColor(Qt::white));
    QVERIFY(page.autoFillBackground());
}

void TestWidgets::contentPageDestroyedEarlyNeverBuilds()
{
    int builds = 0;
    delete new CountingPage(&builds);
    // A page built afterwards proves the event loop has turned.
    int laterBuilds = 0;
    CountingPage later(&laterBuilds);
    QTRY_COMPARE(laterBuilds, 1);
    QCOMPARE(builds, 0);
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

    ContentWidget::clearLayout(layout);

    QCOMPARE(layout->count(), 0);
    for (QWidget *row : {first, second}) {
        QVERIFY(row->parent() == nullptr);
        QVERIFY(row->isHidden());
    }
    delete first;
    delete second;
}

void TestWidgets::clearEmptyLayout()
{
    QVBoxLayout layout;
    ContentWidget::clearLayout(&layout);
    QCOMPARE(layout.count(), 0);
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
