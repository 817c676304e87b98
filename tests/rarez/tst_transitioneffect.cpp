/*
 * Checks TransitionEffect's step arithmetic on an 800 by 600 picture, then its drawing. Each kind
 * has a last step and a pause. strips(kind, step, w, h) lists the rows or columns that one step
 * uncovers, and copyStrip copies one such line from source to target, leaving lines off the
 * picture alone. Drawing every step from 0 to lastStep must reproduce the source exactly.
 */
#include "TransitionEffect.h"

#include <QImage>
#include <QtTest>

using Strip = TransitionEffect::Strip;
Q_DECLARE_METATYPE(QVector<TransitionEffect::Strip>)

namespace {

Strip col(int index)
{
    return {true, index};
}

Strip row(int index)
{
    return {false, index};
}

// A picture whose every pixel tells where it is.
QImage numbered(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    return image;
}

} // namespace

namespace QTest {
// Prints a mismatching list as, for example, "c0 c80 r7", so a failed QCOMPARE shows which strips
// differ.
template<>
char *toString(const QVector<Strip> &strips)
{
    QStringList parts;
    for (const Strip &s : strips)
        parts << QStringLiteral("%1%2").arg(s.column ? QLatin1Char('c') : QLatin1Char('r')).arg(s.index);
    return qstrdup(parts.join(QLatin1Char(' ')).toUtf8().constData());
}
} // namespace QTest

class TestTransitionEffect : public QObject
{
    Q_OBJECT

private slots:
    void stepsAndPauses_data();
    void stepsAndPauses();
    void strips_data();
    void strips();
    void stripsOutsideThePictureDrawNothing();
    void everyStepTogetherDrawsTheWholePicture_data();
    void everyStepTogetherDrawsTheWholePicture();
};

void TestTransitionEffect::stepsAndPauses_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("lastStep");
    QTest::addColumn<int>("pause");
    // The numbers match 800 by 600: blinds and the grid take 80 steps (a tenth of the width),
    // horizontal blinds 60, the middle and edge kinds half the height or width, and wipes the
    // whole width or height. Unknown kinds give -1 and no pause.
    QTest::newRow("vertical blinds") << 1 << 80 << 40;
    QTest::newRow("horizontal blinds") << 2 << 60 << 40;
    QTest::newRow("grid") << 3 << 80 << 40;
    QTest::newRow("rows from the middle") << 4 << 300 << 20;
    QTest::newRow("wipe left to right") << 5 << 800 << 10;
    QTest::newRow("wipe right to left") << 6 << 800 << 10;
    QTest::newRow("wipe top to bottom") << 7 << 600 << 10;
    QTest::newRow("wipe bottom to top") << 8 << 600 << 10;
    QTest::newRow("rows from the edges") << 9 << 300 << 20;
    QTest::newRow("columns from the edges") << 10 << 400 << 20;
    QTest::newRow("unknown kind 0") << 0 << -1 << 0;
    QTest::newRow("unknown kind 11") << 11 << -1 << 0;
}

void TestTransitionEffect::stepsAndPauses()
{
    QFETCH(int, kind);
    QFETCH(int, lastStep);
    QFETCH(int, pause);
    QCOMPARE(TransitionEffect::lastStep(kind, 800, 600), lastStep);
    QCOMPARE(TransitionEffect::pauseMs(kind), pause);
}

