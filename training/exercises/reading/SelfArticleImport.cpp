/*
 * Turns an imported file's path into an article title and its bytes into text.
 */
#include "SelfArticleImport.h"

#include <QTextCodec>

namespace SelfArticleImport {

QString titleOf(const QString &path)
{
    // With no "/", lastIndexOf gives -1, so the whole path is taken as the name.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString decode(const QByteArray &bytes)
{
    QString text;
    // This returns a codec only when a byte-order mark is found.
    if (QTextCodec *byMark = QTextCodec::codecForUtfText(bytes, nullptr)) {
        text = byMark->toUnicode(bytes);
    } else {
        QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
        QTextCodec::ConverterState state;
        text = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
        // Any invalid or truncated UTF-8 sequence sends the whole text to GB18030.
        if (state.invalidChars > 0 || state.remainingChars > 0)
            text = QTextCodec::codecForName("GB18030")->toUnicode(bytes);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace SelfArticleImport
