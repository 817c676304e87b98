/*
 * Checks the information pages. The lecture page's six tabs must each hold a numbered reading with
 * a linked table of contents, and the pages behind those tabs are built only when opened. The web
 * site and forum buttons must each record one address built from the configured hosts. The
 * breathing page must run an external program with the main window hidden and the music paused,
 * then restore the window and resume the music only where the user has it on.
 */
#include "AppConst.h"
#include "JXTXWidget.h"
#include "MainWindow.h"
#include "ProcessLauncher.h"
#include "PushButton3.h"
#include "TestFiles.h"
#include "UrlRecorder.h"
#include "User.h"
#include "VisitBbsWidget.h"
#include "VisitWebsiteWidget.h"
#include "WindowTest.h"
#include "XLXZWidget.h"
#include "LocalWebView.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

class TestInfoPages : public WindowTest
{
    Q_OBJECT

public:
    TestInfoPages()
        : WindowTest(TrainingData)
    {
    }

private slots:
    void lectureTabs_data();
    void lectureTabs();
    void lecturePicturesExist();
    void linkButtons_data();
    void linkButtons();
    void websiteTextShowsTheAddress();
    void calmBreathing_data();
    void calmBreathing();
};

void TestInfoPages::lectureTabs_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("sections");
    QTest::newRow("0") << 0 << "创造人生奇迹" << 3;
    QTest::newRow("1") << 1 << "超级速读原理" << 12;
    QTest::newRow("2") << 2 << "超级记忆原理" << 11;
    QTest::newRow("3") << 3 << "本软件的优势" << 9;
    QTest::newRow("4") << 4 << "关于慧眸达" << 4;
    QTest::newRow("5") << 5 << "常见问题解答" << 13;
}

void TestInfoPages::lectureTabs()
{
    QFETCH(int, tab);
    QFETCH(QString, caption);
    QFETCH(int, sections);

    // The tab widget and its views exist only after createCenterWidget.
    XLXZWidget page;
    page.createCenterWidget();
    auto *tabs = page.findChild<QTabWidget *>(QStringLiteral("lectureTabs"));
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 6);
    QVERIFY(tabs->documentMode());
    // The tab bar's "north" property is checked as a boolean flag set by the page.
    QVERIFY(tabs->tabBar()->property("north").toBool());
    QCOMPARE(tabs->tabText(tab), caption);

    const QStringList titles = XLXZWidget::sectionTitles(tab);
    QCOMPARE(titles.size(), sections);
    // Only the first tab's reading is laid out with the page; another
    // one once its tab is opened.
    QCOMPARE(tabs->currentIndex(), 0);
    // Before any tab is switched, the page holds one view, the first tab's.
    QCOMPARE(page.findChildren<LocalWebView *>().size(), 1);
    tabs->setCurrentIndex(tab);
    auto *view = tabs->widget(tab)->findChild<LocalWebView *>();
    QVERIFY(view);
    QCOMPARE(page.openTab(tab), view);
    // Opening tab 0 again builds nothing new. Any other tab adds its own view, making two.
    QCOMPARE(page.findChildren<LocalWebView *>().size(), tab == 0 ? 1 : 2);
    const QString document = view->document();
    // Each heading sits in its anchor, in contents order, and starts with
    // the contents title (a few headings are longer forms of it).
    const QRegularExpression anchor(QStringLiteral("<a name=\"a(\\d+)\">(?:问：)?([^<]*)</a>"));
    QStringList headings;
    int expected = 1;
    // expected grows once per anchor, so the first anchor must be a1, the second a2, and so on
    // with no gaps.
    for (auto match = anchor.globalMatch(document); match.hasNext(); ++expected) {
        const QRegularExpressionMatch m = match.next();
        QCOMPARE(m.captured(1).toInt(), expected);
        headings << m.captured(2);
    }
    QCOMPARE(headings.size(), sections);
    for (int i = 0; i < sections; ++i)
        QVERIFY2(headings.at(i).startsWith(titles.at(i)), qPrintable(headings.at(i)));
    // The table of contents links to every anchor with its title.
    for (int i = 0; i < sections; ++i) {
        // Each contents entry is found both as a link to its anchor and as its escaped title.
        QVERIFY2(document.contains(QStringLiteral("#a%1").arg(i + 1)), qPrintable(titles.at(i)));
        QVERIFY(document.contains(titles.at(i).toHtmlEscaped()));
    }
}

void TestInfoPages::lecturePicturesExist()
{
    XLXZWidget page;
    page.createCenterWidget();
    for (int tab = 0; tab < XLXZWidget::tabCount; ++tab)
        QVERIFY(page.openTab(tab));
    // openTab returns null one past the last tab.
    QVERIFY(!page.openTab(XLXZWidget::tabCount));
    const QRegularExpression picture(QStringLiteral("src=\"([^\"]+)\""));
    int seen = 0;
    // Every tab was opened above, so every reading is scanned.
    for (auto *view : page.findChildren<LocalWebView *>()) {
        for (auto match = picture.globalMatch(view->document()); match.hasNext();) {
            const QString name = match.next().captured(1);
            // Only pictures under xljt/ are looked up, as Qt resources under ":/". Each one found
            // counts toward the 39 required.
            if (name.startsWith(QLatin1String("xljt/"))) {
                QVERIFY2(!QImage(QStringLiteral(":/") + name).isNull(), qPrintable(name));
                ++seen;
            }
        }
    }
    QVERIFY(seen >= 39);
}

