// The preferences store: defaults, kinds, the file round trip, unreadable files, and a crash in
// the middle of a save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Preferences.h"

namespace ts {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string s = (fs::temp_directory_path() / "twinstack-prefs-XXXXXX").string();
        path = mkdtemp(s.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(Preferences, ReadsGiveDefaultsForMissingKeysAndOtherKinds) {
    MemoryPreferences p;
    EXPECT_EQ(p.GetString("size", "Small"), "Small");
    EXPECT_EQ(p.GetString("UID"), "");
    EXPECT_EQ(p.GetInt("form", 1), 1);
    EXPECT_EQ(p.GetFloat("bestTimeSmall1", 0.f), 0.f);
    p.SetInt("form", 3);
    p.SetFloat("timeSmall1", 75.4f);
    EXPECT_EQ(p.GetInt("form", 1), 3);
    EXPECT_EQ(p.GetFloat("form", -1.f), -1.f) << "an integer key read as float gives the default";
    EXPECT_EQ(p.GetString("form", "x"), "x");
    EXPECT_FLOAT_EQ(p.GetFloat("timeSmall1"), 75.4f);
}

TEST(Preferences, FileRoundTripIsHumanReadable) {
    TempDir d;
    Log log;
    log.SetEcho(false);
    fs::path file = d.path / "sub" / "preferences.json";
    {
        FilePreferences p(file.string(), log);
        p.SetString("size", "Medium");
        p.SetInt("form", 3);
        p.SetFloat("bestTimeMedium3", 75.4f);
        p.SetInt("rateRuns", -1);
        ASSERT_TRUE(p.Save());
        EXPECT_FALSE(p.Dirty());
    }
    std::string text = ReadFile(file);
    EXPECT_NE(text.find("\"bestTimeMedium3\": 75.4"), std::string::npos) << text;
    EXPECT_NE(text.find("\"size\": \"Medium\""), std::string::npos);
    FilePreferences again(file.string(), log);
    EXPECT_EQ(again.GetString("size"), "Medium");
    EXPECT_EQ(again.GetInt("form", 1), 3);
    EXPECT_EQ(again.GetFloat("bestTimeMedium3"), 75.4f);
    EXPECT_EQ(again.GetInt("rateRuns", 0), -1);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(Preferences, AnUnreadableStoreIsMovedAsideAndTheGameStartsOnDefaults) {
    for (std::string content : {"{ \"size\": ", "[1, 2]", "{\"size\": {\"nested\": 1}}", "\x01\x02garbage"}) {
        TempDir d;
        Log log;
        log.SetEcho(false);
        fs::path file = d.path / "preferences.json";
        std::ofstream(file) << content;
        FilePreferences p(file.string(), log);
        EXPECT_EQ(p.GetString("size", "Small"), "Small");
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("unreadable"), std::string::npos);
        // The damaged file is kept, byte for byte, beside the new store.
        int kept = 0;
        for (auto& e : fs::directory_iterator(d.path))
            if (e.path().filename().string().starts_with("preferences.json.unreadable-")) {
                ++kept;
                EXPECT_EQ(ReadFile(e.path()), content);
            }
        EXPECT_EQ(kept, 1);
        p.SetInt("form", 2);
        ASSERT_TRUE(p.Save());
        FilePreferences again(file.string(), log);
        EXPECT_EQ(again.GetInt("form", 1), 2);
    }
}

TEST(Preferences, AKilledSaveLeavesEitherTheOldOrTheNewStore) {
    TempDir d;
    fs::path file = d.path / "preferences.json";
    Log quiet;
    quiet.SetEcho(false);
    // Two stores large enough that a save takes a while; each is one complete version.
    auto fill = [](Preferences& p, const std::string& v) {
        for (int i = 0; i < 400; ++i) p.SetString("key" + std::to_string(i), v + std::to_string(i));
    };
    {
        FilePreferences p(file.string(), quiet);
        fill(p, "old");
        ASSERT_TRUE(p.Save());
    }
    const std::string oldText = ReadFile(file);
    std::string newText;
    {
        MemoryPreferences m;
        fill(m, "new");
        newText = m.ToJson().dump(2) + "\n";
    }
    int sawNew = 0;
    for (int round = 0; round < 60; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            Log l;
            l.SetEcho(false);
            FilePreferences p(file.string(), l);
            bool told = false;
            for (;;) {
                fill(p, "new");
                p.Save();
                if (!told) {
                    // From here on the child is saving, whatever the speed of this build.
                    (void)!write(ready[1], "x", 1);
                    told = true;
                }
                fill(p, "old");
                p.Save();
            }
        }
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        usleep(static_cast<useconds_t>(200 + (round * 397) % 3000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        std::string now = ReadFile(file);
        ASSERT_TRUE(now == oldText || now == newText) << "round " << round << ": a torn store of " << now.size() << " bytes";
        if (now == newText) ++sawNew;
    }
    // The loop must really have been interrupted between and inside saves.
    EXPECT_GT(sawNew, 0);
}

}  // namespace
}  // namespace ts
