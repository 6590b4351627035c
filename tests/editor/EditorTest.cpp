// The layout editor, driven through the engine's input like a designer's mouse: the grid and its
// rules, layers, draw order, Save into the player's data folder, the odd-face refusal, a failing
// save, Test play and back, opening a form; and a designed form played to the end in the game.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "editor/Editor.h"
#include "editor/Design.h"
#include "editor/FormAsset.h"
#include "play/FormFile.h"
#include "platform/SpriteRenderer.h"
#include "platform/Ui.h"
#include "play/Bone.h"
#include "play/GameScene.h"
#include "play/TestPlay.h"
#include "support/TestWorld.h"
#include "support/Files.h"

namespace ts {
namespace {

namespace fs = std::filesystem;
using test::TestWorld;

constexpr int kColumns = 24;

using test::ReadFile;

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string d = (fs::temp_directory_path() / "twinstack-editor-XXXXXX").string();
        ASSERT_NE(mkdtemp(d.data()), nullptr);
        data = d;
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldXdg = old;
        // Never the real home folder: the player's data folder is a scratch one.
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        forms = data / "twinstack/Prefabs/Forms";
        NewWorld();
    }
    // A world of its own (a program started again), on the same data folder.
    void NewWorld() {
        w.reset();
        w = std::make_unique<TestWorld>(ScreenSize{1280, 800}, 1.0 / 60.0,
                                        std::vector<std::string>{(data / "twinstack").string()});
        RegisterEditorComponents(w->registry);
    }
    void TearDown() override {
        w.reset();
        if (oldXdg.empty()) unsetenv("XDG_DATA_HOME");
        else setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
        std::error_code ec;
        fs::permissions(data, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(data, ec);
    }

    Editor& Open(const std::string& form = "") {
        EXPECT_TRUE(w->E().LoadSceneNow("EditorScene"));
        Editor* ed = w->E().FindComponent<Editor>();
        EXPECT_NE(ed, nullptr);
        ed->openForm = form;
        w->Step(2);  // the controls' layout follows the window from the first frame
        return *ed;
    }
    Editor& Ed() { return *w->E().FindComponent<Editor>(); }

    void Schedule(InputEvent::Type type, Vec3 world, float delta = 0) {
        InputEvent e{type};
        e.position = w->E().WorldToScreen({world.x, world.y});
        e.delta = delta;
        w->backend.Schedule(w->backend.Frame() + 1, e);
    }
    void Tap(Vec3 world) {
        Schedule(InputEvent::Type::PointerDown, world);
        Schedule(InputEvent::Type::PointerUp, world);
        w->Step();
    }
    void RightTap(Vec3 world) {
        Schedule(InputEvent::Type::RightDown, world);
        w->Step();
    }
    void WheelOver(Vec3 world, float delta) {
        Schedule(InputEvent::Type::PointerMove, world);
        Schedule(InputEvent::Type::Wheel, world, delta);
        w->Step();
    }
    void Press(const std::string& name) {
        w->Press(name);
        w->Step();
    }
    // The window's close button.
    void CloseWindow() {
        w->backend.Schedule(w->backend.Frame() + 1, InputEvent{InputEvent::Type::Quit});
        w->Step();
    }
    void Key(const std::string& name) {
        InputEvent e{InputEvent::Type::Key};
        e.name = name;
        w->backend.Schedule(w->backend.Frame() + 1, e);
        w->Step();
    }

    // Presses Save and lets the check that runs beside the frame loop finish.
    void SaveAndWait() {
        Press("Save");
        for (int i = 0; i < 60000 && Ed().Checking(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            w->Step();
        }
        ASSERT_FALSE(Ed().Checking());
    }

    std::vector<GameObject*> Tiles() {
        std::vector<GameObject*> out;
        for (GameObject* o : w->E().FindAllWithTag("Bone"))
            if (!o->PendingRemoval()) out.push_back(o);
        return out;
    }
    GameObject* TileAt(float x, float y) {
        for (GameObject* o : Tiles())
            if (std::abs(o->Position().x - x) < 1e-4f && std::abs(o->Position().y - y) < 1e-4f) return o;
        return nullptr;
    }
    GameObject* Point(int row, int column) { return Ed().Points()[static_cast<size_t>(row * kColumns + column)].Get(); }
    GameObject* Thumb(int face) {
        for (GameObject* o : w->E().FindAllWithTag("TileThumb"))
            if (o->GetComponent<Bone>()->type == face) return o;
        return nullptr;
    }
    static int Order(GameObject* o) { return o->GetComponent<SpriteRenderer>()->order; }
    static Color Colour(GameObject* o) { return o->GetComponent<SpriteRenderer>()->colour; }
    static Bone& B(GameObject* o) { return *o->GetComponent<Bone>(); }
    std::string LayerText() { return w->E().Find("Layer")->GetComponent<Text>()->text; }

    // Keeps only the tiles of the starting layout's first row (12 tiles, one layer).
    void KeepFirstRowOnly() {
        for (GameObject* t : Tiles())
            if (t->Position().y < 2.5f) RightTap(t->Position());
        ASSERT_EQ(Tiles().size(), 12u);
    }
    void PaintWith(int face, GameObject* tile) {
        Tap(Thumb(face)->Position());
        Tap(tile->Position());
    }
    // The first row's tiles painted with faces mirrored about its middle, so that the two ends
    // always make a free pair; `keep` tiles from the left are kept (an even number up to 12).
    std::vector<GameObject*> MirroredRow(size_t keep = 12) {
        KeepFirstRowOnly();
        std::vector<GameObject*> row = Tiles();
        while (row.size() > keep) {
            RightTap(row.back()->Position());
            row.pop_back();
        }
        for (size_t k = 0; k < row.size(); ++k) PaintWith(static_cast<int>(std::min(k, row.size() - 1 - k)) + 1, row[k]);
        return row;
    }
    // Waits for the dealt tiles to land, then takes the row from both ends inwards.
    void ClearRow(GameScene& game) {
        std::vector<GameObject*> tiles = Tiles();
        ASSERT_TRUE(w->StepUntil([&] {
            for (GameObject* t : tiles)
                if (B(t).Motion().moveToPosition) return false;
            return true;
        }));
        std::sort(tiles.begin(), tiles.end(), [](GameObject* a, GameObject* b) { return a->Position().x < b->Position().x; });
        for (size_t k = 0; k < tiles.size() / 2; ++k) {
            GameObject* a = tiles[k];
            GameObject* b = tiles[tiles.size() - 1 - k];
            w->TapWorld({a->Position().x, a->Position().y});
            w->Step(2);
            w->TapWorld({b->Position().x, b->Position().y});
            w->Step(2);
            ASSERT_FALSE(B(a).active || B(b).active) << "not taken at x " << a->Position().x;
            ASSERT_TRUE(w->StepUntil([&] { return B(a).inBox && B(b).inBox; }, 600));
        }
        ASSERT_TRUE(w->StepUntil([&] { return game.finished; }, 120));
    }
    // Plays the saved form `name` ("Small1001") on the game screen.
    GameScene& PlaySaved(const std::string& size, int number) {
        w->prefs.SetString("size", size);
        w->prefs.SetInt("form", number);
        EXPECT_TRUE(w->E().LoadSceneNow("GameScene"));
        w->Step();
        return *w->E().FindComponent<GameScene>();
    }

    fs::path data, forms;
    std::string oldXdg;
    std::unique_ptr<TestWorld> w;
};

TEST_F(EditorTest, StartsWithTheGridTheStartingLayoutAndThePalette) {
    Editor& ed = Open();
    ASSERT_EQ(ed.Points().size(), 336u);
    EXPECT_NEAR(Point(0, 0)->Position().x, -4.2f, 1e-5f);
    EXPECT_NEAR(Point(0, 0)->Position().y, 3.08f, 1e-5f);
    EXPECT_EQ(Point(0, 0)->Position().z, -6.f);
    EXPECT_NEAR(Point(13, 23)->Position().x, 3.85f, 1e-5f);
    EXPECT_NEAR(Point(13, 23)->Position().y, -2.64f, 1e-5f);
    EXPECT_NEAR(Point(0, 1)->Position().x - Point(0, 0)->Position().x, 0.35f, 1e-5f);

    std::vector<GameObject*> tiles = Tiles();
    ASSERT_EQ(tiles.size(), 84u);
    int n = 0;
    for (int r = 1; r < 14; r += 2)
        for (int i = 1; i < 24; i += 2, ++n) {
            GameObject* p = Point(r, i);
            EXPECT_EQ(Colour(p), (Color{0, 1, 0, 1}));
            EXPECT_EQ(p->LocalScale().x, 0.5f);
            GameObject* t = tiles[static_cast<size_t>(n)];
            EXPECT_EQ(t->Position(), (Vec3{p->Position().x, p->Position().y, 0}));
            EXPECT_EQ(Order(t), n);
            EXPECT_EQ(B(t).layer, 0);
            EXPECT_EQ(B(t).type, 0);  // the template's until painted
            EXPECT_EQ(t->Parent()->name, "Layer0");
            EXPECT_EQ(t->GetComponent<SpriteRenderer>()->sprite, "Images/Bones/bone_clean");
        }
    EXPECT_EQ(Colour(Point(0, 0)).g, Colour(Point(0, 1)).g);  // only the guide points are green

    ASSERT_EQ(w->E().FindAllWithTag("TileThumb").size(), 42u);
    for (auto [face, x, y, image] : {std::tuple{1, -5.9f, 3.5f, "bamboo_1"}, std::tuple{14, -5.9f, -3.0f, "dot_5"},
                                     std::tuple{15, -5.5f, 3.5f, "dot_6"}, std::tuple{42, -5.1f, -3.0f, "wind_4"}}) {
        GameObject* t = Thumb(face);
        ASSERT_NE(t, nullptr) << face;
        EXPECT_NEAR(t->Position().x, x, 1e-5f) << face;
        EXPECT_NEAR(t->Position().y, y, 1e-5f) << face;
        EXPECT_EQ(Order(t), 1000);
        EXPECT_EQ(t->GetComponent<SpriteRenderer>()->sprite, std::string("Images/Bones/1/") + image);
    }
    EXPECT_EQ(LayerText(), "Layer: 0");
    EXPECT_EQ(ed.CurrentTile(), 1);
    EXPECT_EQ(ed.SelectedBone(), nullptr);
    EXPECT_EQ(ed.SelectedThumb(), nullptr);
}

TEST_F(EditorTest, ClicksSelectPaintDeleteAndPlaceWithTheDrawOrderRules) {
    Editor& ed = Open();
    GameObject* first = TileAt(Point(1, 1)->Position().x, Point(1, 1)->Position().y);
    ASSERT_NE(first, nullptr);

    Tap(first->Position());  // no palette entry picked: only selects
    EXPECT_EQ(ed.SelectedBone(), first);
    EXPECT_EQ(B(first).type, 0);

    Tap(Thumb(7)->Position());
    EXPECT_EQ(ed.SelectedThumb(), Thumb(7));
    EXPECT_EQ(Colour(Thumb(7)), (Color{0.1f, 1, 0.1f, 1}));
    Tap(Thumb(9)->Position());
    EXPECT_EQ(Colour(Thumb(7)), (Color{1, 1, 1, 1}));
    Tap(Thumb(7)->Position());
    Tap(first->Position() + Vec3{0.2f, -0.25f, 0});  // anywhere on its face
    EXPECT_EQ(B(first).type, 7);
    EXPECT_EQ(first->GetComponent<SpriteRenderer>()->sprite, "Images/Bones/1/bamboo_7");

    const Vec3 freed = first->Position();
    RightTap(freed);
    EXPECT_EQ(TileAt(freed.x, freed.y), nullptr);
    EXPECT_EQ(ed.SelectedBone(), nullptr);
    Press("ZDown");  // nothing selected: nothing changes

    Tap(freed);  // the point is free again: the first placed tile counts 2
    GameObject* placed = TileAt(freed.x, freed.y);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(Order(placed), 2);
    EXPECT_EQ(placed->Position().z, 0.f);
    EXPECT_EQ(placed->Parent()->name, "Layer0");
    EXPECT_EQ(ed.SelectedBone(), placed);
    EXPECT_EQ(ed.CurrentTile(), 2);

    Press("ZDown");
    Press("ZDown");
    Press("ZDown");  // at 0: stays
    EXPECT_EQ(Order(placed), 0);
    Press("ZUp");
    EXPECT_EQ(Order(placed), 1);
    Press("ZUp");
    EXPECT_EQ(Order(placed), 2);

    GameObject* other = TileAt(Point(3, 3)->Position().x, Point(3, 3)->Position().y);
    WheelOver(other->Position() + Vec3{0.2f, 0.2f, 0}, 1);  // the wheel selects what it turns over
    EXPECT_EQ(ed.SelectedBone(), other);
    EXPECT_EQ(Order(other), 14);  // tile 13 of the starting layout, one up
    EXPECT_EQ(Order(placed), 2);
}

TEST_F(EditorTest, LayersDimTheLayerLeftShiftTheGridAndStopAtFour) {
    Editor& ed = Open();
    GameObject* below = Tiles()[0];
    const Vec3 p0 = Point(1, 1)->Position();
    Press("LayerUp");
    EXPECT_EQ(ed.CurrentLayer(), 1);
    EXPECT_EQ(LayerText(), "Layer: 1");
    EXPECT_EQ(Colour(below), (Color{0.5f, 0.5f, 0.5f, 1}));
    GameObject* layer1 = w->E().Find("Layer1");
    ASSERT_NE(layer1, nullptr);
    EXPECT_EQ(layer1->Parent()->name, "Form");
    const Vec3 p1 = Point(1, 1)->Position();
    EXPECT_NEAR(p1.x - p0.x, -0.05f, 1e-6f);
    EXPECT_NEAR(p1.y - p0.y, 0.055f, 1e-6f);

    Tap(p1);  // the point of the new layer wins over the tile below
    GameObject* up = TileAt(p1.x, p1.y);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->Position().z, -1.f);
    EXPECT_EQ(B(up).layer, 1);
    EXPECT_EQ(Order(up), 2 + 90);
    EXPECT_EQ(up->Parent(), layer1);

    // A tile of another layer: a palette pick only selects it, and a right click leaves it.
    Tap(Thumb(3)->Position());
    GameObject* lower = TileAt(Point(5, 5)->Position().x + 0.05f, Point(5, 5)->Position().y - 0.055f);
    ASSERT_NE(lower, nullptr);
    Tap(lower->Position() + Vec3{-0.2f, -0.2f, 0});
    EXPECT_EQ(ed.SelectedBone(), lower);
    EXPECT_EQ(B(lower).type, 0);
    RightTap(lower->Position() + Vec3{-0.2f, -0.2f, 0});
    w->Step();
    EXPECT_NE(TileAt(lower->Position().x, lower->Position().y), nullptr);
    Tap(up->Position());
    EXPECT_EQ(B(up).type, 3);  // the current layer's tile takes the face

    for (int k = 2; k <= 4; ++k) Press("LayerUp");
    EXPECT_EQ(Colour(up), (Color{0.6f, 0.6f, 0.6f, 1}));
    EXPECT_EQ(Colour(below), (Color{0.5f, 0.5f, 0.5f, 1}));  // lower layers keep their grey
    const Vec3 p4 = Point(1, 1)->Position();
    Press("LayerUp");  // a fifth: nothing
    EXPECT_EQ(ed.CurrentLayer(), 4);
    EXPECT_EQ(LayerText(), "Layer: 4");
    EXPECT_EQ(w->E().Find("Layer5"), nullptr);
    EXPECT_EQ(Point(1, 1)->Position(), p4);
    EXPECT_NEAR(p4.x - p0.x, -0.2f, 1e-5f);
}

TEST_F(EditorTest, AHundredPlacementsOnALayerKeepItsDrawOrdersInItsOwnRange) {
    Editor& ed = Open();
    Press("LayerUp");
    // Every second row, left to right: a tap a little right of a point misses the tile placed on
    // the point before it (a tap a little left of a tile's middle finds that tile, drawn over its
    // left neighbour). A few tiles are deleted on the way, as a designer would.
    std::vector<GameObject*> placed;
    int placements = 0;
    for (int row = 0; row < 14 && placements < 100; row += 2)
        for (int column = 0; column < kColumns && placements < 100; ++column) {
            const Vec3 p = Point(row, column)->Position();
            Tap(p + Vec3{0.1f, 0, 0});
            GameObject* t = TileAt(p.x, p.y);
            ASSERT_NE(t, nullptr) << "row " << row << " column " << column;
            placed.push_back(t);
            if (++placements % 8 == 0) {
                RightTap(placed[placed.size() - 3]->Position() + Vec3{-0.1f, 0.3f, 0});
                placed.erase(placed.end() - 3);
            }
        }
    ASSERT_EQ(placed.size(), 88u);
    Tap(placed[10]->Position() + Vec3{-0.1f, 0.3f, 0});
    for (int k = 0; k < 200; ++k) Press("ZUp");  // stops at the top of the layer's range
    Tap(placed[20]->Position() + Vec3{-0.1f, 0.3f, 0});
    for (int k = 0; k < 200; ++k) Press("ZDown");  // and at its bottom
    EXPECT_EQ(Order(placed[10]), 179);
    EXPECT_EQ(Order(placed[20]), 90);
    placed.erase(placed.begin() + 20);
    placed.erase(placed.begin() + 10);

    // Each placed tile draws above the ones placed before it; the layer below keeps its numbers.
    for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_GE(Order(placed[i]), 90) << i;
        EXPECT_LT(Order(placed[i]), 180) << i;
        if (i > 0) {
            EXPECT_GT(Order(placed[i]), Order(placed[i - 1])) << i;
        }
    }
    for (GameObject* t : Tiles()) {
        if (B(t).layer == 0) {
            EXPECT_LT(Order(t), 84);
        }
    }
    EXPECT_LT(ed.CurrentTile(), 90);

