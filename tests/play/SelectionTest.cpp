// Taps on tiles: selecting, deselecting, matching by face or group, mismatches and shakes.
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "play/Solver.h"

namespace ts::test {
namespace {

// Free tiles 0..4 spread apart; tile 6 covers the upper right part of tile 5.
const std::vector<FixtureTile> kBoard{{-3, 1, 0, 1}, {-1, 1, 0, 1}, {1, 1, 0, 2}, {3, 1, 0, 2},
                                      {1, -1.5f, 0, 3}, {-2, -1.5f, 0, 4}, {-1.8f, -1.3f, 1, 5}};

class Selection : public ::testing::Test {
protected:
    Selection() : w(kBoard) {
        w.Settle();
        // tile:          0        1        2        3        4        5       6
        w.SetFaces({{10, 0}, {10, 0}, {22, 2}, {25, 2}, {26, 3}, {11, 0}, {12, 0}});
    }
    GameObject* First() { return w.GS()->firstBone.Get(); }
    PlayWorld w;
    BusRecorder bus;
};

TEST_F(Selection, AFreeTileIsSelectedAndATapAgainPutsItBack) {
    const Vec3 rest = w.Tile(0)->Position();
    w.TapTile(0);
    EXPECT_EQ(First(), w.Tile(0));
    EXPECT_EQ(w.ColourOf(0), kSelectedColour);
    EXPECT_TRUE(w.B(0)->Motion().selection);
    EXPECT_EQ(w.B(0)->Motion().selectionDirection, -1) << "open on both sides: towards the left";
    w.Step(20);
    EXPECT_NE(w.Tile(0)->Position(), rest) << "it wiggles";
    w.TapTile(0);
    EXPECT_EQ(First(), nullptr);
    EXPECT_EQ(w.ColourOf(0), kNormalColour);
    EXPECT_EQ(w.Tile(0)->Position(), rest);
    w.TapTile(2);
    EXPECT_EQ(First(), w.Tile(2)) << "the next tap selects another tile";
}

TEST_F(Selection, AMismatchClearsTheSelectionAndDoesNotSelectTheSecondTile) {
    w.TapTile(0);
    w.TapTile(2);
    EXPECT_EQ(First(), nullptr);
    EXPECT_EQ(w.GS()->secondBone.Get(), nullptr);
    EXPECT_EQ(w.ColourOf(0), kNormalColour);
    EXPECT_EQ(w.ColourOf(2), kNormalColour);
    EXPECT_FALSE(w.B(0)->Motion().selection);
    EXPECT_TRUE(w.B(0)->active);
    EXPECT_TRUE(w.B(2)->active);
}

TEST_F(Selection, PairsMatchBySameFaceOrSameFlowerOrSeasonGroup) {
    struct Case {
        size_t a, b;
        bool match;
    };
    for (const Case& c : {Case{6, 0, false} /* two different ordinary faces */, Case{2, 4, false} /* flower vs season */,
                          Case{0, 1, true} /* same face */, Case{2, 3, true} /* flower_1 and flower_4 */}) {
        w.TapTile(c.a);
        w.TapTile(c.b);
        EXPECT_EQ(!w.B(c.a)->active, c.match) << c.a << "," << c.b;
        EXPECT_EQ(!w.B(c.b)->active, c.match) << c.a << "," << c.b;
        EXPECT_EQ(First(), nullptr);
    }
    EXPECT_EQ(bus.Count("sound:move"), 2);
}

TEST_F(Selection, AMatchLinksThePairAndSoundsMoveByDistance) {
    const Vec3 p0 = w.Tile(0)->Position(), p1 = w.Tile(1)->Position();
    w.TapTile(0);
    w.Step(7);  // the first tile wiggles off its rest place
    w.TapTile(1);
    EXPECT_EQ(w.B(0)->boundedBone.Get(), w.Tile(1));
    EXPECT_EQ(w.B(1)->boundedBone.Get(), w.Tile(0));
    EXPECT_TRUE(w.B(0)->Motion().move);
    EXPECT_TRUE(w.B(1)->Motion().move);
    ASSERT_EQ(bus.events.back(), "sound:move");
    EXPECT_FLOAT_EQ(bus.pitches.back(), 1.1f - 2.f / 100.f) << "the tiles are 2 apart";
    // Both fly to the midpoint, each ending 0.36 beside it on its own side.
    const float mid = (p0.x + p1.x) / 2;
    EXPECT_FLOAT_EQ(w.B(0)->Motion().bezierCurve->p3.x, mid - 0.36f);
    EXPECT_FLOAT_EQ(w.B(1)->Motion().bezierCurve->p3.x, mid + 0.36f);
    EXPECT_EQ(w.B(0)->Motion().bezierCurve->p0, p0) << "the wiggle was taken back before the flight";
}

TEST_F(Selection, ABlockedTileShakesAndLeavesTheSelectionAlone) {
    w.TapTile(0);
    w.TapWorld({-2.3f, -1.9f});  // the uncovered corner of tile 5
    w.Step();
    EXPECT_TRUE(w.B(5)->Motion().wrongRotation);
    EXPECT_EQ(First(), w.Tile(0));
    EXPECT_EQ(w.ColourOf(0), kSelectedColour);
    // Two swings of 15 degrees at 200 degrees/s, clockwise first, then upright again.
    w.Step();
    EXPECT_LT(w.Tile(5)->LocalRotation(), 0.f);
    w.Step(12);
    EXPECT_FALSE(w.B(5)->Motion().wrongRotation);
    EXPECT_EQ(w.Tile(5)->LocalRotation(), 0.f);
    EXPECT_EQ(w.B(5)->Motion().rotationIt, 0);
    EXPECT_EQ(w.B(5)->Motion().rotateSign, -1);
    EXPECT_EQ(w.B(5)->Motion().rotationDegree, 15.f);
    // Where tile 6 lies on top, the tap reaches tile 6, the one nearest the viewer.
    w.TapTile(0);
    w.TapWorld({-1.9f, -1.4f});
    w.Step();
    EXPECT_EQ(First(), w.Tile(6));
}

TEST_F(Selection, ATileOutOfPlayIsSeenThroughToTheTileInPlayBeneath) {
    // Tile 1 out of play (as a tile flying to the tray) passes over tile 4, nearer the viewer.
    w.B(1)->active = false;
    w.GS()->ReadBoardFromTiles();
    const Vec3 p4 = w.Tile(4)->Position();
    w.Tile(1)->SetPosition({p4.x, p4.y, -3});
    w.TapTile(4);
    EXPECT_EQ(First(), w.Tile(4)) << "with nothing selected the tap selects the tile beneath";
    w.TapTile(4);
    // With a tile selected, a tap on one out of play (in the tray, alone) is no pair at all.
    w.Tile(1)->SetPosition({5, -3, 0});
    w.TapTile(0);
    w.TapTile(1);
    EXPECT_EQ(First(), w.Tile(0)) << "the selection stays";
    EXPECT_EQ(bus.Count("sound:move"), 0);
    w.Tile(1)->SetPosition({p4.x, p4.y, -3});
    w.TapTile(4);
    EXPECT_EQ(First(), nullptr) << "the tile beneath is judged against the selection: a mismatch";
}

TEST_F(Selection, AWindowThatComesBackShowsThePauseCoverWithTheClockStopped) {
    const float t0 = w.GS()->time;
    w.backend.Schedule(w.backend.Frame() + 1, InputEvent{InputEvent::Type::Hidden});
    w.Step(90);
    EXPECT_EQ(w.GS()->time, t0);
    w.backend.Schedule(w.backend.Frame() + 1, InputEvent{InputEvent::Type::Shown});
    w.Step(60);
    EXPECT_EQ(w.GS()->time, t0) << "the player is not back at the board until the cover is lifted";
    ASSERT_NE(w.engine->Find("PauseCover"), nullptr);
    EXPECT_TRUE(w.engine->Find("PauseCover")->ActiveInHierarchy());
    w.GS()->SetPaused(false);
    w.Step(60);
    EXPECT_NEAR(w.GS()->time, t0 + 1.f, 1e-3f);
}

TEST(SelectionReach, ATapBesideAFreeTileGoesToTheNearestFreeTileWithinReach) {
    // Two free tiles with a gap of 0.04 between them (tiles are 0.7 wide and 0.88 high), and above
    // them a row of three whose middle one is blocked on both sides.
    struct Case {
        const char* what;
        Vec2 at;
        int selected;     // -1: none
        int shaken = -1;  // the tile that shakes, if any
    };
    for (const Case& c : {Case{"in the gap, nearer the first", {0.36f, 0}, 0},
                          Case{"in the gap, nearer the second", {0.38f, 0}, 1},
                          Case{"just below the first", {0, -0.5f}, 0},
                          Case{"far from every tile", {0, -1.2f}, -1},
                          Case{"on the blocked tile's edge by a free one", {1.03f, 2}, 4},
                          Case{"in the blocked tile's middle", {0.7f, 2}, -1, 3}}) {
        SCOPED_TRACE(c.what);
        PlayWorld w({{0, 0, 0, 1}, {0.74f, 0, 0, 2}, {0, 2, 0, 3}, {0.7f, 2, 0, 4}, {1.4f, 2, 0, 5}});
        w.Settle();
        w.TapWorld(c.at);
        w.Step();
        GameObject* first = w.GS()->firstBone.Get();
        EXPECT_EQ(first, c.selected < 0 ? nullptr : w.Tile(static_cast<size_t>(c.selected)));
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(w.B(i)->Motion().wrongRotation, static_cast<int>(i) == c.shaken) << "tile " << i;
    }
}

TEST(SelectionHeld, ATapOnAHeldTileOutlinesExactlyTheTilesThatHoldIt) {
    // A row of three (0 1 2) with tile 3 lying half on 1 and half on 2: it holds both alone (the
    // side neighbours do not count while a tile lies on one); a row of three (4 5 6) whose middle
    // one is held by both neighbours; a row of two (7 8), 7 open on the left.
    const std::vector<FixtureTile> form{{0, 0, 0, 1},  {0.7f, 0, 0, 2},  {1.4f, 0, 0, 3}, {1.05f, 0, 1, 4}, {0, -2, 0, 5},
                                        {0.7f, -2, 0, 6}, {1.4f, -2, 0, 7}, {4, 0, 0, 8},    {4.7f, 0, 0, 9}};
    struct Case {
        const char* what;
        size_t tapped;
        float dx;                     // the tap beside the tile's centre, on its part in sight
        std::vector<size_t> holders;  // empty: the tile is free and nothing is outlined
    };
    for (const Case& c : {Case{"covered, and blocked on both sides", 1, -0.15f, {3}},
                          Case{"covered, its right side open", 2, 0.32f, {3}}, Case{"blocked on both sides", 5, 0, {4, 6}},
                          Case{"free on one side", 7, 0, {}}}) {
        SCOPED_TRACE(c.what);
        PlayWorld w(form);
        w.Settle();
        const Vec3 p = w.Tile(c.tapped)->Position();
        w.TapWorld({p.x + c.dx, p.y});
        w.Step();
        std::vector<GameObject*> want;
        for (size_t i : c.holders) want.push_back(w.Tile(i));
        std::vector<GameObject*> got = w.GS()->OutlinedHolders();
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
        if (c.holders.empty()) continue;
        EXPECT_TRUE(w.B(c.tapped)->Motion().wrongRotation);
        // A moment later the outline is gone.
        w.Step(static_cast<int>(GameScene::kHoldersShown * 60) + 2);
        EXPECT_TRUE(w.GS()->OutlinedHolders().empty());
    }
}

TEST(SelectionSides, ATileOpenOnlyOnTheRightWigglesRightFirst) {
    std::vector<FixtureTile> tiles = kBoard;
    tiles[5] = {-3.7f, 1, 0, 4};  // tile 5 blocks tile 0's left side
    PlayWorld w(tiles);
    w.Settle();
    w.TapTile(0);
    EXPECT_EQ(w.B(0)->Motion().selectionDirection, +1);
}

TEST_F(Selection, TapsAndTimerStopOnceFinished) {
    w.GS()->finished = true;
    const float t = w.GS()->time;
    w.TapTile(0);
    EXPECT_EQ(First(), nullptr);
    EXPECT_EQ(w.GS()->time, t);
}

TEST_F(Selection, ATileTakenWhileItBrightensKeepsTheSelectedOrHintColour) {
    // Taking tile 6 uncovers tile 5; the refresh at the landing starts brightening it from grey,
    // and a quick player taps it (or asks for a hint) while that runs.
    w.SetFaces({{10, 0}, {13, 0}, {22, 2}, {25, 2}, {12, 0}, {10, 0}, {12, 0}});
    for (bool hint : {false, true}) {
        SCOPED_TRACE(hint ? "hint" : "select");
        if (hint) {
            w.B(5)->FadeOut();
            w.Step(15);  // down to the dimmed grey at 2 a second
        }
        ASSERT_EQ(w.ColourOf(5), kDimmedColour);
        const int landed = bus.Count("backlight");
        if (!hint) {
            w.TapTile(4);
            w.TapTile(6);
            ASSERT_TRUE(w.StepUntil([&] { return bus.Count("backlight") > landed; }));
        } else {
            w.B(5)->FadeIn();  // as the refresh at a landing does
        }
        w.Step(2);
        ASSERT_TRUE(w.B(5)->Motion().fade) << "still brightening";
        // A lone face (13) leaves no pair that keeps this board clearable: the rules' hint is asked.
        w.GS()->safeHint = false;
        if (hint) w.PressNow("Hint");
        else w.TapTile(5);
        w.Step(20);
        EXPECT_EQ(w.ColourOf(5), hint ? kNormalColour : kSelectedColour);
        EXPECT_EQ(w.B(5)->Hinted(), hint);
        if (!hint) w.TapTile(5);
    }
}

TEST(SelectionBackKey, LeadsToTheFormListOfTheSizeUnlessThePromotionIsOpen) {
    PlayWorld w({{0, 0, 0, 1}, {1, 0, 0, 1}});
    w.WriteAsset("scenes/TestScene", {{"objects", nlohmann::ordered_json::array()}});
    w->CreateObject("CrossPromo");
    w.Back();
    w.Step(2);
    EXPECT_EQ(w->SceneName(), "GameScene");
    w->Destroy(w->Find("CrossPromo"));
    w.Step();
    w.GS()->finished = true;  // the back key still works after the finish
    w.Back();
    w.Step(2);
    EXPECT_EQ(w->SceneName(), "TestScene");
}

TEST(SelectionBackKey, ADamagedSizeLeadsToTheDefaultFormList) {
    PlayWorld w({{0, 0, 0, 1}, {1, 0, 0, 1}});
    w.WriteAsset("scenes/SmallScene", {{"objects", nlohmann::ordered_json::array()}});
    w.prefs.SetString("size", "../Huge");
    w.Back();
    w.Step(2);
    EXPECT_EQ(w->SceneName(), "SmallScene");
    EXPECT_TRUE(w.log.Contains("No form list for the stored size \"../Huge\""));
    EXPECT_EQ(w.prefs.GetString("size"), "../Huge") << "the store is not rewritten";
}

TEST(SelectionPace, ASolutionOfSmall1PlayedAtAPairASecondClearsTheBoard) {
    // Taps come while earlier pairs are still flying over the board to the tray.
    PlayWorld w;
    w.prefs.SetString("size", "Small");
    w.prefs.SetInt("form", 1);
    w.device.ticks = 638400000012345;
    w.Open();
    w.Settle();
    const std::vector<GameObject*> tiles = w.Tiles();
    std::vector<formcheck::Tile> plain;
    for (GameObject* o : tiles) {
        formcheck::Tile t;
        const Rect r = o->GetComponent<BoxCollider>()->WorldBounds();
        t.x = r.Center().x;
        t.y = r.Center().y;
        t.z = o->Position().z;
        t.type = o->GetComponent<Bone>()->type;
        plain.push_back(t);
    }
    const formcheck::Solution s = formcheck::Solve(formcheck::BoardOf(plain));
    ASSERT_TRUE(s.solvable);
    for (auto [a, b] : s.pairs) {
        w.TapObject(tiles[a]);
        w.Step(29);
        w.TapObject(tiles[b]);
        w.Step(29);
    }
    ASSERT_TRUE(w.StepUntil([&] { return w.GS()->finished; }, 600));
    EXPECT_LE(w.Tiles().size(), 4u) << "only the last pairs lie in the tray";
}

}  // namespace
}  // namespace ts::test
