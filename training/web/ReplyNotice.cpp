/*
 * Turns the English reasons the client gives for a refused reply into the Chinese text a message
 * box shows. forBox tries a parse error, the wrong-root message, a transport error whose detail is
 * a breach of the call's limits, then a bare breach, in that order. parseReason and breach pick
 * the Chinese wording, carrying over any limit or number the English holds. said logs the English
 * and returns the Chinese. Text matched by none of these comes back unchanged and unlogged.
 */
#include "ReplyNotice.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

// Why the reply was not read, for each reason the parse error may carry.
QString parseReason(const QString &message)
{
    static const QRegularExpression number(QStringLiteral("(\\d+)"));
    // The first run of digits anywhere in the message, or empty when it has none, which leaves %1
    // blank in the wordings that use it.
    const QString limit = number.match(message).captured(1);
    if (message.startsWith(QLatin1String("document type declaration")))
        return QStringLiteral("回复中含有文档类型声明（DTD），为安全起见不予读取");
    if (message.startsWith(QLatin1String("elements nested deeper than")))
        return QStringLiteral("回复的元素嵌套超过 %1 层，为安全起见不予读取").arg(limit);
    if (message.contains(QLatin1String("namespace declarations")))
        return QStringLiteral("回复中同时有效的命名空间声明超过 %1 个，为安全起见不予读取").arg(limit);
    if (message.startsWith(QLatin1String("a comment longer than")))
        return QStringLiteral("回复中有超过 %1 个字符的注释，为安全起见不予读取").arg(limit);
    if (message.startsWith(QLatin1String("a processing instruction longer than")))
        return QStringLiteral("回复中有超过 %1 个字符的处理指令，为安全起见不予读取").arg(limit);
    if (message.startsWith(QLatin1String("the declared encoding")))
        return QStringLiteral("回复声明的编码与其实际编码不符，为安全起见不予读取");
    if (message.contains(QLatin1String("attributes on one element")))
        return QStringLiteral("回复中一个元素的属性超过 %1 个，为安全起见不予读取").arg(limit);
    // Any other parse message gets this wording; its English words reach only the log, through
    // said.
    return QStringLiteral("回复不是格式正确的 XML 文档，无法读取");
}

// A limit of the call, as ReplyGuard words it; empty for any other text.
QString breach(const QString &text)
{
    // Anchored at both ends: text before or after the wording makes it no breach. The number goes
    // over as written, so "1.5" stays "1.5".
    static const QRegularExpression larger(QStringLiteral("^the reply is larger than ([\\d.]+) MB$"));
    static const QRegularExpression silent(QStringLiteral("^the server sent nothing for ([\\d.]+) s$"));
    static const QRegularExpression headers(
        QStringLiteral("^the server's headers did not arrive whole within ([\\d.]+) s$"));
    static const QRegularExpression longer(QStringLiteral("^the reply took longer than ([\\d.]+) s$"));
    static const QRegularExpression compressed(
        QStringLiteral("^the server sent its reply compressed \\(Content-Encoding: (.*)\\), which was not asked for$"));
    QRegularExpressionMatch match = larger.match(text);
    if (match.hasMatch())
        return QStringLiteral("服务器的回复超过 %1 MB，已停止接收").arg(match.captured(1));
    match = silent.match(text);
    if (match.hasMatch())
        return QStringLiteral("服务器 %1 秒没有发来任何数据，已停止等待").arg(match.captured(1));
    match = headers.match(text);
    if (match.hasMatch())
        return QStringLiteral("服务器的回复头 %1 秒内没有完整送达，已停止等待").arg(match.captured(1));
    match = longer.match(text);
    if (match.hasMatch())
        return QStringLiteral("服务器的回复用时超过 %1 秒，已停止接收").arg(match.captured(1));
    match = compressed.match(text);
    if (match.hasMatch())
        return QStringLiteral("服务器发来了压缩过的回复（%1），本软件并未要求压缩，不予读取").arg(match.captured(1));
    // Empty is the "no breach" answer both callers in forBox test for.
    return QString();
}

QString said(const QString &english, const QString &chinese)
{
    // noquote() logs the text without quotes or escapes.
    qInfo().noquote() << "reply refused:" << english;
    return chinese;
}

} // namespace

QString ReplyNotice::forBox(const QString &text)
{
    // Dot matches line ends too, so a detail running over several lines is still captured whole to
    // the end.
    static const QRegularExpression parseError(
        QStringLiteral("^Parse error at line (\\d+), column (\\d+): (.*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression transport(QStringLiteral("^Network transport error \\((\\d+)\\): (.*)$"),
                                              QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatch match = parseError.match(text);
    if (match.hasMatch())
        return said(text, QStringLiteral("服务器的%1（第 %2 行第 %3 列）。")
                              .arg(parseReason(match.captured(3)), match.captured(1), match.captured(2)));
    if (text == QLatin1String("Not a 'resultXml' root element"))
        return said(text, QStringLiteral("服务器的回复不是训练结果文档（其根元素不是 resultXml），无法读取。"));
    match = transport.match(text);
    if (match.hasMatch()) {
        const QString reason = breach(match.captured(2));
        if (!reason.isEmpty())
            return said(text, QStringLiteral("网络传输错误（%1）：%2").arg(match.captured(1), reason));
        // A transport error with any other detail is returned as it stands and not logged.
        return text;
    }
    // A breach may also come without the transport wrapper.
    const QString reason = breach(text);
    if (!reason.isEmpty())
        return said(text, reason);
    return text;
}
