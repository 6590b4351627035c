// Downloaded pictures: good PNGs decode to their exact pixels; everything else, and every PNG that
// lies about itself, is refused with a reason for the log. The same file also builds against the
// browser's decoding path (stb_image under the same checks), as twinstack_picture_stb_tests.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ImageDecode.h"

namespace ts {
namespace {

// Most significant byte first, the order PNG uses for its numbers: 2049, or 0x0801, becomes the
// bytes 00 00 08 01.
std::string Be32(uint32_t v) {
    std::string s;
    for (int k = 3; k >= 0; --k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
    return s;
}

// The length counts the data alone, while the checksum covers type and data together. A chunk
// therefore takes 12 bytes more than its data, a number the cases that cut a file short depend on.
std::string Chunk(const std::string& type, const std::string& data) {
    std::string body = type + data;
    const auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return Be32(static_cast<uint32_t>(data.size())) + body + Be32(crc);
}

// Makes a zlib stream, the form image data takes in a PNG. The buffer starts at the worst-case
// size; compress then puts the real size in n, and the resize drops the unused tail, which would
// otherwise end up in the chunk.
std::string Deflate(const std::string& raw) {
    uLongf n = compressBound(static_cast<uLong>(raw.size()));
    std::string out(n, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
    out.resize(n);
    return out;
}

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

// Thirteen bytes of data: two sizes of four bytes, depth, colour type, then zeros for compression,
// filter and interlace. The last zero is the one the interlaced picture below overwrites.
std::string Ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t colour) {
    return Chunk("IHDR", Be32(w) + Be32(h) + std::string{static_cast<char>(depth), static_cast<char>(colour), 0, 0, 0});
}

// A PNG of `rows` (each with its filter byte already in front), plus any chunks before the data.
std::string Png(uint32_t w, uint32_t h, uint8_t depth, uint8_t colour, const std::string& rows,
                const std::string& before = "") {
    // `before` lands between header and image data, the place where a palette and its transparency
    // have to stand. Nothing checks the rows against the header, so a test can make the two
    // disagree on purpose.
    return kSignature + Ihdr(w, h, depth, colour) + before + Chunk("IDAT", Deflate(rows)) + Chunk("IEND", "");
}

// Takes ints so that values above 127 can be written plainly; each is narrowed to one byte.
std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s += static_cast<char>(b);
    return s;
}

// A file that cannot be opened gives an empty text and no error. The test of refused pictures
// checks for that before it judges a reason.
std::string ReadData(const std::string& name) {
    std::ifstream in(std::string(TWINSTACK_TEST_DATA) + "/fuzz/Picture/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(PictureDecode, GoodPngsDecodeToTheirPixels) {
    struct Case {
        const char* what;
        std::string png;
        int w, h;
        // Four bytes a pixel, row after row from the top, whatever form the PNG stored them in.
        std::vector<uint8_t> rgba;
    };
    // The palette byte 00 01 10 00 holds the indices 0, 1 and 2 and two bits of padding; only two
    // alphas are listed, so entry 2 is opaque. In the grey picture the Up filter adds the row
    // above: 0x8000 + 0x0100 = 0x8100, whose high byte is 129.
    const Case cases[] = {
        {"RGBA, 8 bits, two rows of two",
         Png(2, 2, 8, 6, Bytes({0, 255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 0, 255, 0, 9, 10, 11, 12})), 2, 2,
         {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 10, 11, 12}},
        {"a palette of 2 bits with a transparent entry",
         Png(3, 1, 2, 3, Bytes({0, 0b00'01'10'00}),
             Chunk("PLTE", Bytes({10, 20, 30, 40, 50, 60, 70, 80, 90})) + Chunk("tRNS", Bytes({255, 0}))),
         3, 1, {10, 20, 30, 255, 40, 50, 60, 0, 70, 80, 90, 255}},
        {"grey, 16 bits, the Up filter on the second row",
         Png(2, 2, 16, 0, Bytes({0, 0xFF, 0xFF, 0x80, 0x00, 2, 0x00, 0x00, 0x01, 0x00})), 2, 2,
         {255, 255, 255, 255, 128, 128, 128, 255, 255, 255, 255, 255, 129, 129, 129, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto img = DecodeImage(c.png, error);
        ASSERT_TRUE(img) << error;
        EXPECT_EQ(img->width, c.w);
        EXPECT_EQ(img->height, c.h);
        EXPECT_EQ(img->rgba, c.rgba);
    }
}

// The largest picture allowed, of the kind that needs the most memory (16-bit RGBA, also
// interlaced), decodes within the decoder's budget.
TEST(PictureDecode, TheLargestHeaviestPictureFitsTheBudget) {
    const uint32_t side = 2048;
    // High and low bytes all differ, so a decoder that kept the wrong half of a channel, or mixed
    // up channels, would show at once.
    const std::string pixel = Bytes({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0});
    // Each row begins with a zero, the filter byte for unfiltered data. Every pixel is the same,
    // so an interlaced pass needs only the right number of pixels and not the right ones.
    auto rows = [&](uint32_t w, uint32_t h) {
        std::string row(1, '\0');
        for (uint32_t x = 0; x < w; ++x) row += pixel;
        std::string all;
        for (uint32_t y = 0; y < h; ++y) all += row;
        return all;
    };
    // Adam7: seven passes over the grid, each a small picture of its own rows.
    std::string passes;
    const uint32_t x0[] = {0, 4, 0, 2, 0, 1, 0}, y0[] = {0, 0, 4, 0, 2, 0, 1};
    const uint32_t dx[] = {8, 8, 4, 4, 2, 2, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
    // Both counts round up, so a pass includes a last partial step. The first pass is (2048 - 0 +
    // 7) / 8 = 256 wide and as high; the last is 2048 wide and (2048 - 1 + 1) / 2 = 1024 high.
    for (int p = 0; p < 7; ++p) passes += rows((side - x0[p] + dx[p] - 1) / dx[p], (side - y0[p] + dy[p] - 1) / dy[p]);
    std::string interlaced = Png(side, side, 16, 6, passes);
    // Skips the signature, then the chunk's length and type (8 bytes), then 12 bytes of header
    // data, which leads to the thirteenth and last.
    interlaced[kSignature.size() + 8 + 12] = 1;  // the header's interlace method
    // The changed byte makes the old checksum wrong, and the picture would be refused for that.
    // The sum starts after signature and length, at 12, and runs over the 4 type bytes and 13 data
    // bytes.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(interlaced.data() + 12), 17));
    interlaced.replace(kSignature.size() + 8 + 13, 4, Be32(crc));
    for (const std::string& png : {Png(side, side, 16, 6, rows(side, side)), interlaced}) {
        std::string error;
        auto img = DecodeImage(png, error);
        ASSERT_TRUE(img) << error;
        // Must hold before the loop below, which reads four bytes at a time up to the end.
        ASSERT_EQ(img->rgba.size(), size_t{side} * side * 4);
        // Counted into one number because there are over four million pixels; a check on each
        // would drown the output when something breaks.
        size_t wrong = 0;  // each 16-bit channel keeps its high byte
        for (size_t i = 0; i < img->rgba.size(); i += 4)
            wrong += img->rgba[i] != 0x12 || img->rgba[i + 1] != 0x56 || img->rgba[i + 2] != 0x9A || img->rgba[i + 3] != 0xDE;
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(PictureDecode, AnythingButAnHonestPngIsRefusedWithItsReason) {
    const std::string rows = Bytes({0, 1, 2, 3, 4});
    const std::string good = Png(1, 1, 8, 6, rows);
    const std::string header = kSignature + Ihdr(1, 1, 8, 6);
    struct Case {
        const char* what;
        std::string bytes;
        // The start of the expected message. Where the decoding library adds words of its own, the
        // text stops before them.
        std::string reason;
        int maxSide = 2048;
    };
    // Cutting 12 bytes removes exactly the empty end chunk; cutting 16 also takes the checksum of
    // the image data, so that chunk claims more than is left. In the 2 GiB case the four bytes
    // "data" are counted as the checksum, which is why 0 are said to follow.
    const Case cases[] = {
        {"a JPEG whose code counts overrun its table", ReadData("jpeg-huffman-counts-past-table.jpg"),
         "a JPEG picture; only PNG pictures are accepted"},
        {"image data that claims 1.09 GB", ReadData("png-idat-claims-1gb.png"),
         "a chunk claims 1090519040 bytes, more than the 30 that follow"},
        {"an empty image data chunk, alone", ReadData("png-empty-idat-only.png"), "an empty image data chunk"},
        {"an empty image data chunk before the data", ReadData("png-empty-idat-before-data.png"),
         "an empty image data chunk"},
        {"a header of 30000 x 30000 pixels", ReadData("png-ihdr-30000x30000.png"),
         "the picture is 30000x30000 pixels, more than 2048 on a side"},
        {"one pixel wider than allowed", Png(2049, 1, 8, 0, ""), "the picture is 2049x1 pixels, more than 2048 on a side"},
        {"wider than the caller allows", good, "the picture is 1x1 pixels, more than 0", 0},
        {"no pixels", Png(0, 4, 8, 6, ""), "the picture is 0x4 pixels, none at all"},
        {"nothing", "", "not a PNG picture"},
        {"another format", "GIF89a\x01\x00\x01\x00", "not a PNG picture"},
        {"the signature alone", kSignature, "the picture does not begin with its header chunk"},
        {"a chunk before the header", kSignature + Chunk("tEXt", "a") + Ihdr(1, 1, 8, 6),
         "the picture does not begin with its header chunk"},
        {"cut before its end", good.substr(0, good.size() - 12), "the picture ends before its end chunk"},
        {"cut inside its data", good.substr(0, good.size() - 16), "a chunk claims "},
        {"a length past 2 GiB", header + Be32(0x80000000u) + "IDAT" + "data",
         "a chunk claims 2147483648 bytes, more than the 0 that follow"},
        {"no image data", header + Chunk("IEND", ""), "the picture has no image data"},
        {"image data that is not compressed", header + Chunk("IDAT", "not zlib at all") + Chunk("IEND", ""),
         "the picture cannot be decoded: "},
        {"too few rows", Png(1, 3, 8, 6, rows), "the picture cannot be decoded: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the case called "nothing" may be empty. Any other empty input means that a data
        // file was not found, and the test says so instead of reporting a wrong reason.
        ASSERT_FALSE(c.bytes.empty() && c.reason != "not a PNG picture") << "missing test data";
        std::string error;
        EXPECT_FALSE(DecodeImage(c.bytes, error, c.maxSide));
        EXPECT_EQ(error.substr(0, c.reason.size()), c.reason) << error;
    }
}

#ifdef TWINSTACK_PICTURES_WITH_STB
// stb_image grows its inflate buffer for as long as the stream goes on; the budget stops it.
TEST(PictureDecode, AStreamThatInflatesPastItsRowsIsStopped) {
    // Sixteen rows of 1 filter byte and 64 pixel bytes: 1040 bytes are all this picture needs.
    std::string rows;
    for (int y = 0; y < 16; ++y) rows += '\0' + std::string(16 * 4, '\x7F');
    std::string error;
    // The same picture without the tail has to decode, so the refusal that follows can only come
    // from the extra bytes.
    EXPECT_TRUE(DecodeImage(Png(16, 16, 8, 6, rows), error)) << error;
    // Adds 8 MiB of zeros, which compress to very little: the file stays small and its header
    // stays honest, and the excess shows only while inflating.
    EXPECT_FALSE(DecodeImage(Png(16, 16, 8, 6, rows + std::string(8u << 20, '\0')), error));
    EXPECT_EQ(error, "decoding it would take more memory than a picture of its size needs");
}
#endif

}  // namespace
}  // namespace ts
