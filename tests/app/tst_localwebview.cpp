/*
 * Checks LocalWebView, a QtWebKit view that wraps an HTML fragment in a style frame and adds an
 * optional contents panel. The helpers ask the page's state through JavaScript evaluated in the
 * main frame. The document loads asynchronously, so checks wait with QTRY until an element is
 * present. QtTest runs the slots in declaration order. Only global settings are applied before
 * releaseBeforeAnyViewStartsNoEngine, so no view exists yet when it runs.
 */
#include "AppConst.h"
#include "LocalWebView.h"
#include "TempProgramFolder.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QtTest>

#include <memory>

namespace {

QVariant js(LocalWebView &view, const QString &script)
{
    // The result is the value of the script's last expression.
    return view.page()->mainFrame()->evaluateJavaScript(script);
}

QString displayOf(LocalWebView &view, const QString &id)
{
    // This is the computed style, so display set by the style frame's stylesheet counts, not only
    // inline styles.
    return js(view, QStringLiteral("window.getComputedStyle(document.getElementById('%1')).display").arg(id)).toString();
}

bool hasElement(LocalWebView &view, const QString &id)
{
    return js(view, QStringLiteral("document.getElementById('%1') != null").arg(id)).toBool();
}

// Clicks the middle of the first element the selector finds, as the user would.
// The box comes from getBoundingClientRect(), which lays the page out first
// and answers in the view's coordinates. QWebElement::geometry() reads the
// last layout instead: an element whose script just showed it may have no
// box yet, and the click would land outside the view.
void clickElement(LocalWebView &view, const QString &selector)
{
    // The script returns an empty list when nothing matches. A zero width or height also fails the
    // check, so no click lands on an invisible element.
    const QVariantList box =
        js(view, QStringLiteral("(function(){var e=document.querySelector('%1');if(!e)return [];"
                                "var r=e.getBoundingClientRect();return [r.left,r.top,r.width,r.height];})()")
                     .arg(selector))
            .toList();
    QVERIFY2(box.size() == 4 && box.at(2).toDouble() > 0 && box.at(3).toDouble() > 0, qPrintable(selector));
    // For a box at left 10, top 20, 30 wide and 100 high, the click lands at (25, 70).
    const QPoint at(int(box.at(0).toDouble() + box.at(2).toDouble() / 2),
                    int(box.at(1).toDouble() + box.at(3).toDouble() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, {}, at);
}

QString manyParagraphs()
{
    QString html;
    for (int i = 1; i <= 3; ++i) {
        // This writes three sections with anchors a1 to a3, the names contentsPanel's links must
        // point to. Each has 30 paragraphs, tall enough to scroll a 400-pixel view.
        html += QStringLiteral("<h2><a name=\"a%1\"></a>第%1节</h2>").arg(i);
        for (int p = 0; p < 30; ++p)
            html += QStringLiteral("<p>速读训练的第%1段文字。</p>").arg(p);
    }
    return html;
}

} // namespace

class TestLocalWebView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // First: no view may exist in the process yet.
    void releaseBeforeAnyViewStartsNoEngine();
    void withoutContents();
    void contentsPanel();
    void contentsTitlesArePlainText();
    void framePictures();
    void backToTopFollowsScrolling();
    void proxy_data();
    void proxy();
    void swallowedKeys();
    void nothingIsSelected();
    void globalSettings();

private:
    std::unique_ptr<TempProgramFolder> m_folder;
};

void TestLocalWebView::initTestCase()
{
    m_folder = std::make_unique<TempProgramFolder>();
    QVERIFY(m_folder->isValid());
    LocalWebView::applyGlobalSettings();
}

