/*
 * Checks the command line parser by feeding it whole lines split into words. No exit code means
 * the run may go on; 2 means a word or value was refused. One test goes through accepted and
 * refused lines by that result alone, the other reads the parsed fields back.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace ts {
namespace {

// Splits at white space, so a value can't contain a space. The pointers are taken only once every
// word is stored, because a growing vector would move the strings and leave earlier pointers
// dangling.
std::optional<int> ParseWords(const std::string& line, Options& o) {
    std::vector<std::string> words{"twinstack"};
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), o);
}

// A value is read whole: a typo after a number or a size stops the run instead of being dropped.
TEST(Options, EachOptionTakesOnlyTheValuesItNames) {
    struct Case {
        const char* line;
        std::optional<int> code;
    };
    // Cases sit on both sides of a rule: 2026-02-28 passes but 2026-02-30 is no real day, and -5
    // is fine for clock ticks but -1 is not for frames.
    for (Case c : {Case{"", std::nullopt}, Case{"--headless --frames 0", std::nullopt},
                   Case{"--frames 60x", 2}, Case{"--frames 1e3", 2}, Case{"--frames -1", 2},
                   Case{"--frames 99999999999999999999", 2}, Case{"--frames", 2},
                   Case{"--dt 0.5", std::nullopt}, Case{"--dt 0.5s", 2}, Case{"--dt 0", 2}, Case{"--dt 2", 2},
                   Case{"--dt nan", 2}, Case{"--size 640X480", std::nullopt}, Case{"--size 640x480junk", 2},
                   Case{"--size 640x", 2}, Case{"--size 15x480", 2}, Case{"--size 640x16385", 2},
                   Case{"--clock-ticks -5", std::nullopt}, Case{"--clock-ticks 5x", 2},
                   Case{"--deal Medium2-48213", std::nullopt}, Case{"--deal Medium2", 2},
                   Case{"--today 2026-02-28", std::nullopt}, Case{"--today 2026-02-30", 2}, Case{"--today", 2},
                   Case{"--editor --headless", std::nullopt}, Case{"--bogus", 2}, Case{"-x", 2}}) {
        // Fresh for each line, so no case sees values left by the one before.
        Options o;
        EXPECT_EQ(ParseWords(c.line, o), c.code) << c.line;
    }
}

TEST(Options, ValuesLandInTheirFields) {
    Options o;
    ASSERT_EQ(ParseWords("--headless --frames 120 --dt 0.25 --size 800x600 --clock-ticks 42 --editor Small3 "
                         "--scene MainScene --data d --today 2026-12-25",
                         o),
              std::nullopt);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    // 0.25 is exact in binary, so plain equality holds.
    EXPECT_EQ(o.dt, 0.25);
    EXPECT_EQ(o.size.width, 800);
    EXPECT_EQ(o.size.height, 600);
    EXPECT_TRUE(o.sizeGiven);
    EXPECT_EQ(o.clockTicks, 42);
    EXPECT_TRUE(o.editor);
    EXPECT_EQ(o.editForm, "Small3");
    EXPECT_EQ(o.scene, "MainScene");
    EXPECT_EQ(o.data, "d");
    ASSERT_TRUE(o.today);
    EXPECT_EQ(o.today->day, 25);
    // An editor without a form leaves the next option to be read as one.
    Options bare;
    ASSERT_EQ(ParseWords("--editor --frames 3", bare), std::nullopt);
    EXPECT_TRUE(bare.editForm.empty());
    EXPECT_EQ(bare.frames, 3);
}

}  // namespace
}  // namespace ts
