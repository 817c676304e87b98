/*
 * Drives SoapReplyReader through whole and piecewise replies and checks its outcome, result bytes,
 * fault text, refusal flag and error message. Helpers wrap a body in a SOAP envelope whose prolog
 * declares utf-8, feed bytes to addData in fixed-size pieces before finish and outcome, and
 * re-encode replies in other encodings with or without a byte order mark. Table-driven slots cover
 * outcomes, nesting and comment limits, document types and mismatched encodings. Other slots check
 * that cutting the input anywhere, including inside CDATA, gives the same result and error, and
 * that a long CDATA section keeps memory growth bounded.
 */
#include "PeakMemory.h"
#include "SoapReplyReader.h"
#include "TextScrambler.h"

#include <QTextCodec>
#include <QtTest>

#include <memory>

namespace {

// The prolog declares utf-8 literally; declaring() rewrites exactly this text to make replies that
// claim another encoding.
const QByteArray envelopeOpen = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>";
const QByteArray envelopeClose = "</soap:Body></soap:Envelope>";

// The body goes in unchanged, so rows can make it malformed on purpose.
QByteArray inEnvelope(const QByteArray &body)
{
    return envelopeOpen + body + envelopeClose;
}

// The result text sits two elements below soap:Body and goes in unescaped, so callers write
// entities such as &amp; themselves.
QByteArray response(const QByteArray &result)
{
    return inEnvelope("<GetResponse xmlns=\"http://example.com/ws\"><GetResult>" + result
                      + "</GetResult></GetResponse>");
}

// All opening tags come first, then all closing ones: nested(3) gives <a><a><a></a></a></a>, three
// levels on top of the envelope and body already open.
QByteArray nested(int depth)
{
    return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

// Fed in pieces of the given size, as a network reply brings them.
SoapReplyReader::Outcome readInPieces(SoapReplyReader &reader, const QByteArray &bytes, int piece)
{
    // With piece 7 and 20 bytes the pieces are 7, 7 and 6 bytes, mid clipping the last; empty
    // bytes add nothing, and only finish runs.
    for (int at = 0; at < bytes.size(); at += piece)
        reader.addData(bytes.mid(at, piece));
    reader.finish();
    return reader.outcome();
}

// Without a byte order mark.
QByteArray unmarked(const char *codec, const QString &text)
{
    // IgnoreHeader keeps the encoder from writing a byte order mark, so the bytes carry only what
    // the prolog declares.
    const std::unique_ptr<QTextEncoder> encoder(QTextCodec::codecForName(codec)->makeEncoder(QTextCodec::IgnoreHeader));
    return encoder->fromUnicode(text);
}

QString declaring(const char *encoding, const QByteArray &reply)
{
    // A reply lacking the exact text encoding="utf-8" comes back unchanged.
    return QString::fromUtf8(reply).replace(QLatin1String("encoding=\"utf-8\""),
                                           QStringLiteral("encoding=\"%1\"").arg(QLatin1String(encoding)));
}

} // namespace

// Each slot builds fresh readers, so no state passes between rows or slots.
class TestSoapReplyReader : public QObject
{
    Q_OBJECT

private slots:
    void outcomes_data();
    void outcomes();
    void resultComesWholeWhateverThePieces_data();
    void resultComesWholeWhateverThePieces();
    void deepNestingStopsTheReading();
    void largeResultDecodesAsTheTextCodecDoes();
    void encodings_data();
    void encodings();
    void cdataAcrossPieces_data();
    void cdataAcrossPieces();
    void longCDataIsReadInFlatMemory();
    void readerTakesTheTextAsItStands();
};

void TestSoapReplyReader::outcomes_data()
{
    // Each row gives a whole reply and the outcome, refusal flag, result bytes and fault string
    // expected from it; refused marks rows stopped by a limit rather than by a plain syntax error.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QString>("fault");

    // Envelope and body take two levels, so nested(limit - 2) reaches exactly 32 and nested(limit
    // - 1) reaches 33.
    const int limit = 32;
    QTest::newRow("result") << response("abc+/=x") << int(SoapReplyReader::Result) << false << QByteArray("abc+/=x")
                            << QString();
    QTest::newRow("escaped result") << response("a&amp;b&lt;c") << int(SoapReplyReader::Result) << false
                                    << QByteArray("a&b<c") << QString();
    // The result keeps one byte per character: the character written here as three UTF-8 bytes
    // comes out as the single byte 0x80.
    QTest::newRow("result beyond ASCII keeps one byte a character")
        << response("a\xe4\xb8\xad" "b") << int(SoapReplyReader::Result) << false << QByteArray("a\x80" "b") << QString();
    QTest::newRow("empty result") << response("") << int(SoapReplyReader::Result) << false << QByteArray() << QString();
    // A self-closing result element still gives Result with empty bytes; the sibling's text zz is
    // not appended.
    QTest::newRow("empty result element, a sibling after it")
        << response("").replace("<GetResult></GetResult>", "<GetResult/><Other>zz</Other>")
        << int(SoapReplyReader::Result) << false << QByteArray() << QString();
    // CRLF becomes LF and CDATA content is taken verbatim, so its < and the lone ] stay as text.
    QTest::newRow("result over lines and CDATA")
        << response("ab\r\ncd<![CDATA[e<f]]>g]h") << int(SoapReplyReader::Result) << false
        << QByteArray("ab\ncde<fg]h") << QString();
    // The expected t shows the result is the text of the first child of the body's first element
    // whatever their names, with the Header passed over and Y ignored.
    QTest::newRow("header before the body")
        << QByteArray("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Header><h>1</h>"
                      "</soap:Header><soap:Body><R><X>t</X><Y>u</Y></R></soap:Body></soap:Envelope>")
        << int(SoapReplyReader::Result) << false << QByteArray("t") << QString();
    // Entities in faultstring are resolved into Unicode text; the result stays empty.
    QTest::newRow("fault") << inEnvelope("<soap:Fault><faultcode>soap:Client</faultcode><faultstring>不行 &lt;x&gt;"
                                         "</faultstring><detail/></soap:Fault>")
                           << int(SoapReplyReader::Fault) << false << QByteArray() << QStringLiteral("不行 <x>");
    // Empty input, an empty body and a response without a result element give NoResult, not an
    // error, so error() must be empty.
    QTest::newRow("nothing") << QByteArray() << int(SoapReplyReader::NoResult) << false << QByteArray() << QString();
    QTest::newRow("empty body") << inEnvelope("") << int(SoapReplyReader::NoResult) << false << QByteArray() << QString();
    QTest::newRow("response without result")
        << inEnvelope("<GetResponse/>") << int(SoapReplyReader::NoResult) << false << QByteArray() << QString();
    // Elements outside a SOAP envelope are not searched, even when they hold GetResult.
    QTest::newRow("no envelope") << QByteArray("<html><body><GetResponse><GetResult>x</GetResult></GetResponse></body></html>")
                                 << int(SoapReplyReader::NoResult) << false << QByteArray() << QString();
    QTest::newRow("envelope of another namespace")
        << QByteArray("<Envelope><Body><R><X>t</X></R></Body></Envelope>") << int(SoapReplyReader::NoResult) << false
        << QByteArray() << QString();
    // Malformed, truncated or crossed-tag XML gives Unreadable without refusal; chopped(10) cuts
    // into the closing envelope tag.
    QTest::newRow("not XML") << QByteArray("oops <") << int(SoapReplyReader::Unreadable) << false << QByteArray()
                             << QString();
    QTest::newRow("cut off") << response("abc").chopped(10) << int(SoapReplyReader::Unreadable) << false << QByteArray()
                             << QString();
    QTest::newRow("tags crossed") << inEnvelope("<R><X>t</R></X>") << int(SoapReplyReader::Unreadable) << false
                                  << QByteArray() << QString();
    QTest::newRow("at the limit") << inEnvelope(nested(limit - 2)) << int(SoapReplyReader::Result) << false
                                  << QByteArray() << QString();
    // One level past the limit is refused, not merely unreadable.
    QTest::newRow("one deeper") << inEnvelope(nested(limit - 1)) << int(SoapReplyReader::Unreadable) << true
                                << QByteArray() << QString();
    // The depth check holds anywhere in the body, inside a result or a fault detail alike.
    QTest::newRow("deep inside the result") << response(nested(100000)) << int(SoapReplyReader::Unreadable) << true
                                            << QByteArray() << QString();
    QTest::newRow("deep inside a fault")
        << inEnvelope("<soap:Fault><faultstring>x</faultstring><detail>" + nested(100000) + "</detail></soap:Fault>")
        << int(SoapReplyReader::Unreadable) << true << QByteArray() << QString();
    // Unclosed elements are refused by depth before their missing close tags could be reported.
    QTest::newRow("deep and never closed") << QByteArray("<a>").repeated(100000) << int(SoapReplyReader::Unreadable)
                                           << true << QByteArray() << QString();
    // A document type is refused, here one declaring an entity the result uses.
    QTest::newRow("document type")
        << QByteArray("<!DOCTYPE e [<!ENTITY x \"y\">]>") + response("&x;") << int(SoapReplyReader::Unreadable) << true
        << QByteArray() << QString();
    // A 5000-character comment is refused while a 4000-character one is skipped, leaving ab, so
    // the comment limit lies between those sizes.
    QTest::newRow("long comment") << response("a<!--" + QByteArray(5000, 'x') + "-->b") << int(SoapReplyReader::Unreadable)
                                  << true << QByteArray() << QString();
    QTest::newRow("short comment") << response("a<!--" + QByteArray(4000, 'x') + "-->b") << int(SoapReplyReader::Result)
                                   << false << QByteArray("ab") << QString();
}

void TestSoapReplyReader::outcomes()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, outcome);
    QFETCH(bool, refused);
    QFETCH(QByteArray, result);
    QFETCH(QString, fault);

    SoapReplyReader reader;
    // The whole reply goes in one piece; qMax keeps the step at least 1 for the empty reply.
    QCOMPARE(int(readInPieces(reader, reply, qMax(1, reply.size()))), outcome);
    QCOMPARE(reader.refused(), refused);
    QCOMPARE(reader.error().isEmpty(), outcome != SoapReplyReader::Unreadable);
    if (outcome == SoapReplyReader::Unreadable)
        QVERIFY2(reader.error().startsWith(QLatin1String("Parse error at line 1, column ")), qPrintable(reader.error()));
    // Checked on every row, so Fault, NoResult and Unreadable must all leave the result empty, and
    // faultString must be empty outside the fault row.
    QCOMPARE(reader.takeResult(), result);
    QCOMPARE(reader.faultString(), fault);
}