void TestLocalWebView::releaseBeforeAnyViewStartsNoEngine()
{
    const auto threads = [] {
        // On Linux, /proc/self/task has one folder per thread of the process.
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    const int before = threads();
    LocalWebView::releaseMemoryCaches();
    // The engine starts its collector and worker threads with its heap.
    QCOMPARE(threads(), before);
}

void TestLocalWebView::withoutContents()
{
    const QString fragment = QStringLiteral("<p id=\"only\">正文</p>");
    LocalWebView view(fragment, {}, QUrl(QStringLiteral("qrc:/")));
    // With no titles, the document is the style frame followed by the fragment and nothing else.
    QCOMPARE(view.document(), LocalWebView::styleFrame() + fragment);
    QTRY_VERIFY(hasElement(view, QStringLiteral("only")));
    QVERIFY(!hasElement(view, QStringLiteral("leftimage")));
    QVERIFY(!hasElement(view, QStringLiteral("leftfloat")));
    QCOMPARE(js(view, QStringLiteral("document.getElementsByClassName('contentDiv').length")).toInt(), 0);
    // The view offers no context menu.
    QCOMPARE(view.contextMenuPolicy(), Qt::NoContextMenu);

    // A later fragment replaces the document and gets no contents panel.
    view.setStyledHtml(QStringLiteral("<p id=\"second\">二</p>"));
    QTRY_VERIFY(hasElement(view, QStringLiteral("second")));
    QVERIFY(!hasElement(view, QStringLiteral("only")));
    QCOMPARE(view.document(), LocalWebView::styleFrame() + QStringLiteral("<p id=\"second\">二</p>"));
}

void TestLocalWebView::contentsPanel()
{
    // Three titles for the three anchors of manyParagraphs.
    LocalWebView view(manyParagraphs(), {QStringLiteral("第一节"), QStringLiteral("第二节"), QStringLiteral("第三节")},
                      QUrl(QStringLiteral("qrc:/")));
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(hasElement(view, QStringLiteral("leftfloat")));

    const QWebElementCollection links = view.page()->mainFrame()->findAllElements(QStringLiteral("#leftfloat a"));
    QCOMPARE(links.count(), 3);
    const QStringList titles{QStringLiteral("第一节"), QStringLiteral("第二节"), QStringLiteral("第三节")};
    for (int i = 0; i < 3; ++i) {
        // Link i points to anchor a(i+1), and its text is title i.
        QCOMPARE(links.at(i).attribute(QStringLiteral("href")), QStringLiteral("#a%1").arg(i + 1));
        QCOMPARE(links.at(i).toPlainText(), titles.at(i));
    }
    QCOMPARE(js(view, QStringLiteral("document.getElementsByClassName('contentDiv').length")).toInt(), 1);

    // The panel starts hidden with only its picture showing. Clicking the picture opens the panel
    // and hides the picture; clicking in the text closes it again.
    QCOMPARE(displayOf(view, QStringLiteral("leftfloat")), QStringLiteral("none"));
    QVERIFY(displayOf(view, QStringLiteral("leftimage")) != QLatin1String("none"));

    clickElement(view, QStringLiteral("#leftimage img"));
    // QTRY gives the page's script time to answer the click.
    QTRY_COMPARE(displayOf(view, QStringLiteral("leftfloat")), QStringLiteral("block"));
    QCOMPARE(displayOf(view, QStringLiteral("leftimage")), QStringLiteral("none"));

    clickElement(view, QStringLiteral(".contentDiv p"));
    QTRY_COMPARE(displayOf(view, QStringLiteral("leftfloat")), QStringLiteral("none"));
    QVERIFY(displayOf(view, QStringLiteral("leftimage")) != QLatin1String("none"));
}

void TestLocalWebView::contentsTitlesArePlainText()
{
    const QString wrapped = LocalWebView::withContents(QStringLiteral("<p>x</p>"),
                                                       {QStringLiteral("<img src=y onerror=alert(1)>&")});
    // The titles come out HTML-escaped, so markup in a title shows as text.
    QVERIFY(wrapped.contains(QStringLiteral("&lt;img src=y onerror=alert(1)&gt;&amp;")));
    QVERIFY(!wrapped.contains(QStringLiteral("<img src=y")));
    // The fragment itself is taken unchanged, markup and all.
    QVERIFY(wrapped.contains(QStringLiteral("<div class=\"contentDiv\"")));
    QVERIFY(wrapped.contains(QStringLiteral("<p>x</p></div>")));
}

void TestLocalWebView::framePictures()
{
    LocalWebView view(QStringLiteral("<p>x</p>"), {QStringLiteral("一")}, QUrl(QStringLiteral("qrc:/")));
    // The pictures load from resources after the document, so their sizes are read only once
    // loading is complete.
    QTRY_VERIFY(js(view, QStringLiteral("document.readyState")).toString() == QLatin1String("complete"));
    // The panel picture loads at 30 by 100 pixels and the back-to-top picture at 36 pixels wide.
    QTRY_COMPARE(js(view, QStringLiteral("document.querySelector('#leftimage img').naturalWidth")).toInt(), 30);
    QCOMPARE(js(view, QStringLiteral("document.querySelector('#leftimage img').naturalHeight")).toInt(), 100);
    QCOMPARE(js(view, QStringLiteral("document.querySelector('#divReturnTop img').naturalWidth")).toInt(), 36);
    QCOMPARE(js(view, QStringLiteral("document.getElementById('divReturnTop').title")).toString(),
             QStringLiteral("返回顶部"));
}

void TestLocalWebView::backToTopFollowsScrolling()
{
    LocalWebView view(manyParagraphs(), {}, QUrl(QStringLiteral("qrc:/")));
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(hasElement(view, QStringLiteral("divReturnTop")));
    // At the top of the page the button is hidden; scrolled down 600 pixels it shows.
    QCOMPARE(displayOf(view, QStringLiteral("divReturnTop")), QStringLiteral("none"));

    view.page()->mainFrame()->setScrollPosition(QPoint(0, 600));
    QTRY_COMPARE(displayOf(view, QStringLiteral("divReturnTop")), QStringLiteral("block"));
    // The button is its picture: until the picture has loaded it has no size.
    QTRY_VERIFY(js(view, QStringLiteral("document.querySelector('#divReturnTop img').naturalWidth > 0")).toBool());

    clickElement(view, QStringLiteral("#divReturnTop img"));
    // Clicking the button scrolls back to the top, which hides the button again.
    QTRY_COMPARE(view.page()->mainFrame()->scrollPosition(), QPoint(0, 0));
    QTRY_COMPARE(displayOf(view, QStringLiteral("divReturnTop")), QStringLiteral("none"));
}

void TestLocalWebView::proxy_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    // Only Enable equal to 1, as a number or as the string "1", turns on an HTTP proxy. A value of
    // 0, 2, "true" or no key gives no proxy. The port may be a number or a string.
    QTest::newRow("enabled")
        << QVariantMap{{"PROXY/Enable", 1}, {"PROXY/Host", "proxy.example"}, {"PROXY/Port", 8080},
                       {"PROXY/User", "zhang"}, {"PROXY/Pwd", "mi ma"}}
        << int(QNetworkProxy::HttpProxy) << "proxy.example" << 8080 << "zhang" << "mi ma";
    QTest::newRow("enabled without credentials")
        << QVariantMap{{"PROXY/Enable", "1"}, {"PROXY/Host", "10.0.0.1"}, {"PROXY/Port", "3128"}}
        << int(QNetworkProxy::HttpProxy) << "10.0.0.1" << 3128 << "" << "";
    QTest::newRow("missing") << QVariantMap{{"PROXY/Host", "proxy.example"}, {"PROXY/Port", 8080}}
                             << int(QNetworkProxy::NoProxy) << "" << 0 << "" << "";
    QTest::newRow("off") << QVariantMap{{"PROXY/Enable", 0}, {"PROXY/Host", "proxy.example"}}
                         << int(QNetworkProxy::NoProxy) << "" << 0 << "" << "";
    QTest::newRow("other value") << QVariantMap{{"PROXY/Enable", 2}, {"PROXY/Host", "proxy.example"}}
                                 << int(QNetworkProxy::NoProxy) << "" << 0 << "" << "";
    QTest::newRow("text") << QVariantMap{{"PROXY/Enable", "true"}, {"PROXY/Host", "proxy.example"}}
                          << int(QNetworkProxy::NoProxy) << "" << 0 << "" << "";
}

