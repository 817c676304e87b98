#pragma once

#include "BaseSimpleWindow.h"

#include <QString>
#include <QUrl>

class QWebView;

// The trainee feedback page the server names after an upload, in a plain
// web view. A page script that closes its window (the page's "关闭"
// button) closes this window. Deletes itself on close.
class FeedbackPageWindow : public BaseSimpleWindow
{
    Q_OBJECT

public:
    FeedbackPageWindow(const QString &address, QWidget *parent = nullptr);
    ~FeedbackPageWindow() override;

    // The page runs scripts, so only a web address may be opened: http or
    // https, on any host.
    static bool canOpen(const QUrl &url);

    QUrl address() const;
    QWebView *webView() const;

private:
    QWebView *m_webView;
    QUrl m_address;
};
