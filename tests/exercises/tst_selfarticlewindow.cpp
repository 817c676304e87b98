/*
 * Exercises SelfArticleWindow against the fixture's database, with a scripted Prompter that holds
 * queued answers and records every message and file request. Each test builds the window through
 * window(), drives its table, editors and buttons, and checks the widgets, the prompter's records
 * and the own articles reloaded from ArticleService. init adds a third own article, so every table
 * starts with three rows. cleanup flushes deferred deletions and then requires that every queued
 * answer was used and no unexpected prompt appeared.
 */
#include "AppConst.h"
#include "Article.h"
#include "ArticleService.h"
#include "ExerciseFixture.h"
#include "PushButton3.h"
#include "SelfArticleWindow.h"
#include "TestFiles.h"
#include "User.h"
#include "UserService.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextCursor>
#include <QtTest>

#include <memory>

namespace {

// Category name under which the fixture and the tests store own articles.
const QString ownCategory = QStringLiteral("自选类");

QList<Article *> storedOwnArticles()
{
    // The caller owns the returned articles and must qDeleteAll them.
    return ArticleService().getSelfArticles(AppConst::currentUser, true);
}

QStringList column(QTableWidget *table, int index)
{
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells << (table->item(row, index) ? table->item(row, index)->text() : QString());
    return cells;
}

} // namespace

class TestSelfArticleWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void built();
    void showAndEdit();
    void listAndEditorCountAlike_data();
    void listAndEditorCountAlike();
    void changeRowWithEdits_data();
    void changeRowWithEdits();
    void rowMinusOneIgnored();
    void selectAllToggles();
    void deleteNothingChecked();
    void deleteLastRowShowsNewLast();
    void deleteAllSwitchesOptionOff();
    void importFiles();
    void importCancelled();
    void closeWithEdits_data();
    void closeWithEdits();
    void briefText();

private:
    std::unique_ptr<SelfArticleWindow> window();

    // Created in init and checked, then released, in cleanup.
    std::unique_ptr<ExerciseFixture> m_fixture;
};

void TestSelfArticleWindow::initTestCase()
{
    // Closing a tested window must not end the application.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestSelfArticleWindow::init()
{
    m_fixture = std::make_unique<ExerciseFixture>();
    QVERIFY(m_fixture->ok());
    // A third own article, read once: it goes to the bottom of the table.
    TrainingFixture::addArticle(m_fixture->training.userId(), ownCategory, QStringLiteral("第三篇\n两行"), 1, 0,
                                QStringLiteral("第三篇"));
}

void TestSelfArticleWindow::cleanup()
{
    // Deferred deletions run while the fixture, and so its prompter, still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (m_fixture) {
        // Every answer queued by a test must have been used by a prompt.
        QCOMPARE(m_fixture->prompter.pendingAnswers(), 0);
        QCOMPARE(m_fixture->prompter.unexpectedCount(), 0);
    }
    m_fixture.reset();
}

std::unique_ptr<SelfArticleWindow> TestSelfArticleWindow::window()
{
    auto dialog = std::make_unique<SelfArticleWindow>();
    // With delete-on-close off, closing only hides the dialog; the unique_ptr stays its only
    // owner, and tests can read it after closeWindow.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->show();
    return dialog;
}

void TestSelfArticleWindow::built()
{
    auto dialog = window();
    // Two articles from the fixture plus the one added in init.
    QCOMPARE(dialog->listGroup->title(), QStringLiteral("自选文章列表（共3篇）"));
    QCOMPARE(dialog->listGroup->width(), 420);
    QCOMPARE(dialog->articleTable->rowCount(), 3);
    QCOMPARE(dialog->articleTable->columnCount(), 4);
    QCOMPARE(dialog->articleTable->horizontalHeaderItem(1)->text(), QStringLiteral("文章标题"));
    // Fewest reads first.
    QCOMPARE(column(dialog->articleTable, 2).last(), QStringLiteral("1"));
    QCOMPARE(column(dialog->articleTable, 1).last(), QStringLiteral("第三篇"));
    // "第三篇\n两行" counts 6: three characters, one for the "\n", and two more.
    QCOMPARE(column(dialog->articleTable, 3).last(), QStringLiteral("6"));
    QCOMPARE(dialog->articleTable->item(0, 0)->checkState(), Qt::Unchecked);
    QVERIFY(dialog->deleteButton->isEnabled());
    QVERIFY(!dialog->saveButton->isEnabled());
    // With no row current, both editors are disabled, saving is off and currentArticle is null.
    QVERIFY(!dialog->titleEdit->isEnabled() && !dialog->contentEdit->isEnabled());
    QCOMPARE(dialog->contentGroup->title(), QStringLiteral("文章标题及内容"));
    QVERIFY(!dialog->currentArticle);
}

