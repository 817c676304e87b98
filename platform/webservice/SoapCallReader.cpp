#include "SoapCallReader.h"

#include "XmlScan.h"

#include <QIODevice>
#include <QXmlStreamReader>

namespace {

const QString soapEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString nextActor = QStringLiteral("http://schemas.xmlsoap.org/soap/actor/next");
// Arguments of other names a call may bring. No operation takes more than
// nine; each held costs a hundred bytes or so of its own, and 4 MB of
// empty elements of other names would cost twelve times the body.
constexpr int maxArguments = 64;
// What the scan reads of the body at a time.
constexpr int scanPiece = 64 * 1024;

SoapCall refusal(const QString &code, const QString &text)
{
    SoapCall call;
    call.faultCode = code;
    call.faultString = text;
    return call;
}

SoapCall clientFault(const QString &why)
{
    return refusal(QStringLiteral("soap:Client"), QStringLiteral("Server was unable to read request. ") + why);
}

SoapCall unreadable()
{
    return refusal(QStringLiteral("soap:Server"),
                   QStringLiteral("Server was unable to process request. The request could not be read back."));
}

// Whether a header block asks to be understood by this service: SOAP 1.1
// writes "1" (xsd:boolean's "true" means the same), and a block for
// another actor is not ours to understand.
bool mustBeUnderstood(const QXmlStreamReader &reader)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    const QStringRef must = attributes.value(soapEnvelopeNs, QLatin1String("mustUnderstand"));
    if (must.trimmed() != QLatin1String("1") && must.trimmed() != QLatin1String("true"))
        return false;
    const QStringRef actor = attributes.value(soapEnvelopeNs, QLatin1String("actor"));
    return actor.isNull() || actor.trimmed() == nextActor;
}

// The envelope's structure, read up to its operation and arguments; the
// rest of the document is left to the caller.
SoapCall readEnvelope(QXmlStreamReader &reader, const QString &ns, const QStringList &operations, const QString &soapAction)
{
    const QString unknownAction =
        QStringLiteral("Server did not recognize the value of HTTP Header SOAPAction: %1.").arg(soapAction);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("Envelope"))
        return clientFault(QStringLiteral("No SOAP body element."));
    if (reader.namespaceUri() != soapEnvelopeNs)
        return refusal(QStringLiteral("soap:VersionMismatch"),
                       QStringLiteral("Possible SOAP version mismatch: Envelope namespace %1 was unexpected. "
                                      "Expecting %2.")
                           .arg(reader.namespaceUri().toString(), soapEnvelopeNs));
    while (reader.readNextStartElement()) {
        const bool soap = reader.namespaceUri() == soapEnvelopeNs;
        if (soap && reader.name() == QLatin1String("Header")) {
            while (reader.readNextStartElement()) {
                if (mustBeUnderstood(reader))
                    return refusal(QStringLiteral("soap:MustUnderstand"),
                                   QStringLiteral("SOAP header %1 was not understood.").arg(reader.name().toString()));
                reader.skipCurrentElement();
            }
            continue;
        }
        if (!soap || reader.name() != QLatin1String("Body")) {
            reader.skipCurrentElement();
            continue;
        }
        // An end tag here closes the body with no operation inside.
        if (!reader.readNextStartElement())
            return reader.hasError() ? SoapCall() : clientFault(QStringLiteral("The SOAP body carries no operation."));
        SoapCall call;
        call.operation = reader.name().toString();
        if (reader.namespaceUri() != ns || !operations.contains(call.operation))
            return refusal(QStringLiteral("soap:Client"), unknownAction);
        while (reader.readNextStartElement()) {
            const QString name = reader.name().toString();
            if (reader.namespaceUri() != ns)
                return clientFault(QStringLiteral("Argument '%1' is not in the namespace '%2'.").arg(name, ns));
            if (call.arguments.size() >= maxArguments && !call.arguments.contains(name))
                return clientFault(QStringLiteral("The request carries more than %1 arguments.").arg(maxArguments));
            call.arguments.insert(name, reader.readElementText(QXmlStreamReader::IncludeChildElements));
        }
        if (soapAction != ns + QLatin1Char('/') + call.operation)
            return refusal(QStringLiteral("soap:Client"), unknownAction);
        return call;
    }
    return clientFault(QStringLiteral("No SOAP body element."));
}

} // namespace

SoapCall readSoapCall(QIODevice &body, const QString &serviceNamespace, const QStringList &operations,
                      const QString &soapAction, int maxDepth)
{
    // A file still open for writing alone is opened again to be read.
    if (!body.isReadable()) {
        body.close();
        if (!body.open(QIODevice::ReadOnly))
            return unreadable();
    }
    // Refused before any reader sees a byte: a document type's parameter
    // entities are expanded before a reader reports the declaration (SOAP
    // 1.1 forbids one anyway), nesting without end costs stack further on,
    // and floods of attributes or namespace declarations cost time that
    // grows with their square while every other client waits. A declared
    // encoding other than the bytes' own would have the reader read another
    // text than the scan did.
    XmlScan::Limits limits;
    limits.depth = maxDepth;
    XmlScan scan(limits);
    if (!body.seek(0))
        return unreadable();
    QByteArray piece(scanPiece, Qt::Uninitialized);
    for (;;) {
        const qint64 got = body.read(piece.data(), piece.size());
        if (got < 0)
            return unreadable();
        if (got == 0 || !scan.addData(QByteArray::fromRawData(piece.constData(), int(got))))
            break;
    }
    scan.finish();
    piece = QByteArray();
    switch (scan.result().refusal) {
    case XmlScan::DocumentType:
        return clientFault(QStringLiteral("A SOAP message must not contain a Document Type Declaration."));
    case XmlScan::TooDeep:
        return clientFault(QStringLiteral("The request is nested too deeply."));
    case XmlScan::TooManyAttributes:
        return clientFault(QStringLiteral("An element of the request carries more than %1 attributes.").arg(limits.attributes));
    case XmlScan::TooManyNamespaceDeclarations:
        return clientFault(
            QStringLiteral("The request declares more than %1 namespaces at once.").arg(limits.namespaceDeclarations));
    case XmlScan::TooLongComment:
        return clientFault(QStringLiteral("The request carries a comment or processing instruction longer than %1 "
                                          "characters.").arg(limits.commentLength));
    case XmlScan::DeclaredEncoding:
        return clientFault(QStringLiteral("The request declares an encoding other than the one its bytes are in "
                                          "(UTF-8 or UTF-16)."));
    case XmlScan::NotRefused:
        break;
    }

    // The reader takes the device as it is, a piece at a time as well.
    if (!body.seek(0))
        return unreadable();
    QXmlStreamReader reader(&body);
    SoapCall call = readEnvelope(reader, serviceNamespace, operations, soapAction);
    // The rest is read through, so that a call is answered (or refused for
    // what is in it) only when the whole document is here and well-formed.
    while (!reader.atEnd())
        reader.readNext();
    // A device that failed looks to the reader like a document cut short,
    // with bytes left unread.
    if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && !body.atEnd())
        return unreadable();
    if (reader.hasError())
        return clientFault(QStringLiteral("The request is no well-formed XML."));
    if (!call.refused() && call.operation.isEmpty())
        return clientFault(QStringLiteral("No SOAP body element."));
    return call;
}
