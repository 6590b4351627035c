// Sound effects and the music loop, synthesised: 16-bit PCM mono at 44.1 kHz.
// Effects fade in and out (no clicks) and are levelled to one loudness; the music loop
// wraps its note tails around its end so it repeats without a seam.
#include "Art.h"

#include <cstdio>
#include <filesystem>
#include <numbers>

namespace art {
namespace {

constexpr int kRate = 44100;
constexpr float kPi = std::numbers::pi_v<float>;
using Buf = std::vector<float>;

// A linear congruential generator that relies on uint32_t wrapping. Each sound starts its own with
// a fixed seed, so repeated runs give the same noise and the same melody.
struct Rng {
    uint32_t s;
    float next() { // -1..1
        s = s * 1664525u + 1013904223u;
        // The shift keeps the upper 24 bits, which a float holds exactly: 0 gives -1, 8388608
        // gives 0, and the largest value, 16777215, gives just under 1.
        return (s >> 8) / float(1 << 23) - 1.0f;
    }
};

// Loudness = RMS of the loudest 50 ms window; scaled to `target`, peaks kept below 0.9.
void level(Buf& b, float target) {
    int win = kRate / 20;
    double best = 0, acc = 0;
    for (size_t i = 0; i < b.size(); i++) {
        acc += b[i] * b[i];
        // Drops the sample that has just left the 2205-sample window, so the sum is updated and
        // not rebuilt at each step. Before the window is full the sum is still divided by the
        // whole length, so a very short sound counts as quieter.
        if (i >= size_t(win)) acc -= b[i - win] * b[i - win];
        best = std::max(best, acc / win);
    }
    float rms = float(std::sqrt(std::max(best, 1e-12)));
    float g = target / rms, peak = 0;
    for (float v : b) peak = std::max(peak, std::abs(v));
    // The peak limit wins over the loudness: with a target of 0.22 and an RMS of 0.11 the gain
    // would be 2, but a peak of 0.6 caps it at 1.5.
    g = std::min(g, 0.9f / peak);
    for (float& v : b) v *= g;
}

// Both ramps are half cosines that start at zero, the second one counted back from the last
// sample. A 0.001 s fade takes 44 samples; the size checks stop a fade that is longer than the
// buffer.
void fades(Buf& b, float inS, float outS) {
    int ni = int(inS * kRate), no = int(outS * kRate);
    for (int i = 0; i < ni && i < int(b.size()); i++) b[i] *= 0.5f - 0.5f * std::cos(kPi * i / ni);
    for (int i = 0; i < no && i < int(b.size()); i++) b[b.size() - 1 - i] *= 0.5f - 0.5f * std::cos(kPi * i / no);
}

std::vector<uint8_t> wavBytes(const Buf& b) {
    std::vector<uint8_t> out;
    out.reserve(44 + b.size() * 2);
    auto put = [&](const char* s, size_t n) { out.insert(out.end(), s, s + n); };
    auto u32 = [&](uint32_t v) { for (int k = 0; k < 4; k++) out.push_back(uint8_t(v >> (8 * k))); };
    auto u16 = [&](uint16_t v) { for (int k = 0; k < 2; k++) out.push_back(uint8_t(v >> (8 * k))); };
    uint32_t data = uint32_t(b.size() * 2);
    put("RIFF", 4);
    u32(36 + data);
    put("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    put("data", 4);
    u32(data);
    Rng r{77};
    for (float v : b) {
        float d = (r.next() + r.next()) * 0.5f / 32768.0f; // TPDF dither
        // Clamping comes after the dither, so a sample near full scale cannot leave the 16-bit
        // range: the result lies within -32767..32767.
        int s = int(std::lround(std::clamp(v + d, -1.0f, 1.0f) * 32767));
        u16(uint16_t(int16_t(s)));
    }
    return out;
}

bool writeWav(const std::string& path, const Buf& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::vector<uint8_t> bytes = wavBytes(b);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only at the close, so a failed close counts as a failed
    // write.
    ok &= std::fclose(f) == 0;
    return ok;
}

Buf touch() {
    Buf b(int(0.08f * kRate));
    Rng r{1};
    float lp = 0;
    for (size_t i = 0; i < b.size(); i++) {
        float t = float(i) / kRate;
        float env = std::exp(-t / 0.014f);
        lp += 0.25f * (r.next() - lp);
        b[i] = env * (0.8f * std::sin(2 * kPi * 1250 * t) + 0.25f * std::sin(2 * kPi * 2500 * t + 0.3f)) +
               std::exp(-t / 0.003f) * 0.4f * lp;
    }
    fades(b, 0.001f, 0.01f);
    return b;
}

Buf shuh() {
    Buf b(int(0.42f * kRate));
    Rng r{2};
    float low = 0, band = 0;
    for (size_t i = 0; i < b.size(); i++) {
        float t = float(i) / kRate, u = t / 0.42f;
        float fc = 500 + 2600 * std::sin(kPi * std::min(1.0f, u * 1.1f)); // sweep up and back
        // State-variable band-pass: the high part is computed from the previous low and band
        // values, then band and low are updated in that order. A smaller q damps less and makes
        // the noise more tonal.
        float f = 2 * std::sin(kPi * fc / kRate), q = 0.7f;
        float hp = r.next() - low - q * band;
        band += f * hp;
        low += f * band;
        float env = std::pow(std::sin(kPi * std::min(1.0f, u)), 1.6f);
        b[i] = band * env;
    }
    fades(b, 0.005f, 0.03f);
    return b;
}

Buf move() {
    Buf b(int(0.32f * kRate));
    Rng r{3};
    double ph = 0, ph2 = 0;
    float lp = 0;
    for (size_t i = 0; i < b.size(); i++) {
        float t = float(i) / kRate;
        float f = 520 + 260 * (1 - std::exp(-t / 0.06f)); // a gentle rising "whoop"
        // The phase is summed step by step because the pitch moves; computing sin(2*pi*f*t) from
        // the current f would sound a different pitch from f while f is changing.
        ph += 2 * kPi * f / kRate;
        ph2 += 2 * kPi * f * 2.0f / kRate;
        float env = (1 - std::exp(-t / 0.008f)) * std::exp(-t / 0.09f);
        lp += 0.08f * (r.next() - lp);
        b[i] = env * (0.75f * float(std::sin(ph)) + 0.18f * float(std::sin(ph2))) + 0.5f * env * lp;
    }
    fades(b, 0.002f, 0.03f);
    return b;
}

Buf action() {
    // A pair landing in the tray: two soft wooden clacks.
    Buf b(int(0.26f * kRate));
    Rng r{4};
    auto clack = [&](float at, float gain) {
        float lp = 0;
        for (size_t i = size_t(at * kRate); i < b.size(); i++) {
            float t = float(i) / kRate - at;
            lp += 0.3f * (r.next() - lp);
            b[i] += gain * (0.6f * std::exp(-t / 0.018f) * std::sin(2 * kPi * 1650 * t) +
                            0.45f * std::exp(-t / 0.035f) * std::sin(2 * kPi * 880 * t) +
                            0.5f * std::exp(-t / 0.05f) * std::sin(2 * kPi * 150 * t) + 0.5f * std::exp(-t / 0.004f) * lp);
        }
    };
    clack(0.0f, 1.0f);
    clack(0.055f, 0.7f);
    fades(b, 0.001f, 0.04f);
    return b;
}

float midiHz(int m) { return 440.0f * std::pow(2.0f, (m - 69) / 12.0f); }

Buf music() {
    // 8 bars of 3 s (80 bpm), chords Cmaj9 Am7 Fmaj7 G6 twice, a soft pluck melody on
    // the pentatonic scale and a sine bass. Every note is added with its index wrapped.
    const float bar = 3.0f;
    const int bars = 8;
    const size_t N = size_t(bar * bars * kRate);
    Buf b(N, 0.0f);
    auto add = [&](float start, float dur, const std::function<float(float)>& voice) {
        size_t s0 = size_t(start * kRate), n = size_t(dur * kRate);
        for (size_t i = 0; i < n; i++) b[(s0 + i) % N] += voice(float(i) / kRate);
    };
    const std::vector<std::vector<int>> chords = {{48, 55, 59, 62, 64}, {45, 52, 55, 60, 64}, {41, 48, 52, 57, 60}, {43, 50, 55, 59, 64}};
    for (int i = 0; i < bars; i++) {
        const auto& ch = chords[i % 4];
        float st = i * bar - 0.6f;
        // The first chord would begin at -0.6 s; it moves to 23.4 s, since add converts the start
        // to an unsigned index. Its 4.6 s then run over the loop's end, and the last 4 s land at
        // the beginning.
        if (st < 0) st += bar * bars;
        float dur = bar + 1.6f;
        for (size_t k = 1; k < ch.size(); k++) {
            float f = midiHz(ch[k]);
            add(st, dur, [=](float t) {
                float env = smooth(0.0f, 1.1f, t) * smooth(dur, dur - 1.4f, t);
                float v = std::sin(2 * kPi * f * t) + 0.5f * std::sin(2 * kPi * f * 1.003f * t + 1.0f) + 0.12f * std::sin(4 * kPi * f * t);
                return 0.05f * env * v;
            });
        }
        float fb = midiHz(ch[0] - 12);
        add(i * bar, bar, [=](float t) {
            float env = smooth(0.0f, 0.05f, t) * std::exp(-t / 1.6f) * smooth(bar, bar - 0.3f, t);
            return 0.22f * env * (std::sin(2 * kPi * fb * t) + 0.2f * std::sin(4 * kPi * fb * t));
        });
    }
    // melody: pentatonic C D E G A over two octaves, a seeded pattern of eighths
    const int scale[] = {60, 62, 64, 67, 69, 72, 74, 76, 79};
    Rng r{2024};
    int idx = 4;
    const float eighth = bar / 8;
    for (int i = 0; i < bars * 8; i++) {
        float u = (r.next() + 1) * 0.5f;
        // The first eighth of a bar is sure to play, the other even ones at about 62% and the odd
        // ones at about 22%. Played notes draw a second random number for the step, so changing
        // these limits also changes the melody that follows.
        bool play = (i % 8 == 0) || (i % 2 == 0 ? u < 0.62f : u < 0.22f);
        if (i % 16 == 15) play = false; // breathe at phrase ends
        if (!play) continue;
        int step = int(std::lround(r.next() * 2.0f));
        idx = std::clamp(idx + step, 0, 8);
        float f = midiHz(scale[idx]);
        float gain = i % 8 == 0 ? 0.16f : 0.11f;
        add(i * eighth, 2.2f, [=](float t) {
            float env = smooth(0.0f, 0.006f, t) * std::exp(-t / 0.55f);
            return gain * env * (std::sin(2 * kPi * f * t) + 0.3f * std::exp(-t / 0.12f) * std::sin(4 * kPi * f * t) +
                                 0.1f * std::sin(6 * kPi * f * t));
        });
    }
    // a gentle low-pass, run twice around the loop so its state is continuous at the seam
    float lp = 0;
    for (int pass = 0; pass < 2; pass++)
        for (size_t i = 0; i < N; i++) {
            lp += 0.35f * (b[i] - lp);
            // The first pass only warms up the filter; writing its output too would filter the
            // loop twice.
            if (pass == 1) b[i] = lp;
        }
    level(b, 0.12f);
    return b;
}

} // namespace

bool writeSounds(const std::string& dirS) {
    namespace fs = std::filesystem;
    fs::path dir = dirS;
    // Throws when the directory cannot be created, while a failed write only makes the result
    // false and the remaining sounds are still written.
    fs::create_directories(dir);
    const float target = 0.22f; // effects' loudness (RMS of the loudest 50 ms)
    bool ok = true;
    auto save = [&](Buf b, const char* name, float lvl) {
        level(b, lvl);
        ok &= writeWav((dir / name).string(), b);
    };
    save(touch(), "touch.wav", target);
    save(shuh(), "shuh1.wav", target);
    save(move(), "move.wav", target);
    save(action(), "action1.wav", target);
    // Skips save because music() levels its own result, which also gives musicWav() the same
    // loudness.
    ok &= writeWav((dir / "music.wav").string(), music());
    return ok;
}

std::vector<uint8_t> musicWav() { return wavBytes(music()); }

} // namespace art
