#pragma once

#include "BaseSimpleWindow.h"

#include <QList>

#include <memory>

class Article;
class ArticleService;
class PushButton3;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QVBoxLayout;
class UserService;

// The trainee's own reading texts ("自选类"): a table of them, the title
// and text of the selected one in two editors, saving edits, deleting the
// ticked ones, importing text files and a short help. Run it with
// Prompter::exec; it deletes itself when closed, and its work reaches the
// exercises through the database only.
class SelfArticleWindow : public BaseSimpleWindow
{
    Q_OBJECT

public:
    explicit SelfArticleWindow(QWidget *parent = nullptr);
    ~SelfArticleWindow() override;

public slots:
    void closeWindow() override;
    void articleEdited();
    void importArticles();
    void showBrief();
    void showArticle(int currentRow, int currentColumn, int previousRow, int previousColumn);
    void selectAll(int columnIndex);
    void saveCurrentArticle();
    void deleteSelected();

public:
    void loadArticleTable();

    QGroupBox *listGroup;
    QVBoxLayout *listLayout;
    QTableWidget *articleTable = nullptr;
    QGroupBox *contentGroup;
    QLineEdit *titleEdit;
    QPlainTextEdit *contentEdit;
    PushButton3 *saveButton;
    PushButton3 *deleteButton;
    std::unique_ptr<ArticleService> articleService;
    std::unique_ptr<UserService> userService;
    // The own articles in table-row order, owned.
    QList<Article *> articles;
    // The dialog's own copy of the article in the editors; none at start
    // and after a deletion.
    std::unique_ptr<Article> currentArticle;
    bool allChecked = false;
    bool edited = false;

private:
    void setContentTitle(int characters);
};
