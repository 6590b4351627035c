/*
 * Connects game starts to the ads network. Start() hands the network a completion callback, which
 * makes and loads the first interstitial; when that ad closes, its event destroys it and loads the
 * next, so the cycle feeds itself. Show() works beside this cycle: it counts the start in the
 * preferences, then picks the promotion panel, the interstitial or nothing. The handles are the
 * shared state, and 0 in one of them means there is nothing to show. Network events reach the
 * object through Guarded().
 */
#include "promo/ADSManager.h"

#include <sstream>

#include "platform/AdsNetwork.h"
#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "promo/CrossPromo.h"
#include "promo/Settings.h"

namespace ts {

namespace {
constexpr const char* kCounterKey = "AdsCounter";

// Runs `f` on the scheduler of `self` while that object still exists: the network may raise an
// event after the scheduler went (the end of the run).
template <class F>
auto Guarded(GameObject* self, F f) {
    // The lambda holds an ObjectRef, not a pointer, and looks the component up at call time; if
    // either is gone the event is dropped. The generic parameter list lets one wrapper fit events
    // with no arguments, with a message, or with an amount and a type.
    return [ref = ObjectRef(self), f](auto&&... args) {
        if (GameObject* o = ref.Get())
            if (auto* m = o->GetComponent<ADSManager>()) f(*m, args...);
    };
}
}  // namespace

void ADSManager::log(const std::string& line) const { engine().LogLine(line); }

void ADSManager::Awake() {
    // A second scheduler leaves the first in charge. isCopy stops Start() from initialising the
    // network again, should it still run on the copy.
    if (instance && instance != this) {
        isCopy = true;
        engine().Destroy(&gameObject());
        return;
    }
    instance = this;
    current = this;
    engine().KeepOnLoad(&gameObject());
}

void ADSManager::Start() {
    if (isCopy) return;
    log("[ADS Manager] Start()");
    // Until the completion arrives `interstitial` stays 0, so an earlier Show() counts the start
    // but brings up no interstitial. ads_enabled is read on completion, not here.
    engine().GetAdsNetwork().Initialize(Guarded(&gameObject(), [](ADSManager& m) {
        // The status the network reports is of no use to the game.
        if (ads_enabled) m.initInterstitial();
    }));
}

void ADSManager::OnDestroy() {
    // A copy passes through here too and must not clear the pointers or destroy the ads of the
    // first scheduler.
    if (instance != this) return;
    // The ads belong to the network; nothing may call back into a scheduler that is gone.
    AdsNetwork& net = engine().GetAdsNetwork();
    if (interstitial) net.DestroyInterstitial(interstitial);
    if (banner) net.DestroyBanner(banner);
    instance = nullptr;
    current = nullptr;
}

// ---------------------------------------------------------------- the game-start decision

void ADSManager::Show() {
    Preferences& prefs = engine().GetPreferences();
    int32_t n = prefs.GetInt(kCounterKey, 0) + 1;
    prefs.SetInt(kCounterKey, n);
    // Saved at once, so the count does not wait for some later save. This also writes out a UID
    // that CrossPromo::GetUID() has set without saving.
    prefs.Save();
    log("[ADS Manager] Init(), Counter: " + std::to_string(n) + ", freq: " + std::to_string(Settings::ADS_FREQUENCY));
    // The promotion is tested first, and when it is chosen no interstitial follows. A start that
    // passes both RATE_FREQUENCY and PROMO_FREQUENCY gets no panel and goes on to the interstitial
    // tests below.
    if (!Settings::PassesFrequency(n, Settings::RATE_FREQUENCY) && Settings::PassesFrequency(n, Settings::PROMO_FREQUENCY)) {
        ShowPromo();
        return;
    }
    if (n < 2) return;  // the first game of an installation is never interrupted
    if (!Settings::PassesFrequency(n, Settings::ADS_FREQUENCY)) return;
    log("[ADS Manager] Time");
    ShowInterstitial();
}

void ADSManager::ShowPromo() {
    log("[i] Show Cross promo");
    // The name matches because CrossPromo::Start() renames its object, so a panel still open keeps
    // a second from being made.
    if (engine().Find("CrossPromo") || promoTemplate.empty()) return;
    GameObject* panel = engine().Instantiate(promoTemplate, {0, 0, 0});
    if (!panel) return;  // logged by the engine
    auto* promo = panel->GetComponent<CrossPromo>();
    if (!promo) {
        log("[ADS Manager] the template \"" + promoTemplate + "\" has no CrossPromo component");
        engine().Destroy(panel);
        return;
    }
    // Run by the panel, so that the feed stops when the panel goes.
    promo->StartRoutine(promo->LoadXML(Settings::PACKAGE_ID));
}

// ---------------------------------------------------------------- interstitial

void ADSManager::initInterstitial() {
    AdsNetwork& net = engine().GetAdsNetwork();
    // Also reached from the closed event, when the handle still names the ad just closed; it has
    // to go before the new handle overwrites the old one.
    if (interstitial) net.DestroyInterstitial(interstitial);
    interstitial = net.CreateInterstitial(Settings::INTERSTITIAL_UNIT_ID, interstitialEvents());
    net.LoadInterstitial(interstitial, AdRequest{});
}

AdEvents ADSManager::interstitialEvents() {
    AdEvents e = bannerEvents();  // the same lines; a closed interstitial also makes way for the next
    e.closed = Guarded(&gameObject(), [](ADSManager& m) {
        m.log("HandleAdClosed event received");
        m.initInterstitial();  // the closed ad goes and the next one loads
    });
    return e;
}

void ADSManager::ShowInterstitial() {
    if (interstitial && ads_enabled) engine().GetAdsNetwork().ShowInterstitial(interstitial);
}

bool ADSManager::InterstitialLoaded() const {
    return interstitial && engine().GetAdsNetwork().IsInterstitialLoaded(interstitial);
}

void ADSManager::Clean() {
    log("[ADS Manager] Clean()");
    if (interstitial) engine().GetAdsNetwork().DestroyInterstitial(interstitial);
}

// ---------------------------------------------------------------- banner and rewarded (no caller in the game)

void ADSManager::initBanner() {
    AdsNetwork& net = engine().GetAdsNetwork();
    if (banner) net.DestroyBanner(banner);
    banner = net.CreateBanner(Settings::BANNER_UNIT_ID, AdSize::FullWidth, AdPosition::Bottom, bannerEvents());
    // Hidden before the load, so that it stays out of sight until ShowBanner().
    net.HideBanner(banner);
    net.LoadBanner(banner, AdRequest{});
}

AdEvents ADSManager::bannerEvents() {
    GameObject* self = &gameObject();
    AdEvents e;
    e.loaded = Guarded(self, [](ADSManager& m) { m.log("HandleAdLoaded event received"); });
    e.failedToLoad = Guarded(self, [](ADSManager& m, const std::string& message) {
        m.log("HandleFailedToReceiveAd event received with message: " + message);
    });
    e.opening = Guarded(self, [](ADSManager& m) { m.log("HandleAdOpened event received"); });
    e.closed = Guarded(self, [](ADSManager& m) { m.log("HandleAdClosed event received"); });
    e.leavingApplication = Guarded(self, [](ADSManager& m) { m.log("HandleAdLeavingApplication event received"); });
    return e;
}

void ADSManager::ShowBanner() {
    if (banner && ads_enabled) engine().GetAdsNetwork().ShowBanner(banner);
}

void ADSManager::HideBanner() {
    if (banner) engine().GetAdsNetwork().HideBanner(banner);
}

void ADSManager::DestroyBanner() {
    if (!banner) return;
    engine().GetAdsNetwork().DestroyBanner(banner);
    // With the slot at 0, a later ShowBanner(), HideBanner() or DestroyBanner() does nothing.
    banner = 0;
}

void ADSManager::initRewarded() {
    AdsNetwork& net = engine().GetAdsNetwork();
    rewarded = net.CreateRewarded(Settings::REWARDED_UNIT_ID, rewardedEvents());
    net.LoadRewarded(rewarded, AdRequest{});
}

RewardedAdEvents ADSManager::rewardedEvents() {
    GameObject* self = &gameObject();
    RewardedAdEvents e;
    e.loaded = Guarded(self, [](ADSManager& m) { m.log("HandleRewardedAdLoaded event received"); });
    e.failedToLoad = Guarded(self, [](ADSManager& m, const std::string& message) {
        m.log("HandleRewardedAdFailedToLoad event received with message: " + message);
    });
    e.opening = Guarded(self, [](ADSManager& m) { m.log("HandleRewardedAdOpening event received"); });
    e.failedToShow = Guarded(self, [](ADSManager& m, const std::string& message) {
        m.log("HandleRewardedAdFailedToShow event received with message: " + message);
    });
    e.earnedReward = Guarded(self, [](ADSManager& m, double amount, const std::string& type) {
        // The stream drops trailing zeros: 10.0 gives "10", where std::to_string would give
        // "10.000000".
        std::ostringstream s;
        s << amount;  // the default text form of a double
        m.log("HandleRewardedAdRewarded event received for " + s.str() + " " + type);
    });
    e.closed = Guarded(self, [](ADSManager& m) {
        m.log("HandleRewardedAdClosed event received");
        // One rewarded ad serves one showing, so closing it requests a fresh one, whose handle
        // replaces this one in `rewarded`.
        m.initRewarded();
    });
    return e;
}

void ADSManager::ShowRewarded() {
    if (rewarded) engine().GetAdsNetwork().ShowRewarded(rewarded);
}

bool ADSManager::RewardedLoaded() const { return rewarded && engine().GetAdsNetwork().IsRewardedLoaded(rewarded); }

}  // namespace ts
