// A downloaded picture, as the promotion panel decodes it: any bytes give pixels or an error text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ImageDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto img = ts::DecodeImage(std::string_view(reinterpret_cast<const char*>(data), size), error, 2048);
    if (img && (img->width < 1 || img->height < 1 || img->width > 2048 || img->height > 2048 ||
                img->rgba.size() != static_cast<size_t>(img->width) * static_cast<size_t>(img->height) * 4))
        std::abort();
    if (!img && error.empty()) std::abort();
    return 0;
}
