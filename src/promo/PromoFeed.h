#pragma once
// Reading the promotion feed's answer: a root element "promo" (no namespace) holding "record"
// elements, each with nine attributes read in a fixed order. A later record overwrites what an
// earlier one gave, attribute by attribute, up to the first attribute it lacks.
#include <functional>
#include <string>

namespace ts {

struct PromoValues {
    std::string clickURL;
    std::string imageURL;
    std::string iconURL;
    std::string title;
    std::string statsURL;
    std::string description;
    std::string animateImage;   // the three switches: exactly "true" turns a feature on
    std::string animateButton;
    std::string storeButton;
};

// Reads `text` into `values`, writing the feed's log lines through `log`. Documents with a
// document type declaration are refused (no entity is ever expanded), as is text that is not
// valid UTF-8.
void ReadPromoFeed(const std::string& text, PromoValues& values, const std::function<void(const std::string&)>& log);

// Whether `s` is well-formed UTF-8.
[[nodiscard]] bool IsValidUtf8(const std::string& s);

}  // namespace ts
