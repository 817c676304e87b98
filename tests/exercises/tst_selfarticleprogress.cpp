/*
 * Drives SelfArticleProgress directly against articles stored through ArticleService, with no
 * window involved. Each data row creates the articles, sets their bookmarks, sets the entry list
 * and current entry, then runs a script of take, keep, finish, drop and choose steps, recording
 * what each step returned as a string. Afterwards the current entry, and each article's used count
 * and bookmark reloaded from the service, are compared with the row. A second test checks that
 * take uses a preloaded record only when it belongs to the current entry.
 */
#include "Article.h"
#include "ArticleService.h"
#include "ExerciseFixture.h"
#include "SelfArticleProgress.h"

#include <QtTest>

#include <memory>

namespace {

// Loads through a fresh ArticleService and takes ownership of the returned Article.
std::unique_ptr<Article> storedArticle(int id)
{
    return std::unique_ptr<Article>(ArticleService().getArticleById(id));
}

QString letter(int entry)
{
    // Entry 0 gives "A", 1 gives "B" and so on; the same letter is used as each article's title.
    return QString(QChar(QLatin1Char('A').unicode() + entry));
}

} // namespace

// The own-article list's progress, without a window: each row lists the
// articles (by the letters A, B, C of their entries), a few steps as a
// window takes them, and what each step gave and left stored.
class TestSelfArticleProgress : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void steps_data();
    void steps();
    void takeUsesOnlyTheLoadedRecordOfItsEntry();

private:
    std::unique_ptr<ExerciseFixture> m_fixture;
};

void TestSelfArticleProgress::init()
{
    m_fixture = std::make_unique<ExerciseFixture>();
    QVERIFY(m_fixture->ok());
}

void TestSelfArticleProgress::cleanup()
{
    m_fixture.reset();
}

