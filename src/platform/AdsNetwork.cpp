/*
 * Stands in for an ad network by queuing callbacks in `due` and running them from Update, so no
 * handler runs inside the call that caused it. Banners go through the interstitial functions and
 * share their list, while one counter numbers all kinds of ad, starting at 1.
 */
#include "platform/AdsNetwork.h"

#include <algorithm>

namespace ts {

void NoAdsNetwork::Initialize(std::function<void()> onComplete) {
    if (onComplete) due.push_back(std::move(onComplete));
}

AdHandle NoAdsNetwork::CreateInterstitial(const std::string&, AdEvents events) {
    ads.emplace_back(++next, std::move(events));
    return next;
}

void NoAdsNetwork::LoadInterstitial(AdHandle ad, const AdRequest&) {
    // The handler is copied into the queue, so the queued call does not depend on an entry that
    // may move or be erased before Update.
    for (auto& [h, ev] : ads)
        if (h == ad && ev.failedToLoad) due.push_back([f = ev.failedToLoad] { f(kMessage); });
}

void NoAdsNetwork::DestroyInterstitial(AdHandle ad) {
    std::erase_if(ads, [&](auto& e) { return e.first == ad; });
}

AdHandle NoAdsNetwork::CreateBanner(const std::string& unitId, AdSize, AdPosition, AdEvents events) {
    return CreateInterstitial(unitId, std::move(events));
}

void NoAdsNetwork::LoadBanner(AdHandle ad, const AdRequest& r) { LoadInterstitial(ad, r); }

void NoAdsNetwork::DestroyBanner(AdHandle ad) { DestroyInterstitial(ad); }

AdHandle NoAdsNetwork::CreateRewarded(const std::string&, RewardedAdEvents events) {
    rewarded.emplace_back(++next, std::move(events));
    return next;
}

void NoAdsNetwork::LoadRewarded(AdHandle ad, const AdRequest&) {
    for (auto& [h, ev] : rewarded)
        if (h == ad && ev.failedToLoad) due.push_back([f = ev.failedToLoad] { f(kMessage); });
}

void NoAdsNetwork::Update(Engine&) {
    std::vector<std::function<void()>> now;
    // Swapping first lets a callback queue more work, such as another load, without changing the
    // vector being iterated; that work waits for the next Update.
    now.swap(due);
    for (auto& f : now) f();
}

}  // namespace ts
