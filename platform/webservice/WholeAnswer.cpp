/*
 * Returns the server's answer to the headers and body as one array: an answer still being made is
 * waited for in an event loop of its own, and a file's fileSize bytes are appended.
 */
#include "WholeAnswer.h"

#include "WebServiceServer.h"

#include <QEventLoop>

QByteArray wholeAnswer(WebServiceServer &server, const QMap<QByteArray, QByteArray> &headers, const QByteArray &body)
{
    HttpRequest request;
    request.headers = headers;
    request.body = body;
    const WebServiceServer::Answer reply = server.answer(request);
    if (reply.later) {
        // Checked first, since a ready signal already sent would never end the loop.
        if (!reply.later->isReady()) {
            QEventLoop made;
            QObject::connect(reply.later.get(), &LaterReply::ready, &made, &QEventLoop::quit);
            made.exec();
        }
        return reply.later->bytes();
    }
    if (!reply.file)
        return reply.bytes;
    return reply.bytes + reply.file->read(reply.fileSize);
}
