// The ad scheduler: the frequency test, what each game start shows, and the interstitial's life.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/AdsNetwork.h"
#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/Ui.h"
#include "promo/ADSManager.h"
#include "promo/CrossPromo.h"
#include "promo/HouseAds.h"
#include "promo/Settings.h"
#include "PromoWorld.h"
#include "ScriptedAds.h"
#include "support/Files.h"

namespace ts {
namespace {

using test::PromoWorld;
using test::ScriptedAds;

// A frequency passes a count that is a multiple of it, and its sign makes no difference: 7 and -7
// both pass 14 and fail 8. Zero passes nothing and must not reach a division. INT32_MIN has no
// positive counterpart in 32 bits, so a plain negation of it would overflow.
TEST(Settings, FrequencyTest) {
    struct Case {
        int32_t frequency;
        std::vector<int32_t> pass, fail;
    };
    // The count 63 is 7 times 9, so it passes under both of those frequencies.
    // EachCountShowsWhatIsDue relies on that overlap.
    const Case cases[] = {
        {0, {}, {1, 2, 7, 9, 63}},
        {1, {1, 2, 3, 63}, {}},
        {-1, {1, 2, 3, 63}, {}},
        {7, {7, 14, 63, 126}, {1, 6, 8, 9, 62}},
        {-7, {7, 14, 63, 126}, {1, 6, 8, 9, 62}},
        {9, {9, 18, 27, 63}, {1, 8, 10, 62}},
        {INT32_MIN, {}, {1, INT32_MAX}},
    };
    for (const Case& c : cases) {
        for (int32_t n : c.pass) EXPECT_TRUE(Settings::PassesFrequency(n, c.frequency)) << n << " with " << c.frequency;
        for (int32_t n : c.fail) EXPECT_FALSE(Settings::PassesFrequency(n, c.frequency)) << n << " with " << c.frequency;
    }
}

// The counts written out in the tests below follow from these frequencies: 9 and 18 are promotion
// counts, 14 is a rate count, and 63 and 126 are both. A change to a frequency here means new
// numbers in those tables.
TEST(Settings, TheBuildsValuesAndUnitForm) {
    EXPECT_EQ(Settings::ADS_FREQUENCY, 1);
    EXPECT_EQ(Settings::RATE_FREQUENCY, 7);
    EXPECT_EQ(Settings::PROMO_FREQUENCY, 9);
    EXPECT_FALSE(Settings::STORE_EDITION);
    EXPECT_STREQ(Settings::PACKAGE_ID, "net.twinstack.game");
    EXPECT_TRUE(HouseAds::IsUnitId(Settings::INTERSTITIAL_UNIT_ID));
    EXPECT_STREQ(Settings::BANNER_UNIT_ID, "XX");
    EXPECT_STREQ(Settings::REWARDED_UNIT_ID, "XX");
    EXPECT_STREQ(Settings::PROMO_SERVER, "");
}

// A world with the scheduler of the game's template, its network initialised and an ad loaded.
struct Scheduler : ::testing::Test {
    ScriptedAds ads;
    PromoWorld w{&ads};
    ADSManager* manager = nullptr;