void TestLocalWebView::proxy()
{
    QFETCH(QVariantMap, settings);
    QFETCH(int, type);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(QString, password);

    // A fresh program folder per row, so keys of earlier rows are absent.
    m_folder.reset();
    // The old folder is removed before the new one is made, so two never exist at once.
    m_folder = std::make_unique<TempProgramFolder>();
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        AppConst::setConfigValue(it.key(), it.value());

    LocalWebView view(QStringLiteral("<p>x</p>"), {}, QUrl(QStringLiteral("qrc:/")));
    const QNetworkProxy proxy = view.page()->networkAccessManager()->proxy();
    QCOMPARE(int(proxy.type()), type);
    // Host, port and credentials are compared only when a proxy is in use.
    if (type == QNetworkProxy::HttpProxy) {
        QCOMPARE(proxy.hostName(), host);
        QCOMPARE(int(proxy.port()), port);
        QCOMPARE(proxy.user(), user);
        QCOMPARE(proxy.password(), password);
    }

    // A view keeps the proxy it was built with.
    AppConst::setConfigValue(QStringLiteral("PROXY/Enable"), type == QNetworkProxy::HttpProxy ? 0 : 1);
    QCOMPARE(int(view.page()->networkAccessManager()->proxy().type()), type);
}

void TestLocalWebView::swallowedKeys()
{
    LocalWebView view(QStringLiteral("<input id=\"field\" type=\"text\">"), {}, QUrl(QStringLiteral("qrc:/")));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(hasElement(view, QStringLiteral("field")));
    js(view, QStringLiteral("document.getElementById('field').focus()"));
    view.setFocus();
    const QString value = QStringLiteral("document.getElementById('field').value");

    // x must reach the field. Then c and Backspace cancel each other out and Ctrl+C must add
    // nothing, leaving "xy".
    QTest::keyClick(&view, Qt::Key_X);
    QTRY_COMPARE(js(view, value).toString(), QStringLiteral("x"));
    QTest::keyClick(&view, Qt::Key_C);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Backspace);
    QTest::keyClick(&view, Qt::Key_Y);
    QTRY_COMPARE(js(view, value).toString(), QStringLiteral("xy"));
}

