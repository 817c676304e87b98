/*
 * Drives the ZorTestWindow dialog through its widgets, found by object name, and checks the
 * outcome in the user store, the config values, temporary folders and the messages captured by the
 * inherited prompter. Each test builds its own window. The level tests first write the current
 * user's level through UserService, and the file tests point DEVELOPER config keys at
 * QTemporaryDir folders before clicking. RandomSource::fix feeds preset numbers to the window's
 * random draws, and cleanup releases them before the base cleanup runs.
 */
#include "AppConst.h"
#include "CheckUpdateWindow.h"
#include "RandomSource.h"
#include "SpeedLevelTable.h"
#include "SpeedLevels.h"
#include "TestFiles.h"
#include "TextLabel.h"
#include "TextScrambler.h"
#include "User.h"
#include "UserService.h"
#include "WindowTest.h"
#include "ZorTestWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Runs on the TrainingData fixture of WindowTest; m_fixture, m_prompter and the current user that
// these tests change are inherited from the base.
class TestZorTest : public WindowTest
{
    Q_OBJECT

public:
    TestZorTest()
        : WindowTest(TrainingData)
    {
    }

private slots:
    void cleanup();

    void levelZeroShowsOne();
    void movingTheLevelShowsItsRecord();
    void save_data();
    void save();
    void cancelClosesWithoutSaving();
    void scrambleText_data();
    void scrambleText();
    void testBoxShowsARandomNumber();
    void rename_data();
    void rename();
    void renameRedrawsTakenNames();
    void missingFolders_data();
    void missingFolders();
    void scrambleImagesTwiceAlike();
    void scrambleImagesWithoutTarget();
    void serviceCallUsesTheTestAccount();
    void serviceReplyShown();

private:
    static QString labelText(const ZorTestWindow &dialog, const char *name);
    static void verifyLevelLabels(const ZorTestWindow &dialog, int level);
    void setLevel(int level);
};

// Releasing the random source first means a sequence fixed by one test cannot hand leftover
// numbers to the next one; the base cleanup then runs.
void TestZorTest::cleanup()
{
    RandomSource::release();
    WindowTest::cleanup();
}

QString TestZorTest::labelText(const ZorTestWindow &dialog, const char *name)
{
    auto *label = dialog.findChild<TextLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// Checks all five labels against the speed level table row for that level; QVERIFY leaves this
// helper on a null record, so the record is not used then.
void TestZorTest::verifyLevelLabels(const ZorTestWindow &dialog, int level)
{
    const SpeedLevelTable *record = speedLevelRecord(level);
    QVERIFY(record);
    QCOMPARE(record->level(), level);
    QCOMPARE(labelText(dialog, "eyeStopLabel"), QStringLiteral("眼停：%1").arg(record->eyeStopTime()));
    QCOMPARE(labelText(dialog, "eyeJumpLabel"), QStringLiteral("眼跳：%1").arg(record->eyeJumpTime()));
    QCOMPARE(labelText(dialog, "linesLabel"), QStringLiteral("行数：%1").arg(record->lineCount()));
    QCOMPARE(labelText(dialog, "charsLabel"), QStringLiteral("每行字数：%1").arg(record->charsPerLine()));
    QCOMPARE(labelText(dialog, "speedLabel"), QStringLiteral("速度：%1").arg(record->speed()));
}

// Writes the changed current user through UserService, so the stored row matches before a window
// is built; the save tests later compare against this stored level.
void TestZorTest::setLevel(int level)
{
    AppConst::currentUser->setLevel(level);
    QVERIFY(UserService().updateUser(AppConst::currentUser));
}

// Level 0 lies below the spin box minimum of 1, so the box shows 1 and the labels show the level 1
// record; the range 1 to 63 and the 400 by 400 size are fixed values.
void TestZorTest::levelZeroShowsOne()
{
    setLevel(0);
    ZorTestWindow dialog;
    auto *box = dialog.findChild<QSpinBox *>(QStringLiteral("levelBox"));
    QCOMPARE(box->value(), 1);
    QCOMPARE(box->minimum(), 1);
    QCOMPARE(box->maximum(), 63);
    verifyLevelLabels(dialog, 1);
    QCOMPARE(dialog.size(), QSize(400, 400));
}

void TestZorTest::movingTheLevelShowsItsRecord()
{
    // Covers both the level read when the window is built and the redraw when the box moves from
    // 12 to 40.
    setLevel(12);
    ZorTestWindow dialog;
    verifyLevelLabels(dialog, 12);
    dialog.findChild<QSpinBox *>(QStringLiteral("levelBox"))->setValue(40);
    verifyLevelLabels(dialog, 40);
}

// Only the exact account text saves: a different letter case, an extra letter or another account
// leave the stored level at 5 and call no refresh handler.
void TestZorTest::save_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("saved");
    QTest::newRow("test account") << "gbf" << true;
    QTest::newRow("letter case differs") << "GbF" << false;
    QTest::newRow("longer") << "gbfx" << false;
    QTest::newRow("trainee") << "trainee1" << false;
}

