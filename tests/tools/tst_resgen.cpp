/*
 * Tests the resgen tool, which turns a list file of lines "alias WxH kind [words]" into pictures
 * and a resource file, by running it on small lists in fresh temporary folders and measuring the
 * pictures it writes. runResgen writes the list as list.txt and hands it to runResgenOn, which
 * starts the tool and reports failure with its standard error; the slots then load the results
 * from dir/out and dir/out.qrc. The pixel helpers turn "looks alike", "holds ink" or "is red" into
 * counts and means with fixed thresholds. An alias ending in .jpg keeps its name as a JPEG, and
 * any other alias becomes its text with slashes turned to underscores plus ".png". Refused lines
 * are expected to be reported on standard error as "list.txt:N:" with a reason.
 */
#include "TestFiles.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <climits>

namespace {

// None hands the tool a font path in the temporary folder that is never written; Real hands it
// RESGEN_FONT.
enum class Font { None, Real };

// Runs resgen on a list file in a fresh folder; the pictures land in dir/out.
bool runResgenOn(const QTemporaryDir &dir, const QString &listPath, QByteArray *errors = nullptr, Font font = Font::None)
{
    // Run synchronously; nothing is read from standard output, only standard error on failure.
    QProcess resgen;
    // No font: scenes draw no text, and a missing font must not stop them.
    // Text that must fit is measured in the font the build uses.
    const QString fontPath = font == Font::Real ? QStringLiteral(RESGEN_FONT) : dir.filePath(QStringLiteral("none.ttf"));
    // Arguments in the order the tool takes them: font, output folder, resource file, list file.
    resgen.start(QStringLiteral(RESGEN_PATH), {fontPath, dir.filePath(QStringLiteral("out")),
                                               dir.filePath(QStringLiteral("out.qrc")), listPath});
    // A tool still running after 60 s is killed and the run counts as failed, with no error text
    // collected.
    if (!resgen.waitForFinished(60000)) {
        resgen.kill();
        return false;
    }
    // A crash counts as failure as much as a nonzero exit; errors is written only here, so after a
    // successful run it keeps whatever the caller put in it.
    if (resgen.exitStatus() != QProcess::NormalExit || resgen.exitCode() != 0) {
        if (errors)
            *errors = resgen.readAllStandardError();
        else
            qWarning() << resgen.readAllStandardError();
        // Without an errors buffer the message goes to the test log, so an unexpected failure
        // still shows why.
        return false;
    }
    return true;
}

// The list always lands at dir/list.txt, which is why the refusal tests look for "list.txt:2:" in
// the errors; if writeFile reports failure the tool is not run.
bool runResgen(const QTemporaryDir &dir, const QByteArray &list, QByteArray *errors = nullptr, Font font = Font::None)
{
    const QString listPath = dir.filePath(QStringLiteral("list.txt"));
    return writeFile(listPath, list) && runResgenOn(dir, listPath, errors, font);
}

// The picture as it shows over the skin's colour: the title-bar buttons are
// transparent round their glyphs.
QImage overSkin(const QImage &image)
{
    // RGB32 has no alpha, so drawing the image over the filled colour blends its transparent parts
    // into the skin blue and leaves an opaque result.
    QImage shown(image.size(), QImage::Format_RGB32);
    shown.fill(QColor(0x49, 0xb7, 0xfa));
    QPainter p(&shown);
    p.drawImage(0, 0, image);
    return shown;
}

// Mean difference per channel (0..255) of two pictures brought to one small
// size, so that a picture counts as distinct only where the eye sees it.
qreal meanDifference(const QImage &a, const QImage &b)
{
    // Both pictures are stretched to 40x30 whatever their size or shape, so pictures of different
    // sizes compare, and smoothing averages away single-pixel detail.
    const QImage sa = a.scaled(40, 30, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const QImage sb = b.scaled(40, 30, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    qreal sum = 0;
    for (int y = 0; y < sa.height(); ++y)
        for (int x = 0; x < sa.width(); ++x) {
            const QRgb p = sa.pixel(x, y), q = sb.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // Divides by 3 × 1200 channel values: a result of 6 means each channel differs by 6 of 255 on
    // average.
    return sum / (3.0 * sa.width() * sa.height());
}

// Pixels that differ plainly between two pictures of one size: thin lines
// and text, which a mean over a shrunk picture washes out, count too.
int differingPixels(const QImage &a, const QImage &b, int by = 80)
{
    // Only the overlapping area is compared; a pixel counts when its largest channel difference
    // exceeds by, e.g. (200,200,200) against (100,190,200) counts at by 80 since the red channels
    // differ by 100.
    int count = 0;
    for (int y = 0; y < qMin(a.height(), b.height()); ++y)
        for (int x = 0; x < qMin(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qMax(qMax(std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q))), std::abs(qBlue(p) - qBlue(q))) > by)
                ++count;
        }
    return count;
}

// Pixels of a strong red, as hearts and diamonds are printed.
int redPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Red must be high while both green and blue stay low, so white, pink or orange do not
            // count.
            if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                ++count;
        }
    return count;
}

