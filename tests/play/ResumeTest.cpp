// Unfinished games: kept in the player's data folder on leaving, offered again on the form list,
// put back exactly, set aside when damaged, gone once finished or declined.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "PlayFixture.h"
#include "play/Solver.h"
#include "play/SavedGame.h"
#include "screens/FormScene.h"
#include "screens/Menu.h"
#include "support/Files.h"

namespace ts::test {
namespace {

namespace fs = std::filesystem;

// A world whose data folder lives in `folder`; the stored size and form pick the board.
struct ResumeWorld : PlayWorld {
    // Folder, size and form are set before the test calls Open or loads a scene, so a game kept in
    // that folder is found by then. A second world on the same folder stands for a restart of the
    // program.
    explicit ResumeWorld(const fs::path& folder, const std::string& size = "Small", int form = 1) {
        engine->SetDataFolder(folder.string());
        prefs.SetString("size", size);
        prefs.SetInt("form", form);
    }
};

// Owned by the test and not by a world, so the kept files outlive the first world and can be read
// by the next.
struct TempFolder : test::ScratchDir {
    TempFolder() : ScratchDir("resume") {}
    [[nodiscard]] fs::path Game(const std::string& form) const { return Path() / "Games" / (form + ".json"); }
    // Counts the files set aside for one form. rfind from position 0 matches only at the start of
    // the name, so "Test1.json.unreadable-" followed by anything counts and the plain "Test1.json"
    // does not. The Games folder has to exist, or the directory iterator throws.
    [[nodiscard]] int Aside(const std::string& form) const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(Path() / "Games"))
            n += e.path().filename().string().rfind(form + ".json.unreadable-", 0) == 0;
        return n;
    }
};

// Takes `pairs` pairs (all when negative) in an order that clears the board, each by two taps.
void PlayPairs(PlayWorld& w, int pairs) {
    // The two lists grow together and skip the same tiles, so an index in the solver's answer is
    // valid in both.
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
        // Tiles of one group match each other whatever their faces, while the solver compares only
        // types. A shared type such as 1002 for group 2 makes them equal to it and keeps them
        // apart from ordinary faces.
        t.type = b->group >= 1 ? 1000 + b->group : b->type;
        objs.push_back(o);
        tiles.push_back(t);
    }
    // The whole board is solved even when only a few pairs are wanted. Since the pairs come from a
    // full solution, stopping after any number of them leaves a board that can still be cleared.
    const formcheck::Solution s = formcheck::Solve(formcheck::BoardOf(tiles));
    // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own later
    // checks.
    ASSERT_TRUE(s.solvable);
    const size_t n = pairs < 0 ? s.pairs.size() : static_cast<size_t>(pairs);
    for (size_t k = 0; k < n && k < s.pairs.size(); ++k) {
        GameObject* a = objs[s.pairs[k].first];
        GameObject* b = objs[s.pairs[k].second];
        // The next pair is tapped without waiting for this one to land, so callers that need a
        // quiet board wait for Still afterwards.
        w.TapObject(a);
        w.TapObject(b);
        ASSERT_FALSE(b->GetComponent<Bone>()->active) << "pair " << k << " was taken";
    }
}

// What tells one tile of a board from another across two runs; object pointers would mean nothing
// after a restart.
struct Pose {
    Vec3 position;
    int order, type;
};
// Lists only tiles in play, at the places where they rest, so tiles on their way to the tray or
// lying in it are left out.
std::vector<Pose> InPlay(PlayWorld& w) {
    std::vector<Pose> out;
    for (GameObject* o : w.Tiles())
        if (Bone* b = o->GetComponent<Bone>(); b->active)
            out.push_back({b->RestingPosition(), o->GetComponent<SpriteRenderer>()->order, b->type});
    return out;
}
// Tiles in play whose layer is not the one of the place they rest on (z = -layer on these forms).
int OffLayer(PlayWorld& w) {
    // A tile at z = -2 belongs to layer 2. Rounding keeps small float errors in z from counting as
    // a wrong layer.
    int off = 0;
    for (GameObject* o : w.Tiles())
        if (Bone* b = o->GetComponent<Bone>(); b->active) off += b->layer != -std::lround(o->LocalPosition().z);
    return off;
}
// Looks at every tile, taken ones included, so it also waits for a pair still flying to the tray,
// which a check of the tiles in play alone would miss.
bool Still(PlayWorld& w) {
    for (GameObject* o : w.Tiles()) {
        const BoneMotion& m = o->GetComponent<Bone>()->Motion();
        if (m.move || m.moveToBox || m.moveToPosition || m.shuffleForward || m.shuffleBack) return false;
    }
    return true;
}