void TestZorTest::save()
{
    QFETCH(QString, account);
    QFETCH(bool, saved);
    AppConst::currentUser->setAccount(account);
    setLevel(5);
    int refreshed = 0;
    // Counts calls to the account refresh handler; a save is expected to call it once, a refusal
    // not at all.
    AppConst::setAccountRefreshHandler([&refreshed] { ++refreshed; });

    QPointer<ZorTestWindow> dialog = new ZorTestWindow;
    dialog->show();
    dialog->findChild<QSpinBox *>(QStringLiteral("levelBox"))->setValue(30);
    dialog->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
    // The window is removed by a deferred delete, so posted DeferredDelete events must be
    // delivered before the QPointer can read as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closed (and gone) whatever the account.
    QVERIFY(!dialog);
    std::unique_ptr<User> stored(UserService().getUserById(m_fixture->userId()));
    // For the saving account the box value 30 reaches the store; otherwise the level 5 written by
    // setLevel stays.
    QCOMPARE(stored->level(), saved ? 30 : 5);
    QCOMPARE(refreshed, saved ? 1 : 0);
}

// Uses the account that does save, so level 5 remaining in both the store and the current user
// shows that cancel itself skipped saving.
void TestZorTest::cancelClosesWithoutSaving()
{
    AppConst::currentUser->setAccount(QStringLiteral("gbf"));
    setLevel(5);
    QPointer<ZorTestWindow> dialog = new ZorTestWindow;
    dialog->show();
    dialog->findChild<QSpinBox *>(QStringLiteral("levelBox"))->setValue(30);
    dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
    std::unique_ptr<User> stored(UserService().getUserById(m_fixture->userId()));
    QCOMPARE(stored->level(), 5);
    QCOMPARE(AppConst::currentUser->level(), 5);
}

// Covers empty text, text of only blanks and a line break, and mixed Chinese, Latin letters,
// symbols and digits.
void TestZorTest::scrambleText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "  \n ";
    QTest::newRow("words") << "速读训练 abc=123";
}

void TestZorTest::scrambleText()
{
    QFETCH(QString, text);
    ZorTestWindow dialog;
    auto *source = dialog.findChild<QPlainTextEdit *>(QStringLiteral("sourceText"));
    auto *encoded = dialog.findChild<QPlainTextEdit *>(QStringLiteral("encodedText"));
    auto *decoded = dialog.findChild<QPlainTextEdit *>(QStringLiteral("decodedText"));
    source->setPlainText(text);
    dialog.findChild<QPushButton *>(QStringLiteral("encodeButton"))->click();
    // The encoded box must equal TextScrambler::encode of the same text, tying the window to that
    // codec.
    QCOMPARE(encoded->toPlainText(), TextScrambler().encode(text));
    // Blank-only input comes back unchanged from encoding, while any other text must differ;
    // decoding then restores the original in each case.
    if (text.trimmed().isEmpty())
        QCOMPARE(encoded->toPlainText(), text);
    else
        QVERIFY(encoded->toPlainText() != text);
    dialog.findChild<QPushButton *>(QStringLiteral("decodeButton"))->click();
    QCOMPARE(decoded->toPlainText(), text);
    // The article button does nothing.
    dialog.findChild<QPushButton *>(QStringLiteral("articleButton"))->click();
    QVERIFY(m_prompter->messages().isEmpty());
}

