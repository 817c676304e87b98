/*
 * Tests a window that shows the local test service's feedback page. It checks that the window
 * deletes itself on close and lets page script close it, and that clicking the page's close button
 * closes and deletes the window, both on the form and on the thanks page the form submits to. It
 * also checks which addresses canOpen accepts. init gives each test a fresh program folder and
 * running service, and cleanup removes them after flushing pending deletions. openPage shows the
 * page and waits for its first load.
 */
#include "FeedbackPageWindow.h"
#include "TempProgramFolder.h"
#include "TestWebService.h"

#include <QPointer>
#include <QSignalSpy>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <QtTest>

#include <memory>

// The feedback page of the local service in the window: its "关闭" button
// (window.close()) closes the window, on the form and on the thanks page
// the form leads to.
class TestFeedbackPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form();
    void closeOnFirstPage();
    void closeOnThanksPage();
    void onlyWebAddressesOpen_data();
    void onlyWebAddressesOpen();

private:
    QPointer<FeedbackPageWindow> openPage();

    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<TestWebService> m_service;
};

void TestFeedbackPage::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    m_service = std::make_unique<TestWebService>();
    QVERIFY(m_service->start());
}

void TestFeedbackPage::cleanup()
{
    // Windows closed with WA_DeleteOnClose are only deleted when deferred deletes are processed,
    // so they are flushed here before the service they loaded from is torn down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_service.reset();
    m_folder.reset();
}

QPointer<FeedbackPageWindow> TestFeedbackPage::openPage()
{
    QPointer<FeedbackPageWindow> window = new FeedbackPageWindow(m_service->origin() + QStringLiteral("/feedback.html"));
    QSignalSpy loaded(window->webView(), &QWebView::loadFinished);
    window->show();
    // The first argument of the first loadFinished is the ok flag; a timeout after 20 s or a
    // failed load yields a null pointer, which the callers verify.
    if (!loaded.wait(20000) || !loaded.first().first().toBool())
        return nullptr;
    return window;
}

void TestFeedbackPage::form()
{
    // The window is never shown, so nothing is loaded from this address; only its attributes are
    // checked.
    QPointer<FeedbackPageWindow> window = new FeedbackPageWindow(QStringLiteral("http://127.0.0.1:1/f.html"));
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(window->webView()->page()->settings()->testAttribute(QWebSettings::JavascriptCanCloseWindows));
    delete window;
}

void TestFeedbackPage::closeOnFirstPage()
{
    QPointer<FeedbackPageWindow> window = openPage();
    QVERIFY(window);
    window->webView()->page()->mainFrame()->evaluateJavaScript(
        QStringLiteral("document.querySelector('button.close').click();"));
    // The click closes the window through script, so the check polls until it is hidden or gone.
    QTRY_VERIFY(!window || !window->isVisible());
    // Flushing the deferred delete turns the QPointer null only if the close really deleted the
    // window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
}

void TestFeedbackPage::closeOnThanksPage()
{
    QPointer<FeedbackPageWindow> window = openPage();
    QVERIFY(window);
    // The spy is made before the submit click so the thanks page's load is not missed.
    QSignalSpy loaded(window->webView(), &QWebView::loadFinished);
    window->webView()->page()->mainFrame()->evaluateJavaScript(
        QStringLiteral("document.querySelector('button.submit').click();"));
    QVERIFY(loaded.wait(20000));
    QVERIFY(window->webView()->url().path().endsWith(QStringLiteral("thanks.html")));
    window->webView()->page()->mainFrame()->evaluateJavaScript(
        QStringLiteral("document.querySelector('button').click();"));
    QTRY_VERIFY(!window || !window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
}

void TestFeedbackPage::onlyWebAddressesOpen_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");

    QTest::newRow("http") << QStringLiteral("http://127.0.0.1/feedback.html") << true;
    QTest::newRow("https, capitals") << QStringLiteral("HTTPS://example.com/f") << true;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("javascript") << QStringLiteral("javascript:window.close()") << false;
    QTest::newRow("data") << QStringLiteral("data:text/html,<b>x</b>") << false;
    // A web scheme with an empty host is still refused.
    QTest::newRow("http without host") << QStringLiteral("http:///x") << false;
}

void TestFeedbackPage::onlyWebAddressesOpen()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    QCOMPARE(FeedbackPageWindow::canOpen(QUrl(address, QUrl::TolerantMode)), opens);
}

QTEST_MAIN(TestFeedbackPage)
#include "tst_feedbackpage.moc"