// Pixels dark enough to be the ink of a black suit or a letter.
int darkPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 80)
                ++count;
    return count;
}

QStringList cardNames()
{
    QStringList names;
    // Suits '1' to '4' times thirteen single-character ranks, '0' being the tenth, gives 52 names
    // such as "11", "20" or "4K".
    for (const QChar suit : QStringLiteral("1234"))
        for (const QChar rank : QStringLiteral("1234567890JQK"))
            names << QString(suit) + rank;
    return names;
}

} // namespace

// Each slot builds its own temporary folders and list, so no test depends on another's output.
class TestResgen : public QObject
{
    Q_OBJECT

private slots:
    void sceneFileAndFormat_data();
    void sceneFileAndFormat();
    void alphaChannelOnlyWhereTransparent_data();
    void alphaChannelOnlyWhereTransparent();
    void sameAliasSamePicture();
    void seedWordDecides();
    void differentAliasesDiffer();
    void cardFaces();
    void refusesUnknownCards_data();
    void refusesUnknownCards();
    void labelFitsItsBox_data();
    void labelFitsItsBox();
    void refusesWhatItCannotDraw_data();
    void refusesWhatItCannotDraw();
    void titleBarStatesDiffer_data();
    void titleBarStatesDiffer();
    void catalogueShowsEachDrill();
    void lecturePicturesDrawTheirTopic();
    void programIconsCarryTheMark_data();
    void programIconsCarryTheMark();
};

void TestResgen::sceneFileAndFormat_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    // The first word is the alias, the second the size, the third the kind; an alias with .jpg is
    // expected as JPEG under its own name.
    QTest::newRow("jpeg for the web pictures") << "A0123456789.jpg 800x600 scene" << "A0123456789.jpg"
                                               << QByteArray("jpeg") << QSize(800, 600);
    QTest::newRow("jpeg, small") << "A0000000001.jpg 320x240 scene" << "A0000000001.jpg" << QByteArray("jpeg")
                                 << QSize(320, 240);
    // A slash in the alias becomes an underscore in the file name.
    QTest::newRow("png without extension") << "pics/calm 57x31 scene" << "pics_calm.png" << QByteArray("png")
                                           << QSize(57, 31);
    // A fourth word after the kind is the seed word.
    QTest::newRow("png, tall, seed word") << "tall 30x200 scene 春天" << "tall.png" << QByteArray("png") << QSize(30, 200);
}

void TestResgen::sceneFileAndFormat()
{
    QFETCH(QString, line);
    QFETCH(QString, file);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    // The list holds just this one line, ended by a newline.
    QVERIFY(runResgen(dir, line.toUtf8() + '\n'));
    const QString path = dir.filePath(QStringLiteral("out/") + file);
    QImageReader reader(path);
    // The format is taken from the bytes, not the extension, so a PNG saved under a .jpg name
    // would fail the comparison.
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), format);
    const QImage image = reader.read();
    QCOMPARE(image.size(), size);
    // Opaque to the corners: the pictures fill a frame edge to edge.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 255);
    QCOMPARE(qAlpha(image.pixel(size.width() - 1, size.height() - 1)), 255);
    // A calm picture, but a picture: many colours, not one flat fill.
    QSet<QRgb> colours;
    // Samples a grid of about 40 by 40 points; the step never drops below 1, e.g. 57x31 steps by 1
    // in both directions since 31 / 40 is 0.
    for (int y = 0; y < image.height(); y += qMax(1, image.height() / 40))
        for (int x = 0; x < image.width(); x += qMax(1, image.width() / 40))
            colours.insert(image.pixel(x, y) & 0xf0f0f0);
    QVERIFY2(colours.size() >= 20, qPrintable(QString::number(colours.size())));
    // The resource file names the picture under its alias.
    const QByteArray qrc = readFile(dir.filePath(QStringLiteral("out.qrc")));
    // The alias is the line's first word, checked as it appears in the resource file's alias
    // attribute.
    QVERIFY(qrc.contains("alias=\"" + line.section(QLatin1Char(' '), 0, 0).toUtf8() + "\""));
}

