#include "platform/ImageDecode.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

// The desktop decodes with libspng; the browser build, which cannot link it, with stb_image held
// to the same checks and an allocation budget (the native tests build that path too).
#if defined(__EMSCRIPTEN__) || defined(TWINSTACK_PICTURES_WITH_STB)
#define TS_PICTURES_STB 1
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS 16384
#define STBI_MALLOC(n) ts::PictureMemoryTake(n)
#define STBI_REALLOC(p, n) ts::PictureMemoryResize(p, n)
#define STBI_FREE(p) ts::PictureMemoryGive(p)
#else
#include <spng.h>
#endif

namespace ts {

// Every allocation a decoder makes for one picture comes out of a budget fixed before decoding,
// from the picture's header and size; past it the decoder is told there is no memory and stops.
namespace {
struct Budget {
    size_t left = 0;
    bool exceeded = false;
};
thread_local Budget* budget = nullptr;

struct BudgetScope {
    Budget b;
    Budget* outer;
    explicit BudgetScope(size_t bytes) : outer(budget) {
        b.left = bytes;
        budget = &b;
    }
    ~BudgetScope() { budget = outer; }
    BudgetScope(const BudgetScope&) = delete;
    BudgetScope& operator=(const BudgetScope&) = delete;
};

// Each block carries its size in front, so that frees and resizes give back what they held.
constexpr size_t kBlockHeader = alignof(std::max_align_t);

size_t BlockSize(void* p) {
    size_t n = 0;
    std::memcpy(&n, static_cast<char*>(p) - kBlockHeader, sizeof n);
    return n;
}

void* Refuse() {
    if (budget) budget->exceeded = true;
    return nullptr;
}

void* PictureMemoryTake(size_t n) {
    if (!budget || n > budget->left) return Refuse();
    void* raw = std::malloc(kBlockHeader + n);
    if (!raw) return nullptr;
    budget->left -= n;
    std::memcpy(raw, &n, sizeof n);
    return static_cast<char*>(raw) + kBlockHeader;
}

void* PictureMemoryResize(void* p, size_t n) {
    if (!p) return PictureMemoryTake(n);
    const size_t old = BlockSize(p);
    if (!budget || (n > old && n - old > budget->left)) return Refuse();
    void* raw = std::realloc(static_cast<char*>(p) - kBlockHeader, kBlockHeader + n);
    if (!raw) return nullptr;
    budget->left = budget->left + old - n;
    std::memcpy(raw, &n, sizeof n);
    return static_cast<char*>(raw) + kBlockHeader;
}

void PictureMemoryGive(void* p) {
    if (!p) return;
    if (budget) budget->left += BlockSize(p);
    std::free(static_cast<char*>(p) - kBlockHeader);
}
}  // namespace

}  // namespace ts

#ifdef TS_PICTURES_STB
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>
#pragma GCC diagnostic pop
#endif

