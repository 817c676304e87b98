#include "FeedbackPageWindow.h"

#include "AppConst.h"
#include "LocalWebView.h"

#include <QUrl>
#include <QVBoxLayout>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>

FeedbackPageWindow::FeedbackPageWindow(const QString &address, QWidget *parent)
    : BaseSimpleWindow(parent, true)
    , m_webView(new QWebView(this))
    , m_address(address, QUrl::TolerantMode)
{
    // Also the first web view of a trainee who has opened no page with one.
    LocalWebView::applyGlobalSettings();
    closeMode = 0;
    maximizeAllowed = false;
    setTitleText(AppConst::applicationName() + QStringLiteral("－－学员训练反馈表"));
    showCloseButtonOnly();

    m_webView->setObjectName(QStringLiteral("webView"));
    contentLayout->addWidget(m_webView);
    contentLayout->setContentsMargins(3, 0, 3, 3);

    // The view does not own a page it is given; the window does.
    auto *page = new QWebPage(this);
    // Without this WebKit ignores window.close() once the page has
    // navigated (the thanks page after the form was sent).
    page->settings()->setAttribute(QWebSettings::JavascriptCanCloseWindows, true);
    connect(page, &QWebPage::windowCloseRequested, this, &QWidget::close);
    m_webView->setPage(page);
    m_webView->load(m_address);
}

FeedbackPageWindow::~FeedbackPageWindow() = default;

bool FeedbackPageWindow::canOpen(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QUrl FeedbackPageWindow::address() const
{
    return m_address;
}

QWebView *FeedbackPageWindow::webView() const
{
    return m_webView;
}