void TestLocalWebView::nothingIsSelected()
{
    LocalWebView view(QStringLiteral("<p id=\"words\">速读记忆训练系统速读记忆训练系统</p>"), {},
                      QUrl(QStringLiteral("qrc:/")));
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(hasElement(view, QStringLiteral("words")));
    // The element's box is read only after hasElement has seen it in the page.
    const QRect words = view.page()->mainFrame()->findFirstElement(QStringLiteral("#words")).geometry();
    // A double-click, which would select a word, must select nothing.
    QTest::mouseDClick(&view, Qt::LeftButton, {}, words.center());
    QVERIFY(view.selectedText().isEmpty());

    const QPoint from = words.topLeft() + QPoint(5, 5);
    const QPoint to = words.topRight() + QPoint(-5, 5);
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    // The move events are built by hand so each one carries the left button as held, as a drag
    // does. For a span of 200 pixels, they land 50, 100, 150 and 200 pixels along.
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + (to - from) * step / 4;
        QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
    }
    QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
    QVERIFY(view.selectedText().isEmpty());
}

void TestLocalWebView::globalSettings()
{
    QWebSettings *settings = QWebSettings::globalSettings();
    // These flags reflect applyGlobalSettings, called in initTestCase: JavaScript on, plugins and
    // developer extras off.
    QVERIFY(settings->testAttribute(QWebSettings::JavascriptEnabled));
    QVERIFY(!settings->testAttribute(QWebSettings::PluginsEnabled));
    QVERIFY(!settings->testAttribute(QWebSettings::DeveloperExtrasEnabled));
}

QTEST_MAIN(TestLocalWebView)
#include "tst_localwebview.moc"
