// musicgen OUTDIR
// Writes the five default background-music files of the trainer into
// OUTDIR. Each is a short, soft tune (16-bit mono PCM WAV at 22050 Hz)
// under the name the default music list expects. The names keep their
// ".wma" extension; GStreamer recognises the content by its RIFF header.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int sampleRate = 22050;
constexpr double pi = 3.14159265358979323846;

// A note: MIDI key (0 = rest) and length in beats.
struct Note
{
    int key;
    double beats;
};

// A voice adds its notes into the sample buffer: a soft, piano-like tone of a
// few harmonics with a quick attack and an exponential decay.
void addVoice(std::vector<double> &buffer, const std::vector<Note> &notes, double beatSeconds, double gain,
              double decay)
{
    double start = 0.0;
    for (const Note &note : notes) {
        const double seconds = note.beats * beatSeconds;
        if (note.key > 0) {
            const double frequency = 440.0 * std::pow(2.0, (note.key - 69) / 12.0);
            const size_t first = size_t(start * sampleRate);
            // Let each note ring a little past its length.
            const size_t count = size_t((seconds + 0.35) * sampleRate);
            for (size_t i = 0; i < count && first + i < buffer.size(); ++i) {
                const double t = double(i) / sampleRate;
                const double attack = std::min(1.0, t / 0.012);
                const double release = t > seconds ? std::exp(-(t - seconds) * 14.0) : 1.0;
                const double envelope = attack * std::exp(-t * decay) * release;
                const double phase = 2.0 * pi * frequency * t;
                const double tone = std::sin(phase) + 0.35 * std::sin(2.0 * phase) + 0.12 * std::sin(3.0 * phase);
                buffer[first + i] += gain * envelope * tone;
            }
        }
        start += seconds;
    }
}

double lengthOf(const std::vector<Note> &notes, double beatSeconds)
{
    double beats = 0.0;
    for (const Note &note : notes)
        beats += note.beats;
    return beats * beatSeconds;
}

struct Tune
{
    const char *fileName;
    double beatSeconds;
    double decay;
    std::vector<Note> melody;
    std::vector<Note> bass;
};

bool writeWav(const std::string &path, const std::vector<double> &samples)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    auto put32 = [file](uint32_t v) {
        const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, file);
    };
    auto put16 = [file](uint16_t v) {
        const unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, file);
    };
    std::fwrite("RIFF", 1, 4, file);
    put32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, file);
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(sampleRate);
    put32(sampleRate * 2);
    put16(2);
    put16(16);
    std::fwrite("data", 1, 4, file);
    put32(dataBytes);
    for (double s : samples) {
        const double clipped = std::max(-1.0, std::min(1.0, s));
        put16(uint16_t(int16_t(std::lround(clipped * 32000.0))));
    }
    return std::fclose(file) == 0;
}

std::vector<double> render(const Tune &tune)
{
    const double seconds = std::max(lengthOf(tune.melody, tune.beatSeconds), lengthOf(tune.bass, tune.beatSeconds)) + 1.0;
    std::vector<double> buffer(size_t(seconds * sampleRate), 0.0);
    addVoice(buffer, tune.melody, tune.beatSeconds, 0.30, tune.decay);
    addVoice(buffer, tune.bass, tune.beatSeconds, 0.18, tune.decay);
    // Fade out over the last second so the loop point does not click.
    const size_t fade = size_t(sampleRate);
    for (size_t i = 0; i < fade && i < buffer.size(); ++i)
        buffer[buffer.size() - 1 - i] *= double(i) / fade;
    return buffer;
}

// MIDI keys used below.
enum : int {
    R = 0,
    C3 = 48, D3 = 50, E3 = 52, F3 = 53, G3 = 55, A3 = 57, B3 = 59,
    C4 = 60, D4 = 62, E4 = 64, F4 = 65, Fs4 = 66, G4 = 67, A4 = 69, B4 = 71,
    C5 = 72, D5 = 74, E5 = 76, F5 = 77, Fs5 = 78, G5 = 79, A5 = 81
};

