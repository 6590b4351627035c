/*
 * Turns the bytes of a WAV file into interleaved 16-bit samples. The chunk walk in DecodeWav only
 * records the format fields and where the sound data lies; decoding starts after the walk, so the
 * two chunks may come in either order. Each sample passes through Sample as a float in [-1, 1] and
 * back through ToS16, which gives all input formats one path. ReadWavFile loads the file whole and
 * hands it to the same decoder.
 */
#include "platform/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/FileBytes.h"

namespace ts {

namespace {
// The top byte is widened to unsigned before its shift, because a value of 128 or more moved up 24
// places does not fit in an int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// One sample as a value in [-1, 1].
float Sample(const uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        uint32_t u = Le32(p);
        float f;
        std::memcpy(&f, &u, 4);
        // A NaN would pass through clamp and has no defined integer for ToS16 to round to, so it
        // becomes silence.
        return std::isfinite(f) ? std::clamp(f, -1.f, 1.f) : 0.f;
    }
    switch (bits) {
        case 8: return (static_cast<float>(p[0]) - 128.f) / 128.f;
        case 16: return static_cast<float>(static_cast<int16_t>(Le16(p))) / 32768.f;
        case 24: {
            // The three bytes fill the top of a 32-bit word, and the shift back down copies the
            // sign: FF FF FF becomes FFFFFF00, then -1.
            int32_t v = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24)) >> 8;
            return static_cast<float>(v) / 8388608.f;
        }
        default: return static_cast<float>(static_cast<int32_t>(Le32(p))) / 2147483648.f;
    }
}
int16_t ToS16(float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f)); }
}  // namespace

std::optional<PcmSound> DecodeWav(const std::vector<uint8_t>& b, std::string& error) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataLen = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint8_t* chunk = b.data() + pos;
        size_t len = Le32(chunk + 4);
        size_t body = pos + 8;
        // The loop condition keeps body within the file, so this subtraction cannot wrap.
        size_t avail = std::min(len, b.size() - body);  // a truncated last chunk keeps what is there
        if (std::memcmp(chunk, "fmt ", 4) == 0 && avail >= 16) {
            format = Le16(chunk + 8);
            channels = Le16(chunk + 10);
            rate = Le32(chunk + 12);
            bits = Le16(chunk + 22);
            if (format == 0xFFFE && avail >= 26) format = Le16(chunk + 32);  // the extensible form's sub-format
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = b.data() + body;
            dataLen = avail;
        }
        // Chunks are padded to an even length: one of 5 bytes is followed by a padding byte, so
        // the next starts 6 after body.
        pos = body + len + (len & 1);
        if (pos < body) break;  // overflow from a hostile length
    }
    const bool isFloat = format == 3 && bits == 32;
    if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !isFloat) {
        error = "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits";
        return std::nullopt;
    }
    if (channels < 1 || channels > 16 || rate < 1000 || rate > 384000) {
        error = "bad channel count or rate";
        return std::nullopt;
    }
    if (!data) {
        error = "no data chunk";
        return std::nullopt;
    }
    PcmSound out;
    out.channels = channels >= 2 ? 2 : 1;
    out.rate = static_cast<int>(rate);
    const size_t bytesPerSample = static_cast<size_t>(bits / 8);
    const size_t frameBytes = bytesPerSample * static_cast<size_t>(channels);
    // The division drops an incomplete last frame; the checks above keep frameBytes above zero.
    const size_t frames = dataLen / frameBytes;
    out.samples.reserve(frames * static_cast<size_t>(out.channels));
    for (size_t f = 0; f < frames; ++f) {
        const uint8_t* p = data + f * frameBytes;
        if (channels <= 2) {
            for (int c = 0; c < channels; ++c) out.samples.push_back(ToS16(Sample(p + c * bytesPerSample, bits, isFloat)));
        } else {
            // Even channels to the left, odd to the right.
            float l = 0, r = 0;
            for (int c = 0; c < channels; ++c) (c % 2 ? r : l) += Sample(p + c * bytesPerSample, bits, isFloat);
            const float half = static_cast<float>(channels) / 2.f;
            // Each side is divided by its own number of channels: with five, left sums 0, 2 and 4
            // and is divided by 3, right sums 1 and 3 and is divided by 2.
            out.samples.push_back(ToS16(l / std::ceil(half)));
            out.samples.push_back(ToS16(r / std::floor(half)));
        }
    }
    if (out.samples.empty()) {
        error = "no sound in the data chunk";
        return std::nullopt;
    }
    return out;
}

std::optional<PcmSound> ReadWavFile(const std::string& path, std::string& error) {
    const std::optional<std::string> file = ReadFileBytes(path);
    if (!file) {
        error = "cannot be opened";
        return std::nullopt;
    }
    return DecodeWav(std::vector<uint8_t>(file->begin(), file->end()), error);
}

}  // namespace ts
