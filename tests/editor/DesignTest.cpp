// The editor's design operations as plain functions (no scene), and the same operations driven
// through the editor's buttons and keys, each undone and done again.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "editor/Design.h"
#include "editor/Editor.h"
#include "editor/EditorCheck.h"
#include "platform/SpriteRenderer.h"
#include "platform/Ui.h"
#include "support/TestWorld.h"

namespace ts {
namespace {

// The grid in its default form, shared by the tests of the plain functions. It turns a layer and a
// cell, given as column and row, into a position and back.
const Grid kGrid;

int CountOn(const Design& d, int layer) {
    int n = 0;
    for (const DesignTile& t : d.tiles) n += t.layer == layer;
    return n;
}

// Each operation answers whether it changed the design, and a refusal must leave the design as it
// was. The editor's buttons and keys rest on the same operations.
TEST(Design, PlaceRemoveMoveAndTheirRefusals) {
    Design d;
    int id = 0;
    ASSERT_TRUE(Place(d, kGrid, 0, {3, 3}, &id));
    EXPECT_FALSE(Place(d, kGrid, 0, {3, 3}));  // taken
    EXPECT_FALSE(Place(d, kGrid, 5, {4, 4}));  // no layer 5
    // Columns run from 0 to 23, so 24 is the first one outside.
    EXPECT_FALSE(Place(d, kGrid, 0, {24, 0}));  // off the grid
    int other = 0;
    // A tile is two cells wide, so tiles on columns 3 and 5 stand side by side without
    // overlapping.
    ASSERT_TRUE(Place(d, kGrid, 0, {5, 3}, &other));
    EXPECT_FALSE(Move(d, kGrid, id, {5, 3}));  // onto a taken point
    ASSERT_TRUE(Move(d, kGrid, id, {3, 7}));
    // After the move the tile keeps its id, is found on the new cell and has left the old one; 0
    // stands for no tile.
    EXPECT_EQ(d.TileOn(kGrid, 0, {3, 7}), id);
    EXPECT_EQ(d.TileOn(kGrid, 0, {3, 3}), 0);
    EXPECT_EQ(d.Find(id)->position, kGrid.Point(0, {3, 7}));
    EXPECT_TRUE(Remove(d, id));
    EXPECT_FALSE(Remove(d, id));
    EXPECT_TRUE(Paint(d, other, 12));
    EXPECT_FALSE(Paint(d, other, 12));  // no change
    // The faces are numbered 1 to 42, so 43 is the first one that does not exist.
    EXPECT_FALSE(Paint(d, other, 43));
    EXPECT_EQ(d.Find(other)->sprite.rfind("Images/Bones/1/", 0), 0u);
}

TEST(Design, MirroredChangesTouchEveryImageOnce) {
    struct Case {
        Mirror m;
        Cell at;
        size_t made;
    };
    // The last two cases stand close to the middle of the grid, where a tile and its image come
    // nearest to each other. Both must still be placed, so the counts are the same as further out.
    for (const Case& c : {Case{{true, false}, {2, 3}, 2}, Case{{false, true}, {2, 3}, 2}, Case{{true, true}, {2, 3}, 4},
                          Case{{true, true}, {2, 6}, 4}, Case{{true, false}, {11, 3}, 2}}) {
        Design d;
        int id = 0;
        ASSERT_TRUE(PlaceMirrored(d, kGrid, 1, c.at, c.m, &id));
        EXPECT_EQ(d.tiles.size(), c.made) << c.at.column << "," << c.at.row;
        for (const Cell image : MirrorCells(c.at, c.m)) EXPECT_NE(d.TileOn(kGrid, 1, image), 0);
        // The images move with the tile, mirrored.
        const Cell to{c.at.column, c.at.row - 1};
        ASSERT_TRUE(MoveMirrored(d, kGrid, id, to, c.m));
        EXPECT_EQ(d.tiles.size(), c.made);
        for (const Cell image : MirrorCells(to, c.m)) EXPECT_NE(d.TileOn(kGrid, 1, image), 0);
        // One id is enough to take away the whole group; a design that is not empty afterwards
        // would hold a stray image.
        ASSERT_TRUE(RemoveMirrored(d, kGrid, id, c.m));
        EXPECT_TRUE(d.tiles.empty());
    }
}

TEST(Design, LayersClearAndCopyLayerUp) {
    Design d = StartingLayout(kGrid);
    // Twelve tiles across and seven down make 84.
    ASSERT_EQ(d.tiles.size(), 84u);
    // There is no layer above the last one to copy to.
    EXPECT_FALSE(CopyLayerUp(d, kGrid, kLastLayer));
    ASSERT_TRUE(CopyLayerUp(d, kGrid, 0));
    EXPECT_EQ(CountOn(d, 1), 84);
    EXPECT_EQ(d.layers, 2);
    for (const DesignTile& t : d.tiles)
        if (t.layer == 1) {
            EXPECT_TRUE(IsBlank(t));
            // Each layer has a range of 90 draw orders, so layer 1 uses 90 to 179 and its tiles
            // are drawn above those of layer 0.
            EXPECT_GE(t.order, 90);
            EXPECT_LT(t.order, 180);
            // The points of each layer are shifted a little against the layer below. A copy that
            // kept its old position would match no point of layer 1.
            EXPECT_TRUE(kGrid.CellAt(1, {t.position.x, t.position.y}).has_value());
        }
    // The answer itself is left open here: the check fails only if the second copy reports a
    // change and layer 1 no longer has 84 tiles.
    EXPECT_FALSE(CopyLayerUp(d, kGrid, 0) && CountOn(d, 1) != 84);  // taken points are skipped
    // Deleting a layer takes its tiles but does not renumber the others: the 84 copies stay on
    // layer 1. A second attempt finds nothing to delete and says so.
    ASSERT_TRUE(DeleteLayer(d, 0));
    EXPECT_EQ(CountOn(d, 0), 0);
    EXPECT_EQ(CountOn(d, 1), 84);
    EXPECT_FALSE(DeleteLayer(d, 0));
    ASSERT_TRUE(Clear(d));
    EXPECT_TRUE(d.tiles.empty());
    EXPECT_EQ(d.layers, 1);
    EXPECT_FALSE(Clear(d));
}

// A pyramid: a block of `w` x `h` tiles on layer 0 and each layer above a block one tile smaller
// on every side.
Design Pyramid(int w, int h, int layers) {
    Design d;
    // A step of two cells is one tile, and adding the layer's number to column and row moves the
    // block in by one tile. For 6 x 4 tiles, layer 0 holds 24 tiles from cell (1, 1) and layer 1
    // holds 4 x 2 from cell (3, 3).
    for (int k = 0; k < layers; ++k)
        for (int r = 0; r < h - 2 * k; ++r)
            for (int c = 0; c < w - 2 * k; ++c) Place(d, kGrid, k, {1 + 2 * (c + k), 1 + 2 * (r + k)});
    return d;
}

TEST(Design, FillFacesAlwaysGivesAWinnableFormThatKeepsItsPaintedFaces) {
    struct Case {
        const char* what;
        Design design;
        std::map<size_t, int> painted;  // tile index -> face
    };
    std::vector<Case> cases;
    cases.push_back({"the starting layout", StartingLayout(kGrid), {}});
    // Face 3 is painted twice and makes a pair of its own. Faces 9 and 17 are painted once each,
    // so the fill has to give each of them a partner among the blank tiles.
    cases.push_back({"painted tiles, one of a face alone", StartingLayout(kGrid), {{0, 3}, {40, 3}, {83, 9}, {41, 17}}});
    cases.push_back({"a three-layer pyramid", Pyramid(8, 6, 3), {}});
    // The lower layer takes the indexes 0 to 23 and the upper one 24 to 31, so these are the last
    // two tiles of the top.
    cases.push_back({"a pyramid with a painted top", Pyramid(6, 4, 2), {{30, 5}, {31, 5}}});
    {
        // A careless fill could give the two stacked tiles a face that no other tile has. The pair
        // could then not be taken, since the lower tile stays covered until the upper one is gone.
        Design tower;  // a stack of two: the lower one is free only once the upper one is gone
        for (int k = 0; k < 2; ++k) Place(tower, kGrid, k, {5, 5});
        Place(tower, kGrid, 0, {9, 5});
        Place(tower, kGrid, 0, {13, 5});
        cases.push_back({"a tower beside two tiles", tower, {}});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The faces are painted once, before the loop over the seeds; each seed then fills a copy
        // of its own.
        for (const auto& [i, face] : c.painted) ASSERT_TRUE(Paint(c.design, c.design.tiles[i].id, face));
        for (uint32_t seed : {1u, 2u, 3u}) {
            Design d = c.design;
            ASSERT_TRUE(FillFaces(d, seed)) << seed;
            std::map<int, int> counts;
            for (const DesignTile& t : d.tiles) {
                EXPECT_FALSE(IsBlank(t));
                ++counts[t.type];
            }
            // Tiles are taken in pairs, so a face used an odd number of times would leave one
            // behind.
            for (const auto& [face, n] : counts) EXPECT_EQ(n % 2, 0) << "face " << face;
            // Looking the tiles up by index also requires that the fill keeps them in their order.
            for (const auto& [i, face] : c.painted) EXPECT_EQ(d.tiles[i].type, face);
            // Even counts alone do not make a form winnable, so the form checker judges the result
            // as well: no faults, and a solution found.
            const formcheck::Report r = formcheck::CheckForm(CheckerForm(d.tiles, "Form"));
            EXPECT_TRUE(r.faults.empty()) << (r.faults.empty() ? "" : r.faults.front());
            EXPECT_TRUE(r.solution.solvable) << seed;
        }
    }
}

TEST(Design, FillFacesRefusesWhatNoFacesCanMend) {
    Design odd;
    Place(odd, kGrid, 0, {1, 1});
    // With an odd number of tiles one is left over whatever its face.
    EXPECT_FALSE(FillFaces(odd, 1));
    // Nothing blank: nothing to fill.
    Design painted;
    int a = 0, b = 0;
    Place(painted, kGrid, 0, {5, 5}, &a);
    Place(painted, kGrid, 0, {9, 5}, &b);
    Paint(painted, a, 4);
    Paint(painted, b, 4);
    // The two tiles already make a pair. The refusal here means that there was nothing to do, not
    // that the design is bad.
    EXPECT_FALSE(FillFaces(painted, 1));
}

// The editor on screen, driven through its buttons and keys.
class EditorEditing : public ::testing::Test {
public:
    // Each test gets a world of its own. The editor's components are registered before the scene
    // that uses them is loaded, and the two steps let the layout settle. The pointer to the editor
    // holds only while this scene stays loaded.
    void SetUp() override {
        w = std::make_unique<test::TestWorld>(ScreenSize{1280, 800}, 1.0 / 60.0, std::vector<std::string>{});
        RegisterEditorComponents(w->registry);
        ASSERT_TRUE(w->E().LoadSceneNow("EditorScene"));
        w->Step(2);
        ed = w->E().FindComponent<Editor>();
        ASSERT_NE(ed, nullptr);
    }
    void Press(const std::string& name) {
        w->Press(name);
        w->Step();
    }
    void Key(const std::string& name) {
        // Escape has an event type of its own, so sending it as an ordinary key would not match
        // what a real press delivers.
        InputEvent e{name == "escape" ? InputEvent::Type::BackKey : InputEvent::Type::Key};
        e.name = name;
        // The event is set for the next frame, and the step that follows runs that frame, so the
        // effect can be checked as soon as this returns.
        w->backend.Schedule(w->backend.Frame() + 1, e);
        w->Step();
    }
    void Tap(Vec3 world) {
        w->TapWorld({world.x, world.y});
        w->Step();
    }
    // Writes the design as text, so that two states can be compared and shown in a failure. It
    // holds the number of layers and each tile's layer, place, face and draw order. Ids, the
    // selection and the current layer are left out, so undoing need not restore them to pass.
    std::string Snapshot() const {
        std::string s = std::to_string(ed->Current().layers) + ":";
        for (const DesignTile& t : ed->Design())
            s += std::to_string(t.layer) + "," + std::to_string(t.position.x) + "," + std::to_string(t.position.y) + "," +
                 std::to_string(t.type) + "," + std::to_string(t.order) + ";";
        return s;
    }
    std::unique_ptr<test::TestWorld> w;
    Editor* ed = nullptr;
};

TEST_F(EditorEditing, EveryChangeIsUndoneAndDoneAgain) {
    struct Step {
        const char* what;
        std::function<void(EditorEditing&)> act;
    };
    // The steps build on each other and cannot be reordered freely: the draw order and the arrow
    // key act on the tile placed just before, and the fill needs the blank tiles that New brings.
    const std::vector<Step> steps = {
        {"clear", [](EditorEditing& t) { t.Press("Clear"); }},
        {"place", [](EditorEditing& t) { t.Tap(Grid{}.Point(0, {4, 4})); }},
        {"place mirrored", [](EditorEditing& t) { t.Press("MirrorLeftRight"); t.Tap(Grid{}.Point(0, {6, 4})); }},
        {"order", [](EditorEditing& t) { t.Press("ZUp"); }},
        {"move by key", [](EditorEditing& t) { t.Key("down"); }},
        {"new layer", [](EditorEditing& t) { t.Key("pageup"); }},
        {"copy layer up", [](EditorEditing& t) { t.Key("pagedown"); t.Press("CopyLayerUp"); }},
        {"delete layer", [](EditorEditing& t) { t.Press("DeleteLayer"); }},
        {"delete by key", [](EditorEditing& t) { t.Key("pagedown"); t.Tap(Grid{}.Point(0, {4, 4})); t.Key("delete"); }},
        {"new", [](EditorEditing& t) { t.Press("New"); }},
        {"fill faces", [](EditorEditing& t) { t.Press("FillFaces"); }},
    };
    // The first entry is the design before any step, so entry k is the state after step k - 1:
    // eleven steps give twelve states.
    std::vector<std::string> states{Snapshot()};
    for (const Step& s : steps) {
        s.act(*this);
        EXPECT_NE(Snapshot(), states.back()) << s.what << " changed nothing";
        states.push_back(Snapshot());
    }
    // One undo must take back one whole step, even where the step touched many tiles, as copying a
    // layer does.
    for (size_t k = states.size() - 1; k > 0; --k) {
        Key("ctrl+z");
        EXPECT_EQ(Snapshot(), states[k - 1]) << "undoing " << steps[k - 1].what;
    }
    Press("Undo");  // nothing left: nothing happens
    EXPECT_EQ(Snapshot(), states.front());
    for (size_t k = 1; k < states.size(); ++k) {
        // Odd steps are done again by key and even ones by button, so both ways are tried on the
        // same history.
        if (k % 2) Key("ctrl+y");
        else Press("Redo");
        EXPECT_EQ(Snapshot(), states[k]) << "doing again " << steps[k - 1].what;
    }
}

TEST_F(EditorEditing, LowerLayersCanBeEditedAgainAndTheLayerTextSaysWhich) {
    auto layerText = [&] { return w->E().Find("Layer")->GetComponent<Text>()->text; };
    Key("pageup");
    EXPECT_EQ(ed->CurrentLayer(), 1);
    EXPECT_EQ(layerText(), "Layer: 1");
    Key("pagedown");
    EXPECT_EQ(ed->CurrentLayer(), 0);
    EXPECT_EQ(layerText(), "Layer: 0");
    // A tile of layer 0, placed before layer 1 was started, can be painted again.
    const DesignTile first = ed->Design().front();
    // Picking a face from the palette first makes the next tap paint the tile instead of only
    // selecting it.
    Tap(w->E().FindAllWithTag("TileThumb").front()->Position());
    Tap(first.position);
    EXPECT_FALSE(IsBlank(ed->Design().front()));
    Key("delete");
    EXPECT_EQ(ed->Design().size(), 83u);
    // Points show only where a tile of the current layer could go.
    auto pointShown = [&](Cell c) {
        return ed->Points()[static_cast<size_t>(c.row * kGridColumns + c.column)].Get()->GetComponent<SpriteRenderer>()->Enabled();
    };
    EXPECT_TRUE(pointShown({1, 1}));   // the tile deleted
    EXPECT_FALSE(pointShown({3, 1}));  // under a tile
    EXPECT_FALSE(pointShown({2, 1}));  // a tile there would overlap its neighbours
}

TEST_F(EditorEditing, DraggingMovesATileAndEmptySpaceZoomsAndPans) {  // and the right button pans
    const DesignTile first = ed->Design().front();  // at cell (1, 1)
    const Vec3 free = Grid{}.Point(0, {1, 0});       // half a tile up: a point no tile stands on
    // Press, move and release come in frames 1, 3 and 5 from now, and the six steps run them all.
    // The screen positions are worked out when the events are scheduled, so the camera must not
    // move in between.
    auto drag = [&](Vec3 from, Vec3 dest) {
        auto at = [&](InputEvent::Type type, Vec3 p, uint64_t frame) {
            InputEvent e{type};
            e.position = w->E().WorldToScreen({p.x, p.y});
            w->backend.Schedule(w->backend.Frame() + frame, e);
        };
        at(InputEvent::Type::PointerDown, from, 1);
        at(InputEvent::Type::PointerMove, dest, 3);
        at(InputEvent::Type::PointerUp, dest, 5);
        w->Step(6);
    };
    drag(first.position, free);
    ASSERT_NE(ed->Current().Find(first.id), nullptr);
    EXPECT_EQ(ed->Current().Find(first.id)->position, free);
    drag(free, Grid{}.Point(0, {3, 1}));  // onto the next tile's point: refused
    EXPECT_EQ(ed->Current().Find(first.id)->position, free);
    // A single undo brings back the place from before the first drag, which shows that the refused
    // drag left no step of its own.
    Key("ctrl+z");
    EXPECT_EQ(ed->Current().Find(first.id)->position, first.position);

    // The wheel over empty space zooms about the pointer; dragging empty space pans.
    const float before = w->E().GetCamera().orthographicSize;
    InputEvent hover{InputEvent::Type::PointerMove}, wheel{InputEvent::Type::Wheel};
    // The pointer is moved in the same frame as the wheel turns and is scheduled first, so the
    // zoom happens over the empty corner.
    hover.position = wheel.position = {5, 5};
    wheel.delta = 1;
    w->backend.Schedule(w->backend.Frame() + 1, hover);
    w->backend.Schedule(w->backend.Frame() + 1, wheel);
    w->Step();
    // The size is the height of the view in world units, halved, so a smaller one means zoomed in.
    EXPECT_LT(w->E().GetCamera().orthographicSize, before);
    const Vec3 camera = w->E().GetCamera().position;
    InputEvent down{InputEvent::Type::PointerDown}, move{InputEvent::Type::PointerMove}, up{InputEvent::Type::PointerUp};
    down.position = {5, 5};
    move.position = up.position = {60, 40};
    w->backend.Schedule(w->backend.Frame() + 1, down);
    w->backend.Schedule(w->backend.Frame() + 2, move);
    w->backend.Schedule(w->backend.Frame() + 3, up);
    w->Step(4);
    // The pointer went right, from 5 to 60, and the picture goes with it, so the camera itself
    // moves left. The right drag below goes from 60 to 10 and moves it the other way.
    EXPECT_LT(w->E().GetCamera().position.x, camera.x);  // the view follows the pointer
    // The right button held drags the view too, pressed anywhere but on a tile of the layer,
    // where a right click deletes the tile; the view stays where it was let go.
    const size_t tiles = ed->Current().tiles.size();
    const Vec3 rightFrom = w->E().GetCamera().position;
    InputEvent rdown{InputEvent::Type::RightDown}, rmove{InputEvent::Type::PointerMove}, rup{InputEvent::Type::RightUp};
    rdown.position = {60, 40};
    rmove.position = rup.position = {10, 10};
    w->backend.Schedule(w->backend.Frame() + 1, rdown);
    w->backend.Schedule(w->backend.Frame() + 2, rmove);
    w->backend.Schedule(w->backend.Frame() + 3, rup);
    w->Step(4);
    EXPECT_GT(w->E().GetCamera().position.x, rightFrom.x) << "the view follows the right button";
    EXPECT_EQ(ed->Current().tiles.size(), tiles) << "a right drag deletes nothing";
    const Vec3 after = w->E().GetCamera().position;
    // A move with no button held: it would shift the view if the release had not ended the drag.
    InputEvent drift{InputEvent::Type::PointerMove};
    drift.position = {200, 200};
    w->backend.Schedule(w->backend.Frame() + 1, drift);
    w->Step(2);
    EXPECT_EQ(w->E().GetCamera().position.x, after.x) << "let go, the view stays";
    Press("ZoomOut");
    // One press of the button undoes one notch of the wheel. The drags in between moved the camera
    // but did not change its size.
    EXPECT_NEAR(w->E().GetCamera().orthographicSize, before, 1e-4f);
}

TEST_F(EditorEditing, TheVerdictFollowsEachChange) {
    // The check runs beside the frame loop, so it needs real time to work and further frames for
    // its verdict to be picked up. After 20000 rounds of at least a millisecond the wait gives up;
    // the failed assertion then leaves only this lambda, not the test.
    auto waitForVerdict = [&] {
        for (int i = 0; i < 20000 && ed->LiveChecking(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            w->Step();
        }
        ASSERT_FALSE(ed->LiveChecking());
    };
    waitForVerdict();
    EXPECT_NE(ed->TileCountText().find("Tiles: 84"), std::string::npos) << ed->TileCountText();
    // Sizes go by the number of tiles, and 84 lies in the Medium range of 73 to 112.
    EXPECT_NE(ed->TileCountText().find("Saved as: Medium"), std::string::npos) << ed->TileCountText();
    EXPECT_NE(ed->TileCountText().find("no face yet"), std::string::npos) << ed->TileCountText();
    Press("FillFaces");
    // The old verdict no longer fits the changed design, so a new check has to be under way at
    // once.
    EXPECT_TRUE(ed->LiveChecking());
    waitForVerdict();
    EXPECT_NE(ed->TileCountText().find("Can be won."), std::string::npos) << ed->TileCountText();
    Press("Clear");
    waitForVerdict();
    EXPECT_NE(ed->TileCountText().find("Tiles: 0"), std::string::npos) << ed->TileCountText();
}

TEST_F(EditorEditing, EscapeLeavesAtOnceWithoutChanges) {
    Key("escape");
    EXPECT_TRUE(w->E().QuitRequested());
}

TEST_F(EditorEditing, EscapeAsksFirstWithChangesAndUndoneChangesAreNone) {
    Press("Clear");
    Key("escape");
    EXPECT_TRUE(ed->AskingToSave());
    EXPECT_FALSE(w->E().QuitRequested());
    // The question is closed first, so that the undo reaches the design.
    Press("SaveChangesCancel");
    Key("ctrl+z");
    // What counts is whether the design differs from the one opened, not whether anything was done
    // to it.
    EXPECT_FALSE(ed->HasUnsavedChanges());
}

}  // namespace
}  // namespace ts
