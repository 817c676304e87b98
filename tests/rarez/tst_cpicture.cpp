/*
 * Tests CPicture and PreparePicture against Doder's real picture resources, each test in a fresh
 * temporary folder set as g_baseFolder with its temp folder already made. A ScriptedPrompter in
 * each test collects the message boxes reported, so a test can count them or check that none came.
 * PreparePicture writes a resource as a BMP below that temp folder on first use and returns an
 * existing file there untouched.
 */
#include "CPicture.h"
#include "DoderResources.h"
#include "RarezGlobals.h"
#include "ScriptedPrompter.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestCPicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loadsAPictureResource();
    void missingResourceIsReported();
    void undecodableBytesGiveNoPictureAndNoFile();
    void unwritableFileIsReported();
    void firstUseWritesTheFileLaterUsesReadIt();
    void leftoverFileIsUsedUnchanged();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCPicture::initTestCase()
{
    initDoderResources();
}

void TestCPicture::init()
{
    // A new folder per test keeps a BMP written by one test from being found by PreparePicture in
    // another.
    m_dir = std::make_unique<QTemporaryDir>();
    g_baseFolder = m_dir->path();
    QVERIFY(QDir().mkpath(tempFolderPath()));
}

void TestCPicture::cleanup()
{
    // The global is cleared before the folder it names is deleted.
    g_baseFolder.clear();
    m_dir.reset();
}

void TestCPicture::loadsAPictureResource()
{
    ScriptedPrompter prompter;
    CPicture picture;
    QCOMPARE(picture.LoadResourcePicture(205, QStringLiteral("PICS")), 1);
    QCOMPARE(picture.widthPx(), 800L);
    QCOMPARE(picture.heightPx(), 600L);
    // dataSize is the resource's stored byte count, not the size of the decoded image.
    QCOMPARE(picture.dataSize(), long(QFile(QStringLiteral(":/PICS/205")).size()));
    // ReleasePicture empties the image, its size and its data together.
    picture.ReleasePicture();
    QVERIFY(picture.picture().isNull());
    QCOMPARE(picture.widthPx(), 0L);
    QCOMPARE(picture.dataSize(), 0L);
    QVERIFY(prompter.messages().isEmpty());
}

void TestCPicture::missingResourceIsReported()
{
    ScriptedPrompter prompter;
    CPicture picture;
    // There is no resource 216 under PICS, so loading returns 0 and reports exactly one critical
    // box.
    QCOMPARE(picture.LoadResourcePicture(216, QStringLiteral("PICS")), 0);
    QCOMPARE(prompter.messages().size(), 1);
    const Prompter::Message box = prompter.messages().first();
    QCOMPARE(box.title, QStringLiteral("CPicture Error"));
    QCOMPARE(box.text, QStringLiteral("FindResource() Failed\t"));
    QCOMPARE(box.icon, Prompter::Critical);
    // The single standard OK button.
    QVERIFY(box.buttons.isEmpty());
}

void TestCPicture::undecodableBytesGiveNoPictureAndNoFile()
{
    ScriptedPrompter prompter;
    CPicture picture;
    // LoadFromMemory returns 1 even for bytes that do not decode; the failure shows only as a null
    // picture.
    QCOMPARE(picture.LoadFromMemory(QByteArray("GIF89a but not really")), 1);
    QVERIFY(picture.picture().isNull());
    const QString path = tempFilePath(QStringLiteral("198.bmp"));
    // With no picture, WriteBmpFile returns 0 without creating the file or reporting anything.
    QCOMPARE(picture.WriteBmpFile(path), 0);
    QVERIFY(!QFile::exists(path));
    QVERIFY(prompter.messages().isEmpty());
}

void TestCPicture::unwritableFileIsReported()
{
    ScriptedPrompter prompter;
    CPicture picture;
    QCOMPARE(picture.LoadResourcePicture(198, QStringLiteral("PICS")), 1);
    // A file where the folder should be: nothing can be created below it.
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("blocked")), "x"));
    // Creating the file fails because "blocked" is a file; only a non-empty text is required of
    // the report.
    QCOMPARE(picture.WriteBmpFile(m_dir->filePath(QStringLiteral("blocked/198.bmp"))), 0);
    QCOMPARE(prompter.messages().size(), 1);
    QCOMPARE(prompter.messages().first().title, QStringLiteral("CPicture Error"));
    QVERIFY(!prompter.messages().first().text.isEmpty());
}

void TestCPicture::firstUseWritesTheFileLaterUsesReadIt()
{
    ScriptedPrompter prompter;
    const QString path = PreparePicture(203);
    QCOMPARE(path, g_baseFolder + QStringLiteral("/temp/203.bmp"));
    QVERIFY(QFile::exists(path));
    const QImage written(path, "BMP");
    QCOMPARE(written.size(), QSize(800, 600));
    CPicture original;
    QCOMPARE(original.LoadResourcePicture(203, QStringLiteral("PICS")), 1);
    // Both sides are converted to RGB32 so that only pixels count, not the format the BMP was
    // stored in.
    QCOMPARE(written.convertToFormat(QImage::Format_RGB32), original.picture().convertToFormat(QImage::Format_RGB32));

    // A second use converts nothing: the file stays as it is.
    QVERIFY(writeFile(path, "marked"));
    QCOMPARE(PreparePicture(203), path);
    QCOMPARE(readFile(path), QByteArray("marked"));
    QVERIFY(prompter.messages().isEmpty());
}

void TestCPicture::leftoverFileIsUsedUnchanged()
{
    ScriptedPrompter prompter;
    const QString path = tempFilePath(QStringLiteral("210.bmp"));
    QVERIFY(writeFile(path, "left by an earlier run"));
    // PreparePicture does not check the contents of a file it finds, even one it did not write.
    QCOMPARE(PreparePicture(210), path);
    QCOMPARE(readFile(path), QByteArray("left by an earlier run"));
    QVERIFY(prompter.messages().isEmpty());
}

QTEST_MAIN(TestCPicture)
#include "tst_cpicture.moc"