void TestZorTest::testBoxShowsARandomNumber()
{
    // With the random source fixed to the single value 123456, the test button's information box
    // is expected to show that drawn number as its text.
    RandomSource::fix({123456});
    ZorTestWindow dialog;
    dialog.findChild<QPushButton *>(QStringLiteral("testButton"))->click();
    QCOMPARE(m_prompter->messages().size(), 1);
    const Prompter::Message message = m_prompter->messages().first();
    QCOMPARE(message.icon, Prompter::Information);
    QCOMPARE(message.title, QStringLiteral("kk"));
    QCOMPARE(message.text, QStringLiteral("123456"));
    QCOMPARE(message.buttons, QStringList{QStringLiteral("确定")});
}

// Mixed extensions and letter cases, plus an empty folder whose expected count is zero.
void TestZorTest::rename_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::newRow("three") << QStringList{"b.png", "a.JPG", "C.bmp"};
    QTest::newRow("none") << QStringList();
}

// Each file's content is its own old name, so after renaming the sorted contents prove each file
// was kept exactly once under a new name.
void TestZorTest::rename()
{
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    for (const QString &name : files)
        QVERIFY(writeFile(dir.filePath(name), name.toUtf8()));
    // Neither a sub-folder nor a link is renamed.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("sub/inner.jpg")), "x"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("sub/inner.jpg")), dir.filePath(QStringLiteral("link.jpg"))));
    // The rename action reads its folder from this config key.
    AppConst::setConfigValue(QStringLiteral("DEVELOPER/RenameDir"), dir.path());

    ZorTestWindow dialog;
    dialog.findChild<QPushButton *>(QStringLiteral("renameButton"))->click();

    // The reported count covers only the plain files written above; the sub-folder and the link
    // are not counted.
    QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("重命名了%1个文件！").arg(files.size())});
    QCOMPARE(m_prompter->messages().first().title, QStringLiteral("kk"));
    const QStringList renamed = ZorTestWindow::plainFiles(dir.path());
    QCOMPARE(renamed.size(), files.size());
    QStringList contents;
    for (const QString &name : renamed) {
        // Each new name is A, ten digits and a lower-case .jpg whatever the old extension, so
        // b.png can become for example A0123456789.jpg.
        QVERIFY2(QRegularExpression(QStringLiteral("^A\\d{10}\\.jpg$")).match(name).hasMatch(), qPrintable(name));
        contents << QString::fromUtf8(readFile(dir.filePath(name)));
    }
    contents.sort();
    files.sort();
    // Every file kept its contents under one new name.
    QCOMPARE(contents, files);
    // The link stays a link and the file inside sub keeps its name.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("link.jpg"))).isSymLink());
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("sub/inner.jpg"))));
}

