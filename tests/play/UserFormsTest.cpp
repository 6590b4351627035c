// The player's own forms keep clear of the shipped ones: new ones take numbers of their own
// range, and forms saved under numbers the game now ships are renumbered at start with their
// records and kept games, also when the run that began it was killed.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Preferences.h"
#include "play/FormNames.h"
#include "play/UserForms.h"
#include "support/Files.h"
#include "support/TestWorld.h"

namespace ts {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScratchDir;

TEST(UserFormNumbers, NewFormsTakeTheNextNumberOfThePlayersRange) {
    struct Case {
        std::vector<int> taken;
        int next;
    } cases[] = {{{}, 1001}, {{1, 2, 24}, 1001}, {{1, 24, 1001, 1003}, 1004}, {{9, 10}, 1001}};
    for (const Case& c : cases) EXPECT_EQ(NextUserFormNumber(c.taken), c.next);
    EXPECT_FALSE(IsUserFormNumber(24));
    EXPECT_TRUE(IsUserFormNumber(1001));
}

TEST(FormTitle, TheListReadsTheTitleOfTheFormsFile) {
    test::TestWorld w;
    w.WriteAsset("Prefabs/Forms/Test/Test1", {{"name", "Test1"}, {"title", "Kite"}, {"tag", "Form"}});
    w.WriteAsset("Prefabs/Forms/Test/Test2", {{"name", "Test2"}, {"tag", "Form"}});  // an older file
    w.WriteAsset("Prefabs/Forms/Test/Test3", {{"name", "Test3"}, {"title", 7}, {"tag", "Form"}});
    EXPECT_EQ(FormTitle(w.E(), "Test", 1), "Kite");
    EXPECT_EQ(FormTitle(w.E(), "Test", 2), "");
    EXPECT_EQ(FormTitle(w.E(), "Test", 3), "");
    EXPECT_EQ(FormTitle(w.E(), "Test", 4), "");  // no such form
    EXPECT_EQ(FormTitle(w.E(), "Small", 1), "Cushion");
    EXPECT_EQ(FormTitle(w.E(), "Medium", 9), "Owl");
}

// A player's folder as an older version left it: two Small forms and a Medium one numbered on
// from the eight shipped forms, their records, the chosen form and an unfinished game.
class OldUserForms : public ::testing::Test {
protected:
    ScratchDir dir{"userforms"};
    fs::path data = dir / "data", games = dir / "games", store = dir / "config/preferences.json";
    Log log;