void TestSelfArticleWindow::showAndEdit()
{
    auto dialog = window();
    // Row 2 holds the article added in init, which was read once and so sorts last.
    dialog->articleTable->setCurrentCell(2, 1);
    QCOMPARE(dialog->titleEdit->text(), QStringLiteral("第三篇"));
    QCOMPARE(dialog->contentEdit->toPlainText(), QStringLiteral("第三篇\n两行"));
    QCOMPARE(dialog->contentGroup->title(), QStringLiteral("文章标题及内容（字数：6）"));
    QVERIFY(dialog->titleEdit->isEnabled());
    QVERIFY(!dialog->edited);
    QVERIFY(!dialog->saveButton->isEnabled());

    // Any change to the editor text sets edited, enables saving and recounts: "新的文字" gives 4.
    dialog->contentEdit->setPlainText(QStringLiteral("新的文字"));
    QVERIFY(dialog->edited);
    QVERIFY(dialog->saveButton->isEnabled());
    QCOMPARE(dialog->contentGroup->title(), QStringLiteral("文章标题及内容（字数：4）"));
    // Another cell of the same row changes nothing and asks nothing.
    dialog->articleTable->setCurrentCell(2, 3);
    QVERIFY(dialog->edited);

    dialog->titleEdit->setText(QStringLiteral("改过的标题"));
    // After saving the table is rebuilt with no current row, while the editors keep the saved
    // text.
    dialog->saveButton->click();
    QVERIFY(!dialog->edited);
    QVERIFY(!dialog->saveButton->isEnabled());
    QCOMPARE(dialog->titleEdit->text(), QStringLiteral("改过的标题"));
    QCOMPARE(dialog->articleTable->currentRow(), -1);
    QVERIFY(column(dialog->articleTable, 1).contains(QStringLiteral("改过的标题")));
    // The saved title and content must both be on one stored record.
    const QList<Article *> stored = storedOwnArticles();
    bool found = false;
    for (const Article *article : stored)
        found |= article->title() == QStringLiteral("改过的标题") && article->content() == QStringLiteral("新的文字");
    qDeleteAll(stored);
    QVERIFY(found);
}

void TestSelfArticleWindow::listAndEditorCountAlike_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("characters");
    // The characters a drill reads: a "\r\n" line break is none of them.
    const QString text = QStringLiteral("第一段，有标点！\nSecond line, with  spaces.\n\n  末段 end。");
    QTest::newRow("\\n line breaks") << text << 46;
    QTest::newRow("\\r\\n line breaks") << QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")) << 43;
}

void TestSelfArticleWindow::listAndEditorCountAlike()
{
    QFETCH(QString, content);
    QFETCH(int, characters);
    // The row is found by title below, not by position.
    TrainingFixture::addArticle(m_fixture->training.userId(), ownCategory, content, 9, 0, QStringLiteral("标点与空格"));
    auto dialog = window();
    const int row = column(dialog->articleTable, 1).indexOf(QStringLiteral("标点与空格"));
    QVERIFY(row >= 0);
    QCOMPARE(dialog->articleTable->item(row, 3)->text(), QString::number(characters));
    dialog->articleTable->setCurrentCell(row, 1);
    QCOMPARE(dialog->contentGroup->title(), QStringLiteral("文章标题及内容（字数：%1）").arg(characters));
    QVERIFY(!dialog->edited);

    // While it is edited the title counts the editor's text, and the list
    // shows that count once it is saved.
    dialog->contentEdit->moveCursor(QTextCursor::End);
    dialog->contentEdit->insertPlainText(QStringLiteral("\n加上。"));
    const QString editing = dialog->contentGroup->title();
    dialog->saveButton->click();
    // The row is looked up again after saving, because the table is rebuilt.
    const int saved = column(dialog->articleTable, 1).indexOf(QStringLiteral("标点与空格"));
    QVERIFY(saved >= 0);
    QCOMPARE(editing, QStringLiteral("文章标题及内容（字数：%1）").arg(dialog->articleTable->item(saved, 3)->text()));
    dialog->articleTable->setCurrentCell(saved, 1);
    QCOMPARE(dialog->contentGroup->title(), editing);
}