// Checks that a drawn name already held by a file in the folder is drawn again and that a name
// freed by renaming may be reused.
void TestZorTest::renameRedrawsTakenNames()
{
    QTemporaryDir dir;
    // Sorted with letter case ignored: the first is renamed first.
    const QStringList files = {"A0000000000.jpg", "b.png", "C.jpg"};
    for (const QString &name : files)
        QVERIFY(writeFile(dir.filePath(name), name.toUtf8()));
    AppConst::setConfigValue(QStringLiteral("DEVELOPER/RenameDir"), dir.path());
    // Ten zeros, ten ones, ten twos, again and again.
    QList<int> digits;
    for (int d = 0; d < 3; ++d) {
        for (int i = 0; i < 10; ++i)
            digits << d;
    }
    RandomSource::fix(digits);

    ZorTestWindow dialog;
    // The slot is called directly rather than through the button; the folder still comes from the
    // config value.
    dialog.renameImageFile();
    // The first draw is a name of the list and is drawn again; a name once
    // given up is free again.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("A1111111111.jpg"))), QByteArray("A0000000000.jpg"));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("A2222222222.jpg"))), QByteArray("b.png"));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("A0000000000.jpg"))), QByteArray("C.jpg"));
    QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("重命名了3个文件！")});
}

// An empty value and a path that does not exist give the same critical message for each of the two
// folder actions; the image message keeps its leading blank.
void TestZorTest::missingFolders_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("rename, unset") << "DEVELOPER/RenameDir" << "" << "renameButton" << "目录不存在！";
    QTest::newRow("rename, gone") << "DEVELOPER/RenameDir" << "/nonexistent/folder" << "renameButton" << "目录不存在！";
    QTest::newRow("images, unset") << "DEVELOPER/ImageSourceDir" << "" << "imagesButton" << " 源目录不存在！";
    QTest::newRow("images, gone") << "DEVELOPER/ImageSourceDir" << "/nonexistent/folder" << "imagesButton"
                                  << " 源目录不存在！";
}

void TestZorTest::missingFolders()
{
    QFETCH(QString, key);
    QFETCH(QString, folder);
    QFETCH(QString, button);
    QFETCH(QString, text);
    AppConst::setConfigValue(key, folder);
    ZorTestWindow dialog;
    // Clicks the button named by the row; the only message captured must be the critical one for
    // that action.
    dialog.findChild<QPushButton *>(button)->click();
    QCOMPARE(m_prompter->messages().size(), 1);
    QCOMPARE(m_prompter->messages().first().icon, Prompter::Critical);
    QCOMPARE(m_prompter->messages().first().title, QStringLiteral("kk"));
    QCOMPARE(m_prompter->messages().first().text, text);
}

// Runs the image action twice on the same window to check both runs give the same output and no
// extra entries appear in the target.
void TestZorTest::scrambleImagesTwiceAlike()
{
    QTemporaryDir source;
    QTemporaryDir target;
    // The explicit length keeps the leading zero byte; built from the text alone the array would
    // stop at that zero.
    const QByteArray first("\x00\x01\xff picture one", 15);
    const QByteArray second("second picture");
    QVERIFY(writeFile(source.filePath(QStringLiteral("one.jpg")), first));
    QVERIFY(writeFile(source.filePath(QStringLiteral("two.jpg")), second));
    // The source sub-folder must not be carried over: the target holds exactly two entries after
    // each run.
    QVERIFY(QDir(source.path()).mkdir(QStringLiteral("sub")));
    // An older copy in the target is replaced.
    QVERIFY(writeFile(target.filePath(QStringLiteral("two.jpg")), "an older, longer copy of the picture"));
    AppConst::setConfigValue(QStringLiteral("DEVELOPER/ImageSourceDir"), source.path());
    AppConst::setConfigValue(QStringLiteral("DEVELOPER/ImageTargetDir"), target.path());

    const TextScrambler scrambler;
    ZorTestWindow dialog;
    for (int run = 0; run < 2; ++run) {
        dialog.findChild<QPushButton *>(QStringLiteral("imagesButton"))->click();
        // Each target file must equal xorBytes of its source, so the longer older copy of two.jpg
        // has to be fully replaced, not overwritten in part.
        QCOMPARE(readFile(target.filePath(QStringLiteral("one.jpg"))), scrambler.xorBytes(first));
        QCOMPARE(readFile(target.filePath(QStringLiteral("two.jpg"))), scrambler.xorBytes(second));
        QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
    }
    // Each of the two runs reports its own count of two.
    QCOMPARE(m_prompter->texts(), (QStringList{QStringLiteral(" 成功加密 2 个图片文件！"),
                                               QStringLiteral(" 成功加密 2 个图片文件！")}));
    QCOMPARE(m_prompter->messages().first().icon, Prompter::Critical);
    // The sources stay as they were.
    QCOMPARE(readFile(source.filePath(QStringLiteral("one.jpg"))), first);
}

