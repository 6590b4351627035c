// Building one game: the deal, the fly-in, the fallbacks for damaged stores and forms.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "PlayFixture.h"

namespace ts::test {
namespace {

// Lays tiles out eleven to a line, 0.7 apart across and 0.88 down, and gives neighbours in the
// list one id. With firstId 1, tiles 0 and 1 get id 1 and tiles 2 and 3 get id 2. An odd n leaves
// the last id with a single tile.
std::vector<FixtureTile> Row(int n, int firstId = 1) {
    std::vector<FixtureTile> t;
    for (int i = 0; i < n; ++i) t.push_back({-3.5f + 0.7f * static_cast<float>(i % 11), 2.f - 0.88f * static_cast<float>(i / 11), 0, firstId + i / 2});
    return t;
}

TEST(Deal, TheFaceMappingIsAPermutationThatKeepsPairsTogether) {
    // Designer ids 1..21 twice, and 22 once more: tiles sharing an id share the dealt picture.
    std::vector<FixtureTile> tiles = Row(42);
    tiles.push_back({3.5f, -2.4f, 0, 22});
    PlayWorld w(tiles);
    GameScene* gs = w.GS();
    // Slots 1 to 42 hold the mapping. Forty-two distinct values with 1 as the lowest and 42 as the
    // highest can only be a permutation. Slots 0 and 43 lie outside it and must stay 0.
    std::set<int> dealt(gs->replace.begin() + 1, gs->replace.begin() + 43);
    EXPECT_EQ(dealt.size(), 42u);
    EXPECT_EQ(*dealt.begin(), 1);
    EXPECT_EQ(*dealt.rbegin(), 42);
    EXPECT_EQ(gs->replace[0], 0);
    EXPECT_EQ(gs->replace[43], 0);
    int flowers = 0, seasons = 0;
    // Counts over the whole mapping, not over the tiles dealt, so the totals hold whatever the
    // clock shuffled.
    for (int id = 1; id <= 42; ++id) {
        int g = GroupOfImage(FaceImage(gs->bonesImages, gs->replace[id]));
        flowers += g == 2;
        seasons += g == 3;
    }
    EXPECT_EQ(flowers, 4);
    EXPECT_EQ(seasons, 4);

    std::map<int, std::string> pictureOfDesignerId;
    for (size_t i = 0; i < tiles.size(); ++i) {
        Bone* b = w.B(i);
        const std::string sprite = w.Tile(i)->GetComponent<SpriteRenderer>()->sprite;
        EXPECT_EQ(b->type, gs->replace[tiles[i].type]);
        EXPECT_EQ(sprite, "Images/Bones/1/" + FaceImage(gs->bonesImages, b->type));
        EXPECT_EQ(b->group, GroupOfImage(FaceImage(gs->bonesImages, b->type)));
        // emplace keeps the first sprite seen for an id, so a later tile with that id is compared
        // with the first one's picture.
        auto [it, fresh] = pictureOfDesignerId.emplace(tiles[i].type, sprite);
        EXPECT_EQ(it->second, sprite) << "tiles of designer id " << tiles[i].type;
    }
    // The other half of the mapping: two designer ids must not end up with one picture, so 22 ids
    // need 22 different sprites.
    std::set<std::string> distinct;
    for (auto& [id, s] : pictureOfDesignerId) distinct.insert(s);
    EXPECT_EQ(distinct.size(), pictureOfDesignerId.size());
}

TEST(Deal, TheSameClockGivesTheSameDealAndAnotherClockAnother) {
    // The form, the size and the clock are set before Open, because opening makes the deal. The
    // mapping is returned by value and so outlives the world it came from.
    auto dealWith = [](int64_t ticks) {
        PlayWorld w;
        w.WriteAsset("Prefabs/Forms/Test/Test1", FormJson("Test1", Row(4)));
        w.prefs.SetString("size", "Test");
        w.device.ticks = ticks;
        w.Open();
        return w.GS()->replace;
    };
    EXPECT_EQ(dealWith(1000), dealWith(1000));
    EXPECT_NE(dealWith(1000), dealWith(2001));
}

TEST(Deal, HalfFliesInFromAboveTheRestFromBelowAndAllLandOnTheirPlaces) {
    // An odd count shows how the half is rounded: 45 / 2 gives 22 tiles from above and leaves 23
    // for below.
    std::vector<FixtureTile> tiles = Row(45);
    PlayWorld w(tiles);
    const Rect view = w.GS()->CameraBounds();
    int fromTop = 0, fromBottom = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
        // The screen has started; the tiles move from the next frame on.
        const float y = w.Tile(i)->Position().y;
        if (i < 22) EXPECT_FLOAT_EQ(y, view.maxY + 3) << i;
        else EXPECT_FLOAT_EQ(y, view.minY - 3) << i;
        fromTop += y > view.maxY;
        fromBottom += y < view.minY;
    }
    EXPECT_EQ(fromTop, 22);
    EXPECT_EQ(fromBottom, 23);
    w.Settle();
    for (size_t i = 0; i < tiles.size(); ++i)
        EXPECT_EQ(w.Tile(i)->Position(), (Vec3{tiles[i].x, tiles[i].y, 0})) << i;
}

TEST(Deal, CameraBoundsFollowTheScreensAspect) {
    // A screen twice as wide as it is high, so the bounds must be twice as wide as high too. The
    // height comes from the camera alone.
    PlayWorld w({{0, 0, 0, 1}}, {1600, 800});
    const Rect b = w.GS()->CameraBounds();
    const Camera& cam = w->GetCamera();
    EXPECT_FLOAT_EQ(b.Height(), 2 * cam.orthographicSize);
    EXPECT_FLOAT_EQ(b.Width(), 2 * b.Height());
    EXPECT_FLOAT_EQ(b.Center().y, cam.position.y);
}

TEST(Deal, TilesWithoutAFaceAreParkedOutOfPlayAndTheRestStillDeals) {
    // Ids 0, 43 and -4 fall just outside or well outside 1..42. The two tiles with id 5 are the
    // ones that stay in play.
    PlayWorld w({{0, 0, 0, 0}, {-1, 0, 0, 5}, {1, 0, 0, 5}, {2, 0, 0, 43}, {3, 0, 0, -4}});
    auto tiles = w.Tiles();
    ASSERT_EQ(tiles.size(), 2u) << "the three tiles without a face leave the tile list";
    for (GameObject* t : tiles) EXPECT_TRUE(t->GetComponent<Bone>()->active);
    int parked = 0;
    // Parked tiles lose the "Bone" tag but keep the component, so they are looked for among all
    // objects instead of through Tiles().
    for (auto& o : w->Objects())
        if (o->GetComponent<Bone>() && o->tag != "Bone") {
            ++parked;
            EXPECT_EQ(o->Position(), (Vec3{7, 0, 0}));
            EXPECT_FALSE(o->ActiveSelf());
        }
    EXPECT_EQ(parked, 3);
    EXPECT_TRUE(w.log.Contains("Form \"Test1\": 3 tile(s) with a face id outside 1..42"));
}

TEST(Deal, ADamagedStoreFallsBackToTheFirstSmallForm) {
    struct Case {
        const char* size;
        int form;
    };
    // An unknown size, a form number the size does not have, and a size that is no name at all.
    // Each must lead to Small1, and the bad tile set is replaced separately by the first.
    for (const Case& c : {Case{"Huge", 1}, Case{"Small", 99}, Case{"../../etc", 1}}) {
        PlayWorld w;
        w.prefs.SetString("size", c.size);
        w.prefs.SetInt("form", c.form);
        w.prefs.SetInt("tiles", 9);
        w.Open();
        EXPECT_EQ(w.GS()->FormName(), "Small1") << c.size << c.form;
        EXPECT_FALSE(w.Tiles().empty());
        EXPECT_TRUE(w.log.Contains("playing \"Prefabs/Forms/Small/Small1\" instead")) << c.size;
        EXPECT_TRUE(w.log.Contains("Stored tile set 9 does not exist"));
        EXPECT_EQ(w.prefs.GetString("size"), c.size) << "the store is left as it was";
        // rfind with position 0 can match only at the start, so a result of 0 means the path
        // begins with this folder.
        EXPECT_EQ(w.Tile(0)->GetComponent<SpriteRenderer>()->sprite.rfind("Images/Bones/1/", 0), 0u);
    }
}

TEST(Deal, TheReadingSetIsShownAndASetPastItFallsBackToTheFirst) {
    struct Case {
        int stored;
        const char* folder;
    };
    for (const Case& c : {Case{4, "Images/Bones/4/"}, Case{5, "Images/Bones/1/"}}) {
        PlayWorld w;
        w.prefs.SetInt("tiles", c.stored);
        w.Open();
        for (GameObject* t : w.Tiles())
            EXPECT_EQ(t->GetComponent<SpriteRenderer>()->sprite.rfind(c.folder, 0), 0u) << c.stored;
        // Compares two truths, so the message must appear for set 5 and must be absent for set 4.
        EXPECT_EQ(w.log.Contains("Stored tile set 5 does not exist"), c.stored == 5);
    }
}

TEST(Deal, TheTimerShowsThePlayTime) {
    PlayWorld w({{0, 0, 0, 1}, {1, 0, 0, 1}});
    // At 60 frames a second this is 75 seconds, shown as 01:15. The time expected below is one
    // frame longer than the frames stepped here.
    w.Step(60 * 75);
    EXPECT_EQ(w->Find("Timer")->GetComponent<Text>()->text, "01:15");
    EXPECT_NEAR(w.GS()->time, 75.f + 1.f / 60.f, 0.01f);
}

}  // namespace
}  // namespace ts::test

