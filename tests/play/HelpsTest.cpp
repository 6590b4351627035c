// The game buttons: hint, free-tile highlight, shuffle, zoom with the tray, sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "PlayFixture.h"

namespace ts::test {
namespace {

// Tile 0 lies under tile 1; the rest are free.
//   0: covered, face 1     1: on top, face 2     2: face 1     3: face 3     4: face 3     5: face 2
const std::vector<FixtureTile> kBoard{{0, 0, 0, 1},  {0, 0, 1, 2},    {-3, 0, 0, 1},
                                      {3, 0, 0, 3},  {3, -2, 0, 3},   {-3, -2, 0, 2}};

// Each test gets a board of its own, settled and with known faces. The pairs are 0+2, 1+5 and 3+4,
// but tile 0 is covered, so at the start only 1+5 and 3+4 can be taken.
class Helps : public ::testing::Test {
protected:
    Helps() : w(kBoard) {
        w.Settle();
        w.SetFaces({{1, 0}, {2, 0}, {1, 0}, {3, 0}, {3, 0}, {2, 0}});
    }
    PlayWorld w;
};

TEST_F(Helps, HintShowsTheFirstFreeTileWithAFreePartnerAndKeepsShowingIt) {
    w.TapTile(3);  // a selection is cleared by the hint
    // The second press has to name the same pair again, not move on to 3+4, and has to leave the
    // marks in place.
    for (int press = 0; press < 2; ++press) {
        w.PressNow("Hint");
        EXPECT_EQ(w.GS()->firstBone.Get(), nullptr);
        // Tile 0 is covered; tile 1 is the first free one, and tile 5 its free partner.
        for (int t : {1, 5}) {
            EXPECT_TRUE(w.B(t)->Hinted()) << press;
            EXPECT_EQ(w.ColourOf(t), kNormalColour) << "a hinted tile keeps its own colours";
            ASSERT_NE(w.B(t)->HintGlow(), nullptr);
            EXPECT_TRUE(w.B(t)->HintGlow()->ActiveSelf());
        }
        EXPECT_TRUE(w.B(1)->Motion().selection);
        EXPECT_EQ(w.B(1)->Motion().selectionDirection, -1) << "open on both sides";
        EXPECT_TRUE(w.B(5)->Motion().selection);
        EXPECT_FALSE(w.B(3)->Hinted());
        EXPECT_NE(w.ColourOf(3), kSelectedColour);
        EXPECT_FALSE(w.B(3)->Motion().selection);
    }
}

TEST_F(Helps, HintWithoutAPairOnlyClearsTheSelection) {
    // Six different faces leave no pair to find, whichever tiles are free.
    w.SetFaces({{1, 0}, {2, 0}, {4, 0}, {3, 0}, {5, 0}, {6, 0}});
    const Vec3 rest = w.Tile(3)->Position();
    w.TapTile(3);
    // Lets the selected tile wiggle away from its place, so the exact comparison below shows that
    // the hint puts it back.
    w.Step(7);
    w.PressNow("Hint");
    EXPECT_EQ(w.GS()->firstBone.Get(), nullptr);
    EXPECT_EQ(w.ColourOf(3), kNormalColour);
    EXPECT_EQ(w.Tile(3)->Position(), rest);
    for (size_t i = 0; i < 6; ++i) EXPECT_FALSE(w.B(i)->Motion().selection) << i;
}

TEST_F(Helps, HighlightDimsBlockedTilesAndTheSwitchTurnsItOffAndOn) {
    EXPECT_EQ(w.ColourOf(0), kDimmedColour) << "covered";
    EXPECT_GE(w.ColourOf(1).r, 1.f);
    w.PressNow("Backlight");  // off: everything back to full colour
    EXPECT_FALSE(w.GS()->backlightON);
    w.Step(20);
    for (size_t i = 0; i < 6; ++i) EXPECT_GE(w.ColourOf(i).r, 1.f) << i;
    // Kept as the reference for the fade: two steps after switching on, the tile must already be
    // darker than this, and only after twenty more must it have the full dimmed colour.
    const float bright = w.ColourOf(0).r;
    w.PressNow("Backlight");  // on again
    EXPECT_TRUE(w.GS()->backlightON);
    w.Step(2);
    EXPECT_LT(w.ColourOf(0).r, bright) << "dimming starts from the next frame";
    w.Step(20);
    EXPECT_EQ(w.ColourOf(0), kDimmedColour);
}

TEST_F(Helps, TheSelectedTileKeepsItsColourThroughAHighlight) {
    w.TapTile(3);
    w.GS()->Backlight(0, false);
    // Twenty steps are enough for a covered tile to dim fully, so by now the highlight would have
    // recoloured tile 3 if it took no account of the selection.
    w.Step(20);
    EXPECT_EQ(w.ColourOf(3), kSelectedColour);
}

TEST_F(Helps, ARefreshActsOnTheSwitchAsItStandsWhenItsDelayIsOver) {
    w.PressNow("Shuffle");  // starts a refresh one second later
    w.Step(10);
    w.PressNow("Backlight");  // switched off within that second
    // An inactive tile is still in flight, so all six being active means that the shuffle has
    // landed.
    ASSERT_TRUE(w.StepUntil([&] {
        for (size_t i = 0; i < 6; ++i)
            if (!w.B(i)->active) return false;
        return true;
    }));
    // Runs on past the refresh's one-second delay. The shuffle keeps the places, one of which lies
    // under another, so a refresh that used the earlier switch setting would dim some tile.
    w.Step(90);
    for (size_t i = 0; i < 6; ++i) EXPECT_GE(w.ColourOf(i).r, 1.f) << i << ": no dimming after the shuffle";
}

TEST_F(Helps, ShuffleKeepsTheSetOfPlacesAndTheirDrawOrders) {
    using Place = std::tuple<float, float, float, int>;
    // Collects places without saying which tile holds them, as that is what a shuffle may change.
    // The draw order belongs to the place: a tile landing in the covered place has to take that
    // place's order too.
    auto places = [&] {
        std::multiset<Place> s;
        for (size_t i = 0; i < 6; ++i) {
            Vec3 p = w.Tile(i)->Position();
            s.insert({p.x, p.y, p.z, w.Tile(i)->GetComponent<SpriteRenderer>()->order});
        }
        return s;
    };
    const auto before = places();
    std::vector<Vec3> where;
    for (size_t i = 0; i < 6; ++i) where.push_back(w.Tile(i)->Position());
    w.TapTile(3);  // wiggling: read at its resting place
    w.Step(9);
    w.PressNow("Shuffle");
    EXPECT_EQ(w.GS()->firstBone.Get(), nullptr);
    // The tiles are inactive from the press until they land.
    for (size_t i = 0; i < 6; ++i) EXPECT_FALSE(w.B(i)->active) << i;
    ASSERT_TRUE(w.StepUntil([&] {
        for (size_t i = 0; i < 6; ++i)
            if (!w.B(i)->active) return false;
        return true;
    }));
    EXPECT_EQ(places(), before);
    // A shuffle that did nothing would also keep the set of places, so at least one tile must have
    // changed its own.
    bool moved = false;
    for (size_t i = 0; i < 6; ++i) moved |= w.Tile(i)->Position() != where[i];
    EXPECT_TRUE(moved) << "this clock's draw moves some tile";
}

TEST_F(Helps, AShuffleDuringAShuffleMovesOnlyTheTilesThatLanded) {
    w.GS()->solvableShuffle = false;  // the plain shuffle; the winnable one lands the flight first
    w.B(4)->Shuffle({0, 0, 0}, {5, 5, 0});  // still on its way
    const Vec3 flying = w.B(4)->Motion().shuffleSecondPosition;
    // The places of the five tiles at rest. Tile 4's are left out: neither where it is now nor
    // where it is heading may be given to another tile.
    std::set<std::pair<float, float>> landed;
    for (size_t i : {0, 1, 2, 3, 5}) landed.insert({w.Tile(i)->Position().x, w.Tile(i)->Position().y});
    w.PressNow("Shuffle");
    // The second shuffle must not redirect the tile in flight.
    EXPECT_EQ(w.B(4)->Motion().shuffleSecondPosition, flying);
    std::set<std::pair<float, float>> targets;
    for (size_t i : {0, 1, 2, 3, 5}) {
        Vec3 t = w.B(i)->Motion().shuffleSecondPosition;
        targets.insert({t.x, t.y});
    }
    EXPECT_EQ(targets, landed);
}

TEST_F(Helps, ZoomStepsStopAtTheLimitsAndEachAcceptedStepDeselects) {
    BusRecorder bus;
    GameObject* form = w.GS()->Form.Get();
    for (int i = 0; i < 3; ++i) w.PressNow("SizeMinus");
    EXPECT_NEAR(form->LocalScale().x, 0.7f, 1e-5f);
    // Three steps of 0.1 down from 1 end a rounding error below 0.7f, not on it. The upper end
    // overshoots 1.4f in the same way, so a limit compared exactly with these values would behave
    // differently from one that allows for this.
    EXPECT_LT(form->LocalScale().x, 0.7f);
    w.TapTile(3);
    w.PressNow("SizeMinus");  // refused
    EXPECT_NEAR(form->LocalScale().x, 0.7f, 1e-5f);
    EXPECT_EQ(w.GS()->firstBone.Get(), w.Tile(3)) << "a refused step keeps the selection";
    w.PressNow("SizePlus");
    EXPECT_EQ(w.GS()->firstBone.Get(), nullptr);
    EXPECT_EQ(w.ColourOf(3), kNormalColour);
    for (int i = 0; i < 2; ++i) w.PressNow("SizePlus");
    EXPECT_NEAR(form->LocalScale().x, 1.f, 1e-5f);
    // Four of these are accepted, taking the scale from 1 to 1.4, and the fifth is refused.
    for (int i = 0; i < 5; ++i) w.PressNow("SizePlus");
    EXPECT_NEAR(form->LocalScale().x, 1.4f, 1e-5f);
    EXPECT_GT(form->LocalScale().x, 1.4f);
    // The depth is not scaled with the board.
    EXPECT_EQ(form->LocalScale().z, 1.f);
    // The presses are 3 + 1 + 1 + 2 + 5 = 12; the tap on tile 3 adds none.
    EXPECT_EQ(bus.Count("sound:touch"), 12) << "every press sounds, refused ones too";
    // The tiles scale with the form root, away from the origin.
    EXPECT_NEAR(w.Tile(2)->Position().x, -3.f * form->LocalScale().x, 1e-4f);
}

TEST_F(Helps, WheelNotchesZoomLikeTheButtonsAStepANotch) {
    // Touch backends hand a pinch on as wheel notches, so this is the pinch too. Parts of a notch
    // add up; turning the other way starts the count afresh.
    GameObject* form = w.GS()->Form.Get();
    // The 0.4 is carried, so the move of 3 makes 3.4: three steps to 1.4 with 0.4 left over.
    // Turning back drops that rest, so -1 is a full step to 1.3; had it been kept, -0.6 would give
    // no step. Later -0.9 and -1 add up to -1.9, which is one step to 1.1.
    const struct {
        float delta;
        float scale;
    } steps[] = {{1, 1.1f}, {0.4f, 1.1f}, {3, 1.4f}, {-1, 1.3f}, {-1, 1.2f}, {-0.9f, 1.2f}, {-1, 1.1f}};
    for (const auto& s : steps) {
        w.Wheel(s.delta);
        w.Step();
        EXPECT_NEAR(form->LocalScale().x, s.scale, 1e-5f) << "after a wheel move of " << s.delta;
    }
}

TEST_F(Helps, AZoomDuringAShuffleStillLandsEveryTileOnAZoomedPlace) {
    w.PressNow("Shuffle");
    w.Step(10);  // every tile is on its way
    w.PressNow("SizePlus");
    ASSERT_TRUE(w.StepUntil([&] {
        for (size_t i = 0; i < 6; ++i)
            if (!w.B(i)->active) return false;
        return true;
    }));
    const float s = w.GS()->Form->LocalScale().x;
    // Each tile claims the first unclaimed place it stands on, at the scale after the zoom. Two
    // tiles on one place would leave another unclaimed and the count below six.
    std::vector<bool> taken(kBoard.size());
    for (size_t i = 0; i < 6; ++i)
        for (size_t k = 0; k < kBoard.size(); ++k)
            if (!taken[k] && Near(w.Tile(i)->Position(), kBoard[k].OnBoard(s))) {
                taken[k] = true;
                break;
            }
    EXPECT_EQ(std::count(taken.begin(), taken.end(), true), 6) << "each zoomed place taken once";
}

TEST_F(Helps, TheTrayKeepsToTheBottomRightCornerWhateverTheZoom) {
    GameObject* box = w->Find("Box");
    // The bounds are read afresh on each call. The distances from the edges grow with the tray: at
    // scale 1 its position is 0.8 in from the right and 0.48 up from the bottom.
    auto expectCorner = [&](const char* when) {
        const Rect v = w.GS()->CameraBounds();
        const Vec3 s = box->LocalScale();
        EXPECT_NEAR(box->Position().x, v.maxX - 0.8f * s.x, 1e-4f) << when;
        EXPECT_NEAR(box->Position().y, v.minY + 0.48f * s.y, 1e-4f) << when;
        EXPECT_EQ(box->Position().z, 0.f) << when;
    };
    expectCorner("start");
    const float s0 = box->LocalScale().x;
    w.PressNow("SizePlus");
    EXPECT_NEAR(box->LocalScale().x, s0 + 0.1f, 1e-5f);
    EXPECT_NEAR(box->LocalScale().y, s0 + 0.1f, 1e-5f);
    expectCorner("zoomed in");

    // A pair still on its curves goes on its way; once in the tray it follows the tray.
    w.TapTile(3);
    w.TapTile(4);
    w.GS()->ScaleBones(-0.1f);
    // Still far from its slot, so the zoom has not snapped the flying tile into the tray.
    EXPECT_GT(Vec3::Distance(w.Tile(3)->Position(), w.B(3)->TraySlot()), 1.f);
    ASSERT_TRUE(w.StepUntil([&] { return w.B(3)->inBox && w.B(4)->inBox; }, 300));
    w.GS()->ScaleBones(0.1f);
    // Compared exactly, because a tile at rest in the tray is placed on its slot by the zoom, with
    // no flight to finish.
    EXPECT_EQ(w.Tile(3)->Position(), w.B(3)->TraySlot());
    EXPECT_EQ(w.Tile(4)->Position(), w.B(4)->TraySlot());
}

TEST_F(Helps, AZoomOrResizeDuringAShuffleLeavesTheShufflingTilesOnTheirWay) {
    for (bool resize : {false, true}) {
        SCOPED_TRACE(resize ? "resize" : "zoom");
        w.PressNow("Shuffle");
        w.Step(10);
        std::vector<Vec3> before;
        for (size_t i = 0; i < 6; ++i) before.push_back(w.Tile(i)->Position());
        if (resize) {
            w.backend.SetScreen({1000, 800});
            // The new screen size takes effect in a step, whereas the zoom button acts at once.
            w.Step();
        } else {
            w.PressNow("SizePlus");
        }
        for (size_t i = 0; i < 6; ++i) {
            // One frame of flight at 10 units a second (and the zoom's step), nowhere near the tray.
            EXPECT_LT(Vec3::Distance(w.Tile(i)->Position(), before[i]), 0.5f) << i;
            EXPECT_GT(Vec3::Distance(w.Tile(i)->Position(), w->Find("Box")->Position()), 1.f) << i;
        }
        // Lets the tiles land so that the second round starts its own shuffle from a board at
        // rest.
        ASSERT_TRUE(w.StepUntil([&] {
            for (size_t i = 0; i < 6; ++i)
                if (!w.B(i)->active) return false;
            return true;
        }));
    }
}

TEST_F(Helps, APairMovingIntoTheTrayDuringAZoomOrResizeLandsInItsSlot) {
    for (bool resize : {false, true}) {
        SCOPED_TRACE(resize ? "resize" : "zoom");
        const size_t a = resize ? 2 : 3, b = resize ? 5 : 4;  // two pairs: 3+4, then 2+5
        // Face 7 makes a pair of tiles 2 and 5, both free, for the second round; 3 and 4 went into
        // the tray in the first.
        if (resize) w.SetFaces({{1, 0}, {2, 0}, {7, 0}, {3, 0}, {3, 0}, {7, 0}});
        Bone* ba = w.B(a);
        Bone* bb = w.B(b);  // the landing of the second pair takes the first out of the tile list
        w.TapTile(a);
        w.TapTile(b);
        // Waits for the part of the flight that heads for the tray. The zoom or resize then moves
        // the slot while the tile is on its way to it, so a target fixed at the start would be
        // missed.
        ASSERT_TRUE(w.StepUntil([&] { return ba->Motion().moveToBox; }, 300));
        if (resize) {
            w.backend.SetScreen({900, 800});
            w.Step();
        } else {
            w.PressNow("SizePlus");
        }
        ASSERT_TRUE(w.StepUntil([&] { return ba->inBox && bb->inBox; }, 300));
        EXPECT_TRUE(Near(ba->gameObject().Position(), ba->TraySlot()));
        EXPECT_TRUE(Near(bb->gameObject().Position(), bb->TraySlot()));
        w.Step(3);
    }
}

TEST_F(Helps, AWiggleAlwaysAnchorsOnTheTilesRestingPlace) {
    std::vector<Vec3> rest;
    for (size_t i = 0; i < 6; ++i) rest.push_back(w.Tile(i)->Position());
    // The hint marks tiles 1 and 5; more hints, and taps on a hinted tile, while they wiggle.
    for (int k = 0; k < 8; ++k) {
        w.PressNow("Hint");
        w.Step(7);
    }
    w.TapTile(5);
    w.Step(9);
    w.TapTile(5);
    EXPECT_EQ(w.Tile(5)->Position(), rest[5]) << "deselected: back on its place";
    w.PressNow("SizePlus");
    // About 1.1 after one step, so a tile resting at x = -3 belongs at about -3.3. Its depth must
    // stay as it was.
    const float s = w.GS()->Form->LocalScale().x;
    for (size_t i = 0; i < 6; ++i)
        EXPECT_TRUE(Near(w.Tile(i)->Position(), {rest[i].x * s, rest[i].y * s, rest[i].z})) << i;
}

TEST(HelpsScreen, TheTrayStaysInTheCornerOnAnotherAspect) {
    for (ScreenSize size : {ScreenSize{1024, 768}, ScreenSize{1920, 800}, ScreenSize{800, 1280}}) {
        PlayWorld w({{0, 0, 0, 1}}, size);
        GameObject* box = w->Find("Box");
        // The play area leaves out the strip taken by the button bar: on a wide screen its left
        // edge moves in, on a tall one its bottom edge moves up. The tray is measured from this
        // area, not from the whole view.
        const Rect v = w.GS()->PlayArea();
        EXPECT_NEAR(box->Position().x, v.maxX - 0.8f * box->LocalScale().x, 1e-4f) << size.width;
        EXPECT_NEAR(box->Position().y, v.minY + 0.48f * box->LocalScale().y, 1e-4f) << size.width;
        // On a tall screen the button bar runs along the bottom and the tray sits above it.
        const Rect bar = w->Find("ButtonBar")->GetComponent<RectTransform>()->ScreenRect();
        const bool upright = size.height > size.width;
        EXPECT_EQ(bar.Width() > bar.Height(), upright) << size.width;
        EXPECT_EQ(v.minY > w.GS()->CameraBounds().minY, upright) << size.width;
        EXPECT_EQ(v.minX > w.GS()->CameraBounds().minX, !upright) << size.width;
    }
    // A window resized during the game takes the tray along to its new corner.
    PlayWorld w({{0, 0, 0, 1}}, {1280, 800});
    GameObject* box = w->Find("Box");
    const float s = box->LocalScale().x;
    // Only the width changes, so the right edge moves and the tray has to follow it. The bounds
    // are read after the step, once the new size is in use.
    w.backend.SetScreen({1920, 800});
    w.Step();
    const Rect v = w.GS()->CameraBounds();
    EXPECT_NEAR(box->Position().x, v.maxX - 0.8f * s, 1e-4f);
    EXPECT_EQ(box->LocalScale().x, s) << "a resize does not change the tray's size";
}

TEST_F(Helps, OtherButtonsSoundTouchAndTheSoundButtonAsksForTheSwitch) {
    BusRecorder bus;
    // A name that matches no button still gives the touch sound and nothing else.
    w.GS()->ButtonsCallback("Nothing");
    w.PressNow("Sound");
    // The order matters: the Sound button gives its own touch first and only then asks for the
    // switch.
    EXPECT_EQ(bus.events, (std::vector<std::string>{"sound:touch", "sound:touch", "sound:enable"}));
    w.PressNow("Main");
    // The scene is looked at only after a further step.
    w.Step();
    EXPECT_EQ(w->SceneName(), "MainScene") << "\"Main\" opens the main menu";
}

}  // namespace
}  // namespace ts::test
