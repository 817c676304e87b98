#pragma once

#include <QByteArray>
#include <QString>

// Refuses an XML text whose elements nest deeper than a small limit, by a
// plain scan of its characters that builds nothing. The readers that come
// after it (QDom for the result document, KDSoap for the envelope) descend
// recursively, so a few tens of thousands of nested elements would overflow
// the stack before they report anything. The replies of the service need
// fewer than ten levels.
//
// The scan does not check that the text is well-formed; the reader that
// follows does. A document type declaration is refused as well: its entities
// could bring in nesting that the scan cannot see, and no reply carries one.
class XmlNestingCheck
{
public:
    static constexpr int maximumDepth = 32;

    struct Result
    {
        bool accepted = true;
        // Where the scan stopped, counted from 1 as XML readers count.
        int line = 0;
        int column = 0;
        QString message;
    };

    static Result check(const QString &text, int limit = maximumDepth);
    // Raw bytes as received: UTF-8 or another encoding that keeps ASCII as
    // it is; text with a UTF-16 or UTF-32 byte order is decoded first.
    static Result check(const QByteArray &bytes, int limit = maximumDepth);
};
