/*
 * Qt Test cases for a training window's list of the trainee's own articles and its article
 * loading. Covered here are the deferred fill driven by the fixture's clock, the option check box,
 * and the question asked when leaving a bookmarked article. Also covered are random and own loads,
 * taking the next article, keeping reading progress, and the worker threads that load articles and
 * update read counts. Every test function gets a new ExerciseFixture in init(). cleanup() flushes
 * deferred deletions and requires that every scripted prompter answer was used and that no
 * override cursor is left. WarningCatcher collects Qt's warnings so that the thread tests can
 * require there are none.
 */
#include "AppConst.h"
#include "Article.h"
#include "ArticleService.h"
#include "CheckBox.h"
#include "ExerciseFixture.h"
#include "RandomArticleThread.h"
#include "SelfArticleProgress.h"
#include "TestExerciseWindow.h"
#include "Timer1.h"
#include "UpdateArticleReadCountThread.h"
#include "User.h"
#include "UserService.h"
#include "WaitingWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QDialog>
#include <QtTest>

#include <memory>

namespace {

// Reads the article again through a new ArticleService and takes ownership of the returned
// pointer, so tests check what storage holds rather than the window's copy in memory.
std::unique_ptr<Article> storedArticle(int id)
{
    return std::unique_ptr<Article>(ArticleService().getArticleById(id));
}

// A QVERIFY failure here returns only from this helper; the failure is still recorded, but the
// calling test keeps running with the bookmark unwritten.
void setBookmark(int id, int position)
{
    auto article = storedArticle(id);
    QVERIFY(article);
    article->setBookmarkPosition(position);
    QVERIFY(ArticleService().updateArticle(article.get()));
}

// Messages of Qt's own warnings while one lives: a worker thread touching
// the GUI thread's objects or database connection warns.
class WarningCatcher
{
public:
    // The list is static and shared, so clearing it first makes each catcher report only messages
    // logged since it was built; the handler it replaces is kept for the destructor.
    WarningCatcher()
    {
        s_warnings.clear();
        m_previous = qInstallMessageHandler(&WarningCatcher::handle);
    }
    // Puts back whichever handler was installed before, so messages logged after the catcher is
    // gone go to the earlier handler again.
    ~WarningCatcher() { qInstallMessageHandler(m_previous); }

    // Returns a copy taken under the mutex, because handle() can append from a worker thread while
    // the test thread reads.
    static QStringList warnings()
    {
        QMutexLocker lock(&s_mutex);
        return s_warnings;
    }

private:
    // Runs on whichever thread logs. Debug and info messages are dropped, so only warnings and
    // more serious messages make a test fail.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtDebugMsg || type == QtInfoMsg)
            return;
        QMutexLocker lock(&s_mutex);
        s_warnings << message;
    }

    QtMessageHandler m_previous;
    // The state is static because qInstallMessageHandler takes a plain function pointer with no
    // object, so handle() can reach only static members.
    static QMutex s_mutex;
    static QStringList s_warnings;
};
QMutex WarningCatcher::s_mutex;
QStringList WarningCatcher::s_warnings;

} // namespace

// Each private slot is a test function; QtTest calls init() before each one and cleanup() after
// it, so no window or fixture state passes from one to the next.
class TestExerciseArticles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listFilledAfterConstruction();
    void choiceShowsListOnceFilled();
    void withoutArticlesNeverFilled();
    void changeWithoutBookmark();
    void changeWithBookmark_data();
    void changeWithBookmark();
    void optionOnWithEmptyList_data();
    void optionOnWithEmptyList();
    void optionOffLoadsRandom();
    void followEntry_data();
    void followEntry();
    void takeRandomArticle();
    void takeOwnArticle();
    void ownArticleGone();
    void requestNext_data();
    void requestNext();
    void takeNextRandom();
    void takeNextOwn_data();
    void takeNextOwn();
    void takeNextWithoutArticle();
    void keepSelfArticleProgress_data();
    void keepSelfArticleProgress();
    void readCountThread();
    void readCountOfMissingArticle();
    void loadWhileGuiThreadWrites();
    void destroyedMidLoad();
    void destroyedDuringFill();
    void destroyedDuringRhythmTick();

private:
    // Builds a window and runs its deferred fill of the own list.
    std::unique_ptr<TestExerciseWindow> filledWindow(bool useArticles = true);

    // Built anew in init() and reset in cleanup(); windows in the tests are built after it and
    // read its user, clock and prompter.
    std::unique_ptr<ExerciseFixture> m_fixture;
    // The two own-article ids, put in the order the window's list shows them, so m_own.at(i) is
    // the id behind list index i.
    QList<int> m_own;
};