void TestSoapReplyReader::resultComesWholeWhateverThePieces_data()
{
    QTest::addColumn<int>("piece");
    // Pieces of 1 and 7 bytes cut the text and the trailing entity at many offsets; 4096 cuts it a
    // few times.
    QTest::newRow("byte by byte") << 1;
    QTest::newRow("7 bytes") << 7;
    QTest::newRow("4 KiB") << 4096;
}

void TestSoapReplyReader::resultComesWholeWhateverThePieces()
{
    QFETCH(int, piece);
    // 9000 ASCII bytes end in an entity, so the last cuts may split &amp; itself.
    const QByteArray text = QByteArray("AbC+/09=x").repeated(1000) + "&amp;";
    SoapReplyReader reader;
    QCOMPARE(int(readInPieces(reader, response(text), piece)), int(SoapReplyReader::Result));
    QCOMPARE(reader.takeResult(), QByteArray("AbC+/09=x").repeated(1000) + "&");

    SoapReplyReader faultReader;
    // These characters span several UTF-8 bytes, so small pieces split characters that faultString
    // must rejoin.
    const QByteArray fault = inEnvelope("<soap:Fault><faultcode>c</faultcode><faultstring>" + QByteArray("说明").repeated(100)
                                        + "</faultstring></soap:Fault>");
    QCOMPARE(int(readInPieces(faultReader, fault, piece)), int(SoapReplyReader::Fault));
    QCOMPARE(faultReader.faultString(), QStringLiteral("说明").repeated(100));
    QCOMPARE(faultReader.faultCode(), QStringLiteral("c"));
}