void TestResgen::alphaChannelOnlyWhereTransparent_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("alpha");
    // A six-digit colour is a plain opaque fill; the eight-digit one beginning 80 is expected half
    // transparent.
    QTest::newRow("opaque scene") << "calm 57x31 scene" << "calm.png" << false;
    QTest::newRow("opaque fill") << "ground 20x20 plain #3080c0" << "ground.png" << false;
    QTest::newRow("arrow on a clear ground") << "down 16x16 arrow" << "down.png" << true;
    QTest::newRow("half-transparent fill") << "veil 20x20 plain #803080c0" << "veil.png" << true;
}

void TestResgen::alphaChannelOnlyWhereTransparent()
{
    QFETCH(QString, line);
    QFETCH(QString, file);
    QFETCH(bool, alpha);
    QTemporaryDir dir;
    QVERIFY(runResgen(dir, line.toUtf8() + '\n'));
    const QImage image(dir.filePath(QStringLiteral("out/") + file));
    QVERIFY(!image.isNull());
    // hasAlphaChannel reflects the stored format, so an opaque picture must also be saved without
    // an alpha channel, not merely with every pixel at 255.
    QCOMPARE(image.hasAlphaChannel(), alpha);
    if (alpha)
        QVERIFY(qAlpha(image.pixel(0, 0)) < 255);
}

void TestResgen::sameAliasSamePicture()
{
    // Two runs in separate folders must give byte-for-byte equal files, so the output may depend
    // only on the line, never on time or run-to-run state.
    const QByteArray list = "A0000000007.jpg 320x240 scene\nquiet 120x90 scene\n";
    QTemporaryDir first, second;
    QVERIFY(runResgen(first, list));
    QVERIFY(runResgen(second, list));
    for (const QString &file : {QStringLiteral("A0000000007.jpg"), QStringLiteral("quiet.png")}) {
        const QByteArray a = readFile(first.filePath(QStringLiteral("out/") + file));
        QVERIFY(!a.isEmpty());
        QCOMPARE(a, readFile(second.filePath(QStringLiteral("out/") + file)));
    }
}

void TestResgen::seedWordDecides()
{
    QTemporaryDir dir;
    // The first two lines differ only in alias and share a seed word, the third has another seed
    // word: equal pictures for the first two show the seed word decides.
    QVERIFY(runResgen(dir, "one 160x120 scene 湖畔\ntwo 160x120 scene 湖畔\nthree 160x120 scene 山谷\n"));
    const QImage one(dir.filePath(QStringLiteral("out/one.png")));
    const QImage two(dir.filePath(QStringLiteral("out/two.png")));
    const QImage three(dir.filePath(QStringLiteral("out/three.png")));
    QVERIFY(!one.isNull());
    QCOMPARE(one, two);
    // A mean difference above 6 per channel, as differentAliasesDiffer also asks.
    QVERIFY(meanDifference(one, three) > 6);
}

void TestResgen::differentAliasesDiffer()
{
    // As many as a drill shows at once, named as the drills name them.
    QByteArray list;
    QStringList files;
    for (int i = 1; i <= 25; ++i) {
        // Ten digits with leading zeros: i = 1 gives A0000007919.jpg and i = 25 gives
        // A0000197975.jpg.
        files << QStringLiteral("A%1.jpg").arg(i * 7919, 10, 10, QLatin1Char('0'));
        list += files.last().toUtf8() + " 320x240 scene\n";
    }
    QTemporaryDir dir;
    QVERIFY(runResgen(dir, list));
    QVector<QImage> images;
    for (const QString &file : files) {
        images << QImage(dir.filePath(QStringLiteral("out/") + file));
        QVERIFY(!images.last().isNull());
    }
    // All 300 pairs of the 25 pictures must differ by more than 6 per channel on average.
    for (int i = 0; i < images.size(); ++i)
        for (int j = i + 1; j < images.size(); ++j)
            QVERIFY2(meanDifference(images.at(i), images.at(j)) > 6, qPrintable(files.at(i) + QLatin1Char(' ') + files.at(j)));
}

