// musicgen OUTDIR
// musicgen --calm FILE
// musicgen --effects OUTDIR
// The first form writes the five default background-music files of the
// trainer into OUTDIR. Each is a short, soft tune (16-bit mono PCM WAV at
// 22050 Hz) under the name the default music list expects. The names keep
// their ".wma" extension; GStreamer recognises the content by its RIFF
// header. The second form writes the calm-breathing program's background
// music: a minute of slow chords that loops without a seam. The third
// writes the exercises' short sounds: "ta", the prompt tick, "pai", the
// rhythm clap, and the answer sounds of the memory drills, "anwserOK" (a
// short rising chime) and "anwserError" (a short low buzz); WAV without an
// extension, as the resource aliases name them.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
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

// A soft pad: the chord's tones as plain sines that swell and ebb over the
// chord's length like a slow breath, so every chord starts and ends silent.
void addPad(std::vector<double> &buffer, const std::vector<int> &keys, double startSeconds, double seconds,
            double gain)
{
    const size_t first = size_t(startSeconds * sampleRate);
    const size_t count = size_t(seconds * sampleRate);
    for (int key : keys) {
        const double frequency = 440.0 * std::pow(2.0, (key - 69) / 12.0);
        for (size_t i = 0; i < count && first + i < buffer.size(); ++i) {
            const double t = double(i) / sampleRate;
            const double envelope = std::pow(std::sin(pi * t / seconds), 2.0);
            const double phase = 2.0 * pi * frequency * t;
            buffer[first + i] += gain * envelope * (std::sin(phase) + 0.2 * std::sin(2.0 * phase));
        }
    }
}

// Sixty seconds: ten chords of six slow beats, an arpeggio over a pad and a
// bass. Whatever rings past the end is folded onto the beginning, and the
// last chord leads back to the first, so the file loops without a seam.
std::vector<double> renderCalm()
{
    const double beatSeconds = 1.0;
    const int beatsPerChord = 6;
    const std::vector<std::vector<int>> chords = {
        {C3, E4, G4, B4}, {A3 - 12, C4, E4, A4}, {F3 - 12, A3, C4, E4}, {G3 - 12, B3, D4, G4},
        {E3, G3, B3, E4}, {A3 - 12, C4, E4, G4}, {D3, F3, A3, C4},       {G3 - 12, B3, D4, F4},
        {F3 - 12, A3, C4, F4}, {G3 - 12, B3, D4, G4},
    };
    const double loopSeconds = chords.size() * beatsPerChord * beatSeconds;
    const size_t loop = size_t(loopSeconds * sampleRate);
    std::vector<double> buffer(loop + size_t(6 * sampleRate), 0.0);
    std::vector<Note> arpeggio;
    std::vector<Note> bass;
    for (size_t c = 0; c < chords.size(); ++c) {
        const std::vector<int> &chord = chords[c];
        addPad(buffer, {chord[1], chord[2], chord[3]}, double(c) * beatsPerChord * beatSeconds,
               beatsPerChord * beatSeconds, 0.05);
        // Up and down through the chord, one note a beat.
        for (int key : {chord[1], chord[2], chord[3], chord[1] + 12, chord[3], chord[2]})
            arpeggio.push_back({key, 1.0});
        bass.push_back({chord[0], double(beatsPerChord)});
    }
    addVoice(buffer, arpeggio, beatSeconds, 0.16, 0.7);
    addVoice(buffer, bass, beatSeconds, 0.14, 0.25);
    for (size_t i = loop; i < buffer.size(); ++i)
        buffer[i - loop] += buffer[i];
    buffer.resize(loop);
    double peak = 0.0;
    for (double v : buffer)
        peak = std::max(peak, std::abs(v));
    if (peak > 0.0)
        for (double &v : buffer)
            v *= 0.7 / peak;
    return buffer;
}

// The prompt tick: a bright, dry wooden "ta", 60 ms.
std::vector<double> tick()
{
    std::vector<double> buffer(size_t(0.06 * sampleRate), 0.0);
    for (size_t i = 0; i < buffer.size(); ++i) {
        const double t = double(i) / sampleRate;
        const double envelope = std::min(1.0, t / 0.001) * std::exp(-t * 70.0);
        buffer[i] = 0.7 * envelope * (std::sin(2.0 * pi * 1760.0 * t) + 0.4 * std::sin(2.0 * pi * 2640.0 * t));
    }
    return buffer;
}

