#pragma once
// Reads WAV sound files into 16-bit PCM, for any backend's sound output: integer PCM of 8, 16, 24
// or 32 bits and 32-bit float, mono or more channels (more than two are mixed down to stereo).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ts {

struct PcmSound {
    int channels = 1;          // 1 or 2
    int rate = 44100;          // frames a second
    std::vector<int16_t> samples;  // interleaved
};

// The sound in `bytes`; nullopt with `error` set when it is not a WAV file this reader knows.
[[nodiscard]] std::optional<PcmSound> DecodeWav(const std::vector<uint8_t>& bytes, std::string& error);
// The same for a file.
[[nodiscard]] std::optional<PcmSound> ReadWavFile(const std::string& path, std::string& error);

}  // namespace ts