void TestResgen::cardFaces()
{
    QByteArray list;
    // The 52 faces plus "blank" and "select", each aliased under jyxl/poke/ with its name as the
    // card word.
    const QStringList names = cardNames() + QStringList{QStringLiteral("blank"), QStringLiteral("select")};
    for (const QString &name : names)
        list += "jyxl/poke/" + name.toUtf8() + " 105x150 card " + name.toUtf8() + '\n';
    QTemporaryDir dir;
    QVERIFY(runResgen(dir, list));
    const QByteArray qrc = readFile(dir.filePath(QStringLiteral("out.qrc")));
    QHash<QString, QImage> images;
    for (const QString &name : names) {
        const QString path = dir.filePath(QStringLiteral("out/jyxl_poke_%1.jpg").arg(name));
        // FF D8 FF opens every JPEG file, so card pictures are JPEG even though their alias has no
        // extension.
        QVERIFY2(readFile(path).startsWith("\xFF\xD8\xFF"), qPrintable(name));
        QVERIFY(qrc.contains("alias=\"jyxl/poke/" + name.toUtf8() + "\""));
        const QImage image(path);
        QCOMPARE(image.size(), QSize(105, 150));
        images.insert(name, image);
    }
    for (const QString &name : cardNames()) {
        const QImage &card = images.value(name);
        // Suits 2 and 4 are the red ones; red courts are checked only for red, black courts for
        // nothing but the white margin.
        const bool red = name.startsWith(QLatin1Char('2')) || name.startsWith(QLatin1Char('4'));
        const bool court = name.endsWith(QLatin1Char('J')) || name.endsWith(QLatin1Char('Q')) || name.endsWith(QLatin1Char('K'));
        // Hearts and diamonds in red; spades and clubs without red, but a
        // court figure wears a red robe or trim whatever its suit.
        if (red)
            QVERIFY2(redPixels(card) > 150, qPrintable(name));
        else if (!court)
            QVERIFY2(redPixels(card) == 0, qPrintable(name));
        if (!red && !court)
            QVERIFY2(darkPixels(card) > 150, qPrintable(name));
        // A white card: the corners and the margin beside the index.
        QVERIFY2(qGray(card.pixel(2, 75)) > 240 && qGray(card.pixel(102, 75)) > 240, qPrintable(name));
    }
    // Each face apart from every other; the closest pairs, the twos of
    // spades and clubs, differ only in the outline of four suit signs.
    const QStringList all = images.keys();
    // Compares every pair of the 54 faces with the differingPixels test inlined at 80, tracking
    // the closest pair for the failure message: 1431 pairs of 15750 pixels each.
    int fewest = INT_MAX;
    QString closest;
    for (int i = 0; i < all.size(); ++i)
        for (int j = i + 1; j < all.size(); ++j) {
            const QImage &a = images.value(all.at(i));
            const QImage &b = images.value(all.at(j));
            int differing = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    if (qMax(qMax(std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q))), std::abs(qBlue(p) - qBlue(q))) > 80)
                        ++differing;
                }
            if (differing < fewest) {
                fewest = differing;
                closest = all.at(i) + QLatin1Char(' ') + all.at(j);
            }
        }
    // Even the closest pair must differ in more than 40 clearly different pixels.
    QVERIFY2(fewest > 40, qPrintable(closest + QStringLiteral(": %1").arg(fewest)));
    // The blank frame holds no ink; the ask face holds the four suits.
    QCOMPARE(redPixels(images.value(QStringLiteral("blank"))), 0);
    // Up to 19 dark pixels are allowed on the blank face.
    QVERIFY(darkPixels(images.value(QStringLiteral("blank"))) < 20);
    QVERIFY(redPixels(images.value(QStringLiteral("select"))) > 50);
}

void TestResgen::refusesUnknownCards_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("suit 0") << "0K";
    QTest::newRow("suit 5") << "5Q";
    QTest::newRow("rank 10 written out") << "110";
    QTest::newRow("unknown rank") << "1X";
    QTest::newRow("empty") << "";
    QTest::newRow("other word") << "back";
}

void TestResgen::refusesUnknownCards()
{
    QFETCH(QString, label);
    QTemporaryDir dir;
    QByteArray errors;
    QVERIFY(!runResgen(dir, "jyxl/poke/11 105x150 card 11\njyxl/poke/x 105x150 card " + label.toUtf8() + '\n', &errors));
    QVERIFY2(errors.contains("list.txt:2:"), errors.constData());
}