void TestExerciseArticles::initTestCase()
{
    // Test windows are shown and closed one after another; without this, closing the last one
    // would quit the application between test functions.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestExerciseArticles::init()
{
    m_fixture = std::make_unique<ExerciseFixture>();
    // A fixture that failed to set up would make every later check meaningless, so the test stops
    // here.
    QVERIFY(m_fixture->ok());
    // In the order the list shows them: the newer first.
    const QList<int> made = m_fixture->training.articleIds(QStringLiteral("自选类"));
    // Several tests index m_own at 0 and 1 and expect exactly two list entries.
    QCOMPARE(made.size(), 2);
    // articleIds returns the older article first, so the two ids are swapped;
    // listFilledAfterConstruction checks that item 1 of the list carries m_own.at(1).
    m_own = {made.at(1), made.at(0)};
}

void TestExerciseArticles::cleanup()
{
    // Windows closed with WA_DeleteOnClose are only deleted through posted DeferredDelete events;
    // flushing them here destroys those windows before the fixture they use is reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (m_fixture)
        QCOMPARE(m_fixture->prompter.pendingAnswers(), 0);
    m_fixture.reset();
    // The waiting note during the fill sets an override cursor; a destroyed or finished fill must
    // have restored it.
    QVERIFY(!QApplication::overrideCursor());
}

// Advancing the fixture clock by 10 runs the fill that the constructor deferred;
// listFilledAfterConstruction shows it runs at 10 and not at 9.
std::unique_ptr<TestExerciseWindow> TestExerciseArticles::filledWindow(bool useArticles)
{
    // With useArticles false the window never fills its own list, as withoutArticlesNeverFilled
    // checks.
    auto window = std::make_unique<TestExerciseWindow>(QStringLiteral("焦点移动"), useArticles);
    m_fixture->clock.advance(10);
    return window;
}

void TestExerciseArticles::listFilledAfterConstruction()
{
    // A bookmark on the second entry makes the fill select index 1 instead of 0.
    setBookmark(m_own.at(1), 40);
    auto window = std::make_unique<TestExerciseWindow>(QStringLiteral("焦点移动"), true);
    // The constructor leaves the list empty; the fill waits for the clock.
    QCOMPARE(window->selfArticleList->count(), 0);
    QVERIFY(!window->selfArticleListFilled());
    // Nine units are one short of the deferral, so nothing may have happened yet.
    m_fixture->clock.advance(9);
    QVERIFY(!window->selfArticleListFilled());
    m_fixture->clock.advance(1);
    QVERIFY(window->selfArticleListFilled());

    // The waiting note was shown for the 100 ms and is gone.
    QVERIFY(m_fixture->clock.waits().contains(100));
    QVERIFY(!window->findChild<WaitingWindow *>());
    QCOMPARE(window->selfArticleList->count(), 2);
    QCOMPARE(window->selfArticleList->itemText(0), QStringLiteral("我的文章2"));
    QCOMPARE(window->selfArticleList->itemData(1).toInt(), m_own.at(1));
    // The last article with a bookmark is the current one.
    QCOMPARE(window->selfArticleList->currentIndex(), 1);
    QCOMPARE(window->selfArticleIndex, 1);
    QVERIFY(!window->selfArticleState);
    // Armed means the next change of the list counts as the trainee's choice; the fill's own
    // selection must not use up that choice.
    QVERIFY(window->selfArticleChangeArmed);
}

void TestExerciseArticles::choiceShowsListOnceFilled()
{
    auto window = std::make_unique<TestExerciseWindow>(QStringLiteral("焦点移动"), true);
    // Asked for before the fill, the option shows at once, but the list stays hidden until it has
    // entries.
    window->showSelfArticleChoice(true);
    QVERIFY(!window->selfArticleOption->isHidden());
    QVERIFY(window->selfArticleList->isHidden());
    m_fixture->clock.advance(10);
    QCOMPARE(window->selfArticleList->count(), 2);
    QVERIFY(!window->selfArticleList->isHidden());
    // Turning the choice off hides both controls, whether or not the list was filled.
    window->showSelfArticleChoice(false);
    QVERIFY(window->selfArticleOption->isHidden());
    QVERIFY(window->selfArticleList->isHidden());
}

void TestExerciseArticles::withoutArticlesNeverFilled()
{
    auto window = filledWindow(false);
    QVERIFY(!window->selfArticleListFilled());
    QCOMPARE(window->selfArticleList->count(), 0);
    // No fill means no waiting note was shown either.
    QVERIFY(!m_fixture->clock.waits().contains(100));
    // Items and a current index are set by hand; if the window listened to the list, this change
    // would have started a load and cleared needNextArticle.
    window->selfArticleList->addItems({QStringLiteral("a"), QStringLiteral("b")});
    window->selfArticleList->setCurrentIndex(1);
    // Nothing listens: no load began.
    QVERIFY(window->needNextArticle);
}

void TestExerciseArticles::changeWithoutBookmark()
{
    auto window = filledWindow();
    QCOMPARE(window->selfArticleList->currentIndex(), 0);
    // Set before ticking, then set again below, because ticking may clear the text; the second
    // assignment makes sure that the list change itself is what empties it.
    window->currentArticleText = QStringLiteral("正在读的文章");
    window->selfArticleOption->setChecked(true);
    window->currentArticleText = QStringLiteral("正在读的文章");
    window->selfArticleList->setCurrentIndex(1);
    // The article being left has no bookmark, so switching asks nothing.
    QVERIFY(m_fixture->prompter.messages().isEmpty());
    QCOMPARE(window->selfArticleIndex, 1);
    QVERIFY(window->currentArticleText.isEmpty());
    // The switch started a load of the newly chosen entry; taking it returns that article.
    Article *article = window->takeLoadedArticle();
    QVERIFY(article);
    QCOMPARE(article->id(), m_own.at(1));
}

void TestExerciseArticles::changeWithBookmark_data()
{
    QTest::addColumn<QString>("answer");
    // "否" keeps the unfinished article and "是" gives it up, as the row names state.
    QTest::newRow("keep the unfinished article") << "否";
    QTest::newRow("give it up") << "是";
}

void TestExerciseArticles::changeWithBookmark()
{
    QFETCH(QString, answer);
    const bool giveUp = answer == QStringLiteral("是");

    // The bookmark goes on entry 0, the entry current after the fill, so leaving it must ask.
    setBookmark(m_own.at(0), 5);
    auto window = filledWindow();
    QCOMPARE(window->selfArticleIndex, 0);
    // The answer is scripted before the change because the question is asked while setCurrentIndex
    // runs.
    m_fixture->prompter.answer(answer);
    window->selfArticleList->setCurrentIndex(1);

    const Prompter::Message asked = m_fixture->prompter.messages().value(0);
    QCOMPARE(asked.title, QStringLiteral("温馨提示"));
    QCOMPARE(asked.text, QStringLiteral("文章《我的文章2》在上次训练中未阅读完，是否放弃继续阅读而改用新选择的文章？"));
    // The second button is the default, so pressing Enter keeps the unfinished article.
    QCOMPARE(asked.defaultButton, 1);
    // Keeping it puts the list back on 0 and starts no load; giving it up keeps 1, clears the
    // stored bookmark to 0 and starts a load.
    QCOMPARE(window->selfArticleList->currentIndex(), giveUp ? 1 : 0);
    QCOMPARE(window->selfArticleIndex, giveUp ? 1 : 0);
    QCOMPARE(window->needNextArticle, !giveUp);
    QCOMPARE(storedArticle(m_own.at(0))->bookmarkPosition(), giveUp ? 0 : 5);
    // The restoring change was swallowed; the next real choice counts.
    QVERIFY(window->selfArticleChangeArmed);
    QCOMPARE(m_fixture->prompter.messages().size(), 1);
    // Only the give-up case started a load; waiting lets it end before the window is destroyed,
    // and it returns at once when no load runs.
    window->articleThread->wait();
}

void TestExerciseArticles::optionOnWithEmptyList_data()
{
    QTest::addColumn<bool>("importedMeanwhile");
    QTest::newRow("still none") << false;
    QTest::newRow("two imported") << true;
}

void TestExerciseArticles::optionOnWithEmptyList()
{
    QFETCH(bool, importedMeanwhile);

    // A user whose own articles are gone when the window is built.
    ArticleService service;
    // Both own articles are deleted before the window is built, so its fill finds none.
    for (int id : qAsConst(m_own)) {
        auto article = storedArticle(id);
        QVERIFY(service.deleteArticle(article.get()));
    }
    auto window = filledWindow();
    QCOMPARE(window->selfArticleList->count(), 0);
    window->showSelfArticleChoice(true);
    // The option shows; the empty list, which would say nothing, does not.
    QVERIFY(!window->selfArticleOption->isHidden());
    QVERIFY(window->selfArticleList->isHidden());
    // Articles added to storage after the fill stand for ones imported while the manager dialog is
    // open.
    if (importedMeanwhile) {
        for (int i = 0; i < 2; ++i)
            TrainingFixture::addArticle(m_fixture->training.userId(), QStringLiteral("自选类"), QStringLiteral("新的内容"),
                                        0, 0, QStringLiteral("导入%1").arg(i + 1));
    }
    // Answers the warning by button index 0.
    m_fixture->prompter.answer(0);
    QString managerClass;
    // The prompter stands in for the modal exec of the next dialog; the lambda records its class
    // and returns Rejected, as if the trainee closed it.
    m_fixture->prompter.answerExec([&managerClass](QDialog *dialog) {
        managerClass = QString::fromLatin1(dialog->metaObject()->className());
        return int(QDialog::Rejected);
    });
    // Ticking with an empty list shows the warning, then runs the manager, then the option and
    // list follow from whatever storage holds afterwards.
    window->selfArticleOption->setChecked(true);

    QCOMPARE(m_fixture->prompter.texts().value(0),
             QStringLiteral("您还没有可用的自选文章。如果要使用自选文章进行训练，请先导入文章。"));
    QCOMPARE(m_fixture->prompter.messages().value(0).icon, Prompter::Warning);
    // The own-article manager ran modally in between.
    QCOMPARE(managerClass, QStringLiteral("SelfArticleWindow"));
    QCOMPARE(m_fixture->prompter.messages().size(), 1);
    // With nothing imported the option falls back to unticked and the stored user setting stays
    // off; with imports everything turns on and the list fills.
    QCOMPARE(window->selfArticleOption->isChecked(), importedMeanwhile);
    QCOMPARE(window->selfArticleList->isEnabled(), importedMeanwhile);
    std::unique_ptr<User> stored(UserService().getUserById(m_fixture->training.userId()));
    QCOMPARE(stored->selfArticle(), importedMeanwhile);
    QCOMPARE(window->selfArticleList->isHidden(), !importedMeanwhile);
    if (!importedMeanwhile)
        return;
    QCOMPARE(window->selfArticleList->count(), 2);
    QCOMPARE(window->selfArticleList->currentIndex(), 0);
    QCOMPARE(window->selfArticleIndex, 0);
    // None of that was the trainee's choice; their first choice switches.
    QVERIFY(window->selfArticleChangeArmed);
    // The refill selects entry 0, the newer import "导入2", and loads it.
    Article *loaded = window->takeLoadedArticle();
    QVERIFY(loaded);
    QCOMPARE(loaded->title(), QStringLiteral("导入2"));
    // Because the refill left the change armed, this first real choice switches at once to the
    // older import.
    window->selfArticleList->setCurrentIndex(1);
    QCOMPARE(window->selfArticleIndex, 1);
    QCOMPARE(window->takeLoadedArticle()->title(), QStringLiteral("导入1"));
}

void TestExerciseArticles::optionOffLoadsRandom()
{
    // Changed on the in-memory user before the window is built, so the window starts with the
    // option ticked.
    m_fixture->user()->setSelfArticle(true);
    auto window = filledWindow();
    QVERIFY(window->selfArticleOption->isChecked());
    QVERIFY(window->selfArticleState);
    window->currentArticleText = QStringLiteral("x");
    // Unticking disables the list, clears the text being read, loads a random article and saves
    // the setting to storage.
    window->selfArticleOption->setChecked(false);
    QVERIFY(!window->selfArticleList->isEnabled());
    QVERIFY(window->currentArticleText.isEmpty());
    Article *article = window->takeLoadedArticle();
    QVERIFY(article);
    QVERIFY(!m_own.contains(article->id()));
    std::unique_ptr<User> stored(UserService().getUserById(m_fixture->training.userId()));
    QVERIFY(!stored->selfArticle());
}

void TestExerciseArticles::followEntry_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    // A window starts on entry `from` and the program moves to `to`; with one entry the move stays
    // on 0.
    QTest::newRow("first to second") << 2 << 0 << 1;
    QTest::newRow("last to first") << 3 << 2 << 0;
    QTest::newRow("a single entry stays") << 1 << 0 << 0;
}

