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

// Decodes PNG bytes from an untrusted source (the network). Anything else (a JPEG too), a
// damaged picture, one wider or taller than `maxSide` pixels, or one whose chunks claim more
// bytes than came, is refused before any pixel memory is reserved: nullopt and an error text for
// the log. The decoder's own memory is held to a budget set from the header.
[[nodiscard]] std::optional<DecodedImage> DecodeImage(std::string_view bytes, std::string& error, int maxSide = 2048);

}  // namespace ts