void TestTransitionEffect::strips_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("step");
    QTest::addColumn<QVector<Strip>>("expected");
    // At step s the blinds draw columns s, s+80, … s+720, so the last step, 80, reaches column
    // 800, one past the picture.
    QTest::newRow("blinds, first step") << 1 << 0
                                        << QVector<Strip>{col(0), col(80), col(160), col(240), col(320),
                                                          col(400), col(480), col(560), col(640), col(720)};
    QTest::newRow("blinds, last step ends with column 800")
        << 1 << 80
        << QVector<Strip>{col(80), col(160), col(240), col(320), col(400),
                          col(480), col(560), col(640), col(720), col(800)};
    // Rows 7+60k for k from 0 to 9, a tenth of the height apart.
    QTest::newRow("horizontal blinds, step 7")
        << 2 << 7
        << QVector<Strip>{row(7), row(67), row(127), row(187), row(247),
                          row(307), row(367), row(427), row(487), row(547)};
    // Row and column pairs at s+80k, so rows run on to 725, past the last row 599.
    QTest::newRow("grid, rows and columns in turn, one band width")
        << 3 << 5
        << QVector<Strip>{row(5), col(5), row(85), col(85), row(165), col(165), row(245), col(245),
                          row(325), col(325), row(405), col(405), row(485), col(485), row(565), col(565),
                          row(645), col(645), row(725), col(725)};
    // Rows 300+s and 300−s: at step 0 they coincide, and at step 300 they are 600 and 0.
    QTest::newRow("middle out, step 0 is row 300 twice") << 4 << 0 << QVector<Strip>{row(300), row(300)};
    QTest::newRow("middle out, last step") << 4 << 300 << QVector<Strip>{row(600), row(0)};
    // Column 800−s, so step 0 lies just off the picture and step 1 is column 799.
    QTest::newRow("wipe right to left, step 0") << 6 << 0 << QVector<Strip>{col(800)};
    QTest::newRow("wipe right to left, step 1") << 6 << 1 << QVector<Strip>{col(799)};
    QTest::newRow("wipe bottom to top, step 600") << 8 << 600 << QVector<Strip>{row(0)};
    // Rows s and 600−s, while columns from the edges are s and 800−s, which meet at 400.
    QTest::newRow("rows from the edges, step 3") << 9 << 3 << QVector<Strip>{row(3), row(597)};
    QTest::newRow("columns from the edges, step 400") << 10 << 400 << QVector<Strip>{col(400), col(400)};
    QTest::newRow("unknown kind") << 12 << 3 << QVector<Strip>{};
}

void TestTransitionEffect::strips()
{
    QFETCH(int, kind);
    QFETCH(int, step);
    QFETCH(QVector<Strip>, expected);
    QCOMPARE(TransitionEffect::strips(kind, step, 800, 600), expected);
}

void TestTransitionEffect::stripsOutsideThePictureDrawNothing()
{
    const QImage source = numbered(800, 600);
    QImage target(800, 600, QImage::Format_RGB32);
    target.fill(Qt::black);
    const QImage black = target;

    // Grid rows past 599 and the blinds' column 800 lie off the picture.
    TransitionEffect::copyStrip(target, source, row(600));
    TransitionEffect::copyStrip(target, source, row(645));
    TransitionEffect::copyStrip(target, source, col(800));
    TransitionEffect::copyStrip(target, source, col(-1));
    // The target still equals its all-black copy, so none of the four strips drew a pixel.
    QCOMPARE(target, black);

    // The grid's last step draws only its columns and the rows inside.
    TransitionEffect::drawStep(target, source, 3, 80);
    // At step 80 the grid's lines sit at 80, 160, … 800. Each column below 800 and each row below
    // 600 is checked at one pixel, and the rest lie outside.
    for (int k = 0; k < 10; ++k) {
        const int at = 80 + k * 80;
        if (at < 800)
            QCOMPARE(target.pixel(at, 599), source.pixel(at, 599));
        if (at < 600)
            QCOMPARE(target.pixel(3, at), source.pixel(3, at));
    }
    // Pixel (2, 10) is on none of those lines, so it must stay black.
    QCOMPARE(target.pixel(2, 10), qRgb(0, 0, 0));
}

void TestTransitionEffect::everyStepTogetherDrawsTheWholePicture_data()
{
    QTest::addColumn<int>("kind");
    for (int kind = 1; kind <= TransitionEffect::kindCount; ++kind)
        QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(kind))) << kind;
}

void TestTransitionEffect::everyStepTogetherDrawsTheWholePicture()
{
    QFETCH(int, kind);
    const QImage source = numbered(800, 600);
    QImage target(800, 600, QImage::Format_RGB32);
    target.fill(Qt::black);
    const int last = TransitionEffect::lastStep(kind, 800, 600);
    // Any pixel that no step reaches stays black and differs from the source, except (0, 0), whose
    // source colour is black as well.
    for (int step = 0; step <= last; ++step)
        TransitionEffect::drawStep(target, source, kind, step);
    QCOMPARE(target, source);
}

QTEST_APPLESS_MAIN(TestTransitionEffect)
#include "tst_transitioneffect.moc"