// Follows one game through two worlds that share only the data folder. Everything the second one
// knows, from clock and hint count to undo history and tray, must have come through the kept file.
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
        // A quarter of the tile count as pairs is half the tiles: 40 tiles would give 10 pairs, or
        // 20 tiles taken.
        PlayPairs(a, static_cast<int>(all / 4));
        ASSERT_TRUE(a.StepUntil([&] { return Still(a); }, 600));
        // The hint is used only to raise the count, which the second run must find as 1.
        a.PressNow("Hint");
        a.PressNow("Shuffle");  // tiles on other tiles' places
        ASSERT_TRUE(a.StepUntil([&] { return Still(a); }, 600));
        EXPECT_EQ(OffLayer(a), 0) << "a tile takes the layer of its new place";
        // Read once the shuffle has landed, so these are final places to compare with after the
        // restart.
        left = InPlay(a);
        // Repeats the integer division above: with 42 tiles, 42 / 4 is 10, so 22 are left and not
        // 21.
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
    // The tolerance of 0.05 s leaves room for the few frames that run around leaving and loading.
    EXPECT_NEAR(b.GS()->time, played, 0.05f) << "the clock goes on from where it stood";
    EXPECT_EQ(b.GS()->UndoSteps(), steps) << "and so does the undo history";
    EXPECT_EQ(b.GS()->hints, 1) << "a hint of the first run still costs the clean win";
    ASSERT_TRUE(b.StepUntil([&] { return Still(b); }, 600));
    const std::vector<Pose> now = InPlay(b);
    ASSERT_EQ(now.size(), left.size());
    // The boards are compared as sets: each tile of the first run needs a match in place, draw
    // order and face, but the tile lists may be in a different order.
    for (const Pose& p : left) {
        bool found = false;
        for (const Pose& q : now) found |= Near(p.position, q.position) && p.order == q.order && p.type == q.type;
        EXPECT_TRUE(found) << "a tile at " << p.position.x << "," << p.position.y << " face " << p.type;
    }
    EXPECT_EQ(OffLayer(b), 0) << "and keeps it in the next run";
    int inTray = 0;
    for (GameObject* o : b.Tiles()) inTray += o->GetComponent<Bone>()->inBox;
    // Only the last pair shows in the tray although many were taken; the earlier ones live on in
    // the undo history.
    EXPECT_EQ(inTray, 2) << "the last pair lies in the tray";

    // Undo still reaches back into the first run (the shuffle, then a pair), then the board is cleared.
    b.PressNow("Undo");
    ASSERT_TRUE(b.StepUntil([&] { return Still(b); }, 600));
    EXPECT_EQ(OffLayer(b), 0) << "an undone shuffle gives the layers back";
    b.PressNow("Undo");
    // Steps come back newest first: the undo before this one took back the shuffle, and this one
    // returns a pair, so two more tiles are in play.
    ASSERT_TRUE(b.StepUntil([&] { return Still(b) && InPlay(b).size() == left.size() + 2; }, 600));
    b.Step(70);
    // Solves the board afresh as it stands after the undos, as the order worked out in the first
    // run no longer applies.
    PlayPairs(b, -1);
    ASSERT_TRUE(b.StepUntil([&] { return b.GS()->finished; }, 600));
    EXPECT_FALSE(fs::exists(data.Game("Small1"))) << "a finished game leaves no file";
    ASSERT_TRUE(b.StepUntil([&] { return b->Find("Menu")->GetComponent<Menu>()->moveDown; }, 300));
    EXPECT_GT(b.GS()->time, played);
    // The hint of the first run and the undos of this one both count as help, so the finished game
    // earns no mark.
    EXPECT_FALSE(b->Find("CleanMark")->ActiveSelf());
}

