#pragma once

#include <QByteArray>
#include <QMap>

class WebServiceServer;
struct HttpRequest;

// One exchange answered whole, with no connection: its file read into it,
// an answer still being made waited for in an event loop of its own. For
// callers that drive the service without a socket (tests, the fuzz
// program, benchmarks); the service itself never waits so.
QByteArray wholeAnswer(WebServiceServer &server, const HttpRequest &request);
QByteArray wholeAnswer(WebServiceServer &server, const QMap<QByteArray, QByteArray> &headers, const QByteArray &body);
