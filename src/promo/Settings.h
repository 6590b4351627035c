#pragma once
// Build-time constants of the ad scheduler and the promotion feed. They come from the build
// (the TWINSTACK_* CMake options) and nothing changes them at run time.
#include <cstdint>

#include "promo/BuildSettings.h"

namespace ts {

class Settings {
public:
    Settings() = delete;

    // Interstitial on game starts whose count passes the frequency test with this value.
    static constexpr int32_t ADS_FREQUENCY = build::kAdsFrequency;
    // Counts passing the test with this value never offer the promotion panel.
    static constexpr int32_t RATE_FREQUENCY = build::kRateFrequency;
    // The promotion panel is offered on counts passing the test with this value.
    static constexpr int32_t PROMO_FREQUENCY = build::kPromoFrequency;
    // The build is the second store's edition; sent to the promotion feed.
    static constexpr bool STORE_EDITION = build::kStoreEdition;
    // The promotion feed's pid for this app, in reverse-domain form.
    static constexpr const char* PACKAGE_ID = build::kPackageId;
    // Ad units: the network's prefix, a 16-digit publisher number, '/', a 10-digit unit number.
    // "XX" means that no unit is configured.
    static constexpr const char* INTERSTITIAL_UNIT_ID = build::kInterstitialUnitId;
    static constexpr const char* BANNER_UNIT_ID = build::kBannerUnitId;
    static constexpr const char* REWARDED_UNIT_ID = build::kRewardedUnitId;
    // The promotion feed's address ("http://host/api/feed.php"); empty when the build has none.
    static constexpr const char* PROMO_SERVER = build::kPromoServer;

    // Whether game-start count `n` passes the frequency test with `frequency`: the remainder of
    // n / frequency (truncated toward zero) is 0, where a frequency of 0 leaves n itself.
    [[nodiscard]] static constexpr bool PassesFrequency(int32_t n, int32_t frequency) {
        int64_t rest = frequency == 0 ? n : static_cast<int64_t>(n) % frequency;
        return rest == 0;
    }
};

}  // namespace ts
