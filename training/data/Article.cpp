/*
 * Plain storage behind the Article properties, which the data layer reads and writes through the
 * Qt meta-object system. One rule goes beyond storage: a record starts as loaded, setContent marks
 * it loaded again, and only setContentLoaded clears the flag, which ArticleDao does for records it
 * reads without their text.
 */
#include "Article.h"

Article::Article() = default;

int Article::id() const
{
    return m_id;
}

void Article::setId(int id)
{
    m_id = id;
}

int Article::originalId() const
{
    return m_originalId;
}

void Article::setOriginalId(int originalId)
{
    m_originalId = originalId;
}

int Article::uid() const
{
    return m_uid;
}

void Article::setUid(int uid)
{
    m_uid = uid;
}

QString Article::category() const
{
    return m_category;
}

void Article::setCategory(const QString &category)
{
    m_category = category;
}

QString Article::content() const
{
    return m_content;
}

void Article::setContent(const QString &content)
{
    m_content = content;
    // Setting a text, even an empty one, makes it the text that a later update writes back.
    m_contentLoaded = true;
}

int Article::usedCount() const
{
    return m_usedCount;
}

void Article::setUsedCount(int usedCount)
{
    m_usedCount = usedCount;
}

int Article::bookmarkPosition() const
{
    return m_bookmarkPosition;
}

void Article::setBookmarkPosition(int bookmarkPosition)
{
    m_bookmarkPosition = bookmarkPosition;
}

QString Article::title() const
{
    return m_title;
}

void Article::setTitle(const QString &title)
{
    m_title = title;
}

bool Article::isContentLoaded() const
{
    return m_contentLoaded;
}

void Article::setContentLoaded(bool loaded)
{
    m_contentLoaded = loaded;
}