    // Leaves the network asked to initialise but not yet answered. A test calls ads.CompleteInit()
    // itself to have the interstitial created and loaded, which lets some tests run a game start
    // before that point.
    void SetUp() override {
        GameObject* o = w->Instantiate("Prefabs/ADSManager", {});
        ASSERT_TRUE(o);
        manager = o->GetComponent<ADSManager>();
        ASSERT_TRUE(manager);
        w.Step();  // Start: initialises the network
    }
    // The engine goes while the rest of the fixture is still alive; manager points into it and
    // must not be used afterwards.
    void TearDown() override { w.engine.reset(); }
    // Runs game start number n (the stored counter holds n - 1).
    void GameStart(int32_t n) {
        w.prefs.SetInt("AdsCounter", n - 1);
        // Flushing n - 1 first gives the saved value a known state, so a test that then finds n
        // saved knows that Show() did the flush itself.
        w.prefs.Save();
        manager->Show();
    }
    GameObject* Panel() { return w->Find("CrossPromo"); }
};

TEST_F(Scheduler, EachCountShowsWhatIsDue) {
    ads.CompleteInit();
    struct Case {
        int32_t n;
        bool interstitial, panel;
    };
    // Count 1 shows nothing although an ad is loaded and frequency 1 passes it. Counts 9 and 18
    // bring the panel in place of the interstitial. At 63 and 126, multiples of both 7 and 9, the
    // rate count wins: no panel opens and the interstitial shows, as it does at 14.
    const Case cases[] = {{1, false, false}, {2, true, false}, {9, false, true}, {14, true, false}, {63, true, false},
                          {18, false, true}, {126, true, false}};
    for (const Case& c : cases) {
        // The list of calls grows over the whole table, so each case compares with the count taken
        // just before its own start.
        int shows = ads.Count("show");
        GameStart(c.n);
        EXPECT_EQ(w.prefs.GetInt("AdsCounter"), c.n);
        EXPECT_EQ(w.prefs.SavedInt("AdsCounter"), c.n) << "the counter is flushed at once";
        EXPECT_TRUE(w.log.Contains("[ADS Manager] Init(), Counter: " + std::to_string(c.n) + ", freq: 1"));
        EXPECT_EQ(ads.Count("show") - shows, c.interstitial ? 1 : 0) << "count " << c.n;
        EXPECT_EQ(Panel() != nullptr, c.panel) << "count " << c.n;
        // A panel left open would still be found in the next case and would spoil its check.
        if (GameObject* p = Panel()) {
            w->Destroy(p);
            w.Step();
        }
    }
    // One line for each of the counts 9 and 18; 63 and 126 log none, although they are multiples
    // of 9.
    EXPECT_EQ(w.Count("[i] Show Cross promo"), 2);
}

// With no counter stored, counting begins from zero: the first start stores 1 and shows nothing,
// and the second shows the loaded ad.
TEST_F(Scheduler, AFreshInstallationCountsFromOne) {
    ads.CompleteInit();
    manager->Show();
    EXPECT_EQ(w.prefs.GetInt("AdsCounter"), 1);
    EXPECT_EQ(ads.Count("show"), 0);
    manager->Show();
    EXPECT_EQ(ads.Count("show"), 1);
    EXPECT_TRUE(w.log.Contains("[ADS Manager] Time"));
}

TEST_F(Scheduler, APanelStillOpenOnAPromotionCountBlocksBothPanelAndInterstitial) {
    ads.CompleteInit();
    GameStart(9);
    ASSERT_TRUE(Panel());
    size_t objects = w->Objects().size();
    GameStart(18);
    EXPECT_EQ(w->Objects().size(), objects) << "no second panel";
    EXPECT_EQ(ads.Count("show"), 0);
    // The line is logged for count 18 too, where no panel is added, so it counts promotions that
    // came due and not panels that opened.
    EXPECT_EQ(w.Count("[i] Show Cross promo"), 2);
}

// The handle stays 0 until the network has initialised. The start at count 2 uses up its number,
// and its ad is not made up for later: the calls after CompleteInit() are exactly init, create and
// load, with no show among them. The start at count 3 then shows that ad.
TEST_F(Scheduler, AStartBeforeInitialisationCountsButShowsNothing) {
    GameStart(2);
    EXPECT_EQ(w.prefs.GetInt("AdsCounter"), 2);
    EXPECT_EQ(manager->interstitial, 0u);
    EXPECT_EQ(ads.Count("show"), 0);
    ads.CompleteInit();
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"init", "create " + std::string(Settings::INTERSTITIAL_UNIT_ID), "load 1"}));
    EXPECT_TRUE(w.log.Contains("HandleAdLoaded event received"));
    GameStart(3);
    EXPECT_EQ(ads.Count("show 1"), 1);
}

TEST_F(Scheduler, AClosedAdIsReplacedByAFreshLoad) {
    ads.CompleteInit();
    GameStart(2);
    ads.Close(1);
    EXPECT_TRUE(w.log.Contains("HandleAdClosed event received"));
    EXPECT_TRUE(ads.ads[0].destroyed);
    ASSERT_EQ(ads.ads.size(), 2u);
    EXPECT_EQ(ads.ads[1].loads, 1);
    EXPECT_EQ(manager->interstitial, 2u);
    GameStart(3);
    EXPECT_EQ(ads.Count("show 2"), 1);
}

