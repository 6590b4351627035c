#pragma once
// Pictures that arrive at run time (downloaded) decoded to RGBA pixels, for any backend to draw.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height pixels, rows from the top, 4 bytes each
};

// Decodes PNG or JPEG bytes. Anything else, a damaged picture, or one wider or taller than
// `maxSide` pixels (read from its header, before any pixel is decoded) gives nullopt and an
// error text.
[[nodiscard]] std::optional<DecodedImage> DecodeImage(std::string_view bytes, std::string& error, int maxSide = 2048);

}  // namespace ts