namespace ts {

namespace {

bool LooksLikePng(std::string_view b) { return b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0; }
bool LooksLikeJpeg(std::string_view b) {
    return b.size() >= 3 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8 &&
           static_cast<uint8_t>(b[2]) == 0xFF;
}

uint32_t Be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

struct PngHeader {
    uint32_t width = 0, height = 0;
};

// The checks every downloaded picture passes before a decoder sees it: a PNG, its size within
// `maxSide`, and every chunk within the bytes that came, so that no length it claims can make a
// decoder reserve memory for data that is not there.
bool CheckPng(std::string_view bytes, int maxSide, PngHeader& h, std::string& error) {
    if (LooksLikeJpeg(bytes)) {
        error = "a JPEG picture; only PNG pictures are accepted";
        return false;
    }
    if (!LooksLikePng(bytes)) {
        error = "not a PNG picture";
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 8 + 12 + 13 || Be32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) {
        error = "the picture does not begin with its header chunk";
        return false;
    }
    h.width = Be32(p + 16);
    h.height = Be32(p + 20);
    const uint32_t side = maxSide > 0 ? static_cast<uint32_t>(maxSide) : 0;
    if (h.width == 0 || h.height == 0 || h.width > side || h.height > side) {
        error = "the picture is " + std::to_string(h.width) + "x" + std::to_string(h.height) + " pixels, " +
                (h.width == 0 || h.height == 0 ? std::string("none at all")
                                               : "more than " + std::to_string(maxSide) + " on a side");
        return false;
    }
    size_t pos = 8;
    uint64_t imageData = 0;
    for (;;) {
        if (size - pos < 12) {
            error = "the picture ends before its end chunk";
            return false;
        }
        const uint32_t length = Be32(p + pos);
        const size_t left = size - pos - 12;
        if (length > 0x7FFFFFFFu || length > left) {
            error = "a chunk claims " + std::to_string(length) + " bytes, more than the " + std::to_string(left) +
                    " that follow";
            return false;
        }
        const unsigned char* type = p + pos + 4;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (length == 0) {
                error = "an empty image data chunk";
                return false;
            }
            imageData += length;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        pos += 12 + length;
    }
    if (imageData == 0) {
        error = "the picture has no image data";
        return false;
    }
    return true;
}

const char* kOverBudget = "decoding it would take more memory than a picture of its size needs";

#ifdef TS_PICTURES_STB

std::optional<DecodedImage> Decode(std::string_view bytes, const PngHeader& h, int, std::string& error) {
    // What stb_image holds at most for a well-formed picture: the image data gathered (it doubles
    // its buffer), the inflated rows at up to 8 bytes a pixel, and two pixel buffers while it
    // converts to RGBA. A stream that inflates to more than its rows is refused.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        error = "the picture is too large";
        return std::nullopt;
    }
    const size_t w = h.width, ht = h.height;
    const size_t rows = ht * (1 + 8 * w) + 8 * ht;
    BudgetScope scope(2 * bytes.size() + 2 * rows + 3 * w * ht * 8 + (1u << 20));
    int width = 0, height = 0, channels = 0;
    stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                        &width, &height, &channels, 4);
    if (!px) {
        error = scope.b.exceeded ? kOverBudget : std::string("the picture cannot be decoded: ") + stbi_failure_reason();
        return std::nullopt;
    }
    DecodedImage img;
    img.width = width;
    img.height = height;
    img.rgba.assign(px, px + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(px);
    return img;
}

#else

void* TakeZeroed(size_t count, size_t size) {
    if (size && count > SIZE_MAX / size) return nullptr;
    void* p = PictureMemoryTake(count * size);
    if (p) std::memset(p, 0, count * size);
    return p;
}

// libspng's own state: the decoder, its inflate window, two rows, and the ancillary chunks it
// keeps (text, colour profile), each at most kChunkBytes and all together kChunkCache.
constexpr size_t kChunkBytes = 1u << 20;
constexpr size_t kChunkCache = 2u << 20;
constexpr size_t kDecoderMemory = kChunkCache + (2u << 20);

std::optional<DecodedImage> Decode(std::string_view bytes, const PngHeader& h, int maxSide, std::string& error) {
    BudgetScope scope(kDecoderMemory);
    spng_alloc alloc{PictureMemoryTake, PictureMemoryResize, TakeZeroed, PictureMemoryGive};
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    const int flags = SPNG_CTX_IGNORE_ADLER32;  // a fuzzer cannot forge checksums
#else
    const int flags = 0;
#endif
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new2(&alloc, flags), spng_ctx_free);
    if (!ctx) {
        error = "the picture decoder cannot start";
        return std::nullopt;
    }
    auto failed = [&](int r) {
        error = scope.b.exceeded || r == SPNG_EMEM ? std::string(kOverBudget)
                                                   : std::string("the picture cannot be decoded: ") + spng_strerror(r);
        return std::nullopt;
    };
    const auto side = static_cast<uint32_t>(maxSide);
    int r = spng_set_image_limits(ctx.get(), side, side);
    if (!r) r = spng_set_chunk_limits(ctx.get(), kChunkBytes, kChunkCache);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    if (!r) r = spng_set_crc_action(ctx.get(), SPNG_CRC_USE, SPNG_CRC_USE);
#endif
    if (!r) r = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
    size_t length = 0;
    if (!r) r = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &length);
    if (r) return failed(r);
    if (length != size_t{h.width} * h.height * 4) {
        error = "the picture's size changed while it was read";
        return std::nullopt;
    }
    DecodedImage img;
    img.width = static_cast<int>(h.width);
    img.height = static_cast<int>(h.height);
    img.rgba.resize(length);
    r = spng_decode_image(ctx.get(), img.rgba.data(), length, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    if (r) return failed(r);
    return img;
}

#endif

}  // namespace

std::optional<DecodedImage> DecodeImage(std::string_view bytes, std::string& error, int maxSide) {
    PngHeader h;
    if (!CheckPng(bytes, maxSide, h, error)) return std::nullopt;
    return Decode(bytes, h, maxSide, error);
}

}  // namespace ts