void TestResgen::labelFitsItsBox_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QSize>("size");
    // The smallest height the set text keeps: smaller would no longer read.
    QTest::addColumn<int>("minHeight");
    // minHeight is the least height of the ink's bounding box, in pixels.
    QTest::newRow("seven characters") << "手稿中的联想网" << QSize(200, 150) << 50;
    QTest::newRow("eight characters") << "思维导图的结构" << QSize(200, 150) << 50;
    QTest::newRow("odd break") << "导图与线性笔记" << QSize(200, 150) << 50;
    QTest::newRow("one glance a line") << "一次注视看一行" << QSize(200, 150) << 50;
    QTest::newRow("two characters") << "潜能" << QSize(200, 150) << 30;
    QTest::newRow("latin word") << "Speedreading" << QSize(120, 60) << 8;
    QTest::newRow("narrow tab") << "目录" << QSize(30, 100) << 20;
}

void TestResgen::labelFitsItsBox()
{
    QFETCH(QString, label);
    QFETCH(QSize, size);
    QFETCH(int, minHeight);
    // The alias xljt/image017 gives the file xljt_image017.png in both runs.
    const QByteArray box = "xljt/image017 " + QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()) + " label";
    QTemporaryDir withText, without;
    // One run with the text and one without, both in the real font, so the text is the only
    // difference between the pictures.
    QVERIFY(runResgen(withText, box + ' ' + label.toUtf8() + '\n', nullptr, Font::Real));
    QVERIFY(runResgen(without, box + '\n', nullptr, Font::Real));
    const QImage a = overSkin(QImage(withText.filePath(QStringLiteral("out/xljt_image017.png"))));
    const QImage b = overSkin(QImage(without.filePath(QStringLiteral("out/xljt_image017.png"))));
    QCOMPARE(a.size(), size);
    // The ink is where the two differ. Text cut off at the picture's edge
    // (or where the text area clips it) runs into the outer three pixels.
    QRect ink;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // A pixel is ink when its summed channel difference exceeds 90 of 765.
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 90)
                ink |= QRect(x, y, 1, 1);
        }
    QVERIFY(!ink.isEmpty());
    // The ink must stay inside a 3-pixel margin, e.g. for 200x150 the box from (3,3) of size
    // 194x144.
    QVERIFY2(QRect(QPoint(3, 3), size - QSize(6, 6)).contains(ink), qPrintable(QStringLiteral("ink %1,%2 %3x%4")
                 .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
    QVERIFY2(ink.height() >= minHeight, qPrintable(QString::number(ink.height())));
}

void TestResgen::refusesWhatItCannotDraw_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("reason");
    // Each line follows a valid first line, and the reason is a word the error must contain.
    QTest::newRow("label too long") << QByteArray("tiny 30x12 label 这段文字放不进这么小的框里") << QByteArray("does not fit");
    QTest::newRow("word too long") << QByteArray("tiny 40x40 label Unbreakablewordthatistoolong") << QByteArray("does not fit");
    QTest::newRow("logo name") << QByteArray("appImg/bimoLogo 60x20 logo 慧眸达速读记忆训练系统学员交流论坛")
                               << QByteArray("does not fit");
    QTest::newRow("splash name") << QByteArray("appImg/splash 60x40 splash 慧眸达速读记忆训练系统学员交流论坛")
                                 << QByteArray("does not fit");
    QTest::newRow("glyph") << QByteArray("x 112x24 sprite4 菜") << QByteArray("glyph");
    QTest::newRow("icon") << QByteArray("x 16x16 icon 登") << QByteArray("icon");
    QTest::newRow("drill") << QByteArray("x 200x150 drill 消除音读") << QByteArray("drill");
    QTest::newRow("lecture topic") << QByteArray("x 200x150 lecture 眼睛 眼睛") << QByteArray("lecture topic");
    QTest::newRow("lecture caption") << QByteArray("x 60x40 lecture eye 这段文字放不进这么小的框里") << QByteArray("does not fit");
    QTest::newRow("kind") << QByteArray("x 200x150 lable 消除音读") << QByteArray("unknown kind");
}

