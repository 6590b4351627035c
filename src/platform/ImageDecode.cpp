#include "platform/ImageDecode.h"

#include <cstring>
#include <limits>

// Only the two formats the game accepts, from memory only; its symbols stay in this file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS 16384
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace ts {

namespace {
bool LooksLikePng(std::string_view b) { return b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0; }
bool LooksLikeJpeg(std::string_view b) {
    return b.size() >= 3 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8 &&
           static_cast<uint8_t>(b[2]) == 0xFF;
}
}  // namespace

std::optional<DecodedImage> DecodeImage(std::string_view bytes, std::string& error, int maxSide) {
    if (!LooksLikePng(bytes) && !LooksLikeJpeg(bytes)) {
        error = "not a PNG or JPEG picture";
        return std::nullopt;
    }
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        error = "the picture is too large";
        return std::nullopt;
    }
    auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) {
        error = std::string("unreadable picture header: ") + stbi_failure_reason();
        return std::nullopt;
    }
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
        error = "the picture is " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than " +
                std::to_string(maxSide) + " on a side";
        return std::nullopt;
    }
    stbi_uc* px = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (!px) {
        error = std::string("the picture cannot be decoded: ") + stbi_failure_reason();
        return std::nullopt;
    }
    DecodedImage img;
    img.width = w;
    img.height = h;
    img.rgba.assign(px, px + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(px);
    return img;
}

}  // namespace ts
