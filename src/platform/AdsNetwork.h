#pragma once
// An ad network as the game sees it: initialised once with a completion callback; interstitial,
// banner and rewarded ads made for an ad-unit identifier, loaded with a request, shown and
// destroyed through the network. The network raises each ad's events on the main thread, from
// its Update, which the engine calls once a frame.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace ts {

class Engine;

// A request for an ad; the game builds every one with no options.
struct AdRequest {};

enum class AdSize { FullWidth };          // the full screen width at a height the network chooses
enum class AdPosition { Bottom };

// Handlers of an interstitial's or a banner's events; an empty one is not called.
struct AdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opening;
    std::function<void()> closed;
    std::function<void()> leavingApplication;
};

struct RewardedAdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opening;
    std::function<void(const std::string& message)> failedToShow;
    std::function<void(double amount, const std::string& type)> earnedReward;
    std::function<void()> closed;
};

// An ad made by the network; 0 is none. The network owns the ad; the handle only names it.
using AdHandle = uint32_t;

class AdsNetwork {
public:
    virtual ~AdsNetwork() = default;

    virtual void Initialize(std::function<void()> onComplete) = 0;

    virtual AdHandle CreateInterstitial(const std::string& unitId, AdEvents events) = 0;
    virtual void LoadInterstitial(AdHandle ad, const AdRequest& request) = 0;
    [[nodiscard]] virtual bool IsInterstitialLoaded(AdHandle ad) const = 0;
    virtual void ShowInterstitial(AdHandle ad) = 0;
    virtual void DestroyInterstitial(AdHandle ad) = 0;

    virtual AdHandle CreateBanner(const std::string& unitId, AdSize size, AdPosition position, AdEvents events) = 0;
    virtual void LoadBanner(AdHandle ad, const AdRequest& request) = 0;
    virtual void ShowBanner(AdHandle ad) = 0;
    virtual void HideBanner(AdHandle ad) = 0;
    virtual void DestroyBanner(AdHandle ad) = 0;

    virtual AdHandle CreateRewarded(const std::string& unitId, RewardedAdEvents events) = 0;
    virtual void LoadRewarded(AdHandle ad, const AdRequest& request) = 0;
    [[nodiscard]] virtual bool IsRewardedLoaded(AdHandle ad) const = 0;
    virtual void ShowRewarded(AdHandle ad) = 0;

    // Raises due events and runs what the network shows; called once a frame on the main thread,
    // right after the frame's input was read.
    virtual void Update(Engine& engine) { (void)engine; }
    // True while a full-screen ad covers the game: the game is paused under it (no game time
    // passes, no input reaches it), as a phone pauses an app under a full-screen ad.
    [[nodiscard]] virtual bool CoversGame() const { return false; }
    // Seconds (of frame time) until Update next has work of its own: 0 when an event waits to be
    // raised, infinity when nothing will happen until the game calls the network. A window at rest
    // wakes for it.
    [[nodiscard]] virtual double NextDue() const { return std::numeric_limits<double>::infinity(); }
};

// A build without an ads network: initialising completes, every load fails.
class NoAdsNetwork : public AdsNetwork {
public:
    static constexpr const char* kMessage = "no ads network in this build";

    void Initialize(std::function<void()> onComplete) override;
    AdHandle CreateInterstitial(const std::string& unitId, AdEvents events) override;
    void LoadInterstitial(AdHandle ad, const AdRequest& request) override;
    [[nodiscard]] bool IsInterstitialLoaded(AdHandle) const override { return false; }
    void ShowInterstitial(AdHandle) override {}
    void DestroyInterstitial(AdHandle ad) override;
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
    [[nodiscard]] double NextDue() const override {
        return due.empty() ? std::numeric_limits<double>::infinity() : 0;
    }

private:
    std::vector<std::function<void()>> due;   // raised at the next Update, on the main thread
    std::vector<std::pair<AdHandle, AdEvents>> ads;
    std::vector<std::pair<AdHandle, RewardedAdEvents>> rewarded;
    AdHandle next = 0;
};

}  // namespace ts