void TestSoapReplyReader::deepNestingStopsTheReading()
{
    // Refused at the first element too deep: what follows, well-formed or
    // not, is never looked at.
    SoapReplyReader reader;
    // Envelope and body plus 32 elements make 34 levels, past the limit, so refused() is already
    // set inside this addData, before finish.
    reader.addData(envelopeOpen + QByteArray("<a>").repeated(32));
    QVERIFY(reader.refused());
    // A complete, well-formed reply after the refusal must not revive the read.
    reader.addData(response("abc"));
    reader.finish();
    QCOMPARE(int(reader.outcome()), int(SoapReplyReader::Unreadable));
    QVERIFY(reader.takeResult().isEmpty());
}

void TestSoapReplyReader::largeResultDecodesAsTheTextCodecDoes()
{
    // The result as the service sends it: the keyed codec's text, decoded
    // from the one byte a character the reader keeps.
    const TextScrambler scrambler;
    const QString xml = QStringLiteral("<resultXml><success>TRUE</success><tip>阅读训练</tip></resultXml>").repeated(2000);
    const QString keyed = scrambler.encodeWithKey(xml);
    SoapReplyReader reader;
    // toHtmlEscaped makes any <, > or & in the keyed text legal inside the result; unescaping
    // gives one byte per keyed character, so the sizes must match.
    QCOMPARE(int(readInPieces(reader, response(keyed.toHtmlEscaped().toUtf8()), 16384)), int(SoapReplyReader::Result));
    const QByteArray result = reader.takeResult();
    QCOMPARE(result.size(), keyed.size());
    QCOMPARE(scrambler.decodeWithKeyLatin1(result), xml);
    QCOMPARE(scrambler.decodeWithKeyLatin1(result), scrambler.decodeWithKey(keyed));
    // Characters beyond ASCII are skipped by both, at the same places.
    QString damaged = keyed;
    // Inserted characters beyond ASCII imitate damage; the loop sets each to 0x80, as the reader
    // keeps them, since toLatin1 alone would give other bytes.
    damaged.insert(10, QStringLiteral("中"));
    damaged.insert(damaged.size() - 3, QStringLiteral("é"));
    QByteArray damagedBytes = damaged.toLatin1();
    for (int i = 0; i < damaged.size(); ++i) {
        if (damaged.at(i).unicode() >= 0x80)
            damagedBytes[i] = char(0x80);
    }
    QCOMPARE(scrambler.decodeWithKeyLatin1(damagedBytes), scrambler.decodeWithKey(damaged));
    // Two spaces and a single character probe the shortest inputs to the Latin1 decoder.
    QCOMPARE(scrambler.decodeWithKeyLatin1(QByteArray("  ")), QStringLiteral("  "));
    QCOMPARE(scrambler.decodeWithKeyLatin1(QByteArray("x")), scrambler.decodeWithKey(QStringLiteral("x")));
}