void TestResgen::refusesWhatItCannotDraw()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    QByteArray errors;
    // The first line is a valid label in the real font, so any refusal is the second line's.
    QVERIFY(!runResgen(dir, "fine 200x150 label 潜能\n" + line + '\n', &errors, Font::Real));
    QVERIFY2(errors.contains("list.txt:2:") && errors.contains(reason), errors.constData());
}

void TestResgen::titleBarStatesDiffer_data()
{
    QTest::addColumn<QString>("glyph");
    // One row per title-bar glyph name.
    for (const char *glyph : {"menu", "skin", "min", "max", "close"})
        QTest::newRow(glyph) << QString::fromLatin1(glyph);
}

void TestResgen::titleBarStatesDiffer()
{
    QFETCH(QString, glyph);
    QTemporaryDir dir;
    // A sprite4 picture is four 28x24 frames side by side; 112 / 4 = 28.
    QVERIFY(runResgen(dir, "sysButton/x 112x24 sprite4 " + glyph.toUtf8() + '\n'));
    const QImage sprite = overSkin(QImage(dir.filePath(QStringLiteral("out/sysButton_x.png"))));
    QCOMPARE(sprite.size(), QSize(112, 24));
    QVector<QImage> frames;
    for (int i = 0; i < 4; ++i)
        frames << sprite.copy(i * 28, 0, 28, 24);
    // Normal, hover, pressed and disabled each look different: a soft
    // backing behind the glyph is enough for the eye.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            // Threshold 40 instead of the default 80, and at least 15 such pixels for each of the
            // six pairs.
            const int differing = differingPixels(frames.at(i), frames.at(j), 40);
            QVERIFY2(differing >= 15, qPrintable(QStringLiteral("%1 %2: %3").arg(i).arg(j).arg(differing)));
        }
    // The glyph shows white on the bar; the close button alone turns red
    // under the pointer.
    int white = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 28; ++x)
            white += qGray(frames.at(0).pixel(x, y)) > 235;
    QVERIFY2(white >= 12, qPrintable(QString::number(white)));
    const int hoverRed = redPixels(frames.at(1));
    if (glyph == QLatin1String("close"))
        QVERIFY2(hoverRed > 28 * 24 / 2, qPrintable(QString::number(hoverRed)));
    else
        QCOMPARE(hoverRed, 0);
}

