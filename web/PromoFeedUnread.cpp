// The browser build's stand-in for the promotion feed's reader, which needs an XML parser this
// toolchain does not have yet: an answer is not read, the panel keeps its empty values, and the
// log says so. (The feed's address is empty in this build, so no request is made anyway.)
#include "promo/PromoFeed.h"

namespace ts {

void ReadPromoFeed(const std::string&, PromoValues&, const std::function<void(const std::string&)>& log) {
    log("Promotion feed: this build cannot read the feed's XML; no promotion is shown");
}

}  // namespace ts