void TestExerciseArticles::followEntry()
{
    QFETCH(int, entries);
    QFETCH(int, from);
    QFETCH(int, to);

    // A third own article for the three-entry row; it is added before the window is built so the
    // fill lists it.
    if (entries == 3)
        TrainingFixture::addArticle(m_fixture->training.userId(), QStringLiteral("自选类"), QStringLiteral("三"), 0, 0,
                                    QStringLiteral("我的文章3"));
    // Deleting the second own article leaves a list with one entry.
    if (entries == 1) {
        auto article = storedArticle(m_own.at(1));
        QVERIFY(ArticleService().deleteArticle(article.get()));
    }
    auto window = filledWindow();
    QCOMPARE(window->selfArticleList->count(), entries);
    // Moving the list with signals blocked and setting selfArticleIndex by hand puts the window on
    // `from` without a load or a question.
    window->selfArticleList->blockSignals(true);
    window->selfArticleList->setCurrentIndex(from);
    window->selfArticleList->blockSignals(false);
    window->selfArticleIndex = from;

    // The program picks `to`, and followSelfArticleEntry() then makes the list and
    // selfArticleIndex follow that pick.
    window->selfArticles->choose(to);
    window->followSelfArticleEntry();
    QCOMPARE(window->selfArticleList->currentIndex(), to);
    QCOMPARE(window->selfArticleIndex, to);
    // The program's move was not taken for the trainee's choice ...
    QVERIFY(m_fixture->prompter.messages().isEmpty());
    QVERIFY(window->needNextArticle);
    // ... and the trainee's next choice is.
    QVERIFY(window->selfArticleChangeArmed);
    // With more than one entry, changing back is taken as the trainee's choice and starts a load,
    // which is waited for before the window is destroyed.
    if (entries > 1) {
        window->selfArticleList->setCurrentIndex(from);
        QCOMPARE(window->selfArticleIndex, from);
        QVERIFY(!window->needNextArticle);
        window->articleThread->wait();
    }
}

