#include "TestWebService.h"

#include "ProgramConfig.h"
#include "ServiceEndpoint.h"
#include "WebServiceServer.h"

#include <QDir>

TestWebService::TestWebService(const QString &dataDir)
    : m_dataDir(dataDir.isEmpty() ? QDir(m_temporary.path()).filePath(QStringLiteral("service")) : dataDir)
{
}

TestWebService::~TestWebService()
{
    stop();
}

bool TestWebService::start()
{
    // Replacing any running server lets start() double as a restart on the same data folder.
    stop();
    m_server = std::make_unique<WebServiceServer>(m_dataDir);
    // m_port is 0 on the first start, and on later starts it holds the port taken before, so a
    // restart asks for the same port again.
    if (!m_server->start(m_port))
        return false;
    m_port = m_server->port();
    // Recording must be switched on again on every new server, since the previous server's
    // recorded calls go away with it.
    m_server->operations().setRecording(true);
    // These values are written into the configuration of the current program folder, so that
    // folder has to be set up first.
    ProgramConfig::setValue(QString::fromLatin1(ServiceEndpoint::keyHost), QStringLiteral("127.0.0.1"));
    ProgramConfig::setValue(QString::fromLatin1(ServiceEndpoint::keyPort), m_port);
    return true;
}

bool TestWebService::restart()
{
    return start();
}

void TestWebService::stop()
{
    if (m_server)
        m_server->close();
    // Safe to call when already stopped, since a reset of an empty pointer does nothing.
    m_server.reset();
}

bool TestWebService::isReady() const
{
    return m_server && m_server->isReady();
}

quint16 TestWebService::port() const
{
    return m_port;
}

QString TestWebService::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString TestWebService::dataDir() const
{
    return m_dataDir;
}

QString TestWebService::dataPath(const QString &relative) const
{
    return QDir(m_dataDir).filePath(relative);
}

QString TestWebService::updateDir() const
{
    return dataPath(QStringLiteral("update"));
}

QList<ServiceOperations::Call> TestWebService::calls() const
{
    // While stopped this returns an empty list, not the calls made before the stop.
    return m_server ? m_server->operations().calls() : QList<ServiceOperations::Call>();
}

void TestWebService::clearCalls()
{
    if (m_server)
        m_server->operations().clearCalls();
}

void TestWebService::refuseNext(const QString &operation, const QString &tip)
{
    if (m_server)
        m_server->operations().refuseNext(operation, tip);
}

void TestWebService::answerEmptyNext(const QString &operation)
{
    if (m_server)
        m_server->operations().answerEmptyNext(operation);
}

void TestWebService::setDuplicateUploadScore(const QString &userid, int value)
{
    if (m_server)
        m_server->operations().setDuplicateUploadScore(userid, value);
}

WebServiceServer *TestWebService::server() const
{
    return m_server.get();
}