void TestSelfArticleWindow::changeRowWithEdits_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    // Answer 0 is the first button, which saves; answer 1 is the second, which discards.
    QTest::newRow("yes saves") << 0 << true;
    QTest::newRow("no drops") << 1 << false;
}

void TestSelfArticleWindow::changeRowWithEdits()
{
    QFETCH(int, answer);
    QFETCH(bool, saved);
    auto dialog = window();
    dialog->articleTable->setCurrentCell(2, 1);
    dialog->contentEdit->setPlainText(QStringLiteral("改了"));
    // The answer is queued before the prompt it is meant for.
    m_fixture->prompter.answer(answer);
    // Moving to another row while edited asks the question once, with button 0 as default.
    dialog->articleTable->setCurrentCell(0, 1);
    QCOMPARE(m_fixture->prompter.texts(), QStringList{QStringLiteral("当前文章内容已经被修改，是否保存所做修改？")});
    QCOMPARE(m_fixture->prompter.messages().value(0).defaultButton, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Either way the newly chosen article is shown with no pending edits.
    QVERIFY(!dialog->edited);
    QVERIFY(dialog->currentArticle);
    QVERIFY(dialog->currentArticle->title() != QStringLiteral("第三篇"));
    const QList<Article *> stored = storedOwnArticles();
    bool changed = false;
    for (const Article *article : stored)
        changed |= article->content() == QStringLiteral("改了");
    qDeleteAll(stored);
    QCOMPARE(changed, saved);
}

void TestSelfArticleWindow::rowMinusOneIgnored()
{
    auto dialog = window();
    dialog->articleTable->setCurrentCell(1, 1);
    const QString title = dialog->titleEdit->text();
    // A call with row -1 must leave the editors and their content as they were.
    dialog->showArticle(-1, -1, 1, 1);
    QCOMPARE(dialog->titleEdit->text(), title);
    QVERIFY(dialog->titleEdit->isEnabled());
}

void TestSelfArticleWindow::selectAllToggles()
{
    auto dialog = window();
    const auto states = [&dialog] {
        QList<Qt::CheckState> list;
        for (int row = 0; row < dialog->articleTable->rowCount(); ++row)
            list << dialog->articleTable->item(row, 0)->checkState();
        return list;
    };
    // Only a click on header section 0 toggles the check boxes; section 1 changes nothing.
    emit dialog->articleTable->horizontalHeader()->sectionClicked(1);
    QCOMPARE(states(), (QList<Qt::CheckState>{Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}));
    emit dialog->articleTable->horizontalHeader()->sectionClicked(0);
    QCOMPARE(states(), (QList<Qt::CheckState>{Qt::Checked, Qt::Checked, Qt::Checked}));
    // The toggle keeps its state over a rebuilt table.
    dialog->loadArticleTable();
    emit dialog->articleTable->horizontalHeader()->sectionClicked(0);
    QCOMPARE(states(), (QList<Qt::CheckState>{Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}));
}

void TestSelfArticleWindow::deleteNothingChecked()
{
    auto dialog = window();
    // Answers the single critical message shown when nothing is checked.
    m_fixture->prompter.answer(0);
    dialog->deleteButton->click();
    QCOMPARE(m_fixture->prompter.texts(),
             QStringList{QStringLiteral("未选中任何文章，无法删除！\n请在要删除的文章前的复选框打勾。")});
    QCOMPARE(m_fixture->prompter.messages().value(0).icon, Prompter::Critical);
    QCOMPARE(dialog->articleTable->rowCount(), 3);
}

void TestSelfArticleWindow::deleteLastRowShowsNewLast()
{
    auto dialog = window();
    dialog->articleTable->item(0, 0)->setCheckState(Qt::Checked);
    dialog->articleTable->item(2, 0)->setCheckState(Qt::Checked);
    const QString middle = dialog->articleTable->item(1, 1)->text();

    // Answer 1 declines the confirmation, whose default is also 1, so no row is removed.
    m_fixture->prompter.answer(1);
    dialog->deleteButton->click();
    QCOMPARE(m_fixture->prompter.texts().value(0), QStringLiteral("您将要删除 2 篇文章，确定吗？"));
    QCOMPARE(m_fixture->prompter.messages().value(0).defaultButton, 1);
    QCOMPARE(dialog->articleTable->rowCount(), 3);

    // Answer 0 confirms: rows 0 and 2 go, and the remaining middle row is shown.
    m_fixture->prompter.answer(0);
    dialog->deleteButton->click();
    QCOMPARE(dialog->articleTable->rowCount(), 1);
    QCOMPARE(dialog->listGroup->title(), QStringLiteral("自选文章列表（共1篇）"));
    // The last checked row is gone: the new last row is shown.
    QCOMPARE(dialog->titleEdit->text(), middle);
    QVERIFY(dialog->titleEdit->isEnabled());
    QVERIFY(!dialog->edited);
    const QList<Article *> stored = storedOwnArticles();
    QCOMPARE(stored.size(), 1);
    qDeleteAll(stored);
}

void TestSelfArticleWindow::deleteAllSwitchesOptionOff()
{
    // The option is switched on and stored first, so the test can see that deleting every article
    // switches it off.
    m_fixture->user()->setSelfArticle(true);
    QVERIFY(UserService().updateUser(m_fixture->user()));
    auto dialog = window();
    dialog->articleTable->setCurrentCell(0, 1);
    // Checks every row through the header toggle before deleting.
    emit dialog->articleTable->horizontalHeader()->sectionClicked(0);
    m_fixture->prompter.answer(0);
    dialog->deleteButton->click();

    QCOMPARE(dialog->articleTable->rowCount(), 0);
    QVERIFY(!dialog->deleteButton->isEnabled());
    QVERIFY(!dialog->titleEdit->isEnabled());
    QVERIFY(dialog->titleEdit->text().isEmpty() && dialog->contentEdit->toPlainText().isEmpty());
    QCOMPARE(dialog->contentGroup->title(), QStringLiteral("文章标题及内容"));
    // The user is reloaded so the stored option is checked, not the fixture's copy.
    std::unique_ptr<User> stored(UserService().getUserById(m_fixture->training.userId()));
    QVERIFY(!stored->selfArticle());
}

void TestSelfArticleWindow::importFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString chinese = QStringLiteral("早上的河面很亮，白鹭站在水里。\r\n太阳出来了。");
    // Imported text must have its "\r\n" breaks turned into "\n".
    const QString expected = QStringLiteral("早上的河面很亮，白鹭站在水里。\n太阳出来了。");
    struct File
    {
        QString name;
        QByteArray bytes;
    };
    // Seven readable files: the same text in three encodings, an empty file, a double extension, a
    // name that is only the extension, and an upper-case extension.
    const QList<File> files = {
        {QStringLiteral("无标记.txt"), chinese.toUtf8()},
        {QStringLiteral("有标记.txt"), QByteArray("\xEF\xBB\xBF") + chinese.toUtf8()},
        {QStringLiteral("国标.txt"), QTextCodec::codecForName("GB18030")->fromUnicode(chinese)},
        {QStringLiteral("空.txt"), QByteArray()},
        {QStringLiteral("a.b.txt"), QByteArray("abc")},
        {QStringLiteral(".txt"), QByteArray("hidden")},
        {QStringLiteral("B.TXT"), QByteArray("upper")},
    };
    QStringList paths;
    for (const File &file : files) {
        paths << dir.filePath(file.name);
        QVERIFY(writeFile(paths.last(), file.bytes));
    }
    // A folder cannot be read as a file.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("文件夹.txt")));
    paths << dir.filePath(QStringLiteral("文件夹.txt"));

    auto dialog = window();
    // The first queued answer serves the file request and the second the summary message.
    m_fixture->prompter.answerFiles(paths);
    m_fixture->prompter.answer(0);
    dialog->importArticles();

    const Prompter::FileRequest request = m_fixture->prompter.fileRequests().value(0);
    QCOMPARE(request.mode, Prompter::OpenFiles);
    QCOMPARE(request.caption, QStringLiteral("批量导入文章"));
    QCOMPARE(request.filter, QStringLiteral("纯文本文件(*.txt *.TXT)"));
    QCOMPARE(request.directory, QDir::currentPath());

    const Prompter::Message message = m_fixture->prompter.messages().value(0);
    QCOMPARE(message.title, QStringLiteral("温馨提示"));
    // Every file but the folder is counted and only the folder is listed as failed; the text is
    // shown as plain text.
    QCOMPARE(message.text, QStringLiteral("已成功导入 7 篇自选文章，您可以在“速读训练”中除“水平测试”以外的课程中使用它们。"
                                          "\n\n以下文件未能导入：\n文件夹.txt"));
    QVERIFY(message.plainText);
    // Three existing rows plus seven imported articles.
    QCOMPARE(dialog->articleTable->rowCount(), 10);

    QMap<QString, QString> byTitle;
    const QList<Article *> stored = storedOwnArticles();
    for (const Article *article : stored) {
        QCOMPARE(article->category(), ownCategory);
        QCOMPARE(article->uid(), m_fixture->training.userId());
        byTitle.insert(article->title(), article->content());
    }
    qDeleteAll(stored);
    // Titles are the file names cut at their first dot: "a.b.txt" gives "a" and ".txt" gives an
    // empty title.
    QCOMPARE(byTitle.value(QStringLiteral("无标记")), expected);
    QCOMPARE(byTitle.value(QStringLiteral("有标记")), expected);
    QCOMPARE(byTitle.value(QStringLiteral("国标")), expected);
    QVERIFY(byTitle.contains(QStringLiteral("空")));
    // The empty file still becomes an article, with empty content.
    QCOMPARE(byTitle.value(QStringLiteral("空")), QString());
    QCOMPARE(byTitle.value(QStringLiteral("a")), QStringLiteral("abc"));
    QCOMPARE(byTitle.value(QString()), QStringLiteral("hidden"));
    QCOMPARE(byTitle.value(QStringLiteral("B")), QStringLiteral("upper"));
}