void TestSoapReplyReader::encodings_data()
{
    QTest::addColumn<QByteArray>("reply");
    // An empty refusal means the reply must read as Result with ab&c; otherwise the exact error
    // text is expected.
    QTest::addColumn<QString>("refusal");

    const QByteArray reply = response("ab&amp;c");
    QTest::newRow("UTF-8") << reply << QString();
    QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xef\xbb\xbf") + reply << QString();
    // The UTF-16 codec writes a byte order mark; the LE and BE rows have none, leaving only the
    // bytes and the declaration to go by.
    QTest::newRow("UTF-16 with a byte order mark")
        << QTextCodec::codecForName("UTF-16")->fromUnicode(declaring("UTF-16", reply)) << QString();
    QTest::newRow("UTF-16LE") << unmarked("UTF-16LE", declaring("UTF-16LE", reply)) << QString();
    QTest::newRow("UTF-16BE") << unmarked("UTF-16BE", declaring("UTF-16BE", reply)) << QString();
    // The rest, read in the declared encoding, is a document type whose
    // parameter entities the reader would expand.
    const int prolog = reply.indexOf("?>") + 2;
    // A thousand references to a parameter entity holding a comment, then the envelope; prepended
    // with a UTF-8 declaration naming another encoding, honoring that name would read this
    // document type the scan never saw.
    const QString doctype = QStringLiteral("<!DOCTYPE soap:Envelope [<!ENTITY % p \"<!-- x -->\">%1]>")
                                .arg(QStringLiteral("%p;").repeated(1000))
                          + QString::fromUtf8(reply.mid(prolog));
    // The refusal reports column 1, the declared name as written and the encoding the bytes are
    // really in.
    const QString refusal = QStringLiteral("Parse error at line 1, column 1: the declared encoding %1 is not the encoding "
                                           "of the document's bytes (%2)");
    QTest::newRow("UTF-8 declaring UTF-16LE")
        << declaring("UTF-16LE", reply.left(prolog)).toUtf8() + unmarked("UTF-16LE", doctype)
        << refusal.arg(QLatin1String("UTF-16LE"), QLatin1String("UTF-8"));
    QTest::newRow("UTF-8 declaring UTF-32LE")
        << declaring("UTF-32LE", reply.left(prolog)).toUtf8() + unmarked("UTF-32LE", doctype)
        << refusal.arg(QLatin1String("UTF-32LE"), QLatin1String("UTF-8"));
    // The reverse mismatch: UTF-16 bytes whose prolog still declares utf-8, reported in its
    // lowercase spelling.
    QTest::newRow("UTF-16 declaring UTF-8") << QTextCodec::codecForName("UTF-16")->fromUnicode(QString::fromUtf8(reply))
                                            << refusal.arg(QLatin1String("utf-8"), QLatin1String("UTF-16"));
}

