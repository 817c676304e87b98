/*
 * Registers the object as QDesktopServices' handler for one scheme while it lives, so each URL
 * opened with that scheme is appended to urls, and unregisters the scheme when destroyed.
 */
#include "UrlRecorder.h"

#include <QDesktopServices>

UrlRecorder::UrlRecorder(const QString &scheme, QObject *parent)
    : QObject(parent)
    , m_scheme(scheme)
{
    QDesktopServices::setUrlHandler(m_scheme, this, "open");
}

UrlRecorder::~UrlRecorder()
{
    QDesktopServices::unsetUrlHandler(m_scheme);
}

void UrlRecorder::open(const QUrl &url)
{
    urls << url;
}
