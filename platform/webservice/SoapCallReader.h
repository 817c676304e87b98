#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class QIODevice;

// One SOAP 1.1 call to the service, read from its body as strictly as the
// maker's service reads it, in one pass of one reader (after XmlScan's
// byte scan): the document must be whole and well-formed, its root the
// SOAP 1.1 Envelope, its Body hold one operation of the service's
// namespace with every argument in that namespace.
//
// Refused with a SOAP fault code and text:
// - an Envelope of another namespace (SOAP 1.2's, say): VersionMismatch;
// - a header block meant for this service (no actor, or the "next" one)
//   with mustUnderstand="1": MustUnderstand, for the service knows no
//   header block (an unknown one without it is passed over);
// - anything else amiss: Client.
// A document that is not well-formed is refused as such whatever else is
// wrong with it: only a whole call is answered.
struct SoapCall
{
    QString operation;
    // As they came, still enciphered.
    QMap<QString, QString> arguments;
    // Empty unless the call is refused.
    QString faultCode;
    QString faultString;

    bool refused() const { return !faultCode.isEmpty(); }
};

// operations: the names the service answers. soapAction: the SOAPAction
// header without its quotes; it must be the namespace, "/" and the
// operation's name. maxDepth: the nesting XmlScan lets through. The body
// (in memory or in the file it was written to) is read from its start a
// piece at a time, twice: by the scan, then by the reader; it is never
// held whole, nor as one text. A body that cannot be read to its end is a
// fault of the server's (soap:Server), not of the call.
SoapCall readSoapCall(QIODevice &body, const QString &serviceNamespace, const QStringList &operations,
                      const QString &soapAction, int maxDepth);
