#pragma once

#include "BaseReadTrainWindow.h"

// The frame plus what the text courses of visual span and focus movement
// share: blocks of lines cut from the articles in turn (the frame's
// takeNextArticle), the next article requested once the current one is half
// read, the question when a block in the chosen font does not fit, and the
// question when every article has been used. Their afterStop keeps the
// place in an own article with the frame's keepSelfArticleProgress.
class ArticleFeedWindow : public BaseReadTrainWindow
{
    Q_OBJECT

public:
    explicit ArticleFeedWindow(QWidget *parent);

public slots:
    // When the trainee's choice is taken, the next block starts on the
    // chosen article.
    bool manualChangedSelfArticleCombIndex(int index) override;

protected:
    // The next lineCount rows of up to charsPerLine characters, broken by
    // KinsokuLineBreaker, joined by "\n".
    // Without any article the run stops (stopForMissingMaterial) and the
    // result is null: the caller returns when running is false afterwards.
    QString nextTextBlock();
    // False when the trainee wants to change the font first, because a block
    // of blockSize does not fit the drill area.
    bool keepFontSizeFor(const QSize &blockSize);
    // With every article used, whether the trainee goes on all the same.
    bool articlesLeftOrGoOn();
    // The application font at the chosen size, scaled to the screen.
    QFont blockFont() const;

    int charsPerLine = 20;
    int lineCount = 5;
};
