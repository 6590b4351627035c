// The real program, headless, driven by taps: main menu -> Play -> Medium -> form 3 -> game.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/Files.h"

namespace ts {
namespace {


TEST(MenuPath, TapsFromTheMainMenuOpenTheChosenForm) {
    const test::ScratchDir dir("menu");
    const std::string input = dir / "input.txt", dump = dir / "state.json";
    // Screen pixels of a 1280x800 window, origin bottom-left.
    std::ofstream(input) << "60 tap 270 400\n"    // "Play" (Thumb1) once the thumbnails rest
                            "150 tap 640 400\n"   // "Medium" (Thumb2) on the size selection
                            "220 tap 734 504\n";  // form "3", third on the upper panel
    std::string cmd = std::string(TWINSTACK_BINARY) + " --headless --frames 300 --size 1280x800 --input " + input +
                      " --dump-state " + dump + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(dump);
    ASSERT_TRUE(in.good());
    nlohmann::json state = nlohmann::json::parse(in);

    EXPECT_EQ(state["preferences"].value("size", ""), "Medium");
    EXPECT_EQ(state["preferences"].value("form", 0), 3);
    EXPECT_EQ(state["scene"], "GameScene");
    bool formShown = false;
    for (auto& o : state["objects"]) formShown |= o["name"] == "Medium3";
    EXPECT_TRUE(formShown) << "the game screen shows the form Medium3";
}

}  // namespace
}  // namespace ts
