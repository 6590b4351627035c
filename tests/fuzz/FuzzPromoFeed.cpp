// The promotion feed's answer, as the panel reads it: any text gives values or a log line.
#include <cstdint>
#include <string>

#include "promo/PromoFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ts::PromoValues values;
    size_t lines = 0;
    ts::ReadPromoFeed(std::string(reinterpret_cast<const char*>(data), size), values,
                      [&lines](const std::string&) { ++lines; });
    return 0;
}