// Three ways past the question are covered in turn: taking it back, which keeps the file, choosing
// a new game, which deletes it at once, and leaving the fresh deal untouched, which writes none.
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
    // An empty answer means that no question is open.
    EXPECT_EQ(b->FindComponent<FormScene>()->ResumeQuestion(), "");
    EXPECT_EQ(b->Find("ResumeChoice"), nullptr);
    EXPECT_EQ(b->SceneName(), "SmallScene");
    b.Step(5);
    b.PressNow("1");
    b.PressNow("NewGame");
    // The file is gone as soon as the button is pressed, before the game scene has loaded.
    EXPECT_FALSE(fs::exists(data.Game("Small1")));
    ASSERT_TRUE(b.StepUntil([&] { return b->SceneName() == "GameScene"; }, 200));
    b.Step();
    for (GameObject* o : b.Tiles()) EXPECT_TRUE(o->GetComponent<Bone>()->active) << "a fresh deal";
    b.Back();  // left untouched: nothing to continue
    b.Step(3);
    EXPECT_FALSE(fs::exists(data.Game("Small1")));
}

// The small fixture form of the kept-game checks: pair 0-1 above, pair 2-3 below.
const std::vector<FixtureTile> kFourTiles{{-1, 0, 0, 1}, {1, 0, 0, 1}, {-1, -2, 0, 2}, {1, -2, 0, 2}};

// A game of it that play reaches: pair 0-1 taken and lying in the tray, 2-3 left, 12 s played.
nlohmann::json GoodGame() {
    // The parts agree with one another, which the damage cases rely on: two tiles of face 5 on the
    // board and two of face 7 in the tray make up the tile count of 4, and the one step of the
    // history explains the pair in the tray.
    SavedGame g;
    g.form = "Test1";
    g.tileCount = 4;
    g.time = 12;
    g.board = {{2, {-1, -2, 0}, 2, 5, -1, -1}, {3, {1, -2, 0}, 3, 5, -1, -1}};
    g.tray = {{0, {}, 0, 7, -1}, {1, {}, 1, 7, 1}};
    // The false marks a taken pair and not a shuffle. Its tiles come from places 0 and 1, which
    // are empty on the board.
    SavedGame::Step pair{false, {}};
    pair.tiles = {{0, {-1, 0, 0}, {1, 1, 1}, 0, 7, 0, -1, 0}, {1, {1, 0, 0}, {1, 1, 1}, 1, 7, 0, 1, 1}};
    g.history = {pair};
    // The step is written in the compact form, where each tile under "pair" begins with id, place
    // and face, here 0, 0, 7 and 1, 1, 7. The damage cases edit those entries by index.
    return nlohmann::json(SavedGameJson(g));
}

// Opens the fixture form with `text` as its kept game.
struct KeptGameWorld {
    explicit KeptGameWorld(const std::string& text) {
        // Opening a file for writing does not create its folder, so the folder comes first.
        fs::create_directories(data.Path() / "Games");
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the world opens.
        std::ofstream(data.Game("Test1")) << text;
        w.WriteAsset("Prefabs/Forms/Test/Test1", FormJson("Test1", kFourTiles));
        w.Open();
    }
    // Declared before the world because members are built in this order and the world needs the
    // path; it is also destroyed after the world.
    TempFolder data;
    ResumeWorld w{data.Path(), "Test"};
};

