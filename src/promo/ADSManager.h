#pragma once
// The ad scheduler: one object kept for the whole run. It initialises the ads network once, keeps
// one interstitial loaded, and on every game start counts it ("AdsCounter") and, by the build's
// frequencies, opens the promotion panel, shows the interstitial, or does nothing. A later copy
// (its scene loaded again) removes itself.
#include <string>

#include "platform/AdsNetwork.h"
#include "platform/Component.h"
#include "platform/Fields.h"
#include "play/AdScheduler.h"

namespace ts {

class ADSManager : public Component, public AdScheduler {
    TS_COMPONENT(ADSManager)
public:
    AdHandle banner = 0;        // nothing in the game makes a banner or a rewarded ad
    AdHandle rewarded = 0;
    AdHandle interstitial = 0;  // 0 until the network has initialised
    static inline bool ads_enabled = true;
    std::string promoTemplate;  // the promotion panel's template; empty: no panel

    void Fields(FieldVisitor& v) override {
        int b = static_cast<int>(banner), r = static_cast<int>(rewarded), i = static_cast<int>(interstitial);
        v.Field("banner", b);
        v.Field("rewarded", r);
        v.Field("interstitial", i);
        v.Field("promoTemplate", promoTemplate);
    }

    [[nodiscard]] static ADSManager* GetInstance() { return instance; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The game-start decision: counts the start and shows what is due.
    void Show() override;
    // Creates the promotion panel and starts its feed, unless one is open or there is no template.
    void ShowPromo();
    void ShowInterstitial();
    [[nodiscard]] bool InterstitialLoaded() const;
    // Destroys the interstitial through the network; the slot keeps its handle.
    void Clean();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void ShowRewarded();
    [[nodiscard]] bool RewardedLoaded() const;

private:
    void initInterstitial();
    void initBanner();
    void initRewarded();
    AdEvents interstitialEvents();
    AdEvents bannerEvents();
    RewardedAdEvents rewardedEvents();
    void log(const std::string& line) const;

    static inline ADSManager* instance = nullptr;
    bool isCopy = false;
};

}  // namespace ts