// Whatever the pieces, the reader reads what the scan read: a reply in its
// own encoding gives its result, any other is refused before it is read.
void TestSoapReplyReader::encodings()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, refusal);
    // Pieces of 1, 2 and 3 bytes split byte order marks and code units; 100000 delivers each reply
    // whole.
    for (int piece : {1, 2, 3, 7, 100000}) {
        SoapReplyReader reader;
        const SoapReplyReader::Outcome outcome = readInPieces(reader, reply, piece);
        QCOMPARE(reader.refused(), !refusal.isEmpty());
        QCOMPARE(reader.error(), refusal);
        QCOMPARE(int(outcome), int(refusal.isEmpty() ? SoapReplyReader::Result : SoapReplyReader::Unreadable));
        QCOMPARE(reader.takeResult(), refusal.isEmpty() ? QByteArray("ab&c") : QByteArray());
    }
}

void TestSoapReplyReader::cdataAcrossPieces_data()
{
    QTest::addColumn<int>("piece");
    // Each size from 1 to 13 shifts the cuts across the repeated pattern, so some fall between ]
    // characters or just before >.
    for (int piece = 1; piece <= 13; ++piece)
        QTest::addRow("%d bytes", piece) << piece;
    QTest::newRow("whole") << 1000000;
}

// A CDATA section cut between pieces is closed for the reader and opened
// again: the result is the same, however the cut falls among the "]" that
// may begin its end, and the reader tells errors where they are.
void TestSoapReplyReader::cdataAcrossPieces()
{
    QFETCH(int, piece);
    // The pattern holds single, double and triple ] and a ]> that does not end the section, plus a
    // character beyond ASCII that comes out as 0x80.
    const QByteArray content = QByteArray("a]b]]c]]]d]>e\xe4\xb8\xad").repeated(20);
    QByteArray expected = QByteArray("x") + content + "y";
    expected.replace("\xe4\xb8\xad", "\x80");
    SoapReplyReader reader;
    QCOMPARE(int(readInPieces(reader, response("x<![CDATA[" + content + "]]>y"), piece)), int(SoapReplyReader::Result));
    QCOMPARE(reader.takeResult(), expected);

    // The undefined entity after the section is an error; reading piecewise must report the very
    // same message as reading whole.
    const QByteArray broken = response("x<![CDATA[" + content + "]]>y&bad;");
    SoapReplyReader whole;
    readInPieces(whole, broken, broken.size());
    QVERIFY(whole.error().contains(QLatin1String("bad")));
    SoapReplyReader pieces;
    readInPieces(pieces, broken, piece);
    QCOMPARE(pieces.error(), whole.error());

    // UTF-16 fault whose CDATA holds a character outside the basic plane, a surrogate pair that
    // odd piece sizes split, and ]]]]]> whose content ends in three ].
    const QByteArray fault = QTextCodec::codecForName("UTF-16")->fromUnicode(declaring("UTF-16",
        inEnvelope("<soap:Fault><faultcode>c</faultcode><faultstring><![CDATA[\xf0\x9f\x98\x80]]]]]>"
                   "</faultstring></soap:Fault>")));
    SoapReplyReader faultReader;
    QCOMPARE(int(readInPieces(faultReader, fault, piece)), int(SoapReplyReader::Fault));
    QCOMPARE(faultReader.faultString(), QStringLiteral("\U0001F600]]]"));
}