// With the target unset the action writes nothing: no one.jpg appears in the current folder, the
// count reported is 0 and the source is unchanged.
void TestZorTest::scrambleImagesWithoutTarget()
{
    QTemporaryDir source;
    QVERIFY(writeFile(source.filePath(QStringLiteral("one.jpg")), "picture"));
    AppConst::setConfigValue(QStringLiteral("DEVELOPER/ImageSourceDir"), source.path());
    // Unset, the target would name the working folder (the program folder).
    AppConst::setConfigValue(QStringLiteral("DEVELOPER/ImageTargetDir"), QString());
    ZorTestWindow dialog;
    dialog.encryptImages();
    QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("one.jpg"))));
    QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral(" 成功加密 0 个图片文件！")});
    QCOMPARE(readFile(source.filePath(QStringLiteral("one.jpg"))), QByteArray("picture"));
}

// The handler given to answerExec answers each exec call: it records the class of the first dialog
// run, looks up the CheckUpdateWindow child at that moment and rejects, so the test does not wait
// on a modal loop.
void TestZorTest::serviceCallUsesTheTestAccount()
{
    QPointer<ZorTestWindow> dialog = new ZorTestWindow;
    QString firstDialog;
    QPointer<CheckUpdateWindow> check;
    m_prompter->answerExec([&](QDialog *d) {
        firstDialog = QString::fromLatin1(d->metaObject()->className());
        check = dialog->findChild<CheckUpdateWindow *>();
        return int(QDialog::Rejected);
    });
    dialog->findChild<QPushButton *>(QStringLiteral("soapButton"))->click();
    // The network configuration dialog is the first to run, and by then the check window must
    // already exist as a child of the test window.
    QCOMPARE(firstDialog, QStringLiteral("NetConfig"));
    QVERIFY(check);
    // The check window gets the test account credentials, download rather than upload mode, and
    // the test window as its parent.
    QCOMPARE(check->userid, QStringLiteral("gbf"));
    QCOMPARE(check->userpwd, QStringLiteral("rw836nbt"));
    QVERIFY(!check->uploadMode);
    QCOMPARE(check->parentWidget(), dialog.data());
    // Deleted by hand because this window was created on the heap without a parent.
    delete dialog;
}

// A reply replaces the old output with the raw reply, then success with its blanks trimmed, tip,
// and the inner text of NewDataSet, each on its own line; a fault then replaces the whole output
// with its message.
void TestZorTest::serviceReplyShown()
{
    ZorTestWindow dialog;
    auto *output = dialog.findChild<QPlainTextEdit *>(QStringLiteral("outputText"));
    output->setPlainText(QStringLiteral("old"));
    const QString reply = QStringLiteral("<resultXml><success> true </success><tip>好</tip>"
                                         "<NewDataSet><Table><a>1</a></Table></NewDataSet></resultXml>");
    dialog.getSoapResponse(reply);
    QCOMPARE(output->toPlainText().split(QLatin1Char('\n')),
             (QStringList{reply, QStringLiteral("success:true"), QStringLiteral("tip:好"), QStringLiteral("dataXml:1")}));
    dialog.getSoapFault(QStringLiteral("连接失败"));
    QCOMPARE(output->toPlainText(), QStringLiteral("连接失败"));
}

QTEST_MAIN(TestZorTest)
#include "tst_zortest.moc"
