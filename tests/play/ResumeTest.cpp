// Unfinished games: kept in the player's data folder on leaving, offered again on the form list,
// put back exactly, set aside when damaged, gone once finished or declined.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PlayFixture.h"
#include "formcheck/Solver.h"
#include "play/SavedGame.h"
#include "screens/FormScene.h"
#include "screens/Menu.h"
#include "support/Files.h"

namespace ts::test {
namespace {

namespace fs = std::filesystem;

// A world whose data folder lives in `folder`; the stored size and form pick the board.
struct ResumeWorld : PlayWorld {
    explicit ResumeWorld(const fs::path& folder, const std::string& size = "Small", int form = 1) {
        engine->SetDataFolder(folder.string());
        prefs.SetString("size", size);
        prefs.SetInt("form", form);
    }
};

struct TempFolder : test::ScratchDir {
    TempFolder() : ScratchDir("resume") {}
    [[nodiscard]] fs::path Game(const std::string& form) const { return Path() / "Games" / (form + ".json"); }
    [[nodiscard]] int Aside(const std::string& form) const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(Path() / "Games"))
            n += e.path().filename().string().rfind(form + ".json.unreadable-", 0) == 0;
        return n;
    }
};

// Takes `pairs` pairs (all when negative) in an order that clears the board, each by two taps.
void PlayPairs(PlayWorld& w, int pairs) {
    std::vector<GameObject*> objs;
    std::vector<formcheck::Tile> tiles;
    for (GameObject* o : w.Tiles()) {
        Bone* b = o->GetComponent<Bone>();
        if (!b->active) continue;
        const Rect r = o->GetComponent<BoxCollider>()->WorldBounds();
        formcheck::Tile t;
        t.x = r.Center().x;
        t.y = r.Center().y;
        t.z = o->Position().z;
        t.w = r.Width();
        t.h = r.Height();
        t.scaleX = t.scaleY = o->WorldScale().x;
        t.type = b->group >= 1 ? 1000 + b->group : b->type;
        objs.push_back(o);
        tiles.push_back(t);
    }
    const formcheck::Solution s = formcheck::Solve(formcheck::Board(tiles));
    ASSERT_TRUE(s.solvable);
    const size_t n = pairs < 0 ? s.pairs.size() : static_cast<size_t>(pairs);
    for (size_t k = 0; k < n && k < s.pairs.size(); ++k) {
        GameObject* a = objs[s.pairs[k].first];
        GameObject* b = objs[s.pairs[k].second];
        w.TapObject(a);
        w.TapObject(b);
        ASSERT_FALSE(b->GetComponent<Bone>()->active) << "pair " << k << " was taken";
    }
}

struct Pose {
    Vec3 position;
    int order, type;
};
std::vector<Pose> InPlay(PlayWorld& w) {
    std::vector<Pose> out;
    for (GameObject* o : w.Tiles())
        if (Bone* b = o->GetComponent<Bone>(); b->active)
            out.push_back({b->RestingPosition(), o->GetComponent<SpriteRenderer>()->order, b->type});
    return out;
}
bool Still(PlayWorld& w) {
    for (GameObject* o : w.Tiles()) {
        const BoneMotion& m = o->GetComponent<Bone>()->Motion();
        if (m.move || m.moveToBox || m.moveToPosition || m.shuffleForward || m.shuffleBack) return false;
    }
    return true;
}