TEST_F(Scheduler, AFailedLoadIsNeverRetried) {
    ads.failLoads = true;
    ads.CompleteInit();
    EXPECT_TRUE(w.log.Contains("HandleFailedToReceiveAd event received with message: no fill"));
    // Seven starts, 2 to 8, stopping short of the promotion count 9. None of them, nor the thirty
    // frames after them, may ask for another load.
    for (int32_t n = 2; n < 9; ++n) GameStart(n);
    w.Step(30);
    EXPECT_EQ(ads.Count("load"), 1);
    EXPECT_EQ(ads.Count("create"), 1);
    EXPECT_FALSE(manager->InterstitialLoaded());
}

// The copy gives way before it touches the network, so init is still called once, and the instance
// remains the one made in SetUp().
TEST_F(Scheduler, ASecondSchedulerRemovesItself) {
    GameObject* copy = w->Instantiate("Prefabs/ADSManager", {});
    ASSERT_TRUE(copy);
    w.Step(2);
    EXPECT_EQ(ads.Count("init"), 1);
    EXPECT_EQ(ADSManager::GetInstance(), manager);
    int managers = 0;
    for (auto& o : w->Objects()) managers += o->GetComponent<ADSManager>() != nullptr;
    EXPECT_EQ(managers, 1);
    EXPECT_TRUE(w->Find("ADSManager")->KeepOnLoad());
}

// CompleteInit() is not called here, so no ad of any kind exists yet. Each operation must cope
// with its empty slot and leave the network alone; the single call on record is the init from
// SetUp().
TEST_F(Scheduler, EmptySlotsMakeEveryOperationANoOp) {
    manager->ShowInterstitial();
    manager->ShowBanner();
    manager->HideBanner();
    manager->DestroyBanner();
    manager->ShowRewarded();
    manager->Clean();
    EXPECT_FALSE(manager->InterstitialLoaded());
    EXPECT_FALSE(manager->RewardedLoaded());
    EXPECT_EQ(ads.calls, std::vector<std::string>{"init"});
    EXPECT_TRUE(w.log.Contains("[ADS Manager] Clean()"));
}

// Checks the link between the scene and the scheduler: each load of GameScene raises the counter
// by exactly one. Count 1 shows nothing and count 2 shows the ad, which makes one show in all. The
// single init tells that the scheduler outlived both loads.
TEST(GameStart, TheGameScreenHandsEveryStartToTheKeptScheduler) {
    ScriptedAds ads;
    PromoWorld w{&ads};
    ASSERT_TRUE(w->Instantiate("Prefabs/ADSManager", {}));
    w.Step();
    ads.CompleteInit();
    for (int32_t n = 1; n <= 2; ++n) {
        ASSERT_TRUE(w->LoadSceneNow("GameScene"));  // the second load is the "restart"
        w.Step(2);
        EXPECT_EQ(w.prefs.GetInt("AdsCounter"), n);
    }
    EXPECT_EQ(ads.Count("show"), 1);
    EXPECT_TRUE(w->Find("ADSManager")) << "kept across scene loads";
    EXPECT_EQ(ads.Count("init"), 1);
}

// ---------------------------------------------------------------- the networks of the build

TEST(HouseAds, TheCardsArePngOrWebpPicturesOfEveryRoot) {
    // The browser build ships its cards as WebP only; a card in both forms counts once.
    test::ScratchDir a("cards-a"), b("cards-b");
    // card2 is written before card1, yet the expected list is in name order. card1 lies in both
    // roots in different forms and is listed once, without its extension, and the text file is
    // left out.
    a.Write("Images/HouseAds/card2.webp", "x");
    a.Write("Images/HouseAds/card1.png", "x");
    b.Write("Images/HouseAds/card1.webp", "x");
    b.Write("Images/HouseAds/card3.webp", "x");
    b.Write("Images/HouseAds/notes.txt", "x");
    Log log;
    Assets assets({a.Path().string(), b.Path().string()}, log);
    EXPECT_EQ(HouseAds::Cards(assets),
              (std::vector<std::string>{"Images/HouseAds/card1", "Images/HouseAds/card2", "Images/HouseAds/card3"}));
}

