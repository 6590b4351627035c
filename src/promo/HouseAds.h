#pragma once
// Our own ads network: its interstitials are full-screen cards of the game's own boards, tile sets
// and themes, shipped with the art. It behaves as a network does: initialising completes on the
// next frame, a load succeeds a moment later (or fails for a unit id not of the network's form),
// and a shown card covers the game, pausing it, until the player closes it (the close control
// or Escape at any time, any click after a second). Every event is raised on the main thread.
#include <string>
#include <vector>

#include "platform/AdsNetwork.h"
#include "platform/ObjectRef.h"

namespace ts {

class Assets;

class HouseAds : public AdsNetwork {
public:
    static constexpr const char* kCardFolder = "Images/HouseAds";
    static constexpr float kLoadDelay = 0.4f;    // seconds from load to loaded
    static constexpr float kClickAnywhere = 1;   // seconds before a click anywhere closes the card

    // Whether `unitId` has the network's form: "house-pub-", 16 digits, "/", 10 digits.
    [[nodiscard]] static bool IsUnitId(const std::string& unitId);
    // The cards' asset paths, sorted: PNG or WebP pictures in kCardFolder of any root.
    [[nodiscard]] static std::vector<std::string> Cards(const Assets& assets);

    void Initialize(std::function<void()> onComplete) override;
    AdHandle CreateInterstitial(const std::string& unitId, AdEvents events) override;
    void LoadInterstitial(AdHandle ad, const AdRequest& request) override;
    [[nodiscard]] bool IsInterstitialLoaded(AdHandle ad) const override;
    void ShowInterstitial(AdHandle ad) override;
    void DestroyInterstitial(AdHandle ad) override;
    // The network has no banners or rewarded ads: their loads fail.
    AdHandle CreateBanner(const std::string& unitId, AdSize size, AdPosition position, AdEvents events) override;
    void LoadBanner(AdHandle ad, const AdRequest& request) override;
    void ShowBanner(AdHandle) override {}
    void HideBanner(AdHandle) override {}
    void DestroyBanner(AdHandle ad) override;
    AdHandle CreateRewarded(const std::string& unitId, RewardedAdEvents events) override;
    void LoadRewarded(AdHandle ad, const AdRequest& request) override;
    [[nodiscard]] bool IsRewardedLoaded(AdHandle) const override { return false; }
    void ShowRewarded(AdHandle) override {}

    void Update(Engine& engine) override;
    [[nodiscard]] bool CoversGame() const override { return covering; }
    // Events to raise and a card to open are due now, a load when its delay runs out.
    [[nodiscard]] double NextDue() const override;

    // The card on screen, or none (tests, screenshots).
    [[nodiscard]] GameObject* Overlay() const { return overlay.Get(); }

private:
    enum class State { Created, Loading, Loaded, Failed, ShowRequested, Showing };
    struct Ad {
        AdHandle handle;
        std::string unitId;
        AdEvents events;
        State state = State::Created;
        float wait = 0;      // seconds left until loaded
        std::string card;    // the card it will show
    };
    Ad* find(AdHandle h);
    [[nodiscard]] const Ad* find(AdHandle h) const;
    void open(Engine& engine, Ad& ad);
    void close(Engine& engine, Ad& ad);
    void fit(Engine& engine);

    std::vector<Ad> ads;
    std::vector<std::function<void()>> due;   // raised at the next Update
    std::vector<std::function<void(const std::string&)>> rewardedFailures;
    AdHandle next = 0;
    int nextCard = 0;
    ObjectRef overlay;
    AdHandle showing = 0;
    float shownFor = 0;
    bool covering = false;
    int fittedWidth = 0, fittedHeight = 0;
};

}  // namespace ts