// Each case must be refused for its own reason, which is why the log text is checked and not only
// the refusal. The good game at the end shows that the unedited file passes the same checks.
TEST(Resume, AGameThatPlayCouldNotHaveReachedIsKeptAsideAndANewGameStarts) {
    using J = nlohmann::json;
    // The pair of the history in the full form of older files.
    const J fullPair = {{"shuffle", false},
                        {"tiles",
                         {{{"id", 0}, {"at", {-1, 0, 0}}, {"scale", {1, 1, 1}}, {"order", 0}, {"type", 7}, {"layer", 0}},
                          {{"id", 1}, {"at", {1, 0, 0}}, {"scale", {1, 1, 1}}, {"order", 1}, {"type", 7}, {"layer", 0}}}}};
    // A case either edits a copy of the good game through damage or supplies the whole file as
    // text.
    struct Case {
        const char* name;
        std::function<void(J&)> damage;
        const char* says;   // in the log line
        std::string text;   // instead of the JSON, when set
    };
    // A case that edits one part often has to edit another to reach the check it is meant for. The
    // tray of two faces sets 8 in the tray and in the step alike, so the two agree and only the
    // mismatch with face 7 is left to find. The oversized file holds a valid game followed by 1 <<
    // 20 = 1048576 blanks, so nothing but its length is wrong.
    const Case cases[] = {
        {"not JSON", nullptr, "not JSON", "{\"version\": 1, \"form\": "},
        {"a file past the size limit", nullptr, "larger than 1048576 bytes",
         GoodGame().dump() + std::string(1 << 20, ' ')},  // the good game, and blanks after it
        {"a later version", [](J& j) { j["version"] = 7; }, "version 7", ""},
        {"another form's game", [](J& j) { j["form"] = "Test2"; }, "belongs to the form", ""},
        {"the first id past the form", [](J& j) { j["board"][0]["id"] = 4; }, "\"id\" is out of range", ""},
        {"a tile in two places", [](J& j) { j["board"][1]["id"] = 2; }, "stands in two places", ""},
        {"a face that does not exist", [](J& j) { j["board"][0]["type"] = 43; }, "\"type\" is out of range", ""},
        {"a coordinate far off", [](J& j) { j["board"][0]["at"][0] = 1e30; }, "bad coordinate", ""},
        {"another tile count", [](J& j) { j["tileCount"] = 6; }, "do not make the form's 6", ""},
        {"a step of one tile", [](J& j) { j["history"][0]["pair"].erase(1); }, "wrong number of tiles", ""},
        {"an empty board", [](J& j) { j["board"] = J::array(); }, "no tile is left", ""},
        {"two tiles of one face and no taken ones", [](J& j) { j["history"] = J::array(), j["tray"] = J::array(); },
         "2 tiles in play and 0 taken", ""},
        {"a face in play an odd number of times", [](J& j) { j["board"][1]["type"] = 6; }, "odd number", ""},
        {"two tiles on one place", [](J& j) { j["board"][1]["at"] = j["board"][0]["at"]; }, "lie on one place", ""},
        {"a place off the form", [](J& j) { j["board"][0]["at"] = {5, 5, 0}; }, "on no place of the form", ""},
        {"a place at z -5000", [](J& j) { j["board"][0]["at"][2] = -5000; }, "on no place of the form", ""},
        {"a place one layer up", [](J& j) { j["board"][0]["at"][2] = -1; }, "on no place of the form", ""},
        {"a tray of one tile", [](J& j) { j["tray"].erase(1); }, "a single tile", ""},
        {"a tray of two faces", [](J& j) { j["tray"][1]["type"] = 8, j["history"][0]["pair"][1][2] = 8; },
         "do not match", ""},
        {"a pair taken from a place a tile still holds", [](J& j) { j["history"][0]["pair"][0][1] = 2; },
         "on one place at once", ""},
        {"a step naming a tile twice", [](J& j) { j["history"][0]["pair"][1][0] = 0; }, "twice", ""},
        {"a step taking a tile still on the board", [](J& j) { j["history"][0]["pair"][1][0] = 2; }, "shows two faces", ""},
        {"a shuffle putting two tiles on one place", [](J& j) { j["history"].push_back({{"shuffle", true}, {"moved", {2, 3}}}); },
         "two tiles on place 3", ""},
        {"a step of the full form off the form", [&](J& j) { j["history"] = {fullPair}, j["history"][0]["tiles"][0]["at"] = {0, 9, 0}; },
         "on no place of the form", ""},
        {"a step of scale 0", [&](J& j) { j["history"] = {fullPair}, j["history"][0]["tiles"][0]["scale"] = {0, 0, 0}; },
         "no size", ""},
        {"a clock of 115 days", [](J& j) { j["time"] = 115 * 86400; }, "a day or more", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        // The cases with a text have no damage function, and calling an empty std::function would
        // throw, so the text decides which way is taken.
        if (text.empty()) {
            J j = GoodGame();
            c.damage(j);
            text = j.dump();
        }
        KeptGameWorld k(text);
        k.w.Step();
        // The file leaves its usual name and turns up once under the aside name, so it is moved
        // and neither copied nor deleted.
        EXPECT_FALSE(fs::exists(k.data.Game("Test1")));
        EXPECT_EQ(k.data.Aside("Test1"), 1) << "kept for a bug report";
        EXPECT_TRUE(k.w.log.Contains("Saved game")) << "and said in the log";
        EXPECT_TRUE(k.w.log.Contains(c.says)) << (k.w.log.Lines().empty() ? "" : k.w.log.Lines().back());
        EXPECT_EQ(k.w.Tiles().size(), 4u) << "a new game";
        // Well under the 12 s of the kept game, so the clock was not taken from the refused file
        // either.
        EXPECT_LT(k.w.GS()->time, 1.f);
    }
    // The good file itself is put back, in the compact form and in the full one of older files:
    // two tiles left, the clock at 12 s, and the undo takes the pair back out of the tray.
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "compact");
        J j = GoodGame();
        if (full) j["history"] = {fullPair};
        KeptGameWorld k(j.dump());
        k.w.Settle();
        EXPECT_EQ(k.w.GS()->TilesLeft(), 2);
        // The clock starts at 12 s and has run on while the board settled.
        EXPECT_GT(k.w.GS()->time, 12.f);
        EXPECT_EQ(k.w->Find("TilesLeft")->GetComponent<Text>()->text, "2 tiles left");
        // Faces are shown as letters counted from A, so the pair of face 7 reads as G.
        EXPECT_EQ(Tray(k.w), "GG");
        k.w.PressNow("Undo");
        ASSERT_TRUE(k.w.StepUntil([&] { return Resting(k.w) && k.w.GS()->TilesLeft() == 4; }, 600));
        // Places are compared in whole tenths, -1 becoming -10, so rounding errors in the flight
        // cannot make one place look like two.
        std::set<std::pair<long, long>> at;
        for (GameObject* o : k.w.Tiles()) at.emplace(std::lround(o->Position().x * 10), std::lround(o->Position().y * 10));
        EXPECT_EQ(at.size(), 4u) << "each tile back on a place of its own";
    }
}