void TestExerciseArticles::takeRandomArticle()
{
    auto window = filledWindow();
    // loadArticle() starts a load; needNextArticle stays false while a loaded article waits to be
    // taken.
    window->loadArticle();
    QVERIFY(!window->needNextArticle);
    Article *article = window->takeLoadedArticle();
    QVERIFY(article);
    // With the option off, the article comes from one of the two random categories, never from the
    // own ones.
    QVERIFY(m_fixture->training.articleIds(QStringLiteral("短篇类")).contains(article->id())
            || m_fixture->training.articleIds(QStringLiteral("阅读类")).contains(article->id()));
    // The article was loaded on a worker thread but now belongs to the test thread, so it can be
    // used here.
    QCOMPARE(article->thread(), QThread::currentThread());
    // Taking sets the text being read to the article's content, starts at position 0 and asks for
    // the next load.
    QCOMPARE(window->currentArticleText, article->content());
    QCOMPARE(window->textPosition, 0);
    QVERIFY(window->needNextArticle);
    // Taking is not reading: the use count waits for the exercise.
    QCOMPARE(storedArticle(article->id())->usedCount(), 0);

    // Nothing pending: a take loads first.
    window->textPosition = 7;
    QVERIFY(window->takeLoadedArticle());
    QCOMPARE(window->textPosition, 0);
}

