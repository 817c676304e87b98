// The web service's request handling on arbitrary bytes: the stream is cut
// into requests as a connection cuts it (in writes of a size the first
// byte chooses), and every whole request is answered by the service, SOAP
// calls and GETs alike, bodies with a length or chunked, targets in origin
// or absolute form. Whatever comes, an answer or a refusal, never a crash,
// a hang or memory beyond the limits.
//
// A seeded data folder is made once; a call that changes it (a password,
// an upload) changes it for the runs after, as on a real service.

#include "FuzzCheck.h"
#include "HttpRequestReader.h"
#include "WebServiceServer.h"
#include "WholeAnswer.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

WebServiceServer *service = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Static, so that the data folder is removed when the run ends.
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir dataFolder;
    static WebServiceServer server(dataFolder.filePath(QStringLiteral("service")));
    service = &server;
    FUZZ_CHECK(service->start() && service->isReady(), "the service starts on its seed");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int step = data[0] ? data[0] : int(size);
    const QByteArray stream(reinterpret_cast<const char *>(data) + 1, int(size) - 1);
    HttpRequestReader reader;
    for (int at = 0; at < stream.size(); at += step) {
        reader.append(stream.mid(at, step));
        HttpRequest request;
        while (reader.next(request) == HttpRequestReader::Ready) {
            // Chunked or not, a body is held to the one bound.
            FUZZ_CHECK(request.body.size() <= HttpRequestReader::maxBodySize, "a body within its limit");
            const QByteArray reply = wholeAnswer(*service, request.headers, request.body);
            FUZZ_CHECK(reply.startsWith("HTTP/1.1 "), "every request is answered");
        }
        FUZZ_CHECK(reader.buffered() <= HttpRequestReader::maxHeadSize + HttpRequestReader::maxBodySize,
                   "a connection holds no more than one request's limits");
        if (reader.state() == HttpRequestReader::Refused)
            break;
    }
    return 0;
}
