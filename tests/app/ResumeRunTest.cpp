// An unfinished game across two runs of the real program: the first plays a few pairs of a form
// through the menus and leaves with Escape; the second, with the same data folder, chooses that
// form again, takes "Continue", and finds the same board, the same tray and the clock going on.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "play/Solver.h"
#include "play/BoardModel.h"
#include "support/Files.h"

namespace ts {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

using Scratch = test::ScratchDir;
using test::Quote;

// Main menu -> Play -> Small -> form 1, at the pace the screens' fades allow.
const char* const kToSmall1 = "10 press Play\n100 press Small\n200 press 1\n";
constexpr int kTicks = 424242;  // the device clock, so that every run deals the same board

// Runs the built game headless in `s` with the scratch folder as the player's data and config
// folders; returns the dumped state (null when the run failed).
json RunGame(const Scratch& s, const std::string& name, const std::string& script, int frames) {
    std::ofstream(s.Path() / (name + ".txt")) << script;
    const fs::path data = s.Path() / "data", dump = s.Path() / (name + ".json");
    const std::string cmd = "XDG_DATA_HOME=" + Quote(data) + " XDG_CONFIG_HOME=" + Quote(s.Path() / "config") + " " +
                            Quote(TWINSTACK_BINARY) + " --headless --frames " + std::to_string(frames) + " --input " +
                            Quote(s.Path() / (name + ".txt")) + " --clock-ticks " + std::to_string(kTicks) +
                            " --data " + Quote(data / "twinstack") + " --dump-state " + Quote(dump) + " 2>&1";
    const test::CommandResult run = test::RunCommand(cmd);
    EXPECT_EQ(run.code, 0) << name << ": " << run.output;
    EXPECT_EQ(run.output.find("No active button"), std::string::npos) << name << ": a scripted press missed\n" << run.output;
    std::ifstream in(dump);
    return in ? json::parse(in, nullptr, false) : json(nullptr);
}

struct Tile {
    float x, y, z;  // world position
    int type, group;
    float px, py;   // the centre of its collider on the screen
    float w, h;     // its collider in world units
    float scale;
};

// The tiles in play of a dumped game screen.
std::vector<Tile> InPlay(const json& state) {
    std::vector<Tile> out;
    const float upp = 2 * state["camera"]["orthographicSize"].get<float>() / state["screen"][1].get<float>();
    for (const json& o : state["objects"]) {
        if (o["tag"] != "Bone" || !o["components"].contains("Bone")) continue;
        const json& b = o["components"]["Bone"];
        if (!b["active"].get<bool>()) continue;
        const json& r = o["screenRect"];
        out.push_back({o["position"][0].get<float>(), o["position"][1].get<float>(), o["position"][2].get<float>(),
                       b["type"].get<int>(), b["group"].get<int>(), (r[0].get<float>() + r[2].get<float>()) / 2,
                       (r[1].get<float>() + r[3].get<float>()) / 2, (r[2].get<float>() - r[0].get<float>()) * upp,
                       (r[3].get<float>() - r[1].get<float>()) * upp, o["scale"][0].get<float>()});
    }
    return out;
}

// Faces of the tiles lying in the tray.
std::multiset<int> Tray(const json& state) {
    std::multiset<int> out;
    for (const json& o : state["objects"])
        if (o["tag"] == "Bone" && o["components"].contains("Bone") && o["components"]["Bone"]["inBox"].get<bool>())
            out.insert(o["components"]["Bone"]["type"].get<int>());
    return out;
}

const json* GameScreen(const json& state) {
    for (const json& o : state["objects"])
        if (o["components"].contains("GameScene")) return &o["components"]["GameScene"];
    return nullptr;
}

// Where a tile stands and what it shows, to compare boards of two runs.
std::set<std::tuple<long, long, long, int>> Places(const std::vector<Tile>& tiles) {
    std::set<std::tuple<long, long, long, int>> out;
    for (const Tile& t : tiles)
        out.emplace(std::lround(t.x * 100), std::lround(t.y * 100), std::lround(t.z * 100), t.type);
    return out;
}

TEST(ResumeRun, AGameLeftWithEscapeOrHomeIsContinuedByTheNextRunOfTheProgram) {
    for (const auto& [key, screen] : {std::pair{"escape", "SmallScene"}, std::pair{"home", "MainScene"}}) {
        SCOPED_TRACE(key);
        Scratch s("resume-run");
        // The board the menus deal (no pair taken: nothing is kept).
        const json dealt = RunGame(s, "deal", kToSmall1, 400);
        ASSERT_TRUE(dealt.is_object());
        ASSERT_EQ(dealt["scene"], "GameScene");
        const std::vector<Tile> board = InPlay(dealt);
        ASSERT_EQ(board.size(), 64u);
        EXPECT_FALSE(fs::exists(s.Path() / "data/twinstack/Games/Small1.json"));

        // Four free pairs, one after another, by the game's own rules; a pair a second.
        std::vector<formcheck::Tile> plain;
        for (const Tile& t : board)
            plain.push_back({t.x, t.y, t.z, t.w, t.h, t.scale, t.scale, t.group >= 1 ? 1000 + t.group : t.type});
        ts::Board rules = formcheck::BoardOf(plain);
        std::ostringstream play;
        play << kToSmall1;
        int frame = 400;
        std::multiset<int> lastPair;  // its faces (two flowers differ)
        for (int pair = 0; pair < 4; ++pair) {
            const std::vector<size_t> free = ts::FreeTiles(rules);
            bool found = false;
            for (size_t i = 0; i < free.size() && !found; ++i)
                for (size_t j = i + 1; j < free.size() && !found; ++j) {
                    const auto next = ts::Take(rules, free[i], free[j]);
                    if (!next) continue;
                    found = true;
                    rules = *next;
                    play << frame << " tap " << board[free[i]].px << " " << board[free[i]].py << "\n"
                         << frame + 30 << " tap " << board[free[j]].px << " " << board[free[j]].py << "\n";
                    lastPair = {board[free[i]].type, board[free[j]].type};
                }
            ASSERT_TRUE(found) << "a free pair for pair " << pair;
            frame += 60;
        }
        std::vector<Tile> left;
        for (size_t k = 0; k < board.size(); ++k)
            if (rules.InPlay(k)) left.push_back(board[k]);
        ASSERT_EQ(left.size(), 56u);
        // Leaving once the last pair has landed (to the form list, or the main menu): the game is kept.
        play << frame + 60 << " key " << key << "\n";
        const json leaving = RunGame(s, "play", play.str(), frame + 160);
        ASSERT_TRUE(leaving.is_object());
        EXPECT_EQ(leaving["scene"], screen);
        const fs::path kept = s.Path() / "data/twinstack/Games/Small1.json";
        ASSERT_TRUE(fs::exists(kept)) << "kept on leaving";
        const json file = json::parse(std::ifstream(kept), nullptr, false);
        ASSERT_TRUE(file.is_object());
        const float keptTime = file["time"].get<float>();
        EXPECT_GT(keptTime, 4.f) << "four pairs at a pair a second";
        EXPECT_EQ(file["board"].size(), 56u);

        // The next run: the same form again, "Continue".
        const int continueAt = 260, frames = 560;
        const std::string choose = std::string(kToSmall1) + std::to_string(continueAt) + " press Continue\n";
        const json again = RunGame(s, "continue", choose, frames);
        ASSERT_TRUE(again.is_object());
        ASSERT_EQ(again["scene"], "GameScene");
        EXPECT_EQ(Places(InPlay(again)), Places(left)) << "the same tiles in play, on the same places";
        EXPECT_EQ(Tray(again), lastPair) << "the last pair lies in the tray";
        const json* game = GameScreen(again);
        ASSERT_NE(game, nullptr);
        const float now = (*game)["time"].get<float>();
        EXPECT_GT(now, keptTime) << "the clock goes on from the kept time";
        EXPECT_LT(now, keptTime + static_cast<float>(frames - continueAt) / 60.f) << "and was not started afresh";
        for (const json& o : again["objects"]) {
            if (o["name"] != "Timer") continue;
            EXPECT_EQ(o["text"], FormatTime(now)) << "and shows it";
        }
    }
}

TEST(ResumeRun, TemporariesOfSavesThatWereKilledAreRemovedAtStart) {
    Scratch s("resume-tmp");
    const fs::path games = s.Path() / "data/twinstack/Games";
    const fs::path stale = s.Write("data/twinstack/Games/Small1.json.tmp-a1B2c3", std::string(1000, 'x'));
    const fs::path writing = s.Write("data/twinstack/Games/Large2.json.tmp-Zz9yY8", "{");  // another copy, now
    const fs::path other = s.Write("data/twinstack/Games/notes.txt.tmp-a1B2c3", "mine");
    const fs::path aside = s.Write("data/twinstack/Games/Small1.json.unreadable-1700000000", "kept");
    for (const fs::path& p : {stale, other, aside})
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    RunGame(s, "start", "", 5);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(writing)) << "a save in progress in another copy of the game";
    EXPECT_TRUE(fs::exists(other)) << "not one of ours";
    EXPECT_TRUE(fs::exists(aside));
}

}  // namespace
}  // namespace ts