void TestExerciseArticles::takeOwnArticle()
{
    auto window = filledWindow();
    // Ticking loads entry 0 of the list, which is m_own.at(0).
    window->selfArticleOption->setChecked(true);
    Article *article = window->takeLoadedArticle();
    QVERIFY(article);
    QCOMPARE(article->id(), m_own.at(0));
    QVERIFY(!article->content().isEmpty());
}

void TestExerciseArticles::ownArticleGone()
{
    auto window = filledWindow();
    // The option must be visible for own loading; requestNext shows that a hidden option loads at
    // random.
    window->show();
    window->selfArticleOption->show();
    window->selfArticleOption->setChecked(true);
    // Takes the article that ticking loaded, so that the next loadArticle() queries storage again,
    // after the deletion.
    window->takeLoadedArticle();
    auto article = storedArticle(m_own.at(0));
    QVERIFY(ArticleService().deleteArticle(article.get()));

    // A run is started so that stopForMissingMaterial() has a run to stop.
    QVERIFY(window->start());
    window->loadArticle();
    QVERIFY(!window->takeLoadedArticle());
    QVERIFY(window->currentArticleText.isEmpty());
    window->stopForMissingMaterial();
    QVERIFY(!window->running);
    QVERIFY(!BaseReadTrainWindow::trainingRunning);
    QCOMPARE(m_fixture->prompter.titles().last(), QStringLiteral("温馨提示"));
    QCOMPARE(m_fixture->prompter.texts().last(), QStringLiteral("没有可用的训练文章"));
    // A run stopped for missing material records no history.
    QVERIFY(!window->calls.filter(QStringLiteral("recordTrainHistory")).size());
}