    // What the form checker says of the saved layout: no draw order outside its layer's range.
    std::vector<DesignTile> design = ed.Design();
    for (DesignTile& d : design) d.type = 1;
    const fs::path file = data / "many.json";
    std::ofstream(file) << FormText(FormJson("Large9", design, 2, "Images/Bones/bone_clean"));
    const formcheck::Form form = formcheck::LoadForm(file.string(), TWINSTACK_ASSET_DIR, w->registry);
    for (const std::string& f : formcheck::CheckForm(form).faults) EXPECT_EQ(f.find("draw order"), std::string::npos) << f;
}

TEST_F(EditorTest, AClickOnAnOccupiedPointEndsTheFramesInput) {
    Editor& ed = Open();
    const Vec3 p = Point(1, 1)->Position();
    RightTap(p);
    GameObject* selected = Tiles()[5];
    Tap(selected->Position());
    const int order = Order(selected);
    // A tile of another layer standing exactly on the point (an opened form may hold one).
    GameObject* stray = w->E().Instantiate("Prefabs/Bone", {p.x, p.y, -3});
    B(stray).layer = 3;
    const size_t count = Tiles().size();

    Schedule(InputEvent::Type::PointerDown, p);
    Schedule(InputEvent::Type::Wheel, p, 1);
    w->Step();
    EXPECT_EQ(Tiles().size(), count);
    EXPECT_EQ(ed.CurrentTile(), 1);
    EXPECT_EQ(Order(selected), order);  // the wheel in the same frame was skipped too
}

