/*
 * Checks that ReplyNotice::forBox turns the client's English refusals of a reply into Chinese for
 * a message box, and leaves every other text unchanged. Those refusals are parse refusals from
 * SoapXmlDocument and transport limits carried in faults; texts from the server or from Qt, and
 * the empty string, pass through as they are. Each refusal row pairs an English text with the
 * Chinese fragments the box must hold. The check runs forBox under a temporary message handler, so
 * it can find the English original in the log. A last check goes through NetErrorBox::faultText to
 * see how the Chinese wording ends a fault box.
 */
#include "NetErrorBox.h"
#include "ReplyNotice.h"
#include "SoapXmlDocument.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// Lines caught while one forBox call runs; cleared before each row, so the check can demand
// exactly one logged line per conversion.
QStringList logged;

// Message handler installed only around the conversion; it keeps each message's text and ignores
// its type and context.
void keepLine(QtMsgType, const QMessageLogContext &, const QString &text)
{
    logged << text;
}

// Words of the English the client gives: none may reach a box.
const QRegularExpression english(QStringLiteral("Parse error|declaration|nested|attributes|resultXml root|larger than|"
                                                "nothing for|longer than|compressed|not asked|Field '"));

} // namespace

// What a box of the Chinese interface says of a reply the trainer refused.
class TestReplyNotice : public QObject
{
    Q_OBJECT

private slots:
    void refusalsAreSaidInChinese_data();
    void refusalsAreSaidInChinese();
    void otherTextsStandAsTheyAre_data();
    void otherTextsStandAsTheyAre();
    void faultBoxSaysALimitInChinese();
};

// Rows built through SoapXmlDocument take the tip it really gives, so the converter is checked
// against the client's own wording rather than a copy of it.
void TestReplyNotice::refusalsAreSaidInChinese_data()
{
    QTest::addColumn<QString>("text");
    // What the Chinese text must hold: the reason, and the figures.
    QTest::addColumn<QStringList>("says");

    QTest::newRow("document type declaration")
        << SoapXmlDocument(QStringLiteral("<!DOCTYPE r [<!ENTITY e \"x\">]><resultXml/>")).tip
        << QStringList{QStringLiteral("文档类型声明"), QStringLiteral("第 1 行")};
    QTest::newRow("nested too deep")
        << SoapXmlDocument::parseErrorText(1, 2049, QStringLiteral("elements nested deeper than 256 levels"))
        << QStringList{QStringLiteral("嵌套超过 256 层"), QStringLiteral("第 1 行第 2049 列")};
    QTest::newRow("a flood of attributes")
        << SoapXmlDocument::parseErrorText(3, 9, QStringLiteral("more than 1024 attributes on one element"))
        << QStringList{QStringLiteral("属性超过 1024 个")};
    QTest::newRow("a flood of namespace declarations")
        << SoapXmlDocument::parseErrorText(3, 9, QStringLiteral("more than 1024 namespace declarations in scope"))
        << QStringList{QStringLiteral("命名空间声明超过 1024 个")};
    QTest::newRow("a long comment")
        << SoapXmlDocument::parseErrorText(1, 40, QStringLiteral("a comment longer than 4096 characters"))
        << QStringList{QStringLiteral("超过 4096 个字符的注释")};
    QTest::newRow("a long processing instruction")
        << SoapXmlDocument::parseErrorText(1, 40, QStringLiteral("a processing instruction longer than 4096 characters"))
        << QStringList{QStringLiteral("超过 4096 个字符的处理指令")};
    // Only the mismatch itself is required; the encoding names are not among the fragments.
    QTest::newRow("a declared encoding not its own")
        << SoapXmlDocument::parseErrorText(
               1, 30, QStringLiteral("the declared encoding UTF-16LE is not the encoding of the document's bytes (UTF-8)"))
        << QStringList{QStringLiteral("编码与其实际编码不符")};
    // An unclosed tip fails to parse, while "<ResultXml/>" parses but differs from resultXml in
    // case, so it is refused as not a result document.
    QTest::newRow("no XML") << SoapXmlDocument(QStringLiteral("<resultXml><tip>")).tip
                            << QStringList{QStringLiteral("不是格式正确的 XML 文档")};
    QTest::newRow("another root") << SoapXmlDocument(QStringLiteral("<ResultXml/>")).tip
                                  << QStringList{QStringLiteral("不是训练结果文档")};
    // With the "Network transport error (N): " prefix, the number must survive in the Chinese
    // prefix and the encoding name must be carried over.
    QTest::newRow("compressed, in a fault")
        << QStringLiteral("Network transport error (299): the server sent its reply compressed (Content-Encoding: gzip),"
                          " which was not asked for")
        << QStringList{QStringLiteral("网络传输错误（299）"), QStringLiteral("压缩"), QStringLiteral("gzip")};
    QTest::newRow("too large, in a fault")
        << QStringLiteral("Network transport error (299): the reply is larger than 64 MB")
        << QStringList{QStringLiteral("超过 64 MB")};
    QTest::newRow("too long, in a fault") << QStringLiteral("Network transport error (4): the reply took longer than 1.5 s")
                                          << QStringList{QStringLiteral("用时超过 1.5 秒")};
    QTest::newRow("silent, in a fault") << QStringLiteral("Network transport error (4): the server sent nothing for 60 s")
                                        << QStringList{QStringLiteral("60 秒没有发来任何数据")};
    QTest::newRow("headers trickling, in a fault")
        << QStringLiteral("Network transport error (4): the server's headers did not arrive whole within 60 s")
        << QStringList{QStringLiteral("回复头 60 秒内没有完整送达")};
    // The same refusal without the transport prefix must still be recognised; here with br.
    QTest::newRow("compressed, alone")
        << QStringLiteral("the server sent its reply compressed (Content-Encoding: br), which was not asked for")
        << QStringList{QStringLiteral("压缩"), QStringLiteral("br")};
}

