// A whole game in the real program, by taps only: deal, three pairs (one tile lies on another),
// the finish dialog, records that outlive the program, and a restart from the dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "PlayFixture.h"
#include "support/Files.h"

namespace ts::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

using RunResult = CommandResult;

RunResult Twinstack(const std::string& args) {
    return RunCommand(std::string(TWINSTACK_BINARY) + " --headless " + args + " 2>&1");
}

json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in, nullptr, false);
}

const json* Object(const json& dump, const std::string& name) {
    for (const auto& o : dump["objects"])
        if (o["name"] == name) return &o;
    return nullptr;
}

class WholeGame : public ::testing::Test {
protected:
    WholeGame() {
        // Stands in for the first Small form: the program's default choice with an empty store.
        const auto form = FormJson("Small1", {{-2, 1, 0, 1}, {-2, 1, 1, 2}, {2, 1, 0, 2},
                                              {0, -1.5f, 0, 1}, {2, -1.5f, 0, 3}, {-2, -1.5f, 0, 3}});
        fs::create_directories(dir / "assets/Prefabs/Forms/Small");
        std::ofstream(dir / "assets/Prefabs/Forms/Small/Small1.json") << form.dump(1);
        // Its faces stay where the form puts them, so the taps below know the pairs.
        std::ifstream in(std::string(TWINSTACK_ASSET_DIR) + "/scenes/GameScene.json");
        auto scene = json::parse(in);
        for (auto& o : scene["objects"])
            if (o.contains("components") && o["components"].contains("GameScene"))
                o["components"]["GameScene"]["winnableDeal"] = false;
        fs::create_directories(dir / "assets/scenes");
        std::ofstream(dir / "assets/scenes/GameScene.json") << scene.dump(1);
    }
    std::string Common() const {
        return "--scene GameScene --clock-ticks 638400000012345 --assets " + (dir / "assets").string() + " --prefs " +
               (dir / "prefs.json").string();
    }
    // Screen pixel of a world point, from the camera and screen in a state dump.
    static std::pair<int, int> Pixel(const json& dump, float x, float y) {
        const float h = dump["screen"][1].get<float>(), w = dump["screen"][0].get<float>();
        const float ppu = h / (2 * dump["camera"]["orthographicSize"].get<float>());
        return {static_cast<int>(std::lround((x - dump["camera"]["position"][0].get<float>()) * ppu + w / 2)),
                static_cast<int>(std::lround((y - dump["camera"]["position"][1].get<float>()) * ppu + h / 2))};
    }

    ScratchDir scratch{"game"};
    const fs::path dir = scratch.Path();
};

TEST_F(WholeGame, PlayedByTapsToTheFinishDialogThenRestarted) {
    // 1. Look at the dealt board.
    const fs::path first = dir / "first.json";
    RunResult look = Twinstack(Common() + " --frames 120 --dump-state " + first.string());
    ASSERT_EQ(look.code, 0) << look.output;
    const json board = ReadJson(first);
    std::vector<const json*> tiles;
    for (const auto& o : board["objects"])
        if (o["tag"] == "Bone") tiles.push_back(&o);
    ASSERT_EQ(tiles.size(), 6u);
    EXPECT_EQ((*tiles[1])["components"]["Bone"]["type"], (*tiles[2])["components"]["Bone"]["type"]);

    // 2. Tap the pairs: the covering tile's pair first, then the tile it covered with its partner.
    std::ostringstream script;
    long frame = 130;
    for (auto [a, b] : {std::pair{1, 2}, std::pair{0, 3}, std::pair{4, 5}}) {
        for (int i : {a, b}) {
            const auto& p = (*tiles[i])["position"];
            auto [px, py] = Pixel(board, p[0].get<float>(), p[1].get<float>());
            script << frame << " tap " << px << " " << py << "\n";
            frame += 6;
        }
        frame += 110;  // the pair flies, waits and drops into the tray before the next taps
    }
    const long finishFrames = frame + 160;  // the sparks over the board, then the dialog comes in
    std::ofstream(dir / "play.txt") << script.str();
    const fs::path done = dir / "done.json";
    RunResult play = Twinstack(Common() + " --frames " + std::to_string(finishFrames) + " --input " +
                         (dir / "play.txt").string() + " --dump-state " + done.string());
    ASSERT_EQ(play.code, 0) << play.output;
    const json end = ReadJson(done);
    const json& gs = (*Object(end, "GameScene"))["components"]["GameScene"];
    ASSERT_TRUE(gs["finished"].get<bool>()) << end["log"];
    const float t = gs["time"].get<float>();
    EXPECT_GT(t, 4.f);
    EXPECT_LT(t, finishFrames / 60.f);
    EXPECT_NEAR((*Object(end, "Menu"))["position"][1].get<float>(), 400.f, 0.01f) << "the dialog has come to rest";
    EXPECT_EQ((*Object(end, "FinishText"))["text"], "Game Finished\nTime - " + FormatTime(t));
    int left = 0;
    for (const auto& o : end["objects"]) left += o["tag"] == "Bone";
    EXPECT_EQ(left, 2) << "the last pair lies in the tray";

    // 3. The records are in the store file the program wrote at exit, and a second run reads them.
    const json stored = ReadJson(dir / "prefs.json");
    ASSERT_TRUE(stored.is_object()) << play.output;
    const std::string text = stored.dump();
    EXPECT_NE(text.find("timeSmall1"), std::string::npos) << text;
    EXPECT_NE(text.find("bestTimeSmall1"), std::string::npos) << text;
    const fs::path again = dir / "again.json";
    ASSERT_EQ(Twinstack(Common() + " --frames 2 --dump-state " + again.string()).code, 0);
    EXPECT_FLOAT_EQ(ReadJson(again)["preferences"]["bestTimeSmall1"].get<float>(), t);

    // 4. Restart from the dialog: a fresh deal of the same form.
    const auto& restart = (*Object(end, "Restart"))["position"];
    std::ofstream(dir / "play.txt", std::ios::app)
        << finishFrames + 5 << " tap " << std::lround(restart[0].get<float>()) << " "
        << std::lround(restart[1].get<float>()) << "\n";
    const fs::path restarted = dir / "restarted.json";
    RunResult replay = Twinstack(Common() + " --frames " + std::to_string(finishFrames + 60) + " --input " +
                           (dir / "play.txt").string() + " --dump-state " + restarted.string());
    ASSERT_EQ(replay.code, 0) << replay.output;
    const json fresh = ReadJson(restarted);
    const json& gs2 = (*Object(fresh, "GameScene"))["components"]["GameScene"];
    EXPECT_FALSE(gs2["finished"].get<bool>());
    EXPECT_LT(gs2["time"].get<float>(), 1.f);
    int dealt = 0;
    for (const auto& o : fresh["objects"]) dealt += o["tag"] == "Bone";
    EXPECT_EQ(dealt, 6);
}

}  // namespace
}  // namespace ts::test
