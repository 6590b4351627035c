#pragma once
// Reading the promotion feed's answer: a root element "promo" (no namespace) holding "record"
// elements, each with nine attributes read in a fixed order. A later record overwrites what an
// earlier one gave, attribute by attribute, up to the first attribute it lacks.
#include <functional>
#include <optional>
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
// valid UTF-8 or not well-formed XML: both builds' readers take and refuse the same texts.
void ReadPromoFeed(const std::string& text, PromoValues& values, const std::function<void(const std::string&)>& log);

// Whether `s` is well-formed UTF-8.
[[nodiscard]] bool IsValidUtf8(const std::string& s);

// The part of reading that is the same over every XML parser (the desktop's pugixml, the
// browser's own): a reader hands over each "record" element in document order, and this writes
// its attributes into the values and logs what a record lacks.
class PromoRecords {
public:
    // The nine attributes, in the order they are read.
    static constexpr const char* kNames[] = {"clickURL", "imageURL", "iconURL", "title", "statsURL",
                                             "description", "animateImage", "animateButton", "storeButton"};

    PromoRecords(PromoValues& values, const std::function<void(const std::string&)>& log) : v(values), log(log) {}
    // One record: `attribute(name)` is its value, nullopt when the record has none.
    void Add(const std::function<std::optional<std::string>(const char* name)>& attribute);
    // After the last record: sums up the records whose lines were held back.
    void Finish();

private:
    PromoValues& v;
    const std::function<void(const std::string&)>& log;
    int index = 0, logged = 0, unlogged = 0;
};

}  // namespace ts