// Three conditions: no English word from the pattern survives, each expected fragment is present,
// and the log holds exactly one line ending with the original.
void TestReplyNotice::refusalsAreSaidInChinese()
{
    QFETCH(QString, text);
    QFETCH(QStringList, says);

    logged.clear();
    // The handler is swapped back before any QVERIFY2, so the test's own failure output is not
    // swallowed into the list.
    const QtMessageHandler previous = qInstallMessageHandler(keepLine);
    const QString box = ReplyNotice::forBox(text);
    qInstallMessageHandler(previous);
    QVERIFY2(!english.match(box).hasMatch(), qPrintable(box));
    for (const QString &part : says)
        QVERIFY2(box.contains(part), qPrintable(box));
    // The English detail is kept in the log, word for word.
    QVERIFY2(logged.size() == 1 && logged.first().endsWith(text), qPrintable(logged.join(QLatin1Char('\n'))));
}

// A server tip, a SOAP fault string, Qt's own error text, "Invalid return value" and a null string
// must all come back identical.
void TestReplyNotice::otherTextsStandAsTheyAre_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("the server's tip") << QStringLiteral("帐号或密码错误！");
    QTest::newRow("a fault string") << QStringLiteral("Server was unable to process request.");
    // This text has the same prefix as the refusal rows but carries Qt's own reason, so the prefix
    // alone must not trigger a conversion.
    QTest::newRow("Qt's description of a failed connection")
        << QStringLiteral("Network transport error (1): Connection refused");
    QTest::newRow("no reply") << QStringLiteral("Invalid return value");
    QTest::newRow("empty") << QString();
}

void TestReplyNotice::otherTextsStandAsTheyAre()
{
    QFETCH(QString, text);
    QCOMPARE(ReplyNotice::forBox(text), text);
}

// The Chinese conversion appears at the end of the fault box inside full-width brackets; a server
// fault appears in the same brackets unchanged.
void TestReplyNotice::faultBoxSaysALimitInChinese()
{
    const QString box = NetErrorBox::faultText(
        QStringLiteral("Network transport error (299): the server sent its reply compressed (Content-Encoding: gzip),"
                       " which was not asked for"));
    QVERIFY2(box.endsWith(QStringLiteral("（网络传输错误（299）：服务器发来了压缩过的回复（gzip），本软件并未要求压缩，"
                                         "不予读取）")),
             qPrintable(box));
    // A fault of the server or of Qt is still shown as it came.
    QVERIFY(NetErrorBox::faultText(QStringLiteral("Server was unable to process request."))
                .endsWith(QStringLiteral("（Server was unable to process request.）")));
}

QTEST_MAIN(TestReplyNotice)
#include "tst_replynotice.moc"