void TestSelfArticleProgress::steps_data()
{
    QTest::addColumn<QStringList>("contents");
    // The bookmark stored for each article before the progress object is created.
    QTest::addColumn<QList<int>>("bookmarks");
    // Selects DropLineBreaks or KeepLineBreaks, which decides whether only line breaks left after
    // a bookmark still count as text to read.
    QTest::addColumn<bool>("dropLineBreaks");
    // Index into the entry list of the entry in hand at the start.
    QTest::addColumn<int>("current");
    // "take", "finish", "drop", "choose N", "keep N".
    QTest::addColumn<QStringList>("steps");
    // take: the entry in hand "@" where reading goes on ":" the text from
    // there, or "none"; keep: the id it returned as a letter, "0" or "-1";
    // the other steps: "".
    QTest::addColumn<QStringList>("results");
    // The expected currentEntry() after the last step.
    QTest::addColumn<int>("entry");
    QTest::addColumn<QList<int>>("usedCounts");
    QTest::addColumn<QList<int>>("storedBookmarks");

    // A has five characters and B has three; most rows use this pair.
    const QStringList two{QStringLiteral("一二三四五"), QStringLiteral("六七八")};
    QTest::newRow("from the start") << two << QList<int>{0, 0} << true << 0 << QStringList{"take"}
                                    << QStringList{"A@0:一二三四五"} << 0 << QList<int>{0, 0} << QList<int>{0, 0};
    // Bookmark 3 makes take start at 3 with "四五" left; nothing is counted and the stored bookmark
    // stays at 3.
    QTest::newRow("from the bookmark") << two << QList<int>{3, 0} << true << 0 << QStringList{"take"}
                                       << QStringList{"A@3:四五"} << 0 << QList<int>{0, 0} << QList<int>{3, 0};
    QTest::newRow("current entry not the first") << two << QList<int>{0, 1} << true << 1 << QStringList{"take"}
                                                 << QStringList{"B@1:七八"} << 1 << QList<int>{0, 0}
                                                 << QList<int>{0, 1};
    // Bookmark 5 equals A's length, so nothing is left: A's used count goes to 1, its bookmark
    // returns to 0, and B is taken from 0, leaving entry 1.
    QTest::newRow("bookmark at or past the end: read, skipped")
        << two << QList<int>{5, 0} << true << 0 << QStringList{"take"} << QStringList{"B@0:六七八"} << 1
        << QList<int>{1, 0} << QList<int>{0, 0};
    // The finish counts B as well, and the list wraps round to entry 0.
    QTest::newRow("empty article: read, skipped, the list shows the next")
        << QStringList{QString(), QStringLiteral("六七八")} << QList<int>{0, 0} << true << 0
        << QStringList{"take", "finish"} << QStringList{"B@0:六七八", ""} << 0 << QList<int>{1, 1}
        << QList<int>{0, 0};
    // After bookmark 2 only "\r\n" remains; with breaks dropped this is treated like the end, as
    // in the row above.
    QTest::newRow("only line breaks left, dropped: skipped")
        << QStringList{QStringLiteral("一二\r\n"), QStringLiteral("六七八")} << QList<int>{2, 0} << true << 0
        << QStringList{"take"} << QStringList{"B@0:六七八"} << 1 << QList<int>{1, 0} << QList<int>{0, 0};
    // With breaks kept, the same two characters are still text, so A is taken at 2.
    QTest::newRow("only line breaks left, kept: read on")
        << QStringList{QStringLiteral("一二\r\n"), QStringLiteral("六七八")} << QList<int>{2, 0} << false << 0
        << QStringList{"take"} << QStringList{"A@2:\r\n"} << 0 << QList<int>{0, 0} << QList<int>{2, 0};
    // Starting from entry 1, every article is counted once and take returns nothing, ending back
    // on entry 1.
    QTest::newRow("every article empty: none, once round")
        << QStringList{QString(), QString(), QString()} << QList<int>{0, 0, 0} << true << 1 << QStringList{"take"}
        << QStringList{"none"} << 1 << QList<int>{1, 1, 1} << QList<int>{0, 0, 0};
    // With no entries, take finds nothing and keep returns -1.
    QTest::newRow("no entries: none") << QStringList() << QList<int>() << true << 0 << QStringList{"take", "keep 0"}
                                      << QStringList{"none", "-1"} << 0 << QList<int>() << QList<int>();
    // Each keep returns A's id and overwrites the stored bookmark, so the later keep 4 wins; the
    // used count is untouched.
    QTest::newRow("stopped part-way: bookmark, still in hand")
        << two << QList<int>{0, 0} << true << 0 << QStringList{"take", "keep 2", "keep 4"}
        << QStringList{"A@0:一二三四五", "A", "A"} << 0 << QList<int>{0, 0} << QList<int>{4, 0};
    // keep 5 reaches A's length, so it returns 0, counts A, resets its bookmark and moves to B.
    // The second keep then returns -1 because nothing is in hand.
    QTest::newRow("stopped at the end: read, the list moves on")
        << two << QList<int>{0, 0} << true << 0 << QStringList{"take", "keep 5", "keep 5"}
        << QStringList{"A@0:一二三四五", "0", "-1"} << 1 << QList<int>{1, 0} << QList<int>{0, 0};
    // The finish counts A and resets its bookmark, and the next take reads B from its own bookmark
    // 1.
    QTest::newRow("finished, then the next from its bookmark")
        << two << QList<int>{3, 1} << true << 0 << QStringList{"take", "finish", "take"}
        << QStringList{"A@3:四五", "", "B@1:七八"} << 1 << QList<int>{1, 0} << QList<int>{0, 1};
    QTest::newRow("last entry finished: round to the first")
        << two << QList<int>{0, 0} << true << 1 << QStringList{"take", "finish"} << QStringList{"B@0:六七八", ""} << 0
        << QList<int>{0, 1} << QList<int>{0, 0};
    // A read part-way and stopped; B chosen; a stop before anything of B
    // was taken must leave A uncounted and B current.
    QTest::newRow("another entry chosen: the one in hand is not counted")
        << two << QList<int>{0, 0} << true << 0 << QStringList{"take", "keep 2", "choose 1", "keep 0", "take"}
        << QStringList{"A@0:一二三四五", "A", "", "-1", "B@0:六七八"} << 1 << QList<int>{0, 0}
        << QList<int>{2, 0};
    // After drop, keep returns -1 and the finish changes nothing, so the counts and bookmarks stay
    // at their start values.
    QTest::newRow("text dropped: a stop keeps nothing")
        << two << QList<int>{0, 0} << true << 0 << QStringList{"take", "drop", "keep 0", "finish"}
        << QStringList{"A@0:一二三四五", "", "-1", ""} << 0 << QList<int>{0, 0} << QList<int>{0, 0};
    // keep 3 stores bookmark 3, and the second take reads A from there.
    QTest::newRow("taken again: from the stored bookmark")
        << two << QList<int>{0, 0} << true << 0 << QStringList{"take", "keep 3", "take"}
        << QStringList{"A@0:一二三四五", "A", "A@3:四五"} << 0 << QList<int>{0, 0} << QList<int>{3, 0};
}