// A size limit is met by dropping history, not by failing: the board and the taken pair are kept,
// and shuffles go from the oldest on. Only when that is not enough does the text come back empty.
TEST(Resume, AGamePastTheSizeLimitLeavesOutItsOldestShufflesAndStillReads) {
    std::string error;
    std::optional<SavedGame> g = SavedGameFromJson(GoodGame(), error);
    ASSERT_TRUE(g) << error;
    // 200 shuffles of tiles 2 and 3 back and forth: the newest is kept whole.
    for (int k = 0; k < 200; ++k) {
        SavedGame::Step s{true, {}};
        // Tiles 2 and 3 swap places from one step to the next. The last step has k = 199, which is
        // odd, so tile 2 is recorded at place 3, and that identifies the newest shuffle after
        // reading back.
        s.tiles = {{2, {}, {1, 1, 1}, 0, 5, 0, 0, k % 2 ? 3 : 2}, {3, {}, {1, 1, 1}, 0, 5, 0, 0, k % 2 ? 2 : 3}};
        g->history.push_back(s);
    }
    const std::string all = SavedGameText(*g);
    // Half the full size is the limit, so roughly half of the 200 shuffles should survive; the
    // bounds of 50 and 150 below leave room for the parts of fixed size.
    const std::string fitted = SavedGameText(*g, static_cast<long long>(all.size()) / 2);
    ASSERT_FALSE(fitted.empty());
    EXPECT_LE(fitted.size(), all.size() / 2);
    // Reading the shortened text again proves that dropping steps left a history the reader's
    // checks still accept.
    std::optional<SavedGame> back = SavedGameFromJson(nlohmann::json::parse(fitted), error);
    ASSERT_TRUE(back) << error;
    ASSERT_GT(back->history.size(), 50u);
    EXPECT_LT(back->history.size(), 150u);
    EXPECT_FALSE(back->history.front().shuffle) << "the pair stays, the oldest shuffles go";
    EXPECT_EQ(back->history.back().tiles[0].place, 3) << "the newest shuffle is the last";
    EXPECT_EQ(SavedGameText(*g, 100), "") << "what cannot fit is not written";

    // Sixty-two shuffles that "left every tile of a form of 4096 in place" would fill in a quarter
    // of a million records: refused before they are made.
    nlohmann::json huge = GoodGame();
    huge["tileCount"] = 4096;
    for (int k = 0; k < 62; ++k) huge["history"].push_back({{"shuffle", true}, {"moved", nlohmann::json::array()}});
    EXPECT_FALSE(SavedGameFromJson(huge, error));
    EXPECT_EQ(error, "the history is longer than any game");
}