TEST_F(EditorTest, SaveRefusesFacesUsedAnOddNumberOfTimes) {
    Editor& ed = Open();
    PaintWith(5, Tiles()[0]);
    Press("Save");
    EXPECT_NE(ed.Message().find("Not saved: face ids 0 (unpainted) and 5 are used an odd number of times"),
              std::string::npos)
        << ed.Message();
    EXPECT_FALSE(fs::exists(forms));
}

TEST_F(EditorTest, SaveRefusesTilesWithoutAFaceEvenInPairs) {
    // 84 blank tiles pair up by count, but the game leaves a tile without a face out of play: the
    // board could never be cleared and its clock would run for ever.
    Editor& ed = Open();
    PaintWith(5, Tiles()[0]);
    PaintWith(5, Tiles()[1]);
    Press("Save");
    EXPECT_NE(ed.Message().find("Not saved: 82 tiles have no face yet"), std::string::npos) << ed.Message();
    EXPECT_FALSE(fs::exists(forms));
}

TEST_F(EditorTest, SavingBlankTilesOffersToFillThemAndSaveAgainDoes) {
    Editor& ed = Open();
    PaintWith(5, Tiles()[0]);  // a painted face keeps its place and its face
    Press("Save");
    EXPECT_NE(ed.Message().find("Press Save again to fill"), std::string::npos) << ed.Message();
    EXPECT_FALSE(fs::exists(forms));
    SaveAndWait();
    EXPECT_NE(ed.Message().find("Saved as Medium1001"), std::string::npos) << ed.Message();
    EXPECT_NE(ed.Message().find("Solvable."), std::string::npos) << ed.Message();
    EXPECT_EQ(B(Tiles()[0]).type, 5);
    for (const DesignTile& t : ed.Design()) EXPECT_FALSE(IsBlank(t));
}

