// The entry point of a fuzz target in the normal build: it replays the
// target's seed corpus, and a few inputs made from it, through the same
// LLVMFuzzerTestOneInput that libFuzzer calls, so that the test suite
// builds and runs every target. A broken property aborts, as under
// libFuzzer.
//
//   fuzz_NAME FILE_OR_FOLDER...

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// Only the targets that set something up once define it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

void run(const QByteArray &input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        if (QFileInfo(path).isDir()) {
            const QDir folder(path);
            for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
                files.append(folder.filePath(name));
        } else {
            files.append(path);
        }
    }
    // A test that replays nothing would pass whatever the target does.
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: %s FILE_OR_FOLDER...: no seed files\n", argv[0]);
        return 2;
    }

    int inputs = 0;
    QList<QByteArray> seeds;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: cannot be read\n", qPrintable(path));
            return 2;
        }
        seeds.append(file.readAll());
        std::fprintf(stderr, "%s\n", qPrintable(path));
        run(seeds.last());
        ++inputs;
    }

    // What a fuzzer tries first: nothing, a lone zero byte, a reply cut
    // off, a seed twice over, and nesting far deeper than any reader allows.
    QList<QByteArray> made = {QByteArray(), QByteArray(1, '\0'), QByteArray("<a>").repeated(20000)};
    for (const QByteArray &seed : qAsConst(seeds)) {
        made.append(seed.left(seed.size() / 2));
        made.append(seed.left(seed.size() - 1));
        made.append(seed + seed);
    }
    for (const QByteArray &input : qAsConst(made)) {
        run(input);
        ++inputs;
    }
    std::fprintf(stderr, "%d inputs replayed\n", inputs);
    return 0;
}