void TestSelfArticleWindow::importCancelled()
{
    auto dialog = window();
    QPointer<QTableWidget> table = dialog->articleTable;
    // An empty file list stands for a cancelled dialog: no message appears and the table is not
    // replaced.
    m_fixture->prompter.answerFiles({});
    dialog->importArticles();
    QCOMPARE(m_fixture->prompter.messages().size(), 0);
    // Flushes deferred deletions, so a deleteLater of the old table would already have cleared the
    // QPointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(table);
    QCOMPARE(dialog->articleTable, table.data());
}

void TestSelfArticleWindow::closeWithEdits_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    // Answers 0, 1 and 2 are yes, no and cancel; the default is cancel.
    QTest::newRow("yes") << 0 << true << true;
    QTest::newRow("no") << 1 << true << false;
    QTest::newRow("cancel") << 2 << false << false;
}

void TestSelfArticleWindow::closeWithEdits()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    auto dialog = window();
    dialog->articleTable->setCurrentCell(0, 1);
    dialog->titleEdit->setText(QStringLiteral("关闭前改的"));
    m_fixture->prompter.answer(answer);
    // With delete-on-close off, closing only hides the dialog, so its state stays readable below.
    dialog->closeWindow();
    QCOMPARE(m_fixture->prompter.messages().value(0).buttons,
             (QStringList{QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("取消")}));
    QCOMPARE(m_fixture->prompter.messages().value(0).defaultButton, 2);
    QCOMPARE(dialog->isVisible(), !closed);
    // Only yes clears edited: after no the window closes with the edits still marked, and after
    // cancel it stays open with them.
    QCOMPARE(dialog->edited, !saved);
    const QList<Article *> stored = storedOwnArticles();
    bool found = false;
    for (const Article *article : stored)
        found |= article->title() == QStringLiteral("关闭前改的");
    qDeleteAll(stored);
    QCOMPARE(found, saved);
}

void TestSelfArticleWindow::briefText()
{
    auto dialog = window();
    m_fixture->prompter.answer(0);
    // One queued answer for the single help message.
    dialog->showBrief();
    QCOMPARE(m_fixture->prompter.titles(), QStringList{QStringLiteral("自选文章操作说明")});
    QVERIFY(m_fixture->prompter.texts().value(0).startsWith(QStringLiteral("1、自选训练文章可用于")));
    // The help text is checked only by its start and one later item.
    QVERIFY(m_fixture->prompter.texts().value(0).contains(QStringLiteral("<br>5、自选训练文章支持“继续阅读”")));
}

QTEST_MAIN(TestSelfArticleWindow)
#include "tst_selfarticlewindow.moc"
