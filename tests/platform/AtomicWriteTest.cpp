// The atomic file writer that the editor's forms, the unfinished game and the preferences share:
// the target is replaced whole or not at all, two writers at once never mix, and nothing is left
// beside the target, whatever happens.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/UserData.h"
#include "support/Files.h"

namespace ts {
namespace {

namespace fs = std::filesystem;

TEST(AtomicWrite, ReplacesTheTargetWholeMakesFoldersAndIsNotStoppedByAStaleTemporary) {
    test::ScratchDir d("write");
    const fs::path file = d.Path() / "Prefabs/Forms/Small/Small9.json";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(file.string(), "first", error)) << error;
    EXPECT_EQ(test::ReadFile(file), "first");
    // What a run killed mid-write may have left: a temporary of the old fixed name (here a folder,
    // which no file can replace) and one of ours.
    fs::create_directory(file.string() + ".tmp");
    std::ofstream(file.string() + ".tmp-Zq81xT") << "half a fi";
    ASSERT_TRUE(WriteFileAtomically(file.string(), "second, longer", error)) << error;
    EXPECT_EQ(test::ReadFile(file), "second, longer");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // Nothing of this write is left; what others left is not this writer's to remove.
    fs::remove(file.string() + ".tmp");
    fs::remove(file.string() + ".tmp-Zq81xT");
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(AtomicWrite, TwoWritersAtOnceNeverMixAndAReaderAlwaysSeesOneWholeFile) {
    test::ScratchDir d("write");
    const fs::path file = d.Path() / "preferences.json";
    const std::string a(256 * 1024, 'a'), b(192 * 1024, 'b');
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(file.string(), a, error));
    std::atomic<int> failures{0};
    auto writer = [&](const std::string& text) {
        for (int i = 0; i < 60; ++i) {
            std::string why;
            if (!WriteFileAtomically(file.string(), text, why)) ++failures;
        }
    };
    std::atomic<bool> done{false};
    int reads = 0, torn = 0;
    std::thread one(writer, a), two(writer, b);
    std::thread reader([&] {
        while (!done) {
            const std::string got = test::ReadFile(file);
            ++reads;
            torn += got != a && got != b;
        }
    });
    one.join();
    two.join();
    done = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(d.Names(), std::vector<std::string>{"preferences.json"});
}

TEST(AtomicWrite, AWriteThatFailsHalfwayLeavesTheOldFileAndNoTemporary) {
    test::ScratchDir d("write");
    const fs::path file = d.Path() / "Small1.json";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(file.string(), "the old form", error));
    // A disk that fills up part of the way through; the limit stops root too.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool wrote = WriteFileAtomically(file.string(), std::string(64 * 1024, 'x'), error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(wrote);
    EXPECT_NE(error.find("cannot write " + file.string()), std::string::npos) << error;
    EXPECT_EQ(test::ReadFile(file), "the old form");
    EXPECT_EQ(d.Names(), std::vector<std::string>{"Small1.json"});
}

}  // namespace
}  // namespace ts