TEST_F(EditorTest, ADesignedFormIsSavedFoundInTheFormListAndPlayedToTheEnd) {
    Editor& ed = Open();
    KeepFirstRowOnly();
    std::vector<GameObject*> row = Tiles();
    // Faces mirrored about the middle: the two ends always make a free pair.
    const int faces[12] = {1, 2, 3, 4, 5, 26, 26, 5, 4, 3, 2, 1};
    for (size_t k = 0; k < 12; ++k) PaintWith(faces[k], row[k]);
    Press("LayerUp");
    for (int column : {7, 17}) {
        Tap(Point(1, column)->Position());
        Tap(Thumb(40)->Position());
        Tap(Point(1, column)->Position());  // now on the new tile: paints it
    }
    ASSERT_EQ(Tiles().size(), 14u);
    SaveAndWait();
    EXPECT_NE(ed.Message().find("Saved as Small1001 (Small boards)"), std::string::npos) << ed.Message();
    EXPECT_NE(ed.Message().find("Solvable."), std::string::npos) << ed.Message();
    EXPECT_EQ(ed.Message().find("Faults"), std::string::npos) << ed.Message();
    const fs::path file = forms / "Small/Small1001.json";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(ReadFile(file).find("0499999"), std::string::npos);  // grid decimals as written by hand

    // The game's own list and loader, with the faces where the design puts them (the pairs below).
    {
        std::ifstream in(std::string(TWINSTACK_ASSET_DIR) + "/scenes/GameScene.json");
        auto scene = nlohmann::ordered_json::parse(in);
        for (auto& o : scene["objects"])
            if (o.contains("components") && o["components"].contains("GameScene"))
                o["components"]["GameScene"]["winnableDeal"] = false;
        w->WriteAsset("scenes/GameScene", scene);
    }
    ASSERT_TRUE(w->E().LoadSceneNow("SmallScene"));
    w->Step();
    ASSERT_NE(w->E().Find("1001"), nullptr);
    // The player's forms come after the shipped ones, a page or two on.
    for (int k = 0; k < 10 && !w->E().Find("1001")->ActiveInHierarchy(); ++k) {
        w->Press("PageNext");
        w->Step(40);
    }
    w->Press("1001");
    ASSERT_TRUE(w->StepUntil([&] { return w->E().SceneName() == "GameScene"; }, 300));
    w->Step();
    GameScene* game = w->E().FindComponent<GameScene>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->FormName(), "Small1001");
    std::vector<GameObject*> tiles = Tiles();
    ASSERT_EQ(tiles.size(), 14u);
    ASSERT_TRUE(w->StepUntil([&] {
        for (GameObject* t : tiles)
            if (B(t).Motion().moveToPosition) return false;
        return true;
    }));

    // Take the top pair, then the row from both ends inwards (places as the form lays them out:
    // the board is scaled to fill the window).
    auto at = [&](float x, float z) {
        GameObject* best = nullptr;
        for (GameObject* t : tiles)
            if (t->Position().z == z && B(t).active &&
                (!best || std::abs(t->LocalPosition().x - x) < std::abs(best->LocalPosition().x - x)))
                best = t;
        return best;
    };
    std::vector<std::pair<GameObject*, GameObject*>> pairs = {{at(-1.7f, -1), at(1.8f, -1)}};
    for (int k = 0; k < 6; ++k) {
        const float left = -3.85f + 0.7f * static_cast<float>(k), right = 3.85f - 0.7f * static_cast<float>(k);
        pairs.push_back({at(left, 0), at(right, 0)});
    }
    for (auto [a, b] : pairs) {
        ASSERT_TRUE(a && b && a != b);
        w->TapWorld({a->Position().x, a->Position().y});
        w->Step(2);
        w->TapWorld({b->Position().x, b->Position().y});
        w->Step(2);
        ASSERT_FALSE(B(a).active) << "not taken at x " << a->LocalPosition().x;
        ASSERT_FALSE(B(b).active);
        ASSERT_TRUE(w->StepUntil([&] { return B(a).inBox && B(b).inBox; }, 600));
    }
    ASSERT_TRUE(w->StepUntil([&] { return game->finished; }, 120));
    EXPECT_GT(w->prefs.GetFloat("bestTimeSmall1001", 0), 0.f);
}