void TestResgen::catalogueShowsEachDrill()
{
    // The trainer's own list: every course picture draws, and pictures of
    // two different drills never look alike.
    const QString listPath = QStringLiteral(IMAGE_LISTS "/catalogue.txt");
    QTemporaryDir dir;
    QVERIFY(runResgenOn(dir, listPath, nullptr, Font::Real));
    struct Picture { QString alias; QString drill; QImage image; };
    QList<Picture> pictures;
    const QStringList lines = QString::fromUtf8(readFile(listPath)).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList parts = line.simplified().split(QLatin1Char(' '));
        // Blank, short and comment lines are skipped; every other line must be of kind drill, with
        // the drill named by its fourth word.
        if (parts.size() < 4 || parts.at(0).startsWith(QLatin1Char('#')))
            continue;
        QCOMPARE(parts.at(2), QStringLiteral("drill"));
        QString file = parts.at(0);
        file.replace(QLatin1Char('/'), QLatin1Char('_'));
        // Every catalogue alias is expected without an extension, so it is looked for as a PNG.
        const QImage image(dir.filePath(QStringLiteral("out/") + file + QStringLiteral(".png")));
        QVERIFY2(!image.isNull(), qPrintable(parts.at(0)));
        pictures.append({parts.at(0), parts.at(3), image});
    }
    QVERIFY(!pictures.isEmpty());
    for (int i = 0; i < pictures.size(); ++i)
        for (int j = i + 1; j < pictures.size(); ++j) {
            const Picture &a = pictures.at(i), &b = pictures.at(j);
            // Pictures of the same drill may look alike; only different drills are compared.
            if (a.drill == b.drill)
                continue;
            // Compared at one size, so a course button meets the pictures too.
            const QSize common(120, 90);
            // Both are stretched to 120x90, and the pair must differ in more than 120 of those
            // 10800 pixels.
            const QImage sa = a.image.scaled(common, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
            const QImage sb = b.image.scaled(common, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
            const int differing = differingPixels(sa, sb);
            QVERIFY2(differing > 120, qPrintable(a.alias + QLatin1Char(' ') + b.alias + QStringLiteral(": %1").arg(differing)));
        }
}

void TestResgen::lecturePicturesDrawTheirTopic()
{
    // Every lecture picture has a drawing above its title: a topic that
    // draws nothing would leave the title alone on a white stage.
    for (const QString &name : {QStringLiteral("lecture.txt"), QStringLiteral("codes.txt")}) {
        // Each list runs in its own folder; only its lecture lines are checked.
        const QString listPath = QStringLiteral(IMAGE_LISTS "/") + name;
        QTemporaryDir dir;
        QVERIFY(runResgenOn(dir, listPath, nullptr, Font::Real));
        int seen = 0;
        for (const QString &line : QString::fromUtf8(readFile(listPath)).split(QLatin1Char('\n'))) {
            const QStringList parts = line.simplified().split(QLatin1Char(' '));
            if (parts.size() < 4 || parts.at(0).startsWith(QLatin1Char('#')) || parts.at(2) != QLatin1String("lecture"))
                continue;
            ++seen;
            QString file = parts.at(0);
            file.replace(QLatin1Char('/'), QLatin1Char('_'));
            const QImage image = QImage(dir.filePath(QStringLiteral("out/") + file + QStringLiteral(".png")))
                                     .convertToFormat(QImage::Format_RGB32);
            QVERIFY2(!image.isNull(), qPrintable(parts.at(0)));
            // The upper half of the stage, clear of the frame and the title.
            const QRect drawing(image.width() / 8, image.height() / 8, image.width() * 3 / 4, image.height() / 2);
            int inked = 0;
            for (int y = drawing.top(); y <= drawing.bottom(); ++y)
                for (int x = drawing.left(); x <= drawing.right(); ++x)
                    inked += qGray(image.pixel(x, y)) < 235 ? 1 : 0;
            // More than a twentieth of that area must be darker than 235, e.g. over 562 pixels for
            // 150x75.
            QVERIFY2(inked > drawing.width() * drawing.height() / 20, qPrintable(parts.at(0) + QStringLiteral(": %1").arg(inked)));
        }
        // A list with no lecture line fails, so the check cannot pass by finding nothing.
        QVERIFY2(seen > 0, qPrintable(name));
    }
}


void TestResgen::programIconsCarryTheMark_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("alias");
    QTest::newRow("updater") << QStringLiteral(UPDATE_IMAGES) << QStringLiteral("appImg/logo");
    QTest::newRow("Doder") << QStringLiteral(DODER_IMAGES) << QStringLiteral("ICON/128");
}

void TestResgen::programIconsCarryTheMark()
{
    QFETCH(QString, list);
    QFETCH(QString, alias);
    QByteArray line;
    // If several lines start with the alias and a space, the last one is used.
    for (const QByteArray &entry : readFile(list).split('\n'))
        if (entry.startsWith(alias.toUtf8() + ' '))
            line = entry;
    QVERIFY2(!line.isEmpty(), qPrintable(alias));
    // The second word of the line is its size, reused for the reference mark.
    const QByteArray size = line.simplified().split(' ').value(1);
    QTemporaryDir dir;
    // Adds a bare logo named "mark" at the same size as the reference for the icon.
    QVERIFY(runResgen(dir, line + "\nmark " + size + " logo\n", nullptr, Font::Real));
    const QString file = QString(alias).replace(QLatin1Char('/'), QLatin1Char('_'));
    const QImage icon = overSkin(QImage(dir.filePath(QStringLiteral("out/%1.png").arg(file))));
    const QImage mark = overSkin(QImage(dir.filePath(QStringLiteral("out/mark.png"))));
    QVERIFY(!icon.isNull() && icon.size() == mark.size());
    // The upper half is the trainer's mark, as the other icons are drawn; the
    // lower right corner carries the program's own sign.
    const int w = icon.width(), h = icon.height();
    // The icon's top half must stay within 8 per channel of the mark, and its lower-right quarter
    // must differ by more than 25.
    const qreal top = meanDifference(icon.copy(0, 0, w, h / 2), mark.copy(0, 0, w, h / 2));
    QVERIFY2(top < 8, qPrintable(QString::number(top)));
    const qreal corner = meanDifference(icon.copy(w / 2, h / 2, w / 2, h / 2), mark.copy(w / 2, h / 2, w / 2, h / 2));
    QVERIFY2(corner > 25, qPrintable(QString::number(corner)));
}

// Runs the slots with a core application and no GUI application object.
QTEST_GUILESS_MAIN(TestResgen)
#include "tst_resgen.moc"
