#include "LocalWebView.h"

#include "AppConst.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QWebPage>
#include <QWebSettings>

namespace {

// Whether a view has started the web engine in this process.
bool s_engineStarted = false;

} // namespace

LocalWebView::LocalWebView(const QString &html, const QStringList &sectionTitles, const QUrl &baseUrl,
                           QWidget *parent)
    : QWebView(parent)
{
    s_engineStarted = true;
    // The engine's settings are set by the first view, not at start-up:
    // the web engine starts only once a page with a web view is shown.
    static const bool settingsApplied = (applyGlobalSettings(), true);
    Q_UNUSED(settingsApplied)
    applyProxy();
    m_baseUrl = baseUrl;
    setStyledHtml(sectionTitles.isEmpty() ? html : withContents(html, sectionTitles));
    setContextMenuPolicy(Qt::NoContextMenu);
}

void LocalWebView::setStyledHtml(const QString &html)
{
    m_html = styleFrame() + html;
    setHtml(m_html, m_baseUrl);
}

QString LocalWebView::document() const
{
    return m_html;
}

QString LocalWebView::withContents(const QString &html, const QStringList &sectionTitles)
{
    QString entries;
    for (int i = 0; i < sectionTitles.size(); ++i) {
        entries += QStringLiteral("<li><a href=\"#a%1\">%2</a></li>")
                       .arg(QString::number(i + 1), sectionTitles.at(i).toHtmlEscaped());
    }
    return QStringLiteral(
               "<style type=\"text/css\">"
               "a:link,a:visited,a:hover,a:active{text-decoration:none;}"
               "a:link,a:visited{color:#333333;}"
               "a:hover{color:#00F;}"
               "a:active{color:#4B6EA8;}"
               "a{cursor:pointer;}"
               ".leftimage{position:fixed;left:0;top:50px;z-index:300;cursor:pointer;}"
               ".leftfloat{position:fixed;left:0;top:50px;z-index:300;border:1px solid #E5E1DB;"
               "background:#d7e8ff;}"
               ".leftfloat ul{margin:10px 10px 10px 20px;padding:0;font-size:14px;}"
               ".contentDiv{margin-left:20px;}"
               "</style>"
               "<div class=\"leftimage\" id=\"leftimage\" onclick=\""
               "this.style.display='none';"
               "document.getElementById('leftfloat').style.display='block';\">"
               "<img src=\"sdxl/html/mulu\" border=\"0\"/></div>"
               "<div class=\"leftfloat\" id=\"leftfloat\" style=\"display:none\"><ul>%1</ul></div>"
               "<div class=\"contentDiv\" onclick=\""
               "document.getElementById('leftfloat').style.display='none';"
               "document.getElementById('leftimage').style.display='block';\">%2</div>")
        .arg(entries, html);
}

QString LocalWebView::styleFrame()
{
    QString family = AppConst::fontFamily();
    family.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char('<'))
        .remove(QLatin1Char('>')).remove(QLatin1Char('\\'));
    return QStringLiteral(
               "<style type=\"text/css\">"
               "body{font-family:'%1';font-size:12pt;padding-bottom:30px;}"
               "p{text-indent:30px;}"
               "</style>"
               "<div id=\"divReturnTop\" style=\"position:fixed;bottom:2px;right:2px;z-index:100;"
               "cursor:pointer;display:none;\" title=\"返回顶部\" onclick=\"window.scrollTo(0,0);\">"
               "<img src=\"sdxl/html/returnTop\" border=\"0\"/></div>"
               "<script type=\"text/javascript\">"
               "function goTop(){"
               "var button=document.getElementById('divReturnTop');"
               "if(!button||!document.body)return;"
               "if(document.documentElement.scrollTop==0&&document.body.scrollTop==0)"
               "button.style.display='none';"
               "else button.style.display='block';"
               "}"
               "setInterval(goTop,100);"
               "document.onselectstart=function(){return false;};"
               "</script>")
        .arg(family);
}

void LocalWebView::applyGlobalSettings()
{
    QWebSettings *settings = QWebSettings::globalSettings();
    // Plug-ins and the web inspector stay off: the views show our own pages
    // and the statistics page of the server, which need neither, and both
    // would widen what a page could do on this machine.
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    settings->setAttribute(QWebSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebSettings::DeveloperExtrasEnabled, false);
    settings->setAttribute(QWebSettings::JavascriptCanOpenWindows, true);
}

void LocalWebView::releaseMemoryCaches()
{
    // Before any view the engine keeps nothing, and clearing its caches
    // would start it: its threads, its script heap and some megabytes.
    if (!s_engineStarted)
        return;
    QWebSettings::clearMemoryCaches();
}

void LocalWebView::applyProxy()
{
    QNetworkAccessManager *manager = page()->networkAccessManager();
    if (AppConst::configValue(Config::ProxyEnable).toInt() == 1) {
        const QString user = AppConst::configValue(Config::ProxyUser).toString();
        const QString password = AppConst::configValue(Config::ProxyPassword).toString();
        const auto port = static_cast<quint16>(AppConst::configValue(Config::ProxyPort).toInt());
        const QString host = AppConst::configValue(Config::ProxyHost).toString();
        manager->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host, port, user, password));
    } else {
        // Explicitly none: the system's proxy is not what the user chose.
        manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
}

void LocalWebView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        return;
    QWebView::mousePressEvent(event);
}

void LocalWebView::mouseDoubleClickEvent(QMouseEvent *)
{
}

// Control and C keep the text from being copied; Backspace would navigate
// back out of the document.
void LocalWebView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Control:
    case Qt::Key_C:
    case Qt::Key_Backspace:
        return;
    default:
        QWebView::keyPressEvent(event);
    }
}
