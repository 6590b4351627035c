// Where the programs look for their data: the --assets folder, the installed data beside the
// program, then the folders a development build lists beside it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/AssetRoots.h"
#include "platform/Log.h"

namespace ts {
namespace {

namespace fs = std::filesystem;

struct Prefix {
    fs::path dir;
    Prefix() {
        std::string s = (fs::temp_directory_path() / "twinstack-roots-XXXXXX").string();
        dir = mkdtemp(s.data());
        fs::create_directories(dir / "bin");
    }
    ~Prefix() { fs::remove_all(dir); }
    fs::path Bin() const { return dir / "bin"; }
};

TEST(AssetRoots, InstalledDataComesAfterTheCommandLineAndBeforeTheDevelopmentFolders) {
    Prefix p;
    fs::create_directories(p.dir / "share/twinstack");
    std::ofstream(p.Bin() / kDevRootsFile) << "# comment\n\n/src/assets\r\ngenerated\n";
    Log log;
    log.SetEcho(false);
    std::vector<std::string> want{"/my/mod", (p.dir / "share/twinstack").string(), "/src/assets",
                                  (p.Bin() / "generated").string()};
    EXPECT_EQ(AssetRoots("/my/mod", p.Bin(), log), want);
    want.erase(want.begin());
    EXPECT_EQ(AssetRoots("", p.Bin(), log), want);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(AssetRoots, ABareProgramSaysWhereItLookedAndKeepsTheCommandLineFolder) {
    Prefix p;  // no share/twinstack, no list of development folders
    Log log;
    log.SetEcho(false);
    EXPECT_TRUE(AssetRoots("", p.Bin(), log).empty());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find((p.dir / "share/twinstack").string()), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("--assets"), std::string::npos);
    EXPECT_EQ(AssetRoots("/given", p.Bin(), log), std::vector<std::string>{"/given"});
    EXPECT_NE(log.Lines().back().find("only /given is read"), std::string::npos) << log.Lines().back();
}

TEST(AssetRoots, TheProgramFolderIsTheRunningExecutables) {
    fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(ExecutableDir(nullptr), exe.parent_path());
}

}  // namespace
}  // namespace ts
