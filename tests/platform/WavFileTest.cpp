// WAV files into 16-bit PCM: the sample formats the reader takes, and files it must refuse or
// read only as far as they go.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/WavFile.h"

namespace ts::test {
namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void Tag(std::vector<uint8_t>& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

// A WAV file with one fmt chunk and a data chunk; `dataLen` may claim more than `data` holds.
std::vector<uint8_t> Wav(int format, int channels, int bits, const std::vector<uint8_t>& data, uint32_t rate = 22050,
                         std::optional<uint32_t> dataLen = std::nullopt) {
    std::vector<uint8_t> b;
    Tag(b, "RIFF");
    Put32(b, 0);  // readers do not need the RIFF size
    Tag(b, "WAVE");
    Tag(b, "LIST");  // a chunk the reader skips
    Put32(b, 3);
    b.insert(b.end(), {1, 2, 3, 0});  // odd length, padded
    Tag(b, "fmt ");
    Put32(b, 16);
    Put16(b, static_cast<uint32_t>(format));
    Put16(b, static_cast<uint32_t>(channels));
    Put32(b, rate);
    Put32(b, rate * static_cast<uint32_t>(channels * bits / 8));
    Put16(b, static_cast<uint32_t>(channels * bits / 8));
    Put16(b, static_cast<uint32_t>(bits));
    Tag(b, "data");
    Put32(b, dataLen.value_or(static_cast<uint32_t>(data.size())));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

std::vector<uint8_t> FloatBytes(std::initializer_list<float> fs) {
    std::vector<uint8_t> b;
    for (float f : fs) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        Put32(b, u);
    }
    return b;
}

TEST(WavFile, EachSampleFormatBecomesTheSame16BitSamples) {
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        int channels;
        std::vector<int16_t> samples;
    } cases[] = {
        {"8-bit mono", Wav(1, 1, 8, {128, 255, 0}), 1, {0, 32511, -32767}},
        {"16-bit stereo", Wav(1, 2, 16, {0x00, 0x40, 0x00, 0xC0}), 2, {16384, -16384}},
        {"24-bit mono", Wav(1, 1, 24, {0x00, 0x00, 0x40}), 1, {16384}},
        {"32-bit mono", Wav(1, 1, 32, {0, 0, 0, 0xC0}), 1, {-16384}},
        {"float mono, clipped", Wav(3, 1, 32, FloatBytes({0.5f, 2.f, -1.f})), 1, {16384, 32767, -32767}},
        {"four channels mixed to stereo", Wav(1, 4, 16, {0x00, 0x40, 0, 0, 0x00, 0x40, 0x00, 0x20}), 2, {16384, 4096}},
    };
    for (const auto& c : cases) {
        std::string error;
        auto pcm = DecodeWav(c.file, error);
        ASSERT_TRUE(pcm) << c.what << ": " << error;
        EXPECT_EQ(pcm->channels, c.channels) << c.what;
        EXPECT_EQ(pcm->rate, 22050) << c.what;
        ASSERT_EQ(pcm->samples.size(), c.samples.size()) << c.what;
        for (size_t i = 0; i < c.samples.size(); ++i) EXPECT_NEAR(pcm->samples[i], c.samples[i], 1) << c.what << " #" << i;
    }
}

TEST(WavFile, BrokenFilesAreRefusedOrReadAsFarAsTheyGo) {
    std::string error;
    EXPECT_FALSE(DecodeWav({'R', 'I', 'F', 'F'}, error));
    EXPECT_FALSE(DecodeWav(std::vector<uint8_t>(64, 0), error)) << "not RIFF";
    EXPECT_FALSE(DecodeWav(Wav(2, 1, 4, {1, 2, 3, 4}), error)) << "compressed (ADPCM)";
    EXPECT_NE(error.find("unsupported"), std::string::npos);
    EXPECT_FALSE(DecodeWav(Wav(1, 0, 16, {1, 2}), error)) << "no channels";
    EXPECT_FALSE(DecodeWav(Wav(1, 1, 16, {}), error)) << "no sound";

    // A data chunk claiming far more than the file holds (a cut-off download, a hostile length):
    // the whole frames that are there.
    auto cut = DecodeWav(Wav(1, 2, 16, {0, 0x40, 0, 0x40, 0, 0x40}, 22050, 0xFFFFFFF0u), error);
    ASSERT_TRUE(cut) << error;
    EXPECT_EQ(cut->samples.size(), 2u);

    EXPECT_FALSE(ReadWavFile("/nonexistent/twinstack/sound.wav", error));
}

}  // namespace
}  // namespace ts::test
