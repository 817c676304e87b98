/*
 * Runs the own-article manager: a table of the current user's own articles sits beside a title
 * editor and a content editor, over a bar with import, delete, save, help and close buttons.
 * loadArticleTable rebuilds both the table and the owned `articles` list from the database after
 * every save, deletion or import. Picking a row copies that article into currentArticle and fills
 * the editors. Any change to the editors sets `edited`, so a row change or a close first asks
 * whether to save. Character counts come from SelfArticleProgress::characterCount, so they match
 * what the drills read.
 */
#include "SelfArticleWindow.h"

#include "AppConst.h"
#include "Article.h"
#include "ArticleService.h"
#include "Prompter.h"
#include "PushButton.h"
#include "PushButton3.h"
#include "SelfArticleImport.h"
#include "SelfArticleProgress.h"
#include "TitleWidget.h"
#include "User.h"
#include "UserService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString promptTitle = QStringLiteral("温馨提示");
const QString ownCategory = QStringLiteral("自选类");
const QString saveQuestion = QStringLiteral("当前文章内容已经被修改，是否保存所做修改？");

// Gives every bar button the same 80×25 size and the same black text at size 10; the object name
// lets the button be found by name.
PushButton3 *barButton(const QString &text, const char *name)
{
    auto *button = new PushButton3(QSize(80, 25), text, 10, QStringLiteral("black"));
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// The save and delete buttons, listGroup and listLayout must exist before the closing
// loadArticleTable call, because that call uses all of them.
SelfArticleWindow::SelfArticleWindow(QWidget *parent)
    : BaseSimpleWindow(parent, true)
    , articleService(std::make_unique<ArticleService>())
    , userService(std::make_unique<UserService>())
{
    titleWidget->mainMenuButton()->hide();
    titleWidget->minButton()->hide();

    listGroup = new QGroupBox(QStringLiteral("自选文章列表（共0篇）"));
    listGroup->setObjectName(QStringLiteral("listGroup"));
    listGroup->setFixedWidth(420);
    listLayout = new QVBoxLayout(listGroup);
    listLayout->setObjectName(QStringLiteral("listLayout"));

    contentGroup = new QGroupBox(QStringLiteral("文章标题及内容"));
    contentGroup->setObjectName(QStringLiteral("contentGroup"));
    auto *editorLayout = new QVBoxLayout(contentGroup);
    titleEdit = new QLineEdit;
    titleEdit->setObjectName(QStringLiteral("titleEdit"));
    contentEdit = new QPlainTextEdit;
    contentEdit->setObjectName(QStringLiteral("contentEdit"));
    contentEdit->setStyleSheet(QStringLiteral("border:1px solid gray"));
    editorLayout->addWidget(titleEdit);
    editorLayout->addWidget(contentEdit);
    // Both editors report changes made from code too (setText, setPlainText, clear), not only the
    // trainee's typing. That is why showArticle and deleteSelected set `edited` back to false
    // afterwards.
    connect(titleEdit, &QLineEdit::textChanged, this, &SelfArticleWindow::articleEdited);
    connect(contentEdit, &QPlainTextEdit::textChanged, this, &SelfArticleWindow::articleEdited);
    // The editors stay disabled until a row is shown; showArticle reads titleEdit->isEnabled() as
    // "an article is in the editors".
    titleEdit->setEnabled(false);
    contentEdit->setEnabled(false);

    auto *topPanel = new QWidget;
    auto *topLayout = new QHBoxLayout(topPanel);
    topLayout->addWidget(listGroup);
    topLayout->addWidget(contentGroup);
    QPalette palette = topPanel->palette();
    palette.setColor(QPalette::All, QPalette::Window, Qt::white);
    topPanel->setPalette(palette);
    topPanel->setAutoFillBackground(true);

    auto *importButton = barButton(QStringLiteral("导入文章"), "importButton");
    deleteButton = barButton(QStringLiteral("删    除"), "deleteButton");
    deleteButton->setEnabled(false);
    saveButton = barButton(QStringLiteral("保    存"), "saveButton");
    saveButton->setEnabled(false);
    auto *closeButton = barButton(QStringLiteral("关    闭"), "closeButton");
    auto *briefButton = barButton(QStringLiteral("操作说明"), "briefButton");
    connect(importButton, &QPushButton::clicked, this, &SelfArticleWindow::importArticles);
    connect(deleteButton, &QPushButton::clicked, this, &SelfArticleWindow::deleteSelected);
    connect(saveButton, &QPushButton::clicked, this, &SelfArticleWindow::saveCurrentArticle);
    connect(closeButton, &QPushButton::clicked, this, &SelfArticleWindow::closeWindow);
    connect(briefButton, &QPushButton::clicked, this, &SelfArticleWindow::showBrief);

    auto *bottomBar = new QWidget;
    bottomBar->setFixedHeight(40);
    auto *bottomLayout = new QHBoxLayout(bottomBar);
    bottomLayout->addWidget(importButton, 0, Qt::AlignLeft);
    bottomLayout->addWidget(deleteButton, 0, Qt::AlignLeft);
    bottomLayout->addWidget(saveButton, 0, Qt::AlignLeft);
    bottomLayout->addStretch();
    bottomLayout->addWidget(briefButton, 0, Qt::AlignRight);
    bottomLayout->addWidget(closeButton, 0, Qt::AlignRight);

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(topPanel);
    splitter->addWidget(bottomBar);
    splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // With a zero handle width and disabled handles, the trainee cannot drag the bar or the panel
    // out of place.
    splitter->setHandleWidth(0);
    for (int i = 0; i < splitter->count(); ++i)
        splitter->handle(i)->setEnabled(false);
    splitter->setContentsMargins(2, 0, 2, 0);
    contentLayout->addWidget(splitter);

    loadArticleTable();
}

// The rows of `articles` are raw pointers owned by the window; currentArticle is a separate copy
// and frees itself.
SelfArticleWindow::~SelfArticleWindow()
{
    qDeleteAll(articles);
}

// Save and delete start disabled. Delete is enabled again only when at least one article is
// loaded, and save only when an edit happens.
void SelfArticleWindow::loadArticleTable()
{
    saveButton->setEnabled(false);
    deleteButton->setEnabled(false);
    clearLayout(listLayout);
    // The table may be replaced from inside its own signal (a save asked
    // for by a change of row): it goes once that signal has returned.
    if (articleTable)
        articleTable->deleteLater();

    // The old table was already removed from listLayout by clearLayout, so only the new one is
    // shown.
    articleTable = new QTableWidget(0, 4, this);
    articleTable->setObjectName(QStringLiteral("articleTable"));
    articleTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    articleTable->setHorizontalHeaderLabels(
        {QStringLiteral("选"), QStringLiteral("文章标题"), QStringLiteral("阅读数"), QStringLiteral("字数")});
    articleTable->horizontalHeader()->setStretchLastSection(true);
    articleTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    articleTable->setSelectionMode(QAbstractItemView::SingleSelection);
    articleTable->verticalHeader()->hide();
    articleTable->setStyleSheet(QStringLiteral("selection-background-color:lightblue;selection-color:black;"));
    articleTable->horizontalHeader()->setHighlightSections(false);
    articleTable->horizontalHeader()->setFixedHeight(25);
    articleTable->horizontalHeaderItem(0)->setForeground(QColor(QStringLiteral("#0000FF")));
    QFont headerFont(AppConst::fontFamily());
    headerFont.setWeight(75);
    for (int column = 1; column < 4; ++column)
        articleTable->horizontalHeaderItem(column)->setFont(headerFont);
    const int widths[] = {20, 245, 45, 50};
    for (int column = 0; column < 4; ++column)
        articleTable->setColumnWidth(column, widths[column]);
    // A change of current cell drives showArticle; a header click drives selectAll, which only
    // acts on column 0.
    connect(articleTable, &QTableWidget::currentCellChanged, this, &SelfArticleWindow::showArticle);
    connect(articleTable->horizontalHeader(), &QHeaderView::sectionClicked, this, &SelfArticleWindow::selectAll);
    listLayout->addWidget(articleTable);

    // The old records are freed here. currentArticle survives because it is a copy made in
    // showArticle and not a pointer into this list.
    qDeleteAll(articles);
    articles.clear();
    // With no current user the list stays empty, and the title shows 0 articles.
    if (User *user = AppConst::currentUser)
        articles = articleService->getSelfArticles(user, true);
    listGroup->setTitle(QStringLiteral("自选文章列表（共%1篇）").arg(articles.size()));
    if (articles.isEmpty())
        return;

    articleTable->setRowCount(articles.size());
    for (int row = 0; row < articles.size(); ++row) {
        const Article *article = articles.at(row);
        articleTable->setRowHeight(row, 25);
        auto *check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        check->setCheckState(Qt::Unchecked);
        check->setTextAlignment(Qt::AlignCenter);
        articleTable->setItem(row, 0, check);
        auto *title = new QTableWidgetItem(article->title());
        title->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        articleTable->setItem(row, 1, title);
        auto *reads = new QTableWidgetItem(QString::number(article->usedCount()));
        reads->setTextAlignment(Qt::AlignCenter);
        articleTable->setItem(row, 2, reads);
        // The "\r\n" pairs are not counted, so this column matches the count the reading drills
        // use.
        auto *characters = new QTableWidgetItem(QString::number(SelfArticleProgress::characterCount(article->content())));
        characters->setTextAlignment(Qt::AlignCenter);
        articleTable->setItem(row, 3, characters);
    }
    deleteButton->setEnabled(true);
}

void SelfArticleWindow::setContentTitle(int characters)
{
    contentGroup->setTitle(QStringLiteral("文章标题及内容（字数：%1）").arg(characters));
}

// Shows the article of the new current row in the editors. Before that, it offers to save unsaved
// edits of the previous one.
void SelfArticleWindow::showArticle(int currentRow, int currentColumn, int previousRow, int previousColumn)
{
    // The row is -1 when the table has no current cell.
    if (currentRow < 0)
        return;
    // Moving to another column of the row already shown is not a new article, so nothing is asked
    // or reloaded.
    if (titleEdit->isEnabled() && currentRow == previousRow && currentColumn != previousColumn)
        return;
    if (edited) {
        const int answer = Prompter::ask(this, Prompter::Question, promptTitle, saveQuestion,
                                         {Prompter::yesText, Prompter::noText}, 0);
        // Saving reloads the table and `articles` from inside this slot. After that, currentRow
        // indexes the new list, which is why the bound check follows.
        if (answer == 0)
            saveCurrentArticle();
    }
    if (currentRow >= articles.size())
        return;

    const Article *shown = articles.at(currentRow);
    // The fields are copied by property name into a record the window owns. This copy stays valid
    // when `articles` is freed by the next reload.
    currentArticle = std::make_unique<Article>();
    for (const char *field : {"id", "originalId", "uid", "category", "content", "usedCount", "bookmarkPosition",
                              "title"})
        currentArticle->setProperty(field, shown->property(field));

    titleEdit->setText(shown->title());
    contentEdit->setPlainText(shown->content());
    titleEdit->setEnabled(true);
    contentEdit->setEnabled(true);
    edited = false;
    // After the editors, whose filling runs articleEdited: the editor has
    // "\n" where the article may have "\r\n".
    setContentTitle(SelfArticleProgress::characterCount(shown->content()));
    // Filling the editors ran articleEdited, which enabled save; nothing has been edited yet.
    saveButton->setEnabled(false);
}

void SelfArticleWindow::articleEdited()
{
    edited = true;
    saveButton->setEnabled(true);
    // The editor holds "\n" only, so the count follows what the trainee sees.
    setContentTitle(SelfArticleProgress::characterCount(contentEdit->toPlainText()));
}

// Does nothing before any row is shown or after a deletion. Otherwise it writes the editors into
// the copy, stores it and reloads the table; the editors keep their text.
void SelfArticleWindow::saveCurrentArticle()
{
    if (!currentArticle)
        return;
    currentArticle->setTitle(titleEdit->text());
    currentArticle->setContent(contentEdit->toPlainText());
    articleService->updateArticle(currentArticle.get());
    edited = false;
    loadArticleTable();
}

// Each click on the first header toggles every tick: the first click ticks all, the next clears
// all. allChecked flips per click, whatever ticks the trainee set by hand.
void SelfArticleWindow::selectAll(int columnIndex)
{
    if (columnIndex != 0)
        return;
    const Qt::CheckState state = allChecked ? Qt::Unchecked : Qt::Checked;
    for (int row = 0; row < articleTable->rowCount(); ++row) {
        if (QTableWidgetItem *item = articleTable->item(row, 0))
            item->setCheckState(state);
    }
    allChecked = !allChecked;
}

void SelfArticleWindow::deleteSelected()
{
    QList<Article *> chosen;
    int lastRow = -1;
    // The loop stops at the shorter of the table and the list, so `articles.at(row)` is always in
    // range.
    for (int row = 0; row < articleTable->rowCount() && row < articles.size(); ++row) {
        const QTableWidgetItem *item = articleTable->item(row, 0);
        if (item && item->checkState() == Qt::Checked) {
            chosen.append(articles.at(row));
            lastRow = row;
        }
    }
    if (chosen.isEmpty()) {
        Prompter::ask(this, Prompter::Critical, promptTitle,
                      QStringLiteral("未选中任何文章，无法删除！\n请在要删除的文章前的复选框打勾。"), {Prompter::okText},
                      0);
        return;
    }
    const int answer = Prompter::ask(this, Prompter::Question, promptTitle,
                                     QStringLiteral("您将要删除 %1 篇文章，确定吗？").arg(chosen.size()),
                                     {Prompter::yesText, Prompter::noText}, 1);
    if (answer != 0)
        return;
    for (Article *article : qAsConst(chosen))
        articleService->deleteArticle(article);

    // Emptying the editors counts as an edit; the plain title and the
    // unchanged state come after it.
    currentArticle.reset();
    titleEdit->clear();
    contentEdit->clear();
    titleEdit->setEnabled(false);
    contentEdit->setEnabled(false);
    contentGroup->setTitle(QStringLiteral("文章标题及内容"));
    edited = false;
    saveButton->setEnabled(false);

    loadArticleTable();
    // When no own article is left, the user's self-article flag is cleared and stored.
    if (articleTable->rowCount() == 0) {
        if (User *user = AppConst::currentUser) {
            user->setSelfArticle(false);
            userService->updateUser(user);
        }
        return;
    }
    // Keeps the trainee near where they deleted. Example: 5 articles with rows 1 and 4 ticked
    // leave 3 rows; lastRow 4 is not below 3, so row 2 is chosen.
    const int row = lastRow < articleTable->rowCount() ? lastRow : articleTable->rowCount() - 1;
    // Going through column 2 makes sure currentCellChanged fires even if (row, 1) was already
    // current. The editors are disabled, so showArticle shows the row. The second call moves to
    // the title column, and showArticle ignores it because it is the same row.
    articleTable->setCurrentCell(row, 2);
    articleTable->setCurrentCell(row, 1);
}

// Each chosen file is read whole, decoded, titled from its path and stored under the own category.
// A file that cannot be opened, or whose add returns below 1, is listed by name; with no current
// user, every file is listed. The table is reloaded once, after all the files.
void SelfArticleWindow::importArticles()
{
    const QStringList paths = Prompter::getOpenFileNames(this, QStringLiteral("批量导入文章"), QDir::currentPath(),
                                                         QStringLiteral("纯文本文件(*.txt *.TXT)"));
    if (paths.isEmpty())
        return;

    User *user = AppConst::currentUser;
    int stored = 0;
    QStringList failed;
    for (const QString &path : paths) {
        QFile file(path);
        if (!user || !file.open(QIODevice::ReadOnly)) {
            failed.append(QFileInfo(path).fileName());
            continue;
        }
        Article article;
        article.setUid(user->id());
        article.setCategory(ownCategory);
        article.setContent(SelfArticleImport::decode(file.readAll()));
        article.setTitle(SelfArticleImport::titleOf(path));
        if (articleService->addArticle(&article) >= 1)
            ++stored;
        else
            failed.append(QFileInfo(path).fileName());
    }
    loadArticleTable();

    Prompter::Message message;
    message.parent = this;
    message.icon = Prompter::Information;
    message.title = promptTitle;
    message.text = QStringLiteral("已成功导入 %1 篇自选文章，您可以在“速读训练”中除“水平测试”以外的课程中使用它们。")
                       .arg(stored);
    if (!failed.isEmpty())
        message.text += QStringLiteral("\n\n以下文件未能导入：\n") + failed.join(QLatin1Char('\n'));
    message.buttons = QStringList{Prompter::okText};
    // Plain text, so file names appear exactly as written, unlike the help text, which relies on
    // <br> markup.
    message.plainText = true;
    Prompter::current()->showMessage(message);
}

void SelfArticleWindow::showBrief()
{
    Prompter::ask(this, Prompter::Information, QStringLiteral("自选文章操作说明"),
                  QStringLiteral("1、自选训练文章可用于“视幅扩展”、“焦点移动”和“速读实战”课程中。<br>"
                                 "2、导入的文章仅支持TXT格式（*.txt）的纯文本文件。可使用“记事本”编辑内容，保存时指定“编码”为“ASNI”或“ASCII”。<br>"
                                 "3、要删除文章时，请勾选复选框。点击表头的“选”字，可以“全选”或“全不选”。<br>"
                                 "4、自选文章列表是以“阅读数”从小到大进行排序。<br>"
                                 "5、自选训练文章支持“继续阅读”，即一次训练未阅读完的文章，下次训练时从上次阅读点继续阅读。"),
                  {Prompter::okText}, 0);
}

// With unsaved edits it asks Yes, No or Cancel, with Cancel as the default. Cancel, or a dismissed
// dialog (negative answer), keeps the window open; Yes saves first; No closes and discards the
// edits.
void SelfArticleWindow::closeWindow()
{
    if (edited) {
        const int answer = Prompter::ask(this, Prompter::Question, promptTitle, saveQuestion,
                                         {Prompter::yesText, Prompter::noText, QStringLiteral("取消")}, 2);
        if (answer == 2 || answer < 0)
            return;
        if (answer == 0)
            saveCurrentArticle();
    }
    BaseSimpleWindow::closeWindow();
}