namespace ts::test {
namespace {

// Play that starts before the tiles have landed still works on the layout's places.
class DuringTheDeal : public ::testing::Test {
protected:
    DuringTheDeal() : w(tiles) { w.Step(20); }  // a third of a second: every tile still flies in
    // Checks each tile against its own place, with the layout scaled. It suits play that leaves
    // tiles where they belong, not a shuffle, which may swap them.
    bool AtLayout(float scale = 1) {
        bool ok = true;
        for (size_t i = 0; i < tiles.size(); ++i) {
            ok &= Near(w.Tile(i)->Position(), tiles[i].OnBoard(scale));
        }
        return ok;
    }
    // Must stay declared before w: members are initialised in this order, and the constructor
    // passes the list to w. Tile 4 lies on tile 2, and its face has no partner.
    std::vector<FixtureTile> tiles{{-1, 2, 0, 1}, {1, 2, 0, 1}, {-1, -2, 0, 2}, {1, -2, 0, 2}, {-1, -2, 1, 3}};
    PlayWorld w;
};

TEST_F(DuringTheDeal, AShuffleUsesThePlacesOfTheLayout) {
    // Makes sure the tile is still flying; once landed, its position would equal the layout's and
    // the test would show nothing.
    ASSERT_TRUE(w.B(0)->Motion().moveToPosition);
    w.PressNow("Shuffle");
    w.Step(240);
    // Every tile stands on one of the layout's places, each place taken once.
    std::vector<bool> taken(tiles.size());
    // Any tile may take any place, but a place can be claimed once. If two tiles stood on one
    // place, the second would find it taken and the count would be 4 instead of 5.
    for (size_t i = 0; i < tiles.size(); ++i)
        for (size_t k = 0; k < tiles.size(); ++k)
            if (!taken[k] && Near(w.Tile(i)->Position(), tiles[k].OnBoard())) {
                taken[k] = true;
                break;
            }
    EXPECT_EQ(std::count(taken.begin(), taken.end(), true), static_cast<long>(tiles.size()));
}

TEST_F(DuringTheDeal, AZoomScalesThePlacesOfTheLayout) {
    w.PressNow("SizePlus");
    // One press of the button is expected to give a scale of 1.1, applied to the places in the
    // layout rather than to where the tiles were in flight.
    w.Step(120);
    EXPECT_TRUE(AtLayout(1.1f));
}

TEST_F(DuringTheDeal, APairMatchedInMidAirFliesToTheTrayWithoutBeingPulledBack) {
    w.Step(10);
    ASSERT_TRUE(w.B(1)->Motion().moveToPosition);
    w.TapTile(0);
    w.TapTile(1);  // tile 1 is matched while still on its way down
    // The match takes the tile out of play at once, before its flight to the tray has begun to
    // show.
    ASSERT_FALSE(w.B(1)->active);
    ASSERT_TRUE(w.StepUntil([&] { return !w.B(0)->Motion().move && !w.B(1)->Motion().move; }, 200));
    // The pause before the tray: both wait side by side at the meeting point's height.
    const Vec3 a = w.Tile(0)->Position(), b = w.Tile(1)->Position();
    // Steps only a few frames, to stay within the pause. A fly-in still at work would shift a tile
    // here and fail the comparison with a and b.
    w.Step(8);
    EXPECT_TRUE(Near(w.Tile(0)->Position(), a));
    EXPECT_TRUE(Near(w.Tile(1)->Position(), b)) << "the fly-in must not drag a matched tile back to its place";
    EXPECT_NEAR(a.y, b.y, 0.05f);
    ASSERT_TRUE(w.StepUntil([&] { return w.B(0)->inBox && w.B(1)->inBox; }, 300));
    EXPECT_EQ(w.Tile(1)->Position(), w.B(1)->TraySlot());
}

TEST_F(DuringTheDeal, TheRulesSeeTheBoardAsDealtAndADeselectedTileGoesHome) {
    // Tile 2 will lie under tile 4; while both fly in, the rules already say so.
    EXPECT_FALSE(w.GS()->IsOpenAbove(w.Tile(2)));
    w.B(0)->Selection(true, -1);
    w.Step(80);
    // No frame is stepped after this, so the tile must be at its place as soon as the call
    // returns. It was selected in mid-flight, so the place has to come from the layout and not
    // from where it was picked up.
    w.B(0)->Selection(false, 0);
    EXPECT_TRUE(Near(w.Tile(0)->Position(), {-1, 2, 0}));
}

}  // namespace
}  // namespace ts::test
