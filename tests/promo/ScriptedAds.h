/*
 * Plays an ads network in memory. Creating, loading, showing and destroying an interstitial, as
 * well as the init request, append to one ordered call log, while the ads sit in a vector whose
 * positions give the handles. A load raises its event before it returns; init completion and
 * closing wait until the test fires them. CompleteInit does nothing before Initialize has stored a
 * callback, and an ad must be created before it is loaded, destroyed or closed.
 */
#pragma once
// An ads network double: it records what the scheduler asks of it, and the test decides when
// initialisation completes and what each ad's events are.
#include <string>
#include <vector>

#include "platform/AdsNetwork.h"

namespace ts::test {

class ScriptedAds : public AdsNetwork {
public:
    struct Ad {
        AdHandle handle;
        std::string unitId;
        AdEvents events;
        bool loaded = false;
        bool destroyed = false;
        int loads = 0;
    };

    std::vector<std::string> calls;   // "init", "create <unit>", "load <h>", "show <h>", "destroy <h>"
    std::vector<Ad> ads;
    std::function<void()> onInit;
    bool failLoads = false;           // every load fails (raised at once)

    void Initialize(std::function<void()> done) override {
        calls.push_back("init");
        onInit = std::move(done);
    }
    void CompleteInit() {
        if (onInit) onInit();
    }
    AdHandle CreateInterstitial(const std::string& unitId, AdEvents events) override {
        // Handles are the position plus one, so 0 stays free to mean no ad. Entries are marked
        // destroyed but not erased, which keeps earlier handles pointing at their own ads.
        ads.push_back(Ad{static_cast<AdHandle>(ads.size() + 1), unitId, std::move(events)});
        calls.push_back("create " + unitId);
        return ads.back().handle;
    }
    void LoadInterstitial(AdHandle h, const AdRequest&) override {
        calls.push_back("load " + std::to_string(h));
        Ad& ad = at(h);
        ++ad.loads;
        if (failLoads) {
            // The callback is copied before the call: it may create another ad, which can move the
            // vector and leave the reference dangling.
            if (auto f = ad.events.failedToLoad) f("no fill");
            return;
        }
        // Set before the event, so a callback that asks IsInterstitialLoaded gets true.
        ad.loaded = true;
        if (auto f = ad.events.loaded) f();
    }
    bool IsInterstitialLoaded(AdHandle h) const override { return h && h <= ads.size() && ads[h - 1].loaded; }
    void ShowInterstitial(AdHandle h) override { calls.push_back("show " + std::to_string(h)); }
    void DestroyInterstitial(AdHandle h) override {
        calls.push_back("destroy " + std::to_string(h));
        at(h).destroyed = true;
    }
    // The player closes ad `h`.
    void Close(AdHandle h) {
        if (auto f = at(h).events.closed) f();
    }
    [[nodiscard]] int Count(const std::string& prefix) const {
        int n = 0;
        // A match counts at the start of the line, so "load 1" also counts "load 10".
        for (auto& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }

    AdHandle CreateBanner(const std::string& unitId, AdSize, AdPosition, AdEvents events) override {
        return CreateInterstitial(unitId, std::move(events));
    }
    void LoadBanner(AdHandle, const AdRequest&) override {}
    void ShowBanner(AdHandle) override {}
    void HideBanner(AdHandle) override {}
    void DestroyBanner(AdHandle) override {}
    AdHandle CreateRewarded(const std::string&, RewardedAdEvents) override { return 0; }
    void LoadRewarded(AdHandle, const AdRequest&) override {}
    bool IsRewardedLoaded(AdHandle) const override { return false; }
    void ShowRewarded(AdHandle) override {}

private:
    // A handle that was not given out, 0 included, makes at() throw std::out_of_range.
    Ad& at(AdHandle h) { return ads.at(h - 1); }
};

}  // namespace ts::test