// The form is the fixed prefix, sixteen digits, a slash and ten digits, with nothing after them.
// Each bad value breaks one part: fifteen digits, nine digits, a dash for the slash, another
// prefix, a letter among the digits, or a trailing space.
TEST(HouseAds, UnitIdForm) {
    EXPECT_TRUE(HouseAds::IsUnitId("house-pub-0123456789012345/0123456789"));
    for (const char* bad : {"", "XX", "house-pub-012345678901234/0123456789", "house-pub-0123456789012345/012345678",
                            "house-pub-0123456789012345-0123456789", "other-pub-0123456789012345/0123456789",
                            "house-pub-012345678901234a/0123456789", "house-pub-0123456789012345/0123456789 "})
        EXPECT_FALSE(HouseAds::IsUnitId(bad)) << bad;
}

// Drives HouseAds directly, without a scheduler in between, and keeps the events it reports in the
// order they arrive.
struct House : ::testing::Test {
    HouseAds ads;
    PromoWorld w{&ads};
    std::vector<std::string> events;
    AdHandle ad = 0;

    AdEvents Record() {
        AdEvents e;
        e.loaded = [this] { events.push_back("loaded"); };
        e.failedToLoad = [this](const std::string& m) { events.push_back("failed: " + m); };
        e.opening = [this] { events.push_back("opening"); };
        e.closed = [this] { events.push_back("closed"); };
        return e;
    }
    void LoadAndShow() {
        ad = ads.CreateInterstitial(Settings::INTERSTITIAL_UNIT_ID, Record());
        ads.LoadInterstitial(ad, {});
        EXPECT_TRUE(events.empty()) << "events come from the frame loop";
        // Forty frames of a sixtieth of a second, about 0.67 s, are long enough for the load delay
        // to pass.
        w.Step(40);
        ASSERT_EQ(events, std::vector<std::string>{"loaded"});
        ads.ShowInterstitial(ad);
        w.Step();
        ASSERT_TRUE(ads.Overlay());
        EXPECT_EQ(events.back(), "opening");
    }
};

TEST_F(House, ACardCoversAndPausesTheGameUntilEscape) {
    LoadAndShow();
    double clock = w->Clock();
    w.Step(30);
    EXPECT_EQ(w->Clock(), clock) << "no game time passes under the card";
    EXPECT_TRUE(ads.CoversGame());
    w.Back();
    w.Step();
    // The card and the game read the same input, so the card has to take the key away; otherwise
    // one press would also act on the game behind it.
    EXPECT_FALSE(w->GetInput().backDown) << "the key that closed the card does not reach the game";
    EXPECT_EQ(events.back(), "closed");
    // The closed event comes in the frame of the key, and the card's objects are gone after one
    // more frame.
    w.Step();
    EXPECT_FALSE(ads.Overlay());
    EXPECT_FALSE(w->Find("HouseAd"));
    EXPECT_FALSE(ads.CoversGame());
    EXPECT_FALSE(ads.IsInterstitialLoaded(ad)) << "a card is shown once";
}

TEST_F(House, AClickClosesOnlyAfterASecondButTheCloseControlAtOnce) {
    LoadAndShow();
    w.Tap({640, 400});
    w.Step();
    EXPECT_EQ(events.back(), "opening") << "a click in the first second is taken as a stray tap";
    w.Step(60);
    w.Tap({640, 400});
    w.Step();
    EXPECT_EQ(events.back(), "closed");

    events.clear();
    // The same handle can be loaded again after its card was closed, so no second
    // CreateInterstitial() is needed.
    ads.LoadInterstitial(ad, {});
    w.Step(40);
    ads.ShowInterstitial(ad);
    w.Step();
    ASSERT_TRUE(ads.Overlay());
    auto* x = w->Find("HouseAdClose")->GetComponent<RectTransform>();
    Rect r = x->ScreenRect();
    EXPECT_GT(r.minX, 1100);  // the top-right corner
    EXPECT_GT(r.minY, 650);
    w.Tap({(r.minX + r.maxX) / 2, (r.minY + r.maxY) / 2});
    w.Step();
    EXPECT_EQ(events.back(), "closed");
}