TEST(Resume, ALargeGameWithTwentyShufflesStaysSmallAndComesBackWhole) {
    TempFolder data;
    std::vector<Pose> dealt, left;
    {
        ResumeWorld a(data.Path(), "Large");
        a.Open();
        a.Settle();
        PlayPairs(a, 2);
        ASSERT_TRUE(a.StepUntil([&] { return Still(a); }, 600));
        // The board after two pairs and before the first shuffle, which is what twenty undos must
        // bring back.
        dealt = InPlay(a);
        for (int k = 0; k < 20; ++k) {
            // Each shuffle starts from a board at rest, so every press adds a step of its own with
            // all tiles landed.
            ASSERT_TRUE(a.StepUntil([&] { return Still(a); }, 600));
            a.PressNow("Shuffle");
        }
        ASSERT_TRUE(a.StepUntil([&] { return Still(a); }, 600));
        left = InPlay(a);
        a.Back();
        a.Step(3);
    }
    ASSERT_TRUE(fs::exists(data.Game("Large1")));
    // A shuffle keeps a place a tile, not a whole record: far below the limit.
    EXPECT_LT(fs::file_size(data.Game("Large1")), static_cast<uintmax_t>(kMaxSavedGameBytes / 16));
    ResumeWorld b(data.Path(), "Large");
    b.Open();
    b.Settle();
    EXPECT_TRUE(b.log.Contains("Continuing")) << (b.log.Lines().empty() ? "" : b.log.Lines().back());
    // Two pairs and twenty shuffles, with none of them dropped on the way to the file.
    EXPECT_EQ(b.GS()->UndoSteps(), 22u);
    auto same = [&](const std::vector<Pose>& want) {
        const std::vector<Pose> now = InPlay(b);
        ASSERT_EQ(now.size(), want.size());
        for (const Pose& p : want) {
            bool found = false;
            for (const Pose& q : now) found |= Near(p.position, q.position) && p.order == q.order && p.type == q.type;
            EXPECT_TRUE(found) << "a tile at " << p.position.x << "," << p.position.y << " face " << p.type;
        }
        EXPECT_EQ(OffLayer(b), 0);
    };
    // The state on leaving is checked before any undo, so an error in the stored board is not
    // mistaken for one in the history.
    same(left);
    // Every shuffle undone: each tile back on its own place of the deal.
    for (int k = 0; k < 20; ++k) {
        b.PressNow("Undo");
        ASSERT_TRUE(b.StepUntil([&] { return Still(b); }, 600));
    }
    same(dealt);
}

