// The end of a board: finish detection, the time records and the finish dialog.
#include <gtest/gtest.h>

#include <optional>

#include "PlayFixture.h"
#include "screens/Menu.h"

namespace ts::test {
namespace {

const std::vector<FixtureTile> kOnePair{{-1, 0, 0, 1}, {1, 0, 0, 1}};

// Plays the one pair of the board the same way every time; the play time at the finish.
// The dialog at once, as the basic game shows it: the sparks before it are switched off here.
float PlayOnePair(PlayWorld& w) {
    w.GS()->celebration = false;
    w.Settle();
    w.TapTile(0);
    w.TapTile(1);
    EXPECT_TRUE(w.StepUntil([&] { return w.GS()->finished; }, 300));
    return w.GS()->time;
}

struct RecordCase {
    const char* name;
    std::optional<float> storedBest;  // none: no record yet
    float bestAfter;                  // < 0: the new time
};

TEST(FinishRecords, TimeIsAlwaysStoredAndBestOnlyWhenBetterOrUnset) {
    float t = 0;  // every run of this board takes exactly this long
    {
        PlayWorld probe(kOnePair);  // gone before the others start: the event bus is shared
        t = PlayOnePair(probe);
    }
    for (const RecordCase& c : {RecordCase{"first", std::nullopt, -1}, RecordCase{"zero_is_no_record", 0.f, -1},
                                RecordCase{"slower_now", t * 0.5f, t * 0.5f}, RecordCase{"faster_now", t * 2.f, -1},
                                RecordCase{"equal", t, t}}) {
        PlayWorld w;
        w.WriteAsset("Prefabs/Forms/Test/Test1", FormJson("Test1", kOnePair));
        w.prefs.SetString("size", "Test");
        w.prefs.SetFloat("timeTest1", 999.f);
        if (c.storedBest) w.prefs.SetFloat("bestTimeTest1", *c.storedBest);
        w.Open();
        ASSERT_EQ(PlayOnePair(w), t) << c.name;
        EXPECT_EQ(w.prefs.GetFloat("timeTest1"), t) << c.name;
        EXPECT_EQ(w.prefs.GetFloat("bestTimeTest1"), c.bestAfter < 0 ? t : c.bestAfter) << c.name;
    }
}

TEST(Finish, TheLastLandingStopsTheGameAndSlidesInTheDialog) {
    PlayWorld w(kOnePair);
    BusRecorder bus;
    const float t = PlayOnePair(w);
    EXPECT_EQ(bus.Count("checkFinish"), 1);
    // The flight counts as play time: the timer stopped at the landing.
    w.Step(30);
    EXPECT_EQ(w.GS()->time, t);
    EXPECT_GT(t, 2.f);
    Menu* menu = w->Find("Menu")->GetComponent<Menu>();
    EXPECT_TRUE(menu->moveDown);
    EXPECT_TRUE(w->Find("Fade")->GetComponent<Image>()->Enabled());
    EXPECT_FLOAT_EQ(w->Find("Fade")->GetComponent<Image>()->colour.a, 0.4f);
    ASSERT_TRUE(w.StepUntil([&] { return !menu->moveDown; }, 120));
    EXPECT_FLOAT_EQ(w->Find("Menu")->Position().y, 400.f);
    EXPECT_EQ(w->Find("FinishText")->GetComponent<Text>()->text, "Game Finished\nTime - " + FormatTime(t));
    EXPECT_EQ(w->Find("BestTimeText")->GetComponent<Text>()->text, "Best Time - " + FormatTime(t));
    w.TapTile(0);  // taps are over
    EXPECT_EQ(w.GS()->time, t);
}

TEST(Finish, NoFinishWhileATileIsInPlayOrMoreThanTenTilesRemain) {
    // Twelve tiles: the first pair's landing leaves ten in play.
    std::vector<FixtureTile> tiles;
    for (int i = 0; i < 12; ++i) tiles.push_back({-3.5f + 1.4f * static_cast<float>(i % 6), 1.5f - 2.f * static_cast<float>(i / 6), 0, 1 + i / 2});
    PlayWorld w(tiles);
    w.Settle();
    BusRecorder bus;
    w.TapTile(0);
    w.TapTile(1);
    ASSERT_TRUE(w.StepUntil([&] { return bus.Count("checkFinish") == 1; }, 300));
    EXPECT_FALSE(w.GS()->finished);
    // Mark every remaining tile out of play: twelve tile objects are still too many.
    for (size_t i = 2; i < 12; ++i) w.B(i)->active = false;
    EventManager::CheckFinish();
    EXPECT_FALSE(w.GS()->finished);
    // With the first pair gone from the tray, ten are left; one still in play holds the finish.
    GameObject* lastInPlay = w.Tile(11);
    lastInPlay->GetComponent<Bone>()->active = true;
    w->Destroy(w.Tile(0));
    w->Destroy(w.Tile(1));
    w.Step();
    ASSERT_EQ(w.Tiles().size(), 10u);
    w.GS()->ButtonsCallback("Hint");
    EventManager::CheckFinish();
    EXPECT_FALSE(w.GS()->finished);
    lastInPlay->GetComponent<Bone>()->active = false;
    w.Step(30);
    w.GS()->ButtonsCallback("Shuffle");
    w.Step(30);
    EXPECT_FALSE(w.GS()->finished) << "frames and buttons run no check: only a landing finishes a board";
    EventManager::CheckFinish();
    EXPECT_TRUE(w.GS()->finished);
}

TEST(Finish, TwoPairsInFlightTogetherFinishAtTheFirstLanding) {
    PlayWorld w({{-3, 1, 0, 1}, {-1, 1, 0, 1}, {1, 1, 0, 2}, {3, 1, 0, 2}});
    w.GS()->celebration = false;
    w.Settle();
    BusRecorder bus;
    w.TapTile(0);
    w.TapTile(1);
    w.TapTile(2);
    w.TapTile(3);
    ASSERT_TRUE(w.StepUntil([&] { return w.GS()->finished; }, 300));
    EXPECT_EQ(bus.Count("checkFinish"), 1);
    const float t = w.GS()->time;
    ASSERT_TRUE(w.StepUntil([&] { return bus.Count("checkFinish") == 2; }, 300));
    EXPECT_EQ(w.prefs.GetFloat("timeTest1"), t);
}

TEST(Finish, APressOnTheDialogIsNotLostToTheSecondOfTwoLandings) {
    // The last two pairs fly together; Restart is pressed between their landings.
    PlayWorld w({{-3, 1, 0, 1}, {-1, 1, 0, 1}, {1, 1, 0, 2}, {3, 1, 0, 2}});
    w.GS()->celebration = false;
    w.Settle();
    BusRecorder bus;
    w.TapTile(2);
    w.TapTile(3);
    w.Step(27);
    w.TapTile(0);
    w.TapTile(1);
    ASSERT_TRUE(w.StepUntil([&] { return w.GS()->finished; }, 300));
    Menu* menu = w->Find("Menu")->GetComponent<Menu>();
    ASSERT_TRUE(w.StepUntil([&] { return !menu->moveDown; }, 100));  // the dialog has come in
    ASSERT_EQ(bus.Count("checkFinish"), 1);
    w.PressNow("Restart");
    ASSERT_TRUE(menu->moveUp);
    ASSERT_TRUE(w.StepUntil([&] { return bus.Count("checkFinish") == 2; }, 300)) << "the second pair lands";
    EXPECT_TRUE(menu->moveUp) << "the dialog keeps leaving";
    ASSERT_TRUE(w.StepUntil([&] { return !w.GS()->finished; }, 200)) << "a fresh game";
    EXPECT_LT(w.GS()->time, 0.5f);
}

}  // namespace
}  // namespace ts::test