void TestSelfArticleProgress::steps()
{
    QFETCH(QStringList, contents);
    QFETCH(QList<int>, bookmarks);
    QFETCH(bool, dropLineBreaks);
    QFETCH(int, current);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, results);
    QFETCH(int, entry);
    QFETCH(QList<int>, usedCounts);
    QFETCH(QList<int>, storedBookmarks);

    ArticleService service;
    QList<int> ids;
    for (int i = 0; i < contents.size(); ++i) {
        // Each article's title is its letter, so keep results and entries can be matched by
        // letter.
        const int id = TrainingFixture::addArticle(m_fixture->training.userId(), QStringLiteral("自选类"),
                                                   contents.at(i), 0, 0, letter(i));
        std::unique_ptr<Article> article = storedArticle(id);
        // The bookmark is applied to the loaded record and written back with updateArticle before
        // the progress object sees it.
        article->setBookmarkPosition(bookmarks.at(i));
        QVERIFY(service.updateArticle(article.get()));
        ids << id;
    }

    SelfArticleProgress progress(service, dropLineBreaks ? SelfArticleProgress::DropLineBreaks
                                                         : SelfArticleProgress::KeepLineBreaks);
    // Entry order follows the ids, so entry index i is the article titled letter(i).
    progress.setEntries(ids, current);
    QStringList got;
    for (const QString &step : qAsConst(steps)) {
        const QStringList words = step.split(QLatin1Char(' '));
        const QString verb = words.first();
        // Steps without an argument give an empty second word, which toInt turns into 0.
        const int argument = words.value(1).toInt();
        if (verb == QLatin1String("take")) {
            // A failed take must leave no article in hand.
            if (!progress.take()) {
                QVERIFY(!progress.article());
                got << QStringLiteral("none");
                continue;
            }
            // The article in hand must be the current entry's own record.
            QCOMPARE(progress.article()->id(), ids.at(progress.currentEntry()));
            // The record has the form letter@start:rest, for example "A@3:四五" for A taken from
            // bookmark 3.
            got << letter(progress.currentEntry()) + QLatin1Char('@') + QString::number(progress.start())
                    + QLatin1Char(':') + progress.text().mid(progress.start());
        } else if (verb == QLatin1String("keep")) {
            const int kept = progress.keep(argument);
            // A positive id is mapped back to its letter by its position in ids; 0 and -1 are
            // written as numbers.
            got << (kept > 0 ? letter(ids.indexOf(kept)) : QString::number(kept));
        } else {
            if (verb == QLatin1String("finish"))
                progress.finish();
            else if (verb == QLatin1String("drop"))
                progress.drop();
            else
                progress.choose(argument);
            // These steps return nothing, so an empty record keeps got aligned with results.
            got << QString();
        }
    }
    QCOMPARE(got, results);
    QCOMPARE(progress.currentEntry(), entry);
    QList<int> used;
    QList<int> marks;
    // Both values are reloaded from the service, so the stored state is checked, not the progress
    // object's copy.
    for (int id : qAsConst(ids)) {
        used << storedArticle(id)->usedCount();
        marks << storedArticle(id)->bookmarkPosition();
    }
    QCOMPARE(used, usedCounts);
    QCOMPARE(marks, storedBookmarks);
}

void TestSelfArticleProgress::takeUsesOnlyTheLoadedRecordOfItsEntry()
{
    ArticleService service;
    const int a = TrainingFixture::addArticle(m_fixture->training.userId(), QStringLiteral("自选类"),
                                              QStringLiteral("一二三"), 0, 0, QStringLiteral("A"));
    const int b = TrainingFixture::addArticle(m_fixture->training.userId(), QStringLiteral("自选类"),
                                              QStringLiteral("四五六"), 0, 0, QStringLiteral("B"));
    SelfArticleProgress progress(service, SelfArticleProgress::DropLineBreaks);
    // Entry 1, the article with id b, is current.
    progress.setEntries({a, b}, 1);

    // A record of another entry (loaded before the list moved) is not read.
    QVERIFY(progress.take(storedArticle(a)));
    // The record for a was ignored, and b was read instead.
    QCOMPARE(progress.article()->id(), b);
    QCOMPARE(progress.text(), QStringLiteral("四五六"));

    // The entry's own record is taken as it came, not read again.
    std::unique_ptr<Article> loaded = storedArticle(b);
    loaded->setContent(QStringLiteral("已载入"));
    // The record is moved in with content changed only in memory, never saved. Seeing that content
    // in text() shows the record was used without being reloaded.
    QVERIFY(progress.take(std::move(loaded)));
    QCOMPARE(progress.text(), QStringLiteral("已载入"));
}

QTEST_MAIN(TestSelfArticleProgress)
#include "tst_selfarticleprogress.moc"
