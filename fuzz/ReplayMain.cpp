// The entry point of a fuzz target in the normal build: it replays the
// target's seed corpus, and a few inputs made from it, through the same
// LLVMFuzzerTestOneInput that libFuzzer calls, so that the test suite
// builds and runs every target. A broken property aborts, as under
// libFuzzer.
//
//   fuzz_NAME FILE_OR_FOLDER...
//
// Peak memory and time of one input: /usr/bin/time -f '%M KB %e s'
// fuzz_NAME FILE, with FILE over 1 MB so that only the file is replayed
// beside the few fixed inputs.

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

// The largest seed that inputs are made from. A fuzzer's inputs and the
// corpus files are a few kilobytes; a larger file given by hand is a
// measurement (a result near the reply cap, say), which is replayed as it
// is: a copy twice its size would be past any reply the programs take, and
// would measure the copy.
const int largestMadeFrom = 1024 * 1024;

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
        const QByteArray seed = file.readAll();
        std::fprintf(stderr, "%s\n", qPrintable(path));
        run(seed);
        ++inputs;
        if (seed.size() <= largestMadeFrom)
            seeds.append(seed);
    }

    // What a fuzzer tries first: nothing, a lone zero byte, a reply cut
    // off, a seed twice over, and nesting far deeper than any reader allows.
    // Each is made as it is replayed, so that only one is held at a time.
    const QList<QByteArray> fixed = {QByteArray(), QByteArray(1, '\0'), QByteArray("<a>").repeated(20000)};
    for (const QByteArray &input : fixed) {
        run(input);
        ++inputs;
    }
    for (const QByteArray &seed : qAsConst(seeds)) {
        run(seed.left(seed.size() / 2));
        run(seed.left(seed.size() - 1));
        run(seed + seed);
        inputs += 3;
    }
    std::fprintf(stderr, "%d inputs replayed\n", inputs);
    return 0;
}