// Differs from a damaged file: here the contents are unknown, so the file may still hold a good
// game. It is neither moved aside nor replaced, even though the new game is one that would
// otherwise be kept.
TEST(Resume, AGameThatCannotBeReadIsLeftAsItIsAndNotWrittenOver) {
    TempFolder data;
    fs::create_directories(data.Path() / "Games");
    // Root is not held back by permission bits, so taking them away would not make the file
    // unreadable; such a run needs another way to make reading fail.
    const bool root = geteuid() == 0;
    if (root) {
        fs::create_symlink("/proc/self/mem", data.Game("Test1"));  // opens, but every read fails
    } else {
        std::ofstream(data.Game("Test1")) << GoodGame().dump();
        fs::permissions(data.Game("Test1"), fs::perms::none);
    }
    {
        ResumeWorld w(data.Path(), "Test");
        w.WriteAsset("Prefabs/Forms/Test/Test1", FormJson("Test1", kThreePairs));
        w.Open();
        w.Settle();
        EXPECT_TRUE(w.log.Contains("cannot be read")) << (w.log.Lines().empty() ? "" : w.log.Lines().front());
        EXPECT_EQ(w.Tiles().size(), 6u) << "a new game";
        w.SetFaces(kThreePairFaces);
        // An untouched board is not kept anyway, so a pair is taken to give the new game something
        // to write on leaving.
        PlayTray(w, "A ~");
        w.Back();
        w.Step(3);
    }
    EXPECT_EQ(data.Aside("Test1"), 0);
    if (root) {
        // Writing a new file over this name would leave a regular file, so the link still being
        // there shows that nothing was put in its place.
        EXPECT_TRUE(fs::is_symlink(data.Game("Test1"))) << "not replaced by the new game";
    } else {
        // The permissions have to come back before the test itself can read the file to compare
        // it.
        fs::permissions(data.Game("Test1"), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(test::ReadFile(data.Game("Test1")), GoodGame().dump()) << "not replaced by the new game";
    }
}

// The tray has to be rebuilt from the history, as the pair to show after an undo is the one taken
// before it. This is checked in the file and then again in a new world.
TEST(Resume, TheTrayKeepsThePairBeforeAnUndoneOneAcrossARestart) {
    TempFolder data;
    {
        ResumeWorld a(data.Path(), "Test");
        a.WriteAsset("Prefabs/Forms/Test/Test1", FormJson("Test1", kThreePairs));
        a.Open();
        a.Settle();
        a.SetFaces(kThreePairFaces);
        // C is taken back while still flying, so B is the last pair that counts and the one the
        // file must hold.
        PlayTray(a, "A ~ B ~ C u ~ =BB");  // the last pair would finish the board
        a.Back();
        a.Step(3);
    }
    std::string error;
    // Parsing is told not to throw: bad or absent text gives a discarded value, and the test then
    // fails at the assertion below instead of ending in an exception.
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
    // Pairs sort by their first part, so the tile of side -1 comes before that of side 1, and the
    // last check can ask for a smaller x.
    std::sort(slots.begin(), slots.end());
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0].first, -1.f) << "one tile in each slot";
    EXPECT_EQ(slots[1].first, 1.f);
    EXPECT_LT(slots[0].second, slots[1].second);
    PlayTray(b, "u ~ =");
}

TEST(Resume, APairTakenOrAHiddenWindowKeepsTheGameAtOnce) {
    // The system may end a program without a word (a phone ends a page in the background): the
    // game is kept with every pair taken, and when the window hides.
    TempFolder data;
    ResumeWorld w(data.Path());
    w.Open();
    w.Settle();
    const size_t dealt = w.Tiles().size();
    PlayPairs(w, 1);
    // PlayPairs returns right after the second tap, so the file is there while the pair is still
    // on its way to the tray.
    ASSERT_TRUE(fs::exists(data.Game("Small1")));
    std::ifstream kept(data.Game("Small1"));
    // The pair in flight already counts as taken and is not on the kept board.
    EXPECT_EQ(nlohmann::json::parse(kept)["board"].size(), dealt - 2);
    // A shuffle alone is kept when the window hides.
    fs::remove(data.Game("Small1"));
    w.PressNow("Shuffle");
    w.Step(120);
    ASSERT_FALSE(fs::exists(data.Game("Small1")));
    // The event is set for the coming frame, and the single step after it both delivers it and has
    // to write the file.
    w.backend.Schedule(w.backend.Frame() + 1, InputEvent{InputEvent::Type::Hidden});
    w.Step();
    EXPECT_TRUE(fs::exists(data.Game("Small1")));
}

// A pair is taken in both worlds, so each has a game worth keeping and only the switch or the
// empty folder name prevents it.
TEST(Resume, SwitchedOffOrWithoutAFolderNothingIsKept) {
    TempFolder data;
    {
        ResumeWorld a(data.Path());
        a.Open();
        // Set after Open, so it overrides whatever the screen read from the preferences.
        a.GS()->resumeGames = false;
        a.Settle();
        PlayPairs(a, 1);
        a.Back();
        a.Step(3);
    }
    // Not even the folder is created, which is a stronger check than the absence of one file.
    EXPECT_FALSE(fs::exists(data.Path() / "Games"));
    ResumeWorld b(data.Path());
    b->SetDataFolder("");
    b.Open();
    b.Settle();
    PlayPairs(b, 1);
    // Asks for the game to be kept directly, so the result does not depend on any event or on
    // leaving the scene.
    b.GS()->KeepGame();
    EXPECT_FALSE(fs::exists(data.Path() / "Games"));
}

}  // namespace
}  // namespace ts::test