void TestSoapReplyReader::longCDataIsReadInFlatMemory()
{
    // Skipped where peak memory cannot be bounded; 8 MiB of x in one CDATA section arrives in 32
    // pieces of 256 KiB.
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
    // Read again from its start with every piece, the section would cost
    // four bytes a character on top of the result.
    const QByteArray reply = response("<![CDATA[" + QByteArray(8 * 1024 * 1024, 'x') + "]]>");
    // Taken after the reply is built, so growth counts the reader's buffers and the 8 MiB result,
    // not the reply.
    const PeakMemory peak;
    QVERIFY(peak.isValid());
    SoapReplyReader reader;
    QCOMPARE(int(readInPieces(reader, reply, 256 * 1024)), int(SoapReplyReader::Result));
    QCOMPARE(reader.takeResult().size(), 8 * 1024 * 1024);
    const qint64 grownMb = peak.grownBytes() / (1024 * 1024);
    // The 32 MB bound leaves room for the result but not for the cost the comment above describes.
    QVERIFY2(grownMb < 32, qPrintable(QStringLiteral("grew by %1 MB").arg(grownMb)));
}

void TestSoapReplyReader::readerTakesTheTextAsItStands()
{
    // Every other character zero: written out as UTF-8, the scan's text
    // would begin like UTF-16, and a reader guessing from it would read a
    // document type the scan never saw.
    const QString doctype = QStringLiteral("<!DOCTYPE r><r/>");
    QString hidden;
    for (const QChar c : doctype)
        hidden += QString(QChar(0)) + c;
    // A UTF-16BE mark then the interleaved text, each zero becoming two zero bytes; Unreadable
    // without refusal shows the reader failed on the scanned text and never reached a document
    // type, which would have been refused.
    const QByteArray reply = "\xfe\xff" + unmarked("UTF-16BE", hidden);
    SoapReplyReader reader;
    QCOMPARE(int(readInPieces(reader, reply, reply.size())), int(SoapReplyReader::Unreadable));
    QVERIFY2(!reader.refused(), qPrintable(reader.error()));
}

// Runs under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSoapReplyReader)
#include "tst_soapreplyreader.moc"