TEST(Resume, HalfASmallBoardLeftWithEscapeIsContinuedAfterARestartAndFinished) {
    TempFolder data;
    std::vector<Pose> left;
    float played = 0;
    size_t steps = 0;
    {
        ResumeWorld a(data.Path());
        a.Open();
        a.Settle();
        const size_t all = a.Tiles().size();
        PlayPairs(a, static_cast<int>(all / 4));
        ASSERT_TRUE(a.StepUntil([&] { return Still(a); }, 600));
        a.PressNow("Shuffle");  // tiles on other tiles' places
        ASSERT_TRUE(a.StepUntil([&] { return Still(a); }, 600));
        left = InPlay(a);
        ASSERT_EQ(left.size(), all - 2 * (all / 4));
        steps = a.GS()->UndoSteps();
        played = a.GS()->time;
        a.Back();
        a.Step(3);
        ASSERT_EQ(a->SceneName(), "SmallScene");
        ASSERT_TRUE(fs::exists(data.Game("Small1"))) << "kept on leaving";
    }  // the program ends

    ResumeWorld b(data.Path());
    ASSERT_TRUE(b->LoadSceneNow("SmallScene"));
    b.Step(60);
    b.PressNow("1");
    FormScene* list = b->FindComponent<FormScene>();
    ASSERT_EQ(list->ResumeQuestion(), "1") << "the form asks first";
    EXPECT_EQ(b->Find("ResumeText")->GetComponent<Text>()->text,
              "Small 1: " + std::to_string(left.size()) + " tiles left\nafter " + FormatTime(played));
    b.PressNow("Continue");
    ASSERT_TRUE(b.StepUntil([&] { return b->SceneName() == "GameScene"; }, 200));
    b.Step();
    EXPECT_NEAR(b.GS()->time, played, 0.05f) << "the clock goes on from where it stood";
    EXPECT_EQ(b.GS()->UndoSteps(), steps) << "and so does the undo history";
    ASSERT_TRUE(b.StepUntil([&] { return Still(b); }, 600));
    const std::vector<Pose> now = InPlay(b);
    ASSERT_EQ(now.size(), left.size());
    for (const Pose& p : left) {
        bool found = false;
        for (const Pose& q : now) found |= Near(p.position, q.position) && p.order == q.order && p.type == q.type;
        EXPECT_TRUE(found) << "a tile at " << p.position.x << "," << p.position.y << " face " << p.type;
    }
    int inTray = 0;
    for (GameObject* o : b.Tiles()) inTray += o->GetComponent<Bone>()->inBox;
    EXPECT_EQ(inTray, 2) << "the last pair lies in the tray";

    // Undo still reaches back into the first run (the shuffle, then a pair), then the board is cleared.
    b.PressNow("Undo");
    ASSERT_TRUE(b.StepUntil([&] { return Still(b); }, 600));
    b.PressNow("Undo");
    ASSERT_TRUE(b.StepUntil([&] { return Still(b) && InPlay(b).size() == left.size() + 2; }, 600));
    b.Step(70);
    PlayPairs(b, -1);
    ASSERT_TRUE(b.StepUntil([&] { return b.GS()->finished; }, 600));
    EXPECT_FALSE(fs::exists(data.Game("Small1"))) << "a finished game leaves no file";
    ASSERT_TRUE(b.StepUntil([&] { return b->Find("Menu")->GetComponent<Menu>()->moveDown; }, 300));
    EXPECT_GT(b.GS()->time, played);
}

TEST(Resume, NewGameDropsTheKeptGameAndAnUntouchedBoardIsNotKept) {
    TempFolder data;
    {
        ResumeWorld a(data.Path());
        a.Open();
        a.Settle();
        PlayPairs(a, 1);
        a.Back();
        a.Step(3);
    }
    ASSERT_TRUE(fs::exists(data.Game("Small1")));
    ResumeWorld b(data.Path());
    ASSERT_TRUE(b->LoadSceneNow("SmallScene"));
    b.Step(60);
    b.PressNow("1");
    b.Back();  // Escape takes the question back and stays on the list
    b.Step();
    EXPECT_EQ(b->FindComponent<FormScene>()->ResumeQuestion(), "");
    EXPECT_EQ(b->Find("ResumeChoice"), nullptr);
    EXPECT_EQ(b->SceneName(), "SmallScene");
    b.Step(5);
    b.PressNow("1");
    b.PressNow("NewGame");
    EXPECT_FALSE(fs::exists(data.Game("Small1")));
    ASSERT_TRUE(b.StepUntil([&] { return b->SceneName() == "GameScene"; }, 200));
    b.Step();
    for (GameObject* o : b.Tiles()) EXPECT_TRUE(o->GetComponent<Bone>()->active) << "a fresh deal";
    b.Back();  // left untouched: nothing to continue
    b.Step(3);
    EXPECT_FALSE(fs::exists(data.Game("Small1")));
}