    void SetUp() override {
        log.SetEcho(false);
        WriteForm("Small", 9);
        WriteForm("Small", 10);
        WriteForm("Medium", 12);
        dir.Write("games/Games/Small9.json", R"({"form": "Small9", "tileCount": 2, "time": 12.5})");
        FilePreferences prefs(store.string(), log);
        prefs.SetFloat("timeSmall9", 40);
        prefs.SetFloat("bestTimeSmall9", 30);
        prefs.SetInt("undosSmall9", 2);
        prefs.SetInt("bestUndosSmall9", 1);
        prefs.SetFloat("bestTimeMedium12", 90);
        prefs.SetFloat("bestTimeSmall1", 55);  // a shipped form's record stays where it is
        prefs.SetString("size", "Small");
        prefs.SetInt("form", 9);
        ASSERT_TRUE(prefs.Save());
    }
    fs::path FormFile(const std::string& size, int n) const {
        return data / "Prefabs/Forms" / size / (size + std::to_string(n) + ".json");
    }
    void WriteForm(const std::string& size, int n) const {
        const std::string name = size + std::to_string(n);
        dir.Write(fs::relative(FormFile(size, n), dir.Path()),
                  "{\n  \"name\": \"" + name + "\", \"tag\": \"Form\", \"active\": true,\n  \"children\": []\n}\n");
    }
    std::vector<FormRename> Run() {
        FilePreferences prefs(store.string(), log);
        return RenumberUserForms(data.string(), games.string(), prefs, log);
    }
    // What the folders and the store hold once the renumbering has finished.
    void ExpectFinished() {
        for (auto [size, from, to] : {std::tuple{"Small", 9, 1001}, {"Small", 10, 1002}, {"Medium", 12, 1001}}) {
            SCOPED_TRACE(std::string(size) + std::to_string(from));
            EXPECT_FALSE(fs::exists(FormFile(size, from)));
            ASSERT_TRUE(fs::exists(FormFile(size, to)));
            EXPECT_EQ(nlohmann::json::parse(ReadFile(FormFile(size, to)))["name"], size + std::to_string(to));
        }
        EXPECT_FALSE(fs::exists(data / "Prefabs/Forms/renumbering.json"));
        FilePreferences prefs(store.string(), log);
        EXPECT_EQ(prefs.GetFloat("timeSmall1001"), 40);
        EXPECT_EQ(prefs.GetFloat("bestTimeSmall1001"), 30);
        EXPECT_EQ(prefs.GetInt("undosSmall1001"), 2);
        EXPECT_EQ(prefs.GetInt("bestUndosSmall1001"), 1);
        EXPECT_EQ(prefs.GetFloat("bestTimeMedium1001"), 90);
        EXPECT_EQ(prefs.GetFloat("bestTimeSmall1"), 55);
        EXPECT_EQ(prefs.GetInt("form"), 1001);
        for (const char* gone : {"timeSmall9", "bestTimeSmall9", "undosSmall9", "bestUndosSmall9", "bestTimeMedium12"})
            EXPECT_FALSE(prefs.HasKey(gone)) << gone;
        EXPECT_FALSE(fs::exists(games / "Games/Small9.json"));
        const auto game = nlohmann::json::parse(ReadFile(games / "Games/Small1001.json"));
        EXPECT_EQ(game["form"], "Small1001");
        EXPECT_EQ(game["time"], 12.5);
    }
};

TEST_F(OldUserForms, MoveIntoThePlayersRangeWithTheirRecordsAndGames) {
    const std::vector<FormRename> done = Run();
    ASSERT_EQ(done.size(), 3u);
    ExpectFinished();
    EXPECT_TRUE(Run().empty());  // nothing left to do at the next start
    ExpectFinished();
}

TEST_F(OldUserForms, ARunKilledMidwayIsFinishedByTheNext) {
    // Each state a killed run can leave: the plan written; the new files written too; the records
    // moved as well (the old files still there).
    const std::string plan = R"({"renames": [{"size": "Small", "from": 9, "to": 1001},
        {"size": "Small", "from": 10, "to": 1002}, {"size": "Medium", "from": 12, "to": 1001}]})";
    for (int reached = 0; reached < 3; ++reached) {
        SCOPED_TRACE(reached);
        ScratchDir again{"userforms-again"};
        fs::copy(dir.Path(), again.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        data = again / "data", games = again / "games", store = again / "config/preferences.json";
        again.Write("data/Prefabs/Forms/renumbering.json", plan);
        if (reached >= 1) fs::copy_file(FormFile("Small", 9), FormFile("Small", 1001));
        if (reached >= 2) {
            FilePreferences prefs(store.string(), log);
            prefs.SetFloat("timeSmall1001", 40);
            prefs.SetFloat("bestTimeSmall1001", 30);
            prefs.SetInt("undosSmall1001", 2);
            prefs.SetInt("bestUndosSmall1001", 1);
            prefs.SetFloat("bestTimeMedium1001", 90);
            for (const char* k : {"timeSmall9", "bestTimeSmall9", "undosSmall9", "bestUndosSmall9", "bestTimeMedium12"}) prefs.Remove(k);
            prefs.SetInt("form", 1001);
            ASSERT_TRUE(prefs.Save());
        }
        Run();
        ExpectFinished();
        // No second copy of a form under a further number.
        EXPECT_FALSE(fs::exists(FormFile("Small", 1003)));
        EXPECT_FALSE(fs::exists(FormFile("Medium", 1002)));
    }
}

TEST_F(OldUserForms, StayAsTheyAreWhenThePreferencesCannotBeSaved) {
    dir.Write("blocked", "a file where the store's folder would be");
    Log quiet;
    quiet.SetEcho(false);
    FilePreferences prefs((dir / "blocked/preferences.json").string(), quiet);
    prefs.SetFloat("bestTimeSmall9", 30);  // what this run knows (it could not be stored)
    EXPECT_TRUE(RenumberUserForms(data.string(), games.string(), prefs, quiet).empty());
    EXPECT_TRUE(fs::exists(FormFile("Small", 9)));
    EXPECT_FALSE(fs::exists(FormFile("Small", 1001)));
    EXPECT_FALSE(fs::exists(data / "Prefabs/Forms/renumbering.json"));
    EXPECT_TRUE(fs::exists(games / "Games/Small9.json"));
    EXPECT_EQ(prefs.GetFloat("bestTimeSmall9"), 30);
    EXPECT_FALSE(prefs.HasKey("bestTimeSmall1001"));
}

}  // namespace
}  // namespace ts
