#include "ListCheck.h"

#include "ProgramConfig.h"
#include "RegularFile.h"
#include "UpdateLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTextCodec>
#include <QUrl>

namespace {

QTextCodec *gbk()
{
    return QTextCodec::codecForName("GBK");
}

} // namespace

ListCheck::ListCheck(QNetworkAccessManager *manager, const QString &listFile, const QString &scriptName,
                     QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_request(manager)
    , m_listFile(listFile)
    , m_scriptName(scriptName)
{
    connect(&m_request, &UpdateRequest::readyRead, this, &ListCheck::readList);
    connect(&m_request, &UpdateRequest::finished, this, &ListCheck::finish);
}

ListCheck::~ListCheck() = default;

void ListCheck::start(const QUrl &listUrl)
{
    m_listText.clear();
    m_decoder.reset(gbk()->makeDecoder());
    // "config.ini" belongs to the trainer: read when it is there, never made.
    // The files of the update then go the same way as the list.
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    if (QFileInfo::exists(QString::fromLatin1(ProgramConfig::fileName)) && ProgramConfig::load(QDir::currentPath())
        && ProgramConfig::integer(Config::ProxyEnable) == 1) {
        proxy = QNetworkProxy(QNetworkProxy::HttpProxy, ProgramConfig::text(Config::ProxyHost),
                              quint16(ProgramConfig::integer(Config::ProxyPort)), ProgramConfig::text(Config::ProxyUser),
                              ProgramConfig::text(Config::ProxyPassword));
    }
    m_manager->setProxy(proxy);
    m_request.send(listUrl, UpdateLimits::listSize(), UpdateLimits::listCallTimeout());
}

bool ListCheck::isRunning() const
{
    return m_request.isOut();
}

void ListCheck::abort()
{
    m_request.release();
}

void ListCheck::readList()
{
    QByteArray data;
    if (m_request.take(&data))
        m_listText += m_decoder->toUnicode(data);
}

void ListCheck::finish()
{
    // The rest of the list counts against its limit like the start.
    if (!m_request.failed())
        readList();
    if (m_request.failed()) {
        // Nothing more is asked of that server for now: no connection is
        // kept open for a next request.
        m_request.giveUp();
        m_listText.clear();
        emit failed();
        return;
    }
    m_request.release();
    emit found(UpdateList::compare(m_listText, readLocalList(), m_scriptName));
}

QString ListCheck::readLocalList() const
{
    QFile local(m_listFile);
    // A FIFO in its place would keep the check waiting for ever: anything
    // but a regular file reads as a missing list.
    if (!RegularFile::openForReading(local))
        return QString();
    const QByteArray bytes = local.readAll();
    return bytes.isEmpty() ? QString() : gbk()->toUnicode(bytes);
}

bool ListCheck::offerStands() const
{
    return UpdateList::compare(m_listText, readLocalList(), m_scriptName).outcome != UpdateCheck::NoUpdate;
}