TEST(Resume, ADamagedGameFileIsKeptAsideAndANewGameStarts) {
    // A good file of the small fixture form, then damaged in one way each.
    const std::vector<FixtureTile> form{{-1, 0, 0, 1}, {1, 0, 0, 1}, {-1, -2, 0, 2}, {1, -2, 0, 2}};
    auto good = [] {
        SavedGame g;
        g.form = "Test1";
        g.tileCount = 4;
        g.time = 12;
        g.board = {{2, {-1, -2, 0}, 2, 5, -1}, {3, {1, -2, 0}, 3, 5, -1}};
        return nlohmann::json(SavedGameJson(g));
    };
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> damage;
        std::string text;  // instead of the JSON, when set
    };
    const Case cases[] = {
        {"not JSON", nullptr, "{\"version\": 1, \"form\": "},
        {"a later version", [](nlohmann::json& j) { j["version"] = 7; }, ""},
        {"another form's game", [](nlohmann::json& j) { j["form"] = "Test2"; }, ""},
        {"a tile that is not on the form", [](nlohmann::json& j) { j["board"][0]["id"] = 9; }, ""},
        {"a tile in two places", [](nlohmann::json& j) { j["board"][1]["id"] = 2; }, ""},
        {"a face that does not exist", [](nlohmann::json& j) { j["board"][0]["type"] = 43; }, ""},
        {"a place far off", [](nlohmann::json& j) { j["board"][0]["at"][0] = 1e30; }, ""},
        {"another tile count", [](nlohmann::json& j) { j["tileCount"] = 6; }, ""},
        {"a step of one tile", [](nlohmann::json& j) {
             j["history"] = {{{"shuffle", false}, {"tiles", {{{"id", 0}, {"at", {0, 0, 0}}, {"scale", {1, 1, 1}},
                                                              {"order", 0}, {"type", 1}, {"layer", 0}}}}}};
         }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder data;
        fs::create_directories(data.Path() / "Games");
        std::string text = c.text;
        if (text.empty()) {
            nlohmann::json j = good();
            c.damage(j);
            text = j.dump();
        }
        std::ofstream(data.Game("Test1")) << text;
        ResumeWorld w(data.Path(), "Test");
        w.WriteAsset("Prefabs/Forms/Test/Test1", FormJson("Test1", form));
        w.Open();
        w.Step();
        EXPECT_FALSE(fs::exists(data.Game("Test1")));
        EXPECT_EQ(data.Aside("Test1"), 1) << "kept for a bug report";
        EXPECT_TRUE(w.log.Contains("Saved game")) << "and said in the log";
        EXPECT_EQ(w.Tiles().size(), 4u) << "a new game";
        EXPECT_LT(w.GS()->time, 1.f);
    }
    // The good file itself is put back: two tiles left, the clock at 12 s.
    TempFolder data;
    fs::create_directories(data.Path() / "Games");
    std::ofstream(data.Game("Test1")) << good().dump();
    ResumeWorld w(data.Path(), "Test");
    w.WriteAsset("Prefabs/Forms/Test/Test1", FormJson("Test1", form));
    w.Open();
    w.Settle();
    EXPECT_EQ(w.Tiles().size(), 2u);
    EXPECT_EQ(w.GS()->TilesLeft(), 2);
    EXPECT_GT(w.GS()->time, 12.f);
    EXPECT_EQ(w->Find("TilesLeft")->GetComponent<Text>()->text, "2 tiles left");
}

TEST(Resume, TheTrayKeepsThePairBeforeAnUndoneOneAcrossARestart) {
    TempFolder data;
    {
        ResumeWorld a(data.Path(), "Test");
        a.WriteAsset("Prefabs/Forms/Test/Test1", FormJson("Test1", kThreePairs));
        a.Open();
        a.Settle();
        a.SetFaces(kThreePairFaces);
        PlayTray(a, "A ~ B ~ C u ~ =BB");  // the last pair would finish the board
        a.Back();
        a.Step(3);
    }
    std::string error;
    const std::optional<SavedGame> kept =
        SavedGameFromJson(nlohmann::json::parse(std::ifstream(data.Game("Test1")), nullptr, false), error);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->tray.size(), 2u);
    for (const auto& t : kept->tray) EXPECT_EQ(t.type, 2) << "pair B lies in the tray";

    ResumeWorld b(data.Path(), "Test");
    b.WriteAsset("Prefabs/Forms/Test/Test1", FormJson("Test1", kThreePairs));
    b.Open();
    b.Settle();
    // Each undo after the restart shows the pair taken before, each in the slot it flew to.
    PlayTray(b, "=BB u =AA ~");
    std::vector<std::pair<float, float>> slots;  // side, x
    for (GameObject* o : b.Tiles())
        if (Bone* t = o->GetComponent<Bone>(); t->inBox) slots.emplace_back(t->Motion().signX, o->Position().x);
    std::sort(slots.begin(), slots.end());
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0].first, -1.f) << "one tile in each slot";
    EXPECT_EQ(slots[1].first, 1.f);
    EXPECT_LT(slots[0].second, slots[1].second);
    PlayTray(b, "u ~ =");
}

TEST(Resume, AHiddenWindowKeepsTheGameAtOnce) {
    // The system may end a hidden program without a word: the game is kept when it hides.
    TempFolder data;
    ResumeWorld w(data.Path());
    w.Open();
    w.Settle();
    PlayPairs(w, 1);
    ASSERT_FALSE(fs::exists(data.Game("Small1")));
    w.backend.Schedule(w.backend.Frame() + 1, InputEvent{InputEvent::Type::Hidden});
    w.Step();
    EXPECT_TRUE(fs::exists(data.Game("Small1")));
}

TEST(Resume, SwitchedOffOrWithoutAFolderNothingIsKept) {
    TempFolder data;
    {
        ResumeWorld a(data.Path());
        a.Open();
        a.GS()->resumeGames = false;
        a.Settle();
        PlayPairs(a, 1);
        a.Back();
        a.Step(3);
    }
    EXPECT_FALSE(fs::exists(data.Path() / "Games"));
    ResumeWorld b(data.Path());
    b->SetDataFolder("");
    b.Open();
    b.Settle();
    PlayPairs(b, 1);
    b.GS()->KeepGame();
    EXPECT_FALSE(fs::exists(data.Path() / "Games"));
}

}  // namespace
}  // namespace ts::test
