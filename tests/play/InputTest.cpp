// Playing by keyboard and the pointer's conveniences (wheel zoom about the pointer, dragging a
// large board, a tap on the empty table), the buttons' tooltips and switch states, what lasts in
// the preferences, and the finish's sparks and "New best time!".
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "PlayFixture.h"
#include "platform/Tooltips.h"
#include "promo/CrossPromo.h"
#include "screens/Menu.h"

namespace ts::test {
namespace {

// Plays the game screen through scheduled input and checks what the player would see: selection,
// cursor, zoom, camera, clock, tooltips, dialogs and stored preferences. Each test builds a
// PlayWorld on a small form and, apart from the places where it sets something first, lets the
// tiles settle before acting. Input is queued for a coming frame of the backend and takes effect
// only once the world is stepped that far; Key below steps by itself, while Move and Event leave
// the stepping to the caller. Pixel positions depend on the camera and the zoom of the moment, so
// they are taken again after either has changed.
void Key(PlayWorld& w, const char* name) {
    w.backend.Schedule(w.backend.Frame() + 1, InputEvent{InputEvent::Type::Key, {}, 0, name});
    w.Step();
}
// Only queues the movement, `in` frames ahead. The caller must step at least that many frames
// before reading a result. This lets a whole drag be laid out first and then run in one go.
void Move(PlayWorld& w, Vec2 p, uint64_t in = 1) {
    InputEvent e{InputEvent::Type::PointerMove};
    e.position = p;
    w.backend.Schedule(w.backend.Frame() + in, e);
}
// Like Move, for presses and releases, but without a default delay, so that the order of a
// gesture's events is spelled out at the call.
void Event(PlayWorld& w, InputEvent::Type t, Vec2 p, uint64_t in) {
    InputEvent e{t};
    e.position = p;
    w.backend.Schedule(w.backend.Frame() + in, e);
}
// Holds only for the present camera and zoom; a value kept across a zoom or a drag points to where
// the tile used to be.
Vec2 PixelOf(PlayWorld& w, GameObject* o) { return w->WorldToScreen({o->Position().x, o->Position().y}); }

// A plus: 0 left, 1 middle, 2 right, 3 above; 0 pairs with 1, 2 with 3.
const std::vector<FixtureTile> kPlus{{-2, 0, 0, 1}, {0, 0, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}};

TEST(Keyboard, ArrowsMoveTheCursorToTheNearestTileThatWayAndEnterTakesIt) {
    PlayWorld w(kPlus);
    w.Settle();
    EXPECT_EQ(w.GS()->CursorTile(), nullptr) << "no cursor until a key asks for it";
    // The first arrow only brings the cursor up. Had it moved as well, it would stand on tile 2,
    // to the right of the middle one.
    Key(w, "right");
    EXPECT_EQ(w.GS()->CursorTile(), w.Tile(1)) << "shows on the tile nearest the middle of the view";
    EXPECT_TRUE(w->Find("Cursor")->ActiveInHierarchy());
    struct Step {
        const char* key;
        size_t to;
    };
    // From tile 1 at (0,0): right goes to 2 at (2,0), and right again stays, as nothing lies
    // further that way. Up goes to 3 at (0,2), left goes to 0 at (-2,0), and down stays because no
    // tile is lower.
    for (const Step s : {Step{"right", 2}, Step{"right", 2}, Step{"up", 3}, Step{"left", 0}, Step{"down", 0}}) {
        Key(w, s.key);
        EXPECT_EQ(w.GS()->CursorTile(), w.Tile(s.to)) << s.key;
    }
    Key(w, "enter");
    EXPECT_EQ(w.GS()->firstBone.Get(), w.Tile(0));
    // Moves from tile 0 to tile 1, its partner of face 1. Space then takes it just as Enter took
    // the first.
    Key(w, "right");
    Key(w, "space");
    EXPECT_FALSE(w.B(0)->active) << "the pair is taken";
    EXPECT_FALSE(w.B(1)->active);
    w.Step();
    ASSERT_NE(w.GS()->CursorTile(), nullptr) << "the cursor goes on to a tile still in play";
    // Both remaining tiles lie 2 units from the tile just taken, one to the right and one above,
    // so either is a right answer.
    EXPECT_TRUE(w.GS()->CursorTile() == w.Tile(2) || w.GS()->CursorTile() == w.Tile(3));
    // A tap with the pointer puts the cursor away.
    w.TapTile(2);
    EXPECT_EQ(w.GS()->CursorTile(), nullptr);
}

TEST(Keyboard, EachLetterKeyDoesWhatItsButtonDoes) {
    PlayWorld w(kPlus);
    w.Settle();
    // Made after the board has settled, so that the counts below hold only what the keys cause.
    BusRecorder bus;
    Key(w, "h");
    EXPECT_TRUE(w.B(0)->Hinted()) << "H: hint";
    Key(w, "plus");
    EXPECT_EQ(w.GS()->zoomStep, 1) << "+: zoom in";
    Key(w, "minus");
    EXPECT_EQ(w.GS()->zoomStep, 0) << "-: zoom out";
    Key(w, "m");
    EXPECT_EQ(bus.Count("sound:enable"), 1) << "M: the sound switch";
    Key(w, "l");
    EXPECT_FALSE(w.GS()->backlightON) << "L: the highlight switch";
    Key(w, "s");
    // Read in the frame of the key press itself: a shuffle takes the tiles out of play while they
    // are on the move.
    EXPECT_FALSE(w.B(0)->active) << "S: shuffle";
    Key(w, "u");
    EXPECT_EQ(w.GS()->undos, 1) << "U: undo";
    // Seven keys have been pressed by now: h, plus, minus, m, l, s and u. The bus still carries
    // the touch sounds after M, because the recorder listens to the requests and not to the sound
    // that is played.
    EXPECT_GE(bus.Count("sound:touch"), 7) << "each sounds as its button";
    Key(w, "home");
    w.Step();
    EXPECT_EQ(w->SceneName(), "MainScene") << "Home: the main menu";
}

TEST(Pointer, TheWheelZoomsAboutThePointerWithinTheZoomLimits) {
    PlayWorld w(kPlus);
    w.Settle();
    const Vec2 at = PixelOf(w, w.Tile(2));
    Move(w, at);
    // The pointer has to be on the tile before the wheel turns, since the zoom is centred on where
    // the pointer is then.
    w.Step();
    w.Wheel(1);
    w.Step();
    EXPECT_NEAR(w.GS()->Form->LocalScale().x, 1.1f, 1e-5f);
    const Vec2 now = PixelOf(w, w.Tile(2));
    EXPECT_NEAR(now.x, at.x, 0.5f) << "the tile under the pointer stays under it";
    EXPECT_NEAR(now.y, at.y, 0.5f);
    // Nine notches in all, of which only four count. The surplus is dropped and not saved up:
    // below, a single notch back leads from step 4 straight to 3.
    for (int k = 0; k < 8; ++k) {
        w.Wheel(1);
        w.Step();
    }
    EXPECT_LT(w.GS()->Form->LocalScale().x, 1.51f) << "the limits of the zoom buttons";
    EXPECT_EQ(w.GS()->zoomStep, 4);
    // Parts of a notch add up: -0.5 changes nothing, and the second -0.5 completes -1 and takes
    // one step.
    w.Wheel(-0.5f);
    w.Step();
    EXPECT_EQ(w.GS()->zoomStep, 4) << "half a notch waits for the other half";
    w.Wheel(-0.5f);
    w.Step();
    EXPECT_EQ(w.GS()->zoomStep, 3);
}

// A row wider than the view (about 14 units at 1280x800): fitted to it, then zoomed in and dragged.
std::vector<FixtureTile> WideRow() {
    std::vector<FixtureTile> t;
    // Centres run from -9.1 to 8.4 in steps of 0.7. Neighbours share a face (tiles 0 and 1 have
    // face 1, tiles 24 and 25 face 13), but only the two ends of the row are free and their faces
    // differ, so the board starts without a move.
    for (int i = 0; i < 26; ++i) t.push_back({-9.1f + 0.7f * static_cast<float>(i), 0, 0, 1 + i / 2});
    return t;
}

TEST(Pointer, ALargeBoardIsDraggedWithinBoundsAndATapWithoutMovementStaysATap) {
    PlayWorld w(WideRow());
    w.Settle();
    EXPECT_FALSE(w.GS()->BoardBounds().Width() > w.GS()->CameraBounds().Width()) << "the board is fitted to the view";
    for (int k = 0; k < 4; ++k) w.PressNow("SizePlus");
    ASSERT_GT(w.GS()->BoardBounds().Width(), w.GS()->CameraBounds().Width()) << "zoomed in, it is larger";
    const Vec3 home = w->GetCamera().position;
    // The orthographic size is half the view's height, so twice that many units span the window's
    // 800 pixels. With a size of 5, for example, a pixel would be 0.0125 units and a drag of 100
    // pixels 1.25 units.
    const float unitsPerPixel = 2 * w->GetCamera().orthographicSize / 800.f;
    // A drag that starts on a tile moves the view and takes no tile.
    const Vec2 start = PixelOf(w, w.Tile(12));
    Event(w, InputEvent::Type::PointerDown, start, 1);
    // Moves of 20 pixels fall on frames 2 to 6 after the press on frame 1. The last, at -100,
    // shares its frame with the release and is queued before it.
    for (uint64_t k = 1; k <= 5; ++k) Move(w, {start.x - 20.f * static_cast<float>(k), start.y}, 1 + k);
    Event(w, InputEvent::Type::PointerUp, {start.x - 100, start.y}, 6);
    w.Step(6);
    // The board follows the pointer to the left, so the camera goes the same distance to the
    // right.
    EXPECT_NEAR(w->GetCamera().position.x, home.x + 100 * unitsPerPixel, 1e-3f);
    EXPECT_EQ(w.GS()->firstBone.Get(), nullptr);
    // Far beyond the board's end the view stops where the board's edge meets the view's.
    const Vec2 p = PixelOf(w, w.Tile(12));
    Event(w, InputEvent::Type::PointerDown, p, 1);
    Move(w, {p.x - 3000, p.y}, 2);
    Event(w, InputEvent::Type::PointerUp, {p.x - 3000, p.y}, 3);
    w.Step(3);
    // Read after the drag, since the bounds of the view move with the camera. The tray check at
    // the end uses this same view, as a tap does not move it.
    const Rect board = w.GS()->BoardBounds(), view = w.GS()->CameraBounds();
    EXPECT_NEAR(view.maxX, board.maxX, 1e-3f);
    EXPECT_EQ(w->GetCamera().position.y, home.y) << "a board no taller than the view does not move up or down";
    // A press and release in place takes the tile (free: the row's end), on the release.
    GameObject* t = w.Tile(25);
    Event(w, InputEvent::Type::PointerDown, PixelOf(w, t), 1);
    w.Step();
    EXPECT_EQ(w.GS()->firstBone.Get(), nullptr) << "not yet: it may still become a drag";
    Event(w, InputEvent::Type::PointerUp, PixelOf(w, t), 1);
    w.Step();
    EXPECT_EQ(w.GS()->firstBone.Get(), t);
    // The tray stays in the corner of the moved view.
    const Vec3 box = w->Find("Box")->Position();
    // The tray's distance from the view's right edge is 0.8 of its own horizontal scale, so it has
    // to be placed again whenever the view moves or the box changes size.
    EXPECT_NEAR(box.x, view.maxX - 0.8f * w->Find("Box")->LocalScale().x, 1e-3f);
}

TEST(Pointer, ZoomedOutUntilTheBoardFitsAgainItComesBackBesideTheButtonBar) {
    // Zoomed in and moved aside, by the wheel about a point near the row's end or by a drag, then
    // zoomed out below the fit: the view stayed aside, with tiles under the button bar or out of
    // the window, and a board that fits the view cannot be dragged back.
    struct Case {
        const char* name;
        bool wheel;  // the wheel about the pointer, else the buttons and a drag
    };
    // The wide row, three rows high: taller than the view when zoomed in.
    std::vector<FixtureTile> block;
    // Gives 78 tiles at heights -0.9, 0 and 0.9. Adding 13 faces per row keeps each face to
    // exactly two tiles, 1 to 39, and tile i of row r has the index 26 * r + i.
    for (int r = 0; r < 3; ++r)
        for (const FixtureTile& t : WideRow()) block.push_back({t.x, 0.9f * static_cast<float>(r - 1), 0, t.type + 13 * r});
    for (const Case& c : {Case{"the wheel", true}, Case{"the buttons after a drag", false}}) {
        PlayWorld w(block);
        w.Settle();
        const Vec3 home = w->GetCamera().position;
        // Index 76 is 2 * 26 + 24, the last tile but one of the top row.
        const Vec2 end = PixelOf(w, w.Tile(76));  // near the top row's right end
        if (c.wheel) {
            Move(w, end);
            w.Step();
            for (int k = 0; k < 4; ++k) {
                w.Wheel(1);
                w.Step();
            }
        } else {
            for (int k = 0; k < 4; ++k) w.PressNow("SizePlus");
            const Vec2 p = PixelOf(w, w.Tile(12));
            Event(w, InputEvent::Type::PointerDown, p, 1);
            Move(w, {p.x - 3000, p.y}, 2);
            Event(w, InputEvent::Type::PointerUp, {p.x - 3000, p.y}, 3);
            w.Step(3);
        }
        // Without this the checks below would also pass for a view that had never left its place.
        ASSERT_GT(std::abs(w->GetCamera().position.x - home.x), 1.f) << c.name << ": the view moved aside";
        // Five steps back from step 4 end at -1, one below the step at which the board was fitted
        // to the view.
        for (int k = 0; k < 5; ++k) {
            if (c.wheel) {
                w.Wheel(-1);
                w.Step();
            } else {
                w.PressNow("SizeMinus");
            }
        }
        ASSERT_EQ(w.GS()->zoomStep, -1) << c.name;
        EXPECT_NEAR(w->GetCamera().position.x, home.x, 1e-3f) << c.name;
        EXPECT_NEAR(w->GetCamera().position.y, home.y, 1e-3f) << c.name;
        // The play area is narrower than the camera's view because it leaves out the button bar;
        // comparing with the camera's bounds would miss tiles lying under the bar.
        const Rect area = w.GS()->PlayArea(), board = w.GS()->BoardBounds();
        EXPECT_TRUE(board.minX >= area.minX && board.maxX <= area.maxX && board.minY >= area.minY &&
                    board.maxY <= area.maxY)
            << c.name << ": the board lies wholly beside the button bar";
    }
}

TEST(Pointer, ATapOnTheEmptyTableTakesTheSelectionBack) {
    // With the option off, the same tap must leave the selection alone, so both settings run
    // through the same steps.
    for (bool on : {true, false}) {
        PlayWorld w(kPlus);
        w.GS()->tapEmptyDeselects = on;
        w.Settle();
        w.TapTile(0);
        ASSERT_EQ(w.GS()->firstBone.Get(), w.Tile(0));
        // The plus reaches from -2 to 2 across and from 0 to 2 upwards, so this point lies clear
        // of its tiles.
        w.TapWorld({-4, -3});
        w.Step();
        EXPECT_EQ(w.GS()->firstBone.Get() == nullptr, on);
        if (on) {
            EXPECT_EQ(w.ColourOf(0), kNormalColour);
        }
    }
}

// A panel laid over a game in play: the promotion panel risen over the board, or the rate dialog
// with its dim. While it shows, the clock stands and nothing reaches the board; then all goes on.
TEST(Panel, APanelOverTheGameHoldsTheClockAndNothingReachesTheBoardBehindIt) {
    // Each case knows how its panel comes and goes; the checks between the two are shared. An
    // ASSERT inside these functions ends only the function it stands in, so the loop asks
    // HasFatalFailure after each call.
    struct Case {
        const char* name;
        std::function<void(PlayWorld&)> open, close;
    };
    const Case cases[] = {
        {"the promotion panel",
         [](PlayWorld& w) {
             GameObject* o = w->Instantiate("Prefabs/CrossPromo", {});
             ASSERT_NE(o, nullptr);
             w.Step();
             auto* p = o->GetComponent<CrossPromo>();
             p->StartRoutine(p->MoveUp(p->ContentRect(), 0.3f));
             w.Step(30);
         },
         [](PlayWorld& w) {
             // Closing takes some frames, and the object's disappearance marks its end. The wait
             // is bounded so that a panel that stays fails the test and does not hang it.
             w->FindComponent<CrossPromo>()->Close();
             ASSERT_TRUE(w.StepUntil([&] { return w->Find("CrossPromo") == nullptr; }, 120));
         }},
        {"the rate dialog",
         [](PlayWorld& w) {
             w->Find("RateMenu")->GetComponent<Menu>()->ShowRate();
             w.Step(30);
         },
         [](PlayWorld& w) {
             w.PressNow("No");
             // The rate dialog is part of the scene and is not removed, so the end of its dim
             // tells that it has gone.
             ASSERT_TRUE(w.StepUntil([&] { return !w->Find("Fade")->GetComponent<Image>()->Enabled(); }, 120));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayWorld w(WideRow());
        w.Settle();
        // Three steps and not four: the zoom still has a step left upwards, so a wheel or a plus
        // key that reached the board would show.
        for (int k = 0; k < 3; ++k) w.PressNow("SizePlus");
        ASSERT_GT(w.GS()->BoardBounds().Width(), w.GS()->CameraBounds().Width()) << "a board that can be dragged";
        c.open(w);
        if (HasFatalFailure()) return;
        ASSERT_NE(w->ScreenCover(), nullptr) << "the panel covers the screen";

        // The state before any input. The checks compare for exact equality, as nothing at all may
        // change while the panel is up.
        const float t = w.GS()->time;
        const int zoom = w.GS()->zoomStep;
        const Vec3 camera = w->GetCamera().position;
        w.Step(60);
        EXPECT_EQ(w.GS()->time, t) << "the clock stands";
        Move(w, PixelOf(w, w.Tile(12)));
        w.Wheel(2);
        w.Step(2);
        EXPECT_EQ(w.GS()->zoomStep, zoom) << "the wheel zooms nothing behind the panel";
        // Presses on a tile beside the panel's content, where none of the panel's controls lie.
        GameObject* beside = w.Tile(0);
        // Picks the tile whose centre is nearest to 180 pixels from the left, since the zoomed row
        // has tiles at many places across the window.
        for (GameObject* o : w.Tiles())
            if (std::abs(PixelOf(w, o).x - 180) < std::abs(PixelOf(w, beside).x - 180)) beside = o;
        const Vec2 start = PixelOf(w, beside);
        Event(w, InputEvent::Type::PointerDown, start, 1);
        Move(w, {start.x + 40, start.y}, 2);
        Event(w, InputEvent::Type::PointerUp, {start.x + 40, start.y}, 3);
        w.Step(3);
        EXPECT_EQ(w->GetCamera().position.x, camera.x) << "a drag moves no board";
        Event(w, InputEvent::Type::PointerDown, PixelOf(w, beside), 1);
        Event(w, InputEvent::Type::PointerUp, PixelOf(w, beside), 2);
        w.Step(2);
        EXPECT_EQ(w.GS()->firstBone.Get(), nullptr) << "a tap takes no tile";
        EXPECT_FALSE(beside->GetComponent<Bone>()->Motion().wrongRotation) << "nor shakes one";
        // Each key would leave a trace: right shows the cursor, enter selects, p pauses and plus
        // zooms.
        for (const char* k : {"right", "enter", "h", "s", "p", "plus", "u"}) Key(w, k);
        EXPECT_EQ(w.GS()->CursorTile(), nullptr) << "keys reach no board";
        EXPECT_FALSE(w.GS()->paused);
        EXPECT_EQ(w.GS()->zoomStep, zoom);
        EXPECT_EQ(w.GS()->UndoSteps(), 0u) << "no shuffle";
        EXPECT_FALSE(w.GS()->NoMovesShown()) << "no hint (this row has no free pair to show)";
        Move(w, w->Find("Hint")->GetComponent<RectTransform>()->ScreenRect().Center());
        // As long as the tooltip tests wait for a tip to appear, so an empty text here means that
        // it was held back and not merely late.
        w.Step(40);
        EXPECT_EQ(w->FindComponent<Tooltips>()->Showing(), "") << "the buttons beneath show no tooltip";
        EXPECT_EQ(w.GS()->time, t);

        c.close(w);
        if (HasFatalFailure()) return;
        EXPECT_EQ(w->SceneName(), "GameScene");
        w.Step(30);
        EXPECT_GT(w.GS()->time, t) << "the clock goes on once the panel is gone";
        // The snapshot was step 3, so one notch back must give 2.
        w.Wheel(-1);
        w.Step();
        EXPECT_EQ(w.GS()->zoomStep, zoom - 1) << "and the board has the wheel again";
    }
}

// Escape over the promotion panel closes the panel only; the board stays.
TEST(Panel, EscapeOverThePromotionPanelClosesItAndStaysOnTheBoard) {
    PlayWorld w(kPlus);
    w.Settle();
    GameObject* o = w->Instantiate("Prefabs/CrossPromo", {});
    w.Step();
    auto* p = o->GetComponent<CrossPromo>();
    p->StartRoutine(p->MoveUp(p->ContentRect(), 0.3f));
    w.Step(30);
    w.Back();
    ASSERT_TRUE(w.StepUntil([&] { return w->Find("CrossPromo") == nullptr; }, 120));
    // The same three frames in which the second Back leaves the board, so a first one that had
    // leaked through would show by now.
    w.Step(3);
    EXPECT_EQ(w->SceneName(), "GameScene");
    // And without a panel, Escape leaves the board as always.
    w.Back();
    w.Step(3);
    EXPECT_NE(w->SceneName(), "GameScene");
}

TEST(Buttons, TooltipsNameTheKeysAndTheSwitchesShowTheirState) {
    PlayWorld w(kPlus);
    w.Settle();
    // Rests the pointer on the middle of the button and waits 40 frames, enough for the tip to
    // come up, then returns its text.
    auto tipOver = [&](const char* button) {
        const Rect r = w->Find(button)->GetComponent<RectTransform>()->ScreenRect();
        Move(w, r.Center());
        w.Step(40);
        return w->FindComponent<Tooltips>()->Showing();
    };
    EXPECT_EQ(tipOver("Hint"), "Hint (H)");
    EXPECT_EQ(tipOver("Undo"), "Undo (U or Ctrl+Z)");
    EXPECT_EQ(tipOver("Backlight"), "Free-tile highlight: on (L)");
    w.PressNow("Backlight");
    // The pointer is not moved by the test here, so the new text must come from the changed switch
    // and not from a new hover.
    w.Step(40);
    EXPECT_EQ(w->FindComponent<Tooltips>()->Showing(), "Free-tile highlight: off (L)") << "kept up to date";
    EXPECT_EQ(w->Find("Backlight")->GetComponent<Image>()->sprite, "Images/UI/btn_backlight_off");
    Move(w, {640, 400});
    // One frame is enough: a tip takes time to appear but goes at the first movement off the
    // button.
    w.Step();
    EXPECT_EQ(w->FindComponent<Tooltips>()->Showing(), "") << "a move takes it away";
    // The sound button shows what the sound player stored.
    w.prefs.SetInt("sound", 0);
    w.PressNow("Hint");
    w.PressNow("Sound");
    EXPECT_EQ(w->Find("Sound")->GetComponent<Image>()->sprite, "Images/UI/btn_sound_off");
}

TEST(Buttons, ATouchLeavesNoTooltipAndAMouseStillGetsOne) {
    PlayWorld w(kPlus);
    w.Settle();
    const Vec2 at = w->Find("Shuffle")->GetComponent<RectTransform>()->ScreenRect().Center();
    for (InputEvent::Type t : {InputEvent::Type::PointerDown, InputEvent::Type::PointerUp}) {
        InputEvent e{t};
        e.position = at;
        // Marks the press and release as a finger's. The position alone would look like a mouse
        // resting on the button.
        e.touch = true;
        w.backend.Schedule(w.backend.Frame() + 1, e);
        w.Step();
    }
    // Three times the wait that gives a mouse its tooltip.
    w.Step(120);
    EXPECT_EQ(w->FindComponent<Tooltips>()->Showing(), "") << "a finger lifted from Shuffle rests nowhere";
    // Move leaves the touch mark at its default, and the one pixel makes this a real movement.
    Move(w, {at.x + 1, at.y});
    w.Step(40);
    EXPECT_EQ(w->FindComponent<Tooltips>()->Showing(), "Shuffle (S)") << "the mouse hovers";
}

TEST(Buttons, TheHighlightSwitchAndTheZoomStepAreThereAgainNextTime) {
    PlayWorld w(kPlus);
    w.Settle();
    w.PressNow("Backlight");
    w.PressNow("SizePlus");
    w.PressNow("SizePlus");
    EXPECT_EQ(w.prefs.GetInt("backlight", 1), 0);
    EXPECT_EQ(w.prefs.GetInt("zoomStep", 0), 2);
    const Vec3 placed = w.Tile(2)->Position();
    // Going through another scene makes the game screen start anew, so what it shows next comes
    // from the preferences and not from the old screen.
    ASSERT_TRUE(w->LoadSceneNow("MainScene"));
    w.Open();
    w.Settle();
    EXPECT_FALSE(w.GS()->backlightON);
    EXPECT_EQ(w->Find("Backlight")->GetComponent<Image>()->sprite, "Images/UI/btn_backlight_off");
    EXPECT_EQ(w.GS()->zoomStep, 2);
    // Step 2 gives a scale of 1.2, as step 1 gives 1.1.
    EXPECT_NEAR(w.GS()->Form->LocalScale().x, 1.2f, 1e-5f);
    EXPECT_TRUE(Near(w.Tile(2)->Position(), placed)) << "the tiles fly in to their zoomed places";
    // Settle runs past the first highlight, so any dimming would have happened by now.
    for (GameObject* o : w.Tiles()) EXPECT_EQ(o->GetComponent<SpriteRenderer>()->colour, kNormalColour) << "no dimming";
}

TEST(Finish, SparksOverTheBoardThenTheDialogSaysWhenTheRecordFell) {
    struct Case {
        float storedBest;  // 0: none
        const char* title;
    };
    // With no stored time the first finish is a record but is not announced as one; 999 seconds is
    // beaten; 0.5 is not, because settling alone takes longer than that.
    for (const Case c : {Case{0, "Well played!"}, Case{999, "New best time!"}, Case{0.5f, "Well played!"}}) {
        PlayWorld w({{-1, 0, 0, 1}, {1, 0, 0, 1}});
        // Set when the constructor has already opened the screen, so the finish must compare with
        // what is stored by then.
        if (c.storedBest > 0) w.prefs.SetFloat("bestTimeTest1", c.storedBest);
        w.Settle();
        w.TapTile(0);
        w.TapTile(1);
        ASSERT_TRUE(w.StepUntil([&] { return w.GS()->finished; }, 300));
        Menu* menu = w->Find("Menu")->GetComponent<Menu>();
        w.Step(10);
        // The order matters: the board is finished, the sparks show, and only after them does the
        // dialog start down.
        EXPECT_NE(w->Find("Celebration"), nullptr) << "sparks first";
        EXPECT_FALSE(menu->moveDown) << "the dialog waits for them";
        ASSERT_TRUE(w.StepUntil([&] { return menu->moveDown; }, 200));
        EXPECT_EQ(w->Find("MenuTitle")->GetComponent<Text>()->text, c.title) << c.storedBest;
        // The titles are C strings, so strcmp compares their text where == would compare
        // addresses. The case of 0.5 is left out, since the old record stands and this run's time
        // is not the best.
        if (std::strcmp(c.title, "New best time!") == 0 || c.storedBest == 0) {
            EXPECT_EQ(w->Find("BestTime")->GetComponent<Text>()->text, "best " + FormatTime(w.GS()->time))
                << "the new record shows beside the timer";
        }
        ASSERT_TRUE(w.StepUntil([&] { return w->Find("Celebration") == nullptr; }, 300)) << "the sparks go";
    }
}

TEST(Counters, TheBestTimeShowsBesideTheTimerAndTheTilesLeftOnTheBoardsCorner) {
    // Built without a form, so that the best time is in the store before the screen opens; the
    // label beside the timer is checked without any finish.
    PlayWorld w;
    w.WriteAsset("Prefabs/Forms/Test/Test1", FormJson("Test1", kPlus));
    w.prefs.SetString("size", "Test");
    w.prefs.SetInt("form", 1);
    w.prefs.SetFloat("bestTimeTest1", 221.4f);
    w.Open();
    w.Settle();
    // 221.4 seconds are 3 minutes (180) and 41.4 seconds, and the fraction is dropped.
    EXPECT_EQ(w->Find("BestTime")->GetComponent<Text>()->text, "best 03:41");
    EXPECT_EQ(w->Find("TilesLeft")->GetComponent<Text>()->text, "4 tiles left");
    // The plate sits just above the board's top-left tile.
    const Rect plate = w->Find("TilesLeftPlate")->GetComponent<RectTransform>()->ScreenRect();
    const Rect top = w.Tile(0)->GetComponent<BoxCollider>()->WorldBounds();
    // The corner belongs to the board as a whole: its left edge comes from tile 0 and its top edge
    // from tile 3, and no tile of the plus lies there.
    const Vec2 corner = w->WorldToScreen({top.minX, w.Tile(3)->GetComponent<BoxCollider>()->WorldBounds().maxY});
    EXPECT_NEAR(plate.minX, corner.x, 1.f);
    // Screen heights grow upwards here, so adding 6 puts the plate's lower edge 6 pixels above the
    // corner.
    EXPECT_NEAR(plate.minY, corner.y + 6, 1.f);
    w.TapTile(0);
    w.TapTile(1);
    w.Step();
    // The count follows the tiles in play: taking the pair 0 and 1 leaves 4 - 2 = 2.
    EXPECT_EQ(w->Find("TilesLeft")->GetComponent<Text>()->text, "2 tiles left");
}

}  // namespace
}  // namespace ts::test
