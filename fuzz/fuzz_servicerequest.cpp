// The web service's request handling on arbitrary bytes: the stream is cut
// into requests as a connection cuts it (in writes of a size the first
// byte chooses), and every whole request is answered by the service, SOAP
// calls and GETs alike. Whatever comes, an answer or a refusal, never a
// crash, a hang or memory beyond the limits.
//
// A seeded data folder is made once; a call that changes it (a password,
// an upload) changes it for the runs after, as on a real service.

#include "HttpRequestReader.h"
#include "WebServiceServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *dataFolder = nullptr;
WebServiceServer *service = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    dataFolder = new QTemporaryDir;
    service = new WebServiceServer(dataFolder->filePath(QStringLiteral("service")));
    if (!service->start() || !service->isReady())
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int step = data[0] ? data[0] : int(size);
    const QByteArray stream(reinterpret_cast<const char *>(data) + 1, int(size) - 1);
    HttpRequestReader reader;
    int answered = 0;
    for (int at = 0; at < stream.size(); at += step) {
        reader.append(stream.mid(at, step));
        HttpRequest request;
        while (reader.next(request) == HttpRequestReader::Ready) {
            const QByteArray reply = service->respond(request.headers, request.body);
            if (!reply.startsWith("HTTP/1.1 "))
                abort();
            ++answered;
        }
        if (reader.buffered() > HttpRequestReader::maxHeadSize + HttpRequestReader::maxBodySize)
            abort();
        if (reader.state() == HttpRequestReader::Refused)
            break;
    }
    return answered >= 0 ? 0 : 1;
}