// The clap: a burst of band-limited noise with a very quick decay, 90 ms, so
// that it ends well before the fastest beat (130 ms) begins the next.
std::vector<double> clap()
{
    std::vector<double> buffer(size_t(0.09 * sampleRate), 0.0);
    uint32_t state = 0x2545F491u;
    double low = 0.0;
    double previous = 0.0;
    for (size_t i = 0; i < buffer.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double noise = double(state) / 4294967295.0 * 2.0 - 1.0;
        // A simple band: a low-pass, then the difference takes the lowest part off.
        low += 0.45 * (noise - low);
        const double band = low - previous;
        previous = low;
        const double t = double(i) / sampleRate;
        // Two quick strikes, as hands clap, then the ring-out.
        const double strike = t < 0.012 ? std::exp(-t * 400.0) + std::exp(-std::fabs(t - 0.008) * 600.0) : 0.0;
        const double envelope = std::min(1.0, t / 0.0005) * (0.6 * strike + std::exp(-t * 45.0));
        buffer[i] = 1.6 * envelope * band;
    }
    return buffer;
}

// A right answer: three bell-like notes going up (E5, G#5, B5), each
// ringing under the next, 0.45 s in all.
std::vector<double> chime()
{
    const double keys[] = {659.26, 830.61, 987.77};
    const double step = 0.09;
    std::vector<double> buffer(size_t(0.45 * sampleRate), 0.0);
    for (int k = 0; k < 3; ++k) {
        const size_t start = size_t(k * step * sampleRate);
        for (size_t i = start; i < buffer.size(); ++i) {
            const double t = double(i - start) / sampleRate;
            const double envelope = std::min(1.0, t / 0.004) * std::exp(-t * 9.0);
            const double f = keys[k];
            buffer[i] += 0.3 * envelope * (std::sin(2.0 * pi * f * t) + 0.25 * std::sin(2.0 * pi * 2.0 * f * t));
        }
    }
    // Fade the tail so the sound ends without a click.
    const size_t fade = size_t(0.05 * sampleRate);
    for (size_t i = 0; i < fade; ++i)
        buffer[buffer.size() - 1 - i] *= double(i) / fade;
    return buffer;
}

// A wrong answer: a low, slightly rough buzz (two square-ish tones a few
// hertz apart) of 0.35 s with soft edges.
std::vector<double> buzz()
{
    std::vector<double> buffer(size_t(0.35 * sampleRate), 0.0);
    for (size_t i = 0; i < buffer.size(); ++i) {
        const double t = double(i) / sampleRate;
        const double left = double(buffer.size() - i) / sampleRate;
        const double envelope = std::min(1.0, t / 0.01) * std::min(1.0, left / 0.04);
        double wave = 0.0;
        // The first odd harmonics of 110 and 116 Hz: a square wave without its harsh top.
        for (int h = 1; h <= 7; h += 2)
            wave += (std::sin(2.0 * pi * 110.0 * h * t) + std::sin(2.0 * pi * 116.0 * h * t)) / h;
        buffer[i] = 0.22 * envelope * wave;
    }
    return buffer;
}

bool makeDir(const std::string &dir)
{
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "musicgen: cannot create %s: %s\n", dir.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

int writeEffects(const std::string &dir)
{
    if (!makeDir(dir))
        return 1;
    const std::pair<const char *, std::vector<double>> effects[] = {
        {"ta", tick()}, {"pai", clap()}, {"anwserOK", chime()}, {"anwserError", buzz()}};
    for (const auto &effect : effects) {
        const std::string path = dir + "/" + effect.first;
        if (!writeWav(path, effect.second)) {
            std::fprintf(stderr, "musicgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--calm") == 0) {
        if (!writeWav(argv[2], renderCalm())) {
            std::fprintf(stderr, "musicgen: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--effects") == 0)
        return writeEffects(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: musicgen OUTDIR | musicgen --calm FILE | musicgen --effects OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    if (!makeDir(dir))
        return 1;
    for (const Tune &tune : tunes()) {
        const std::string path = dir + "/" + tune.fileName;
        if (!writeWav(path, render(tune))) {
            std::fprintf(stderr, "musicgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