void TestInfoPages::linkButtons_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("url");
    // The web site address is the configured host plus "/?soft"; the forum address is its host
    // alone.
    QTest::newRow("web site") << "fwwz" << "http://site.example.com/?soft";
    QTest::newRow("forum") << "jllt" << "http://forum.example.com";
}

void TestInfoPages::linkButtons()
{
    QFETCH(QString, page);
    QFETCH(QString, url);
    AppConst::setConfigValue(QStringLiteral("WEB/Host"), QStringLiteral("site.example.com"));
    AppConst::setConfigValue(QStringLiteral("WEB/ForumHost"), QStringLiteral("forum.example.com"));
    // The recorder collects every address the button sends out.
    UrlRecorder recorder;

    std::unique_ptr<ContentWidget> widget;
    if (page == QLatin1String("fwwz"))
        widget = std::make_unique<VisitWebsiteWidget>();
    else
        widget = std::make_unique<VisitBbsWidget>();
    widget->createCenterWidget();
    auto *button = widget->findChild<PushButton3 *>(QStringLiteral("startButton"));
    QVERIFY(button);
    QCOMPARE(button->size(), QSize(150, 60));
    button->click();
    // One click must record exactly one address.
    QCOMPARE(recorder.urls, QList<QUrl>{QUrl(url)});
    QVERIFY(widget->findChild<QLabel *>(QStringLiteral("banner")));
}

void TestInfoPages::websiteTextShowsTheAddress()
{
    AppConst::setConfigValue(QStringLiteral("WEB/Host"), QStringLiteral("site.example.com"));
    VisitWebsiteWidget page;
    page.createCenterWidget();
    auto *middle = page.findChild<QLabel *>(QStringLiteral("middleText"));
    QVERIFY(middle);
    // As plain text, the address is shown literally and is never read as markup.
    QCOMPARE(middle->textFormat(), Qt::PlainText);
    QVERIFY2(middle->text().startsWith(QStringLiteral("慧眸达快速阅读记忆训练网（http://site.example.com）")), qPrintable(middle->text()));
}

void TestInfoPages::calmBreathing_data()
{
    QTest::addColumn<bool>("musicDisabled");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("playingAfter");
    // Music resumes only when the user has it on, whether the program ran or was missing (exit
    // code -1).
    QTest::newRow("music on, Doder ends") << false << 0 << true;
    QTest::newRow("music on, Doder missing") << false << -1 << true;
    QTest::newRow("music off, Doder ends") << true << 0 << false;
    QTest::newRow("music off, Doder missing") << true << -1 << false;
}

void TestInfoPages::calmBreathing()
{
    QFETCH(bool, musicDisabled);
    QFETCH(int, exitCode);
    QFETCH(bool, playingAfter);

    // A QPointer lets the lambda below read the window, and the test delete it, through one
    // handle.
    QPointer<MainWindow> window = new MainWindow;
    AppConst::mainWindow = window;
    AppConst::musicPlayer = window->musicPlayer();
    QDir().mkpath(m_folder->filePath(QStringLiteral("resource/music")));
    const QString track = m_folder->filePath(QStringLiteral("resource/music/a.wav"));
    // The track is a bare header written only to fill the playlist. The test waits for
    // PlayingState before going on.
    writeFile(track, "RIFF....WAVEfmt ");
    window->musicPlaylist()->addMedia(QUrl::fromLocalFile(track));
    window->musicPlayer()->play();
    QTRY_COMPARE(window->musicPlayer()->state(), QMediaPlayer::PlayingState);
    window->show();
    AppConst::currentUser->setMusicDisabled(musicDisabled);

    int calls = 0;
    bool hiddenAtCall = false;
    bool pausedAtCall = false;
    QString dir;
    QString program;
    QStringList arguments;
    // The override stands in for starting the program and waiting for it. It records the window
    // and music state at the moment of the call and returns the row's exit code.
    ProcessLauncher::setStartAndWaitOverride([&](const QString &d, const QString &p, const QStringList &a) {
        ++calls;
        hiddenAtCall = !window->isVisible();
        pausedAtCall = window->musicPlayer()->state() == QMediaPlayer::PausedState;
        dir = d;
        program = p;
        arguments = a;
        return exitCode;
    });
    JXTXWidget page;
    page.createCenterWidget();
    page.findChild<PushButton3 *>(QStringLiteral("startButton"))->click();
    // The override is cleared right after the click, before any check, so a failing check never
    // leaves it holding references to this test's locals.
    ProcessLauncher::setStartAndWaitOverride(nullptr);

    QCOMPARE(calls, 1);
    QVERIFY(hiddenAtCall);
    QVERIFY(pausedAtCall);
    // The program path is given relative to the program folder, with no arguments.
    QCOMPARE(dir, AppConst::programDir());
    QCOMPARE(program, QStringLiteral("resource/Doder"));
    QVERIFY(arguments.isEmpty());
    // Whatever the exit code, the window is shown again.
    QVERIFY(window->isVisible());
    QCOMPARE(window->musicPlayer()->state(),
             playingAfter ? QMediaPlayer::PlayingState : QMediaPlayer::PausedState);
    delete window;
}

QTEST_MAIN(TestInfoPages)
#include "tst_infopages.moc"
