#pragma once

#include <QList>
#include <QString>

#include <memory>

class Article;
class ArticleService;

// The trainee's way through the list of their own articles: which entry is
// current, the article in hand and the text read from its bookmark, and
// what a stop or the end of the text leaves behind (bookmark, use count,
// the entry after it). The exercise window shows the list and follows
// currentEntry(); the records are stored through the window's service.
//
// An article leaves the hand only in three ways: read to its end (counted
// as read, the list moves on), stopped part-way (its bookmark is stored and
// it stays in hand), or dropped unread by the trainee's choice (nothing of
// it is stored). An article that has no text left from its bookmark on is
// never handed out: it counts as read and the next one is tried, once round
// the list at most.
class SelfArticleProgress
{
public:
    enum LineBreaks { KeepLineBreaks, DropLineBreaks };

    SelfArticleProgress(ArticleService &service, LineBreaks lineBreaks);

    // An article's text as the glance drills read it: its "\r\n" line
    // breaks are no characters to read.
    static QString readingText(const QString &content);
    // The number of characters of it: the count the own-article manager
    // shows in its list and above the editor.
    static int characterCount(const QString &content);
    ~SelfArticleProgress();

    // The list's article ids in order and its current entry. The article in
    // hand, if any, stays.
    void setEntries(const QList<int> &ids, int current);
    int currentEntry() const;

    // The trainee picked another entry: the article in hand is dropped
    // unread.
    void choose(int entry);
    // The article in hand is dropped unread: the trainee changed what is to
    // be read, or the window's text is no longer its text.
    void drop();

    // Takes the article of the current entry into hand, read from its
    // bookmark. `loaded` is the record already loaded for that entry; any
    // other is ignored and the entry's article is read from the database.
    // False when no entry has text left (the run cannot go on).
    bool take(std::unique_ptr<Article> loaded = nullptr);

    // The article in hand, or null; owned here.
    Article *article() const;
    // Its text (without "\r\n" with DropLineBreaks) and the bookmark within
    // it, where reading goes on.
    QString text() const;
    int start() const;

    // The article in hand was read to its end: counted as read (bookmark 0,
    // use count raised, stored), out of hand, and the list moves on.
    void finish();
    // A stop at `position` in text(): before its end the bookmark is stored
    // and the article stays in hand; at or past its end, finish(). Returns
    // the own article the trainee is in the middle of (the article's id), 0
    // when it was finished, -1 when there was none in hand.
    int keep(int position);

private:
    void countAsRead(Article *article);
    void moveOn();

    ArticleService &m_service;
    const LineBreaks m_lineBreaks;
    QList<int> m_entries;
    int m_current = 0;
    std::unique_ptr<Article> m_article;
    QString m_text;
    int m_start = 0;
};