TEST(HouseUpright, OnATallScreenTheCloseControlKeepsToTheScreensCornerAtAFairSize) {
    // The card keeps its shape and leaves bands above and below it; the close control and the tag
    // belong to the screen's corners, not to the card's (which lie far inside a phone's screen).
    HouseAds ads;
    PromoWorld w{&ads, {800, 1280}};
    std::vector<std::string> events;
    AdEvents e;
    e.closed = [&] { events.push_back("closed"); };
    AdHandle ad = ads.CreateInterstitial(Settings::INTERSTITIAL_UNIT_ID, e);
    ads.LoadInterstitial(ad, {});
    w.Step(40);
    ads.ShowInterstitial(ad);
    w.Step();
    ASSERT_TRUE(ads.Overlay());
    // The card takes the full width of 800 and keeps its shape of 8 to 5, so it is 500 high. That
    // leaves 780 of the 1280 units of height for the bands.
    const Rect card = w->Find("HouseAdCard")->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(card.Width(), 800, 1);
    EXPECT_NEAR(card.Height(), 500, 1);
    for (const char* name : {"HouseAdClose", "HouseAdLabel"}) {
        const Rect r = w->Find(name)->GetComponent<RectTransform>()->ScreenRect();
        EXPECT_GT(r.maxY, 1280 - 40) << name << " at the top of the screen";
        EXPECT_GT(r.minY, card.maxY) << name << " above the card";
    }
    const Rect x = w->Find("HouseAdClose")->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_GT(x.maxX, 800 - 40);
    EXPECT_GE(x.Width(), 56);
    w.Tap({(x.minX + x.maxX) / 2, (x.minY + x.maxY) / 2});  // within the first second: only the control closes
    w.Step();
    EXPECT_EQ(events, std::vector<std::string>{"closed"});
}

// A bad unit id is reported through failedToLoad with the id in the message. The early show is
// dropped and not kept for later: after forty frames the failure is still the sole event.
TEST_F(House, AUnitOfAnotherFormFailsAndShowingAnUnloadedAdShowsNothing) {
    ad = ads.CreateInterstitial("XX", Record());
    ads.LoadInterstitial(ad, {});
    ads.ShowInterstitial(ad);
    w.Step(40);
    EXPECT_EQ(events, std::vector<std::string>{"failed: invalid ad unit id \"XX\""});
    EXPECT_FALSE(ads.Overlay());
}

// IdleFor() tells the loop how long it may sleep: infinity when nothing is due, 0 when the next
// frame must run at once, and otherwise the seconds until the next event. A wrong value would
// leave an ad event waiting for the player's next input.
TEST_F(House, AWindowAtRestWakesWhenAnEventIsDueAndWhenALoadCompletes) {
    w.Step();
    EXPECT_TRUE(std::isinf(w->IdleFor())) << "nothing asked of the network";
    GameObject* o = w->Instantiate("Prefabs/ADSManager", {});
    ASSERT_TRUE(o);
    w.Step();  // Start: the network's initialisation completes at its next update
    EXPECT_EQ(w->IdleFor(), 0);
    w.Step();  // initialised: the interstitial loads
    const double idle = w->IdleFor();
    EXPECT_NEAR(idle, HouseAds::kLoadDelay, 1.5 / 60) << "the loop sleeps exactly until the load completes";
    // One frame as long as the reported sleep must complete the load, which shows that the loop
    // does not wake too early.
    w.backend.SetFrameTime(idle);
    w.Step();
    EXPECT_TRUE(o->GetComponent<ADSManager>()->InterstitialLoaded());
    EXPECT_TRUE(std::isinf(w->IdleFor()));
}

TEST(NoAds, InitialisesAndFailsEveryLoad) {
    NoAdsNetwork ads;
    PromoWorld w{&ads};
    GameObject* o = w->Instantiate("Prefabs/ADSManager", {});
    ASSERT_TRUE(o);
    w.Step(3);
    EXPECT_TRUE(w.log.Contains("HandleFailedToReceiveAd event received with message: no ads network in this build"));
    // Show() raises this to 2, a count at which a loaded interstitial would be shown.
    w.prefs.SetInt("AdsCounter", 1);
    o->GetComponent<ADSManager>()->Show();
    w.Step(3);
    EXPECT_EQ(w.Count("HandleAdOpened"), 0u);
}

}  // namespace
}  // namespace ts
