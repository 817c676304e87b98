/*
 * Steps through a list of article ids one after another, wrapping around. It loads the current
 * article with its bookmark, saves reading positions and counts finished or empty articles as
 * read.
 */
#include "SelfArticleProgress.h"

#include "Article.h"
#include "ArticleService.h"

SelfArticleProgress::SelfArticleProgress(ArticleService &service, LineBreaks lineBreaks)
    : m_service(service)
    , m_lineBreaks(lineBreaks)
{
}

SelfArticleProgress::~SelfArticleProgress() = default;

QString SelfArticleProgress::readingText(const QString &content)
{
    QString text = content;
    // CRLF pairs are removed, not replaced. For example, "a\r\nb" becomes "ab", which counts as 2
    // characters.
    text.remove(QStringLiteral("\r\n"));
    return text;
}

int SelfArticleProgress::characterCount(const QString &content)
{
    return readingText(content).size();
}

void SelfArticleProgress::setEntries(const QList<int> &ids, int current)
{
    m_entries = ids;
    // The index is clamped into range; for example, current 5 with 3 ids becomes 2.
    m_current = ids.isEmpty() ? 0 : qBound(0, current, int(ids.size()) - 1);
}

int SelfArticleProgress::currentEntry() const
{
    return m_current;
}

void SelfArticleProgress::choose(int entry)
{
    if (!m_entries.isEmpty())
        m_current = qBound(0, entry, int(m_entries.size()) - 1);
    drop();
}

void SelfArticleProgress::drop()
{
    m_article.reset();
    m_text.clear();
    m_start = 0;
}

bool SelfArticleProgress::take(std::unique_ptr<Article> loaded)
{
    drop();
    // Each entry is tried at most once, starting from the current one. The passed-in article is
    // used only if its id matches; others are fetched from the service. The result is false when
    // every entry is missing or has nothing left to read.
    for (int tried = 0; tried < m_entries.size(); ++tried) {
        const int id = m_entries.at(m_current);
        std::unique_ptr<Article> article;
        if (loaded && loaded->id() == id)
            article = std::move(loaded);
        else
            article.reset(m_service.getArticleById(id));
        if (article) {
            const QString text =
                m_lineBreaks == DropLineBreaks ? readingText(article->content()) : article->content();
            // A bookmark saved against a text since edited may lie beyond it.
            const int start = qBound(0, article->bookmarkPosition(), int(text.size()));
            if (start < text.size()) {
                m_article = std::move(article);
                m_text = text;
                m_start = start;
                return true;
            }
            // Nothing to read in it: a run would show empty blocks.
            countAsRead(article.get());
        }
        moveOn();
    }
    return false;
}

Article *SelfArticleProgress::article() const
{
    return m_article.get();
}

QString SelfArticleProgress::text() const
{
    return m_text;
}

int SelfArticleProgress::start() const
{
    return m_start;
}

void SelfArticleProgress::finish()
{
    if (!m_article)
        return;
    countAsRead(m_article.get());
    drop();
    moveOn();
}

int SelfArticleProgress::keep(int position)
{
    if (!m_article)
        return -1;
    // A position inside the text is saved as the bookmark and the id is returned. At or past the
    // end, the article is finished and 0 is returned. With no article loaded, the result is -1.
    if (position < m_text.size()) {
        m_article->setBookmarkPosition(qMax(0, position));
        m_service.updateArticle(m_article.get());
        return m_article->id();
    }
    finish();
    return 0;
}

void SelfArticleProgress::countAsRead(Article *article)
{
    article->setBookmarkPosition(0);
    // Reading resets the bookmark to the start and adds one to the use count.
    article->setUsedCount(article->usedCount() + 1);
    m_service.updateArticle(article);
}

void SelfArticleProgress::moveOn()
{
    // Wraps around; for example, entry 2 of 3 moves to 0.
    if (!m_entries.isEmpty())
        m_current = (m_current + 1) % m_entries.size();
}
