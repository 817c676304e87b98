/*
 * Implements the text-feeding helpers on top of BaseReadTrainWindow. nextTextBlock cuts rows from
 * currentArticleText starting at textPosition. When the text runs out it takes the next article
 * through the base class, and once a row passes the article's halfway point it requests the
 * following article in the background. The other helpers ask the trainee about a font too large
 * for the drill area and about articles that have all been used.
 */
#include "ArticleFeedWindow.h"

#include "AppConst.h"
#include "ArticleService.h"
#include "KinsokuLineBreaker.h"
#include "Prompter.h"
#include "User.h"

#include <QComboBox>
#include <QSize>

ArticleFeedWindow::ArticleFeedWindow(QWidget *parent)
    : BaseReadTrainWindow(parent, true)
{
}


bool ArticleFeedWindow::manualChangedSelfArticleCombIndex(int index)
{
    const bool taken = BaseReadTrainWindow::manualChangedSelfArticleCombIndex(index);
    if (taken) {
        // The base class took the new article; the half-read text in hand is dropped, so the next
        // block loads the chosen article.
        currentArticleText.clear();
        textPosition = 0;
    }
    return taken;
}

QFont ArticleFeedWindow::blockFont() const
{
    QFont font(AppConst::fontFamily());
    font.setPointSize(AppConst::scaledPointSize(fontSizeChoice->currentData().toInt()));
    return font;
}

QString ArticleFeedWindow::nextTextBlock()
{
    QString block;
    for (int row = 0; row < lineCount; ++row) {
        if (!block.isEmpty())
            block += QLatin1Char('\n');
        // Checked for each row, so a single block can run across the end of one article into the
        // next.
        if (textPosition >= currentArticleText.size() && !takeNextArticle()) {
            stopForMissingMaterial();
            return QString();
        }
        // A row may come out a character or two short: none starts with
        // closing punctuation or ends with opening punctuation.
        const int end = KinsokuLineBreaker::adjustedBreak(currentArticleText, textPosition, textPosition + charsPerLine);
        block += currentArticleText.mid(textPosition, end - textPosition);
        textPosition = end;
        // For a 100-character text the request goes out once textPosition passes 50.
        // needNextArticle limits this to one request per article.
        if (textPosition > currentArticleText.size() / 2 && needNextArticle)
            requestNextArticle();
    }
    return block;
}

bool ArticleFeedWindow::keepFontSizeFor(const QSize &blockSize)
{
    if (blockSize.width() <= centralArea->width() && blockSize.height() <= centralArea->height())
        return true;
    // The answer is negated: a yes to changing the font means the current size is not kept.
    return !Prompter::confirm(
        this, QStringLiteral("温馨提示"),
        QStringLiteral("由于您当前选择的字体字号过大，将影响训练区域文字的正常显示，建议您选择比当前字号小的字体。\n"
                       "如果仍使用当前字号，部分文字将会被截断。\n\n您要更改字体大小后再继续训练吗？"),
        true);
}

bool ArticleFeedWindow::articlesLeftOrGoOn()
{
    User *user = AppConst::currentUser;
    if (!articleService->isCategoryUsedUp(user, QStringLiteral("短篇类"))
        || !articleService->isCategoryUsedUp(user, QStringLiteral("阅读类")))
        return true;
    return Prompter::confirm(this, QStringLiteral("温馨提示"),
                             materialsUsedUpText
                                 + QStringLiteral("\n您还可以自行添加文章做为训练材料进行训练。\n\n继续本项目的训练吗？"));
}
