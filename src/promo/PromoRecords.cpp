/*
 * Checks a byte string for well-formed UTF-8 and, separately, copies record attributes into the
 * caller's values while capping the log. Add runs once per record and keeps the counts that Finish
 * reads, so Finish has to follow the last Add or the held-back records go unreported.
 */
#include <cstdint>

#include "promo/PromoFeed.h"

namespace ts {

namespace {
// A hostile feed of many broken records must not flood the log.
constexpr int kMaxRecordLines = 20;
}  // namespace

bool IsValidUtf8(const std::string& s) {
    size_t i = 0, n = s.size();
    while (i < n) {
        auto c = static_cast<uint8_t>(s[i]);
        size_t len;
        uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        // Checked before the loop, so a sequence cut off by the end of the text is refused, not
        // read past.
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            auto d = static_cast<uint8_t>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
            // 0xE9.
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

void PromoRecords::Add(const std::function<std::optional<std::string>(const char* name)>& attribute) {
    // Same order as kNames: index k picks both the name and its slot.
    std::string* slots[] = {&v.clickURL, &v.imageURL, &v.iconURL, &v.title, &v.statsURL,
                            &v.description, &v.animateImage, &v.animateButton, &v.storeButton};
    ++index;
    for (size_t k = 0; k < std::size(kNames); ++k) {
        std::optional<std::string> a = attribute(kNames[k]);
        if (!a) {
            if (logged < kMaxRecordLines) {
                ++logged;
                log("PROMO xml .Attribute() exception: record " + std::to_string(index) + " has no attribute \"" +
                    kNames[k] + "\"");
            } else {
                ++unlogged;
            }
            // Attributes before the missing one are already written and stay.
            return;
        }
        *slots[k] = std::move(*a);
    }
}

void PromoRecords::Finish() {
    if (unlogged > 0)
        log("PROMO xml .Attribute() exception: " + std::to_string(unlogged) + " more records lack an attribute");
}

}  // namespace ts
