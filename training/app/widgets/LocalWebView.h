#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWebView>

// The read-only HTML view of the trainer: a fragment shown inside a fixed
// style frame, optionally with a floating table of contents, fetched
// through the proxy of "config.ini", and kept from being copied or edited.
class LocalWebView : public QWebView
{
    Q_OBJECT

public:
    LocalWebView(const QString &html, const QStringList &sectionTitles, const QUrl &baseUrl,
                 QWidget *parent = nullptr);

    // Shows the style frame followed by `html`; no table of contents.
    void setStyledHtml(const QString &html);
    // The whole document last given to the view.
    QString document() const;

    // The fragment wrapped with a contents panel linking to the anchors a1,
    // a2, ... in title order; titles are plain text.
    static QString withContents(const QString &html, const QStringList &sectionTitles);
    static QString styleFrame();

    // The settings every web view of the trainer shares: scripts run (the
    // frame needs them); plug-ins and the inspector stay off.
    static void applyGlobalSettings();
    // Lets the web engine give back what it keeps of pages that are gone
    // (resource and page caches, unreachable script objects). A window that
    // is opened and closed again and again calls it once its views are gone.
    // Does nothing before the first view of the process.
    static void releaseMemoryCaches();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyProxy();

    QString m_html;
    QUrl m_baseUrl;
};
