// Where the programs look for their data: the --assets folder, the installed data beside the
// program, then the folders a development build lists beside it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/AssetRoots.h"
#include "platform/Log.h"
#include "support/Files.h"

namespace ts {
namespace {

namespace fs = std::filesystem;

// Stands in for an install prefix: programs go in bin, and a test that wants installed data makes
// share/twinstack beside it.
struct Prefix : test::ScratchDir {
    Prefix() : ScratchDir("roots") { std::filesystem::create_directories(Path() / "bin"); }
    fs::path Bin() const { return Path() / "bin"; }
};

TEST(AssetRoots, InstalledDataComesAfterTheCommandLineAndBeforeTheDevelopmentFolders) {
    Prefix p;
    fs::create_directories(p.Path() / "share/twinstack");
    // A comment and a blank line must yield no folder, the carriage return must not stay in
    // /src/assets, and the relative "generated" must be taken from the program's folder.
    std::ofstream(p.Bin() / kDevRootsFile) << "# comment\n\n/src/assets\r\ngenerated\n";
    Log log;
    log.SetEcho(false);
    std::vector<std::string> want{"/my/mod", (p.Path() / "share/twinstack").string(), "/src/assets",
                                  (p.Bin() / "generated").string()};
    EXPECT_EQ(AssetRoots("/my/mod", p.Bin(), log), want);
    // With no command line folder the others keep their order, and no empty entry takes its place.
    want.erase(want.begin());
    EXPECT_EQ(AssetRoots("", p.Bin(), log), want);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(AssetRoots, ABareProgramSaysWhereItLookedAndKeepsTheCommandLineFolder) {
    Prefix p;  // no share/twinstack, no list of development folders
    Log log;
    log.SetEcho(false);
    EXPECT_TRUE(AssetRoots("", p.Bin(), log).empty());
    // Stops the test when nothing was logged, since the next lines index the first entry.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find((p.Path() / "share/twinstack").string()), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("--assets"), std::string::npos);
    // The log still holds the earlier call's line, so this call's message is looked for at the
    // back.
    EXPECT_EQ(AssetRoots("/given", p.Bin(), log), std::vector<std::string>{"/given"});
    EXPECT_NE(log.Lines().back().find("only /given is read"), std::string::npos) << log.Lines().back();
}

TEST(AssetRoots, TheProgramFolderIsTheRunningExecutables) {
    // On Linux this link names the running binary, so the expected folder doesn't depend on how
    // the test was started.
    fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(ExecutableDir(nullptr), exe.parent_path());
}

}  // namespace
}  // namespace ts