void TestExerciseArticles::requestNext_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("expected"); // index into the own list; -1 random

    // `expected` is the list index of the next own article, wrapping from the last entry to the
    // first; -1 means any article that is not an own one.
    QTest::newRow("own, first: second") << true << true << 0 << 1;
    QTest::newRow("own, last: first") << true << true << 1 << 0;
    QTest::newRow("own but hidden: random") << false << true << 0 << -1;
    QTest::newRow("not ticked: random") << true << false << 0 << -1;
}

void TestExerciseArticles::requestNext()
{
    QFETCH(bool, shown);
    QFETCH(bool, checked);
    QFETCH(int, current);
    QFETCH(int, expected);

    auto window = filledWindow();
    window->selfArticleOption->setVisible(shown);
    // Ticking may start a load here; the take below discards it so that only requestNextArticle()
    // decides what is loaded.
    window->selfArticleOption->setChecked(checked);
    window->takeLoadedArticle();
    // Moves the list without signals so the choice of current entry starts no load of its own.
    window->selfArticleList->blockSignals(true);
    window->selfArticleList->setCurrentIndex(current);
    window->selfArticleList->blockSignals(false);
    // Loads the entry after the current one while the option is shown and ticked, and a random
    // article otherwise.
    window->requestNextArticle();
    QVERIFY(!window->needNextArticle);
    Article *article = window->takeLoadedArticle();
    QVERIFY(article);
    if (expected >= 0)
        QCOMPARE(article->id(), m_own.at(expected));
    else
        QVERIFY(!m_own.contains(article->id()));
}

void TestExerciseArticles::takeNextRandom()
{
    auto window = filledWindow();
    // Stands for a text that was read: the take must replace it and reset the position.
    window->currentArticleText = QStringLiteral("读完的文字");
    window->textPosition = 5;
    window->requestNextArticle();
    QVERIFY(window->takeNextArticle());
    // A random article sets no current own article.
    QVERIFY(!window->currentSelfArticle());
    QCOMPARE(window->textPosition, 0);
    QVERIFY(window->needNextArticle);
    // The fixture's texts have Windows line breaks; the drill's text has none.
    QVERIFY(window->currentArticle->content().contains(QStringLiteral("\r\n")));
    // The text to read is the content with every "\r\n" removed.
    QCOMPARE(window->currentArticleText, QString(window->currentArticle->content()).remove(QStringLiteral("\r\n")));
    // Counted as read at once.
    window->readCountThread->wait();
    QCOMPARE(storedArticle(window->currentArticle->id())->usedCount(), 1);
}

void TestExerciseArticles::takeNextOwn_data()
{
    QTest::addColumn<bool>("finishedText");
    QTest::addColumn<int>("firstBookmark");
    QTest::addColumn<int>("secondBookmark");
    // `coming` is the list index of the article taken, `position` the text position it starts at,
    // and `firstUsed` the read count then stored for entry 0.
    QTest::addColumn<int>("coming");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("firstUsed");

    QTest::newRow("first text, from its start") << false << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("first text, from its bookmark") << false << 7 << 0 << 0 << 7 << 0;
    // Nothing left to read: counted as read and passed over.
    QTest::newRow("bookmark beyond the text: the next") << false << 5000 << 4 << 1 << 4 << 1;
    // Entry 0 is read to its end first, so the request moves to entry 1 and counts entry 0 as
    // read.
    QTest::newRow("next text after a finished one") << true << 0 << 3 << 1 << 3 << 1;
}