TEST_F(EditorTest, ASaveThatCannotBeWrittenSaysSoAndLosesNothing) {
    Editor& ed = Open();
    Tap(Thumb(5)->Position());
    for (GameObject* t : Tiles()) Tap(t->Position());  // 84 tiles of one face: an even count
    SaveAndWait();
    const fs::path file = forms / "Medium/Medium1001.json";
    ASSERT_TRUE(fs::exists(file)) << ed.Message();
    EXPECT_NE(ed.Message().find("Saved as Medium1001"), std::string::npos) << ed.Message();
    const std::string before = ReadFile(file);

    RightTap(Tiles()[0]->Position());
    RightTap(Tiles()[0]->Position());
    // A read-only folder; root, whom permissions do not stop, gets a disk that fills up halfway.
    const fs::path folder = file.parent_path();
    const bool root = geteuid() == 0;
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    if (root) {
        rlimit small = limit;
        small.rlim_cur = 2048;
        setrlimit(RLIMIT_FSIZE, &small);
    } else {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    Press("Save");
    if (root) setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, handler);
    EXPECT_NE(ed.Message().find("Not saved: cannot write"), std::string::npos) << ed.Message();
    EXPECT_NE(ed.Message().find("The design is still here"), std::string::npos);
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(ed.Design().size(), 82u);

    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "a temporary was left";
    if (!root) fs::permissions(folder, fs::perms::owner_all);
    SaveAndWait();  // the same design, the same file
    EXPECT_NE(ed.Message().find("Saved as Medium1001"), std::string::npos) << ed.Message();
    EXPECT_NE(ReadFile(file), before);
    EXPECT_FALSE(fs::exists(forms / "Medium/Medium1002.json"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(EditorTest, TestPlayDealsTheDesignAndEscapeBringsItBackUntouched) {
    Editor& ed = Open();
    Tap(Thumb(12)->Position());
    for (GameObject* t : Tiles()) Tap(t->Position());
    Press("LayerUp");
    Tap(Point(3, 7)->Position());
    Tap(Point(3, 7)->Position());  // paints the new tile
    Tap(Point(3, 3)->Position());
    Tap(Point(3, 3)->Position());
    const std::vector<DesignTile> design = ed.Design();
    const int counter = ed.CurrentTile();
    const std::string size = w->prefs.GetString("size", "none");

    Press("TestPlay");
    ASSERT_EQ(w->E().SceneName(), "GameScene");
    w->Step();
    GameScene* game = w->E().FindComponent<GameScene>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->FormName(), "Form");
    EXPECT_EQ(Tiles().size(), 86u);

    w->Back();
    ASSERT_TRUE(w->StepUntil([&] { return w->E().SceneName() == "EditorScene"; }, 10));
    w->Step();
    Editor& back = Ed();
    const std::vector<DesignTile> again = back.Design();
    ASSERT_EQ(again.size(), design.size());
    for (size_t i = 0; i < design.size(); ++i) {
        EXPECT_EQ(again[i].position, design[i].position) << i;
        EXPECT_EQ(again[i].type, design[i].type) << i;
        EXPECT_EQ(again[i].order, design[i].order) << i;
        EXPECT_EQ(again[i].layer, design[i].layer) << i;
    }
    EXPECT_EQ(back.CurrentLayer(), 1);
    EXPECT_EQ(back.CurrentTile(), counter);
    EXPECT_EQ(back.SelectedThumb(), Thumb(12));
    ASSERT_NE(back.SelectedBone(), nullptr);
    EXPECT_EQ(B(back.SelectedBone()).layer, 1);
    EXPECT_EQ(Colour(Tiles()[5]), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(LayerText(), "Layer: 1");
    EXPECT_NE(back.Message().find("Back from the test play"), std::string::npos);
    EXPECT_EQ(ActiveTestPlay(w->E()), nullptr);
    EXPECT_EQ(w->prefs.GetString("size", "none"), size);

    // The design goes on being edited where it was: the same point is still taken.
    Tap(Point(3, 3)->Position());
    EXPECT_EQ(back.Design().size(), design.size());

    // The game screen's main-menu button leads back too.
    Press("TestPlay");
    w->Step();
    Press("Main");
    ASSERT_TRUE(w->StepUntil([&] { return w->E().SceneName() == "EditorScene"; }, 10));
    w->Step();
    EXPECT_EQ(Ed().Design().size(), design.size());
}

TEST_F(EditorTest, TestPlayRefusesWhatSaveRefusesAndKeepsNoRecord) {
    struct Row {
        const char* what;
        std::function<void()> design;
    } rows[] = {
        {"the starting layout, unpainted", [] {}},
        {"a face used once", [&] { PaintWith(5, Tiles()[0]); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        NewWorld();
        Editor& ed = Open();
        r.design();
        Press("Save");
        const std::string saved = ed.Message();
        ASSERT_EQ(saved.rfind("Not saved: ", 0), 0u) << saved;
        Press("TestPlay");
        w->Step();
        EXPECT_EQ(w->E().SceneName(), "EditorScene");
        // Save alone goes on to offer filling the blank tiles.
        EXPECT_EQ(saved.substr(11).rfind(Ed().Message().substr(12), 0), 0u) << Ed().Message();
        EXPECT_EQ(Ed().Message().rfind("Not played: ", 0), 0u);
    }

    // A design that can be cleared is played to its end, and leaves no time in the records.
    NewWorld();
    Open();
    MirroredRow();
    const auto before = w->prefs.All();
    Press("TestPlay");
    w->Step();
    GameScene* game = w->E().FindComponent<GameScene>();
    ASSERT_NE(game, nullptr);
    ClearRow(*game);
    Text* best = w->E().Find("BestTimeText")->GetComponent<Text>();
    ASSERT_TRUE(w->StepUntil([&] { return best->text.find("no record") != std::string::npos; }, 600)) << best->text;
    std::vector<std::string> keys, was;
    for (const auto& [k, v] : w->prefs.All()) keys.push_back(k);
    for (const auto& [k, v] : before) was.push_back(k);
    EXPECT_EQ(keys, was);
}

TEST_F(EditorTest, ASaveWithGridFaultsNamesThemAndTheGameDealsItByTheRules) {
    // A row of four on layer 0 with a tile wedged half a tile between each end pair, and a pair
    // on layer 1 over nothing: a form an older editor let through, opened and saved again.
    auto at = [](int row, int column, int layer) {
        return Vec3{-4.2f + 0.35f * static_cast<float>(column) - 0.05f * static_cast<float>(layer),
                    3.08f - 0.44f * static_cast<float>(row) + 0.055f * static_cast<float>(layer), static_cast<float>(-layer)};
    };
    const std::vector<DesignTile> broken = {
        {0, at(1, 1, 0), 1, 0, ""},  {0, at(1, 3, 0), 2, 1, ""},  {0, at(1, 5, 0), 2, 2, ""},
        {0, at(1, 7, 0), 1, 3, ""},  {0, at(1, 2, 0), 40, 4, ""}, {0, at(1, 6, 0), 40, 5, ""},
        {1, at(9, 5, 1), 41, 90, ""}, {1, at(9, 9, 1), 41, 91, ""}};
    fs::create_directories(forms / "Small");
    std::ofstream(forms / "Small/Small1001.json") << FormText(FormJson("Small1001", broken, 2, "Images/Bones/bone_clean"));
    Editor& ed = Open("Small1001");
    ASSERT_EQ(ed.Design().size(), 8u);
    SaveAndWait();
    const std::string m = ed.Message();
    EXPECT_NE(m.find("Saved as Small1001"), std::string::npos) << m;
    EXPECT_NE(m.find("Not checked whether it can be cleared"), std::string::npos) << m;
    EXPECT_NE(m.find("a tile on layer 1 does not rest on the layer below (2 tiles)"), std::string::npos) << m;
    EXPECT_NE(m.find("two tiles overlap on one layer (4 pairs)"), std::string::npos) << m;
    EXPECT_EQ(m.find("NOT solvable"), std::string::npos) << m;
    EXPECT_EQ(m.find("free at the start"), std::string::npos) << m;

    // The game deals it as it stands, and the free-tile rules say what can be taken: the floating
    // tiles lie free, a tile wedged between two of its own layer is held on both sides.
    GameScene& game = PlaySaved("Small", 1001);
    std::vector<GameObject*> tiles = Tiles();
    ASSERT_EQ(tiles.size(), 8u);
    ASSERT_TRUE(w->StepUntil([&] {
        for (GameObject* t : tiles)
            if (B(t).Motion().moveToPosition) return false;
        return true;
    }));
    std::sort(tiles.begin(), tiles.end(), [](GameObject* a, GameObject* b) { return a->Position().x < b->Position().x; });
    auto isFree = [&](GameObject* t) { return game.IsOpenAbove(t) && (game.IsOpenLeft(t) || game.IsOpenRight(t)); };
    for (GameObject* t : tiles) {
        if (t->Position().z < 0) {
            EXPECT_TRUE(isFree(t)) << "floating at x " << t->Position().x;
        }
        if (B(t).type == 40) {
            EXPECT_FALSE(isFree(t)) << "wedged at x " << t->Position().x;
        }
    }
    std::vector<GameObject*> row;
    for (GameObject* t : tiles)
        if (t->Position().z == 0) row.push_back(t);
    ASSERT_EQ(row.size(), 6u);
    EXPECT_TRUE(isFree(row.front()) && isFree(row.back())) << "the row's ends";
}

TEST_F(EditorTest, ASavedFormIsDealtInTheMiddleAsTheShippedOnesAre) {
    // Six tiles at the top left of the grid. (Both boards at the form's own scale: filling the view
    // would put a long row and a square board in different rooms.)
    w->AtFormScale();
    Open();
    MirroredRow(6);
    SaveAndWait();
    ASSERT_TRUE(fs::exists(forms / "Small/Small1001.json"));

    auto middle = [&](GameScene& game) {
        std::vector<GameObject*> tiles = Tiles();
        EXPECT_TRUE(w->StepUntil([&] {
            for (GameObject* t : tiles)
                if (B(t).Motion().moveToPosition) return false;
            return true;
        }));
        const Rect b = game.BoardBounds();
        return w->E().WorldToScreen({b.Center().x, b.Center().y});
    };
    const Vec2 shipped = middle(PlaySaved("Small", 1));
    // The shipped form's upper layers reach a little up and to the left; nothing more.
    for (const bool test : {false, true}) {
        SCOPED_TRACE(test ? "test play" : "from the form list");
        if (test) {
            Open("Small1001");
            Press("TestPlay");
            w->Step();
        }
        const Vec2 mine = middle(test ? *w->E().FindComponent<GameScene>() : PlaySaved("Small", 1001));
        EXPECT_NEAR(mine.x, shipped.x, 8.f);
        EXPECT_NEAR(mine.y, shipped.y, 8.f);
    }
}

TEST_F(EditorTest, AShippedFormKeepsItsSizeWhenSavedAgain) {
    // Medium5 holds 72 tiles, no more than a Small form may.
    Editor& ed = Open("Medium5");
    ASSERT_EQ(ed.Design().size(), 72u);
    SaveAndWait();
    EXPECT_NE(ed.Message().find("Saved as Medium1001 (Medium boards)"), std::string::npos) << ed.Message();
    EXPECT_TRUE(fs::exists(forms / "Medium/Medium1001.json"));
    EXPECT_FALSE(fs::exists(forms / "Small"));

    // Saved again, the player's copy stays in its file.
    Editor& mine = Open("Medium1001");
    ASSERT_EQ(mine.SavedAs(), "Prefabs/Forms/Medium/Medium1001");
    SaveAndWait();
    EXPECT_NE(mine.Message().find("Saved as Medium1001 (Medium boards)"), std::string::npos) << mine.Message();
    EXPECT_FALSE(fs::exists(forms / "Small"));
    EXPECT_FALSE(fs::exists(forms / "Medium/Medium1002.json"));
}

TEST(EditorSave, ADesignKeepsItsFileOnlyAsOneOfThePlayersOwnFormsOfItsSize) {
    struct Case {
        const char* path;
        const char* size;
        bool keeps;
    } cases[] = {
        {"Prefabs/Forms/Small/Small1002", "Small", true},
        {"Prefabs/Forms/Small/Small1002", "Medium", false},  // grown into another size
        {"Prefabs/Forms/Small/Small9", "Small", false},      // a shipped form's number
        {"", "Small", false},                                // never saved
        {"Prefabs/Forms/Small/Small01001", "Small", false},
        {"Prefabs/Forms/Small/Small1001x", "Small", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlayersForm(c.path, c.size), c.keeps) << c.path << " " << c.size;
}

TEST_F(EditorTest, AFormOpensOnItsLayersAndSavingAShippedOneMakesACopy) {
    const fs::path shipped = fs::path(TWINSTACK_ASSET_DIR) / "Prefabs/Forms/Large/Large1.json";
    const formcheck::Form original = formcheck::LoadForm(shipped.string(), TWINSTACK_ASSET_DIR, w->registry);
    const std::string shippedText = ReadFile(shipped);
    Editor& ed = Open("Large1");
    const std::vector<DesignTile> design = ed.Design();
    ASSERT_EQ(design.size(), original.tiles.size());
    int top = 0;
    for (const auto& t : original.tiles) top = std::max(top, static_cast<int>(std::lround(-t.tile.z)));
    EXPECT_EQ(ed.CurrentLayer(), top);
    // The top layer's tiles stand exactly on its points: a click there places nothing.
    for (const DesignTile& t : design)
        if (t.layer == top) {
            Tap(t.position);
            EXPECT_EQ(ed.Design().size(), design.size());
            break;
        }
    SaveAndWait();
    EXPECT_NE(ed.Message().find("Saved as Large1001"), std::string::npos) << ed.Message();
    EXPECT_NE(ed.Message().find("Solvable."), std::string::npos) << ed.Message();
    EXPECT_EQ(ReadFile(shipped), shippedText);

    Editor& mine = Open("Large1001");  // the player's own form: Save updates it
    ASSERT_EQ(mine.Design().size(), design.size());
    EXPECT_EQ(mine.SavedAs(), "Prefabs/Forms/Large/Large1001");
    SaveAndWait();
    EXPECT_NE(mine.Message().find("Saved as Large1001"), std::string::npos) << mine.Message();
    EXPECT_FALSE(fs::exists(forms / "Large/Large1002.json"));

    Editor& none = Open("Large77");
    EXPECT_NE(none.Message().find("There is no form named \"Large77\""), std::string::npos);
    EXPECT_EQ(none.Design().size(), 84u);
}

TEST_F(EditorTest, ThePaletteAndTheGridStayInSightInNarrowerWindows) {
    Editor& ed = Open();
    const Vec3 home = w->E().GetCamera().position;
    for (ScreenSize size : {ScreenSize{1024, 768}, ScreenSize{800, 600}, ScreenSize{1280, 800}}) {
        const std::string where = std::to_string(size.width) + "x" + std::to_string(size.height);
        w->backend.SetScreen(size);
        w->Step(2);
        const float right = w->E().Find("Controls")->GetComponent<RectTransform>()->ScreenRect().minX;
        std::vector<GameObject*> shown = w->E().FindAllWithTag("TileThumb");
        for (const ObjectRef& p : ed.Points()) shown.push_back(p.Get());
        for (GameObject* t : Tiles()) shown.push_back(t);
        ASSERT_EQ(shown.size(), 42u + 336u + 84u);
        int out = 0;
        for (GameObject* o : shown) {
            Vec2 c[4];
            o->GetComponent<SpriteRenderer>()->WorldQuad(c);
            const Rect r = Rect::Around(c);
            const Vec2 lo = w->E().WorldToScreen({r.minX, r.minY}), hi = w->E().WorldToScreen({r.maxX, r.maxY});
            out += lo.x < -0.5f || hi.x > right + 0.5f || lo.y < -0.5f || hi.y > size.height + 0.5f;
        }
        EXPECT_EQ(out, 0) << where << ": faces or points off the screen or under the controls";
    }
    EXPECT_EQ(w->E().GetCamera().position, home) << "the wide window keeps the scene's own view";
}

TEST_F(EditorTest, TooltipsNameWhatTheMouseDoes) {
    Open();
    GameObject* tip = w->E().Find("Tooltip");
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->ActiveSelf());
    const Rect r = w->E().Find("Save")->GetComponent<RectTransform>()->ScreenRect();
    InputEvent move{InputEvent::Type::PointerMove};
    move.position = r.Center();
    w->backend.Schedule(w->backend.Frame() + 1, move);
    w->Step(30);
    ASSERT_TRUE(tip->ActiveSelf());
    EXPECT_NE(w->E().Find("TooltipText")->GetComponent<Text>()->text.find("Save into your forms folder"),
              std::string::npos) << w->E().Find("TooltipText")->GetComponent<Text>()->text;

    Schedule(InputEvent::Type::PointerMove, Tiles()[0]->Position());
    w->Step(30);
    EXPECT_NE(w->E().Find("TooltipText")->GetComponent<Text>()->text.find("Right click or Delete: delete"), std::string::npos);
}

TEST_F(EditorTest, AtRestTheEditorSleepsUntilInputTheTooltipOrTheChecksVerdict) {
    Editor& ed = Open();
    Tap(Thumb(5)->Position());
    for (GameObject* t : Tiles()) Tap(t->Position());  // 84 tiles of one face: a form Save takes
    // The verdict beside the grid follows the change a moment later, from a check beside the loop.
    w->Step(60);
    for (int i = 0; i < 20000 && ed.LiveChecking(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        w->Step();
    }
    w->Step();
    EXPECT_TRUE(std::isinf(w->E().IdleFor())) << w->E().IdleFor();

    // A pointer that comes to rest over a control: the loop wakes once, when its tooltip is due.
    const Rect save = w->E().Find("Save")->GetComponent<RectTransform>()->ScreenRect();
    InputEvent move{InputEvent::Type::PointerMove};
    move.position = save.Center();
    w->backend.Schedule(w->backend.Frame() + 1, move);
    w->Step();
    const double idle = w->E().IdleFor();
    EXPECT_NEAR(idle, 0.35, 1e-3);
    w->backend.SetFrameTime(idle);
    w->Step();
    EXPECT_TRUE(w->E().Find("Tooltip")->ActiveSelf());
    EXPECT_TRUE(std::isinf(w->E().IdleFor()));
    w->backend.SetFrameTime(1.0 / 60);

    // While the saved form is checked beside the loop, the editor looks for the verdict a few
    // times a second; then it rests again.
    Press("Save");
    ASSERT_TRUE(ed.Checking());
    EXPECT_GT(w->E().IdleFor(), 0);
    EXPECT_LE(w->E().IdleFor(), 0.1 + 1e-9);
    SaveAndWait();
    EXPECT_NE(ed.Message().find("Saved as Medium1001"), std::string::npos) << ed.Message();
    w->Step();
    EXPECT_TRUE(std::isinf(w->E().IdleFor())) << w->E().IdleFor();
}

TEST_F(EditorTest, ClosingTheWindowWithUnsavedChangesAsksFirst) {
    struct Case {
        const char* what;
        int painted;         // tiles painted with one face before the close: 84 makes a form Save takes
        const char* answer;  // a button, "escape" or "enter"
        bool quits, saved;
    };
    const Case cases[] = {
        {"nothing changed: the window closes at once", 0, "", true, false},
        {"Save writes the form, then the window closes", 84, "SaveChangesSave", true, true},
        {"Enter is Save", 84, "enter", true, true},
        {"Don't save closes without writing", 84, "SaveChangesDiscard", true, false},
        {"Cancel goes back to the design", 84, "SaveChangesCancel", false, false},
        {"Escape is Cancel", 84, "escape", false, false},
        {"a design Save refuses stays open, with the reason", 1, "SaveChangesSave", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewWorld();
        fs::remove_all(forms);
        Editor& ed = Open();
        if (c.painted > 0) Tap(Thumb(5)->Position());
        for (int k = 0; k < c.painted; ++k) Tap(Tiles()[static_cast<size_t>(k)]->Position());
        CloseWindow();
        if (c.painted == 0) {
            EXPECT_TRUE(w->E().QuitRequested());
            EXPECT_FALSE(ed.AskingToSave());
            continue;
        }
        ASSERT_FALSE(w->E().QuitRequested());
        ASSERT_TRUE(ed.AskingToSave());
        EXPECT_TRUE(w->E().Find("SaveChanges")->ActiveInHierarchy());
        // Under the question the design stays as it is, and a second close request waits too.
        RightTap(Tiles()[40]->Position());
        Tap(Point(0, 0)->Position());
        Press("LayerUp");
        CloseWindow();
        EXPECT_EQ(Tiles().size(), 84u);
        EXPECT_EQ(ed.CurrentLayer(), 0);
        ASSERT_FALSE(w->E().QuitRequested());

        const std::string answer = c.answer;
        if (answer == "escape") {
            w->Back();
            w->Step();
        } else if (answer == "enter") {
            Key("enter");
        } else {
            Press(answer);
        }
        EXPECT_EQ(w->E().QuitRequested(), c.quits);
        EXPECT_FALSE(ed.AskingToSave());
        EXPECT_EQ(fs::exists(forms / "Medium/Medium1001.json"), c.saved);
        if (!c.quits) {
            EXPECT_TRUE(ed.HasUnsavedChanges());
            if (c.painted == 1) {
                EXPECT_NE(ed.Message().find("Not saved"), std::string::npos) << ed.Message();
            }
            CloseWindow();  // asked again
            EXPECT_TRUE(ed.AskingToSave());
        }
    }
}

TEST_F(EditorTest, WhatCountsAsUnsavedSurvivesATestPlayAndASaveClearsIt) {
    Editor& ed = Open();
    EXPECT_FALSE(ed.HasUnsavedChanges());
    Tap(Tiles()[3]->Position());
    Press("ZUp");
    Press("ZDown");
    EXPECT_FALSE(ed.HasUnsavedChanges()) << "a selection and a step undone change nothing";
    Tap(Thumb(5)->Position());
    for (GameObject* t : Tiles()) Tap(t->Position());
    EXPECT_TRUE(ed.HasUnsavedChanges());

    Press("TestPlay");
    w->Step();
    w->Back();
    ASSERT_TRUE(w->StepUntil([&] { return w->E().SceneName() == "EditorScene"; }, 10));
    w->Step();
    EXPECT_TRUE(Ed().HasUnsavedChanges());
    SaveAndWait();
    EXPECT_FALSE(Ed().HasUnsavedChanges());
    Press("TestPlay");
    w->Step();
    w->Back();
    ASSERT_TRUE(w->StepUntil([&] { return w->E().SceneName() == "EditorScene"; }, 10));
    w->Step();
    EXPECT_FALSE(Ed().HasUnsavedChanges());
    CloseWindow();
    EXPECT_TRUE(w->E().QuitRequested());

    NewWorld();
    Editor& mine = Open("Medium1001");  // a form opened as it is saved has nothing unsaved
    EXPECT_FALSE(mine.HasUnsavedChanges());
    RightTap(Tiles()[0]->Position());
    EXPECT_TRUE(mine.HasUnsavedChanges());
}

TEST_F(EditorTest, ClosingTheWindowDuringATestPlayOfUnsavedChangesGoesBackToAsk) {
    for (const bool changed : {true, false}) {
        SCOPED_TRACE(changed ? "unsaved changes" : "nothing changed");
        NewWorld();
        Open();
        Tap(Thumb(5)->Position());
        for (GameObject* t : Tiles()) Tap(t->Position());
        if (!changed) SaveAndWait();
        Press("TestPlay");
        w->Step();
        ASSERT_EQ(w->E().SceneName(), "GameScene");
        CloseWindow();
        if (!changed) {
            EXPECT_TRUE(w->E().QuitRequested());
            continue;
        }
        EXPECT_FALSE(w->E().QuitRequested());
        w->Step();
        ASSERT_EQ(w->E().SceneName(), "EditorScene");
        Editor& back = Ed();
        EXPECT_TRUE(back.AskingToSave());
        EXPECT_EQ(B(Tiles()[0]).type, 5) << "the design as it was";
        Press("SaveChangesDiscard");
        EXPECT_TRUE(w->E().QuitRequested());
    }
}

TEST(EditorFormAsset, SizesByTileCountAndTheFileFormat) {
    for (auto [tiles, size] : {std::pair<size_t, const char*>{2, "Small"}, {72, "Small"}, {73, "Medium"},
                               {112, "Medium"}, {113, "Large"}, {144, "Large"}})
        EXPECT_STREQ(SizeForTileCount(tiles), size) << tiles;

    std::vector<DesignTile> tiles = {{0, {1.05f, 2.2f, 0}, 3, 4, "Images/Bones/bone_clean"},
                                     {1, {1.0f, 2.255f, -1}, 3, 95, "Images/Bones/1/bamboo_3"}};
    EXPECT_TRUE(OddFaceIds(tiles).empty());
    tiles.push_back({1, {0.3f, 0.1f, -1}, 9, 96, ""});
    EXPECT_EQ(OddFaceIds(tiles), std::vector<int>{9});
    const auto j = FormJson("Small4", tiles, 3, "Images/Bones/bone_clean");
    EXPECT_EQ(j["name"], "Small4");
    EXPECT_EQ(j["tag"], "Form");
    ASSERT_EQ(j["children"].size(), 3u);  // an empty layer is kept
    EXPECT_EQ(j["children"][2]["children"].size(), 0u);
    const auto& t0 = j["children"][0]["children"][0];
    EXPECT_EQ(t0["prefab"], "Prefabs/Bone");
    EXPECT_EQ(t0["position"].dump(), "[1.05,2.2,0.0]");
    EXPECT_FALSE(t0["components"]["SpriteRenderer"].contains("sprite"));  // the template's
    const auto& t1 = j["children"][1]["children"][0];
    EXPECT_EQ(t1["components"]["Bone"]["layer"], 1);
    EXPECT_EQ(t1["components"]["SpriteRenderer"]["order"], 95);
    EXPECT_EQ(t1["components"]["SpriteRenderer"]["sprite"], "Images/Bones/1/bamboo_3");
    EXPECT_EQ(t1["position"].dump(), "[1.0,2.255,-1.0]");

    // The file: one line per tile, and it reads back as the same tree.
    const std::string text = FormText(j);
    EXPECT_EQ(nlohmann::ordered_json::parse(text), j);
    EXPECT_NE(text.find("\n        {\"components\":{\"Bone\":{\"layer\":0,\"type\":3}"), std::string::npos) << text;
}

}  // namespace
}  // namespace ts

namespace ts {
namespace {

TEST(EditorCheck, ASetStopFlagEndsTheSolverAtOnceAsAGiveUp) {
    // Two faces crossed on a row of four: a small board, but the flag must win before any work.
    std::vector<formcheck::Tile> tiles;
    const int faces[4] = {1, 2, 1, 2};
    for (int i = 0; i < 4; ++i) {
        formcheck::Tile t;
        t.x = 0.7f * static_cast<float>(i);
        t.type = faces[i];
        tiles.push_back(t);
    }
    const Board board = formcheck::BoardOf(tiles);
    std::atomic<bool> stop{true};
    const formcheck::Solution s = formcheck::Solve(board, 4'000'000, &stop);
    EXPECT_FALSE(s.solvable);
    EXPECT_TRUE(s.gaveUp);
    EXPECT_LE(s.states, 1u);
    stop = false;
    EXPECT_FALSE(formcheck::Solve(board, 4'000'000, &stop).gaveUp);
}

}  // namespace
}  // namespace ts
