// Prepares material for the trainer:
//   scramble encode|decode|encodekey|decodekey TEXT   result on stdout, no line break
//   scramble xor IN OUT                              scrambles (or unscrambles) a file
//   scramble encodefile IN OUT                       a UTF-8 text file encoded whole
// The key and byte come from "config.ini" in the working directory when it
// has them.
#include "ProgramConfig.h"
#include "TextScrambler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: scramble encode|decode|encodekey|decodekey TEXT\n"
                         "       scramble xor IN OUT\n"
                         "       scramble encodefile IN OUT\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return usage();

    if (QFile::exists(QDir::current().filePath(QString::fromLatin1(ProgramConfig::fileName))))
        ProgramConfig::load(QDir::currentPath());
    TextScrambler::setDefaults(ProgramConfig::scramblerKey(), ProgramConfig::scramblerByte());
    const TextScrambler scrambler;

    const QString &command = args.at(1);
    if (command == QLatin1String("xor") || command == QLatin1String("encodefile")) {
        if (args.size() != 4)
            return usage();
        QFile in(args.at(2));
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "scramble: cannot read %s\n", qPrintable(args.at(2)));
            return 1;
        }
        const QByteArray bytes = in.readAll();
        const QByteArray result = command == QLatin1String("xor")
                                      ? scrambler.xorBytes(bytes)
                                      : scrambler.encode(QString::fromUtf8(bytes)).toUtf8();
        // The new file is renamed over the target: a device or a pipe
        // named as OUT would be replaced by a regular file.
        const QFileInfo target(args.at(3));
        if (target.exists() && !target.isFile()) {
            std::fprintf(stderr, "scramble: %s exists and is not a regular file\n", qPrintable(args.at(3)));
            return 1;
        }
        QSaveFile out(args.at(3));
        if (!out.open(QIODevice::WriteOnly) || out.write(result) < 0 || !out.commit()) {
            std::fprintf(stderr, "scramble: cannot write %s\n", qPrintable(args.at(3)));
            return 1;
        }
        return 0;
    }
    if (args.size() != 3)
        return usage();

    QString result;
    if (command == QLatin1String("encode"))
        result = scrambler.encode(args.at(2));
    else if (command == QLatin1String("decode"))
        result = scrambler.decode(args.at(2));
    else if (command == QLatin1String("encodekey"))
        result = scrambler.encodeWithKey(args.at(2));
    else if (command == QLatin1String("decodekey"))
        result = scrambler.decodeWithKey(args.at(2));
    else
        return usage();
    const QByteArray bytes = result.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    return 0;
}