void TestExerciseArticles::takeNextOwn()
{
    QFETCH(bool, finishedText);
    QFETCH(int, firstBookmark);
    QFETCH(int, secondBookmark);
    QFETCH(int, coming);
    QFETCH(int, position);
    QFETCH(int, firstUsed);

    auto window = filledWindow();
    window->selfArticleOption->show();
    window->selfArticleOption->setChecked(true);
    // The bookmarks are written after ticking; the explicit loadArticle() that follows loads the
    // stored articles again, so the take sees these values.
    setBookmark(m_own.at(0), firstBookmark);
    setBookmark(m_own.at(1), secondBookmark);
    window->loadArticle();
    if (finishedText) {
        QVERIFY(window->takeNextArticle());
        QCOMPARE(window->currentSelfArticle()->id(), m_own.at(0));
        // Putting the position at the text's length marks entry 0 as read to its end.
        window->textPosition = window->currentArticleText.size();
        window->requestNextArticle();
    }
    QVERIFY(window->takeNextArticle());

    QVERIFY(window->currentSelfArticle());
    QCOMPARE(window->currentSelfArticle()->id(), m_own.at(coming));
    QVERIFY(!window->currentArticleText.contains(QStringLiteral("\r\n")));
    QCOMPARE(window->currentArticleText,
             QString(storedArticle(m_own.at(coming))->content()).remove(QStringLiteral("\r\n")));
    QCOMPARE(window->textPosition, position);
    // Taking moved the list and selfArticleIndex to the article taken.
    QCOMPARE(window->selfArticleList->currentIndex(), coming);
    QCOMPARE(window->selfArticleIndex, coming);
    // Only a finished own article counts as read; moving the list asked
    // nothing and the trainee's next choice still counts.
    QCOMPARE(storedArticle(m_own.at(0))->usedCount(), firstUsed);
    QCOMPARE(storedArticle(m_own.at(1))->usedCount(), 0);
    QVERIFY(m_fixture->prompter.messages().isEmpty());
    QVERIFY(window->selfArticleChangeArmed);
}

void TestExerciseArticles::takeNextWithoutArticle()
{
    auto window = filledWindow();
    // With no current user the load finds nothing; the user is put back before the take so later
    // code has one.
    AppConst::currentUser = nullptr;
    window->loadArticle();
    AppConst::currentUser = m_fixture->user();
    // Nothing was loaded, so the take fails and leaves no article and no text.
    QVERIFY(!window->takeNextArticle());
    QVERIFY(!window->currentSelfArticle());
    QVERIFY(window->currentArticleText.isEmpty());
}

void TestExerciseArticles::keepSelfArticleProgress_data()
{
    QTest::addColumn<bool>("readToTheEnd");
    QTest::newRow("part-read") << false;
    QTest::newRow("read to the end") << true;
}

void TestExerciseArticles::keepSelfArticleProgress()
{
    QFETCH(bool, readToTheEnd);

    auto window = filledWindow();
    window->selfArticleOption->show();
    window->selfArticleOption->setChecked(true);
    window->loadArticle();
    QVERIFY(window->takeNextArticle());
    const int id = window->currentSelfArticle()->id();
    const int length = window->currentArticleText.size();
    // Either 9, partway through, or the full length, read to the end.
    window->textPosition = readToTheEnd ? length : 9;

    // Part-read, it stores the position as a bookmark and remembers the article on the user. Read
    // to the end, it clears the bookmark, counts the article as read, clears the text and moves
    // the list to the next entry without asking.
    window->keepSelfArticleProgress();
    const auto stored = storedArticle(id);
    std::unique_ptr<User> user(UserService().getUserById(m_fixture->training.userId()));
    QCOMPARE(stored->bookmarkPosition(), readToTheEnd ? 0 : 9);
    QCOMPARE(stored->usedCount(), readToTheEnd ? 1 : 0);
    QCOMPARE(user->currentSelfAricleId(), readToTheEnd ? 0 : id);
    QCOMPARE(window->currentArticleText.isEmpty(), readToTheEnd);
    QCOMPARE(window->selfArticleList->currentIndex(), readToTheEnd ? 1 : 0);
    QCOMPARE(window->selfArticleIndex, readToTheEnd ? 1 : 0);
    QVERIFY(window->selfArticleChangeArmed);
    QVERIFY(m_fixture->prompter.messages().isEmpty());

    // Without an own article in hand nothing is written.
    window->selfArticleOption->setChecked(false);
    window->takeNextArticle();
    window->keepSelfArticleProgress();
    QCOMPARE(storedArticle(id)->bookmarkPosition(), readToTheEnd ? 0 : 9);
    // The take started a read-count update; it must end before the window is destroyed.
    window->readCountThread->wait();
}