std::vector<Tune> tunes()
{
    return {
        // Slow, calm arpeggios over a held bass, for relaxing before training.
        {"a脑波音乐.wma", 0.5, 0.9,
         {{C4, 1}, {E4, 1}, {G4, 1}, {C5, 1}, {A3, 1}, {C4, 1}, {E4, 1}, {A4, 1},
          {F3, 1}, {A3, 1}, {C4, 1}, {F4, 1}, {G3, 1}, {B3, 1}, {D4, 1}, {G4, 1},
          {C4, 1}, {E4, 1}, {G4, 1}, {C5, 3}},
         {{C3, 4}, {A3 - 12, 4}, {F3 - 12, 4}, {G3 - 12, 4}, {C3, 4}}},
        // A gentle concerto-like line in D major.
        {"爱的协奏曲（巴赫）.wma", 0.32, 1.4,
         {{D5, 1}, {A4, 1}, {Fs4, 1}, {A4, 1}, {D5, 1}, {E5, 1}, {Fs5, 2},
          {E5, 1}, {D5, 1}, {C5 + 1, 1}, {D5, 1}, {E5, 2}, {A4, 2},
          {B4, 1}, {C5 + 1, 1}, {D5, 1}, {E5, 1}, {Fs5, 1}, {E5, 1}, {D5, 2},
          {C5 + 1, 1}, {B4, 1}, {A4, 2}, {D5, 4}},
         {{D3, 4}, {A3 - 12, 4}, {D3, 4}, {A3 - 12, 4}, {G3 - 12, 4}, {A3 - 12, 4}, {D3, 4}, {D3, 4}}},
        // A dreamy, slow melody in F major.
        {"梦幻曲舒曼.wma", 0.55, 0.8,
         {{C4, 1}, {F4, 3}, {E4, 0.5}, {F4, 0.5}, {A4, 1}, {C5, 1}, {F5, 2},
          {E5, 1}, {D5, 0.5}, {C5, 0.5}, {A4, 1}, {C5, 1}, {F4, 2}, {G4, 1}, {A4, 1}, {F4, 4}},
         {{F3 - 12, 4}, {F3 - 12, 4}, {C3, 4}, {F3 - 12, 4}, {F3 - 12, 4}}},
        // A light piano miniature in C major.
        {"史上最优美钢琴小品2.wma", 0.3, 1.6,
         {{E5, 1}, {D5, 1}, {C5, 1}, {D5, 1}, {E5, 1}, {E5, 1}, {E5, 2},
          {D5, 1}, {D5, 1}, {D5, 2}, {E5, 1}, {G5, 1}, {G5, 2},
          {E5, 1}, {D5, 1}, {C5, 1}, {D5, 1}, {E5, 1}, {E5, 1}, {E5, 1}, {E5, 1},
          {D5, 1}, {D5, 1}, {E5, 1}, {D5, 1}, {C5, 4}},
         {{C3, 4}, {G3 - 12, 4}, {G3 - 12, 4}, {C3, 4}, {C3, 4}, {C3, 4}, {G3 - 12, 4}, {C3, 4}}},
        // The opening of the minuet in G major.
        {"世界名曲-巴赫 - g大调小步舞曲7.wma", 0.34, 1.5,
         {{D5, 1}, {G4, 0.5}, {A4, 0.5}, {B4, 0.5}, {C5, 0.5}, {D5, 1}, {G4, 1}, {G4, 1},
          {E5, 1}, {C5, 0.5}, {D5, 0.5}, {E5, 0.5}, {Fs5, 0.5}, {G5, 1}, {G4, 1}, {G4, 1},
          {C5, 1}, {D5, 0.5}, {C5, 0.5}, {B4, 0.5}, {A4, 0.5}, {B4, 1}, {C5, 0.5}, {B4, 0.5},
          {A4, 0.5}, {G4, 0.5}, {Fs4, 1}, {G4, 0.5}, {A4, 0.5}, {B4, 0.5}, {G4, 0.5}, {A4, 3}},
         {{G3, 3}, {B3, 3}, {C4, 3}, {B3, 3}, {A3, 3}, {G3, 3}, {D4, 3}, {D3, 3}}},
    };
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: musicgen OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "musicgen: cannot create %s: %s\n", dir.c_str(), std::strerror(errno));
        return 1;
    }
    for (const Tune &tune : tunes()) {
        const std::string path = dir + "/" + tune.fileName;
        if (!writeWav(path, render(tune))) {
            std::fprintf(stderr, "musicgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
