#pragma once

#include "BaseReadTrainWindow.h"

#include <memory>

class Article;

// The frame plus the article text feed that the text courses of visual span
// and focus movement share: blocks of lines cut from the articles in turn
// (the trainee's own, from their bookmark, or picked at random), the next
// article requested once the current one is half read, the own article's
// bookmark kept or closed when a run stops, the question when a block in
// the chosen font does not fit, and the question when every article has
// been used.
class ArticleFeedWindow : public BaseReadTrainWindow
{
    Q_OBJECT

public:
    explicit ArticleFeedWindow(QWidget *parent);
    ~ArticleFeedWindow() override;

public slots:
    // When the trainee's choice is taken, the next block starts on the
    // chosen article.
    bool manualChangedSelfArticleCombIndex(int index) override;

protected:
    // The next lineCount rows of charsPerLine characters, joined by "\n".
    // Without any article the run stops (stopForMissingMaterial) and the
    // result is null: the caller returns when running is false afterwards.
    QString nextTextBlock();
    // After a stop in a text course: keeps the own article's place as its
    // bookmark, or closes a finished one and moves the list on.
    void keepSelfArticlePlace();
    // False when the trainee wants to change the font first, because a block
    // of blockSize does not fit the drill area.
    bool keepFontSizeFor(const QSize &blockSize);
    // With every article used, whether the trainee goes on all the same.
    bool articlesLeftOrGoOn();
    // The application font at the chosen size, scaled to the screen.
    QFont blockFont() const;

    int charsPerLine = 20;
    int lineCount = 5;
    // The own article being read, owned here; null when reading random ones.
    std::unique_ptr<Article> currentSelfArticle;

private:
    bool takeNextArticle();
};