void TestExerciseArticles::readCountThread()
{
    const QList<int> ids = m_fixture->training.articleIds(QStringLiteral("阅读类"));
    // A bookmark shows that counting an article as read also clears its bookmark.
    setBookmark(ids.at(0), 12);
    UpdateArticleReadCountThread thread;
    // Started again while running: the first update is not lost.
    thread.startUpdate(ids.at(0));
    thread.startUpdate(ids.at(1));
    thread.startUpdate(ids.at(0));
    thread.wait();
    QCOMPARE(storedArticle(ids.at(0))->usedCount(), 2);
    QCOMPARE(storedArticle(ids.at(0))->bookmarkPosition(), 0);
    // The first id was started twice and counts 2; the second was started once and counts 1.
    QCOMPARE(storedArticle(ids.at(1))->usedCount(), 1);
}

void TestExerciseArticles::readCountOfMissingArticle()
{
    // The read-count thread is given an id expected to match no article; it must finish without Qt
    // logging any warning.
    WarningCatcher catcher;
    UpdateArticleReadCountThread thread;
    thread.startUpdate(987654);
    thread.wait();
    QVERIFY2(catcher.warnings().isEmpty(), qPrintable(catcher.warnings().join(QLatin1Char('\n'))));
}

void TestExerciseArticles::loadWhileGuiThreadWrites()
{
    WarningCatcher catcher;
    RandomArticleThread thread;
    UserService users;
    User *user = m_fixture->user();
    // Twenty random loads, each while the test thread keeps writing the user through its own
    // connection; the font size cycles 12, 13, 14 so that every write changes something.
    for (int i = 0; i < 20; ++i) {
        thread.startRandom();
        while (thread.isRunning()) {
            user->setFontSize(12 + i % 3);
            QVERIFY(users.updateUser(user));
        }
        // Each load ends with an article owned by the test thread.
        QVERIFY(thread.article());
        QCOMPARE(thread.article()->thread(), QThread::currentThread());
    }
    thread.startById(m_own.at(0));
    thread.wait();
    QCOMPARE(thread.article()->id(), m_own.at(0));
    // The user is taken when the load starts: a null one loads nothing.
    AppConst::currentUser = nullptr;
    thread.startRandom();
    thread.wait();
    AppConst::currentUser = m_fixture->user();
    // The null user is restored only after the wait, so the whole load ran without a user.
    QVERIFY(!thread.article());
    QVERIFY2(catcher.warnings().isEmpty(), qPrintable(catcher.warnings().join(QLatin1Char('\n'))));
}

void TestExerciseArticles::destroyedMidLoad()
{
    WarningCatcher catcher;
    auto window = filledWindow();
    // A load and a read-count update are both in flight when the window is destroyed.
    window->loadArticle();
    window->readCountThread->startUpdate(m_own.at(0));
    // Destroying the window must not lose the pending update or make Qt warn about its threads.
    window.reset();
    QVERIFY2(catcher.warnings().isEmpty(), qPrintable(catcher.warnings().join(QLatin1Char('\n'))));
    // The update finished despite the destruction.
    QCOMPARE(storedArticle(m_own.at(0))->usedCount(), 1);
}

void TestExerciseArticles::destroyedDuringFill()
{
    // Built with new because a queued call deletes it; the QPointer becomes null once that has
    // happened.
    auto *window = new TestExerciseWindow(QStringLiteral("焦点移动"), true);
    QPointer<TestExerciseWindow> alive(window);
    // The fill shows its note and waits; the window goes in that wait.
    QMetaObject::invokeMethod(qApp, [window] { delete window; }, Qt::QueuedConnection);
    m_fixture->clock.advance(10);
    QVERIFY(alive.isNull());
    // The fill's cursor was restored although its window went away during the wait.
    QVERIFY(!QApplication::overrideCursor());
}

void TestExerciseArticles::destroyedDuringRhythmTick()
{
    auto *window = new TestExerciseWindow;
    // A run with the clap on makes rhythmTimer tick.
    window->rhythmSoundOption->setChecked(true);
    QVERIFY(window->start());
    // QPointer to the timer, which dies with its window.
    QPointer<Timer1> clap(window->rhythmTimer);
    QMetaObject::invokeMethod(qApp, [window] { delete window; }, Qt::QueuedConnection);
    // The beat's 20 ms wait processes the deletion.
    clap->playSound();
    QVERIFY(clap.isNull());
    QVERIFY(!BaseReadTrainWindow::trainingRunning);
    // The clap sounded once, and the window was deleted during its wait without playing again.
    QCOMPARE(m_fixture->sounds.count(QStringLiteral(":/sounds/pai")), 1);
}

QTEST_MAIN(TestExerciseArticles)
#include "tst_exercisearticles.moc"
