// The size selection: entry positions, the press table, the lock after the first press, Escape.
#include <gtest/gtest.h>

#include "screens/ModeScene.h"
#include "screens/ScreenWorld.h"

namespace ts {
namespace {

using test::ScreenWorld;

// Checks the size selection on its real scene asset: the pieces fly in, one press or Escape fixes
// the command, the pieces fly out and the next scene loads. Places are shares of the screen
// height, compared exactly, so a piece has to land on its target and not merely near it. Sounds
// are taken from the log before an action, so that what is read afterwards belongs to that action.
TEST(ModeScene, EverythingFliesToItsPlace) {
    ScreenWorld s;
    s.Open("ModeScene");
    const float h = s.H();
    EXPECT_EQ(s.sounds.Take(), std::vector<std::string>{"shuh"});
    EXPECT_EQ(s.Y("Title"), 1.5f * h);
    EXPECT_EQ(s.Y("ButtonBack"), -0.5f * h);
    EXPECT_EQ(s.Y("Thumb1"), 1.8f * h);
    const float x = s.X("Thumb1");
    s.w.Step(70);
    EXPECT_EQ(s.Y("Title"), 0.92f * h);
    EXPECT_EQ(s.Y("ButtonBack"), 0.08f * h);
    for (const char* t : {"Thumb1", "Thumb2", "Thumb3"}) EXPECT_EQ(s.Y(t), 0.5f * h) << t;
    EXPECT_EQ(s.X("Thumb1"), x) << "x stays as laid out";
    EXPECT_LT(s.X("Thumb1"), s.X("Thumb2"));
    EXPECT_LT(s.X("Thumb2"), s.X("Thumb3"));
}

TEST(ModeScene, EachPressLeavesForItsSceneAfterTheTitle) {
    struct Case {
        const char* name;
        const char* scene;
    };
    for (Case c : {Case{"Small", "SmallScene"}, Case{"Medium", "MediumScene"}, Case{"Large", "LargeScene"},
                   Case{"Back", "MainScene"}}) {
        ScreenWorld s;
        s.Open("ModeScene");
        s.w.Step(70);
        s.sounds.Take();
        s.w.Press(c.name);
        // The press is delivered in the next frame, so the exit is timed from that frame's clock.
        const double t0 = s.w->Clock() + s.w->DeltaTime();
        s.w.Step();
        EXPECT_EQ(s.sounds.Take(), (std::vector<std::string>{"shuh", "touch"})) << c.name;
        // A second press and Escape are ignored and silent.
        s.PressNow("Large");
        s.BackNow();
        EXPECT_TRUE(s.sounds.Take().empty()) << c.name;
        // Large and Escape have both been tried by now, yet the command is still the first press.
        EXPECT_EQ(s.w->FindComponent<ModeScene>()->command, c.name);
        if (std::string(c.name) == "Back") {
            // All three thumbnails wait 0.1 s while the title rises at once.
            EXPECT_EQ(s.Y("Thumb2"), 0.5f * s.H());
            EXPECT_GT(s.Y("Title"), 0.92f * s.H());
            EXPECT_LT(s.Y("ButtonBack"), 0.08f * s.H());
        }
        s.SecondsUntilSceneChange();
        EXPECT_EQ(s.w->SceneName(), c.scene);
        EXPECT_NEAR(s.w->Clock() - t0, 0.35, 0.05) << c.name;
        EXPECT_TRUE(s.w.log.Contains(c.name));
    }
}

TEST(ModeScene, EscapeIsBackWithItsSounds) {
    ScreenWorld s;
    s.Open("ModeScene");
    s.w.Step(70);
    s.sounds.Take();
    s.BackNow();
    EXPECT_EQ(s.sounds.Take(), (std::vector<std::string>{"shuh", "touch"}));
    s.SecondsUntilSceneChange();
    EXPECT_EQ(s.w->SceneName(), "MainScene");
}

TEST(ModeScene, AnUnknownNameEmptiesTheScreenForGood) {
    ScreenWorld s;
    s.Open("ModeScene");
    s.w.Step(70);
    // The name goes straight to the callback. It starts the exit like a press, but matches no
    // scene, so the pieces stay outside.
    s.w->FindComponent<ModeScene>()->ButtonsCallback("Huge");
    s.w.Step(60);
    EXPECT_EQ(s.w->SceneName(), "ModeScene");
    for (const char* t : {"Thumb1", "Thumb2", "Thumb3", "Title"}) EXPECT_EQ(s.Y(t), 2.f * s.H()) << t;
    EXPECT_EQ(s.Y("ButtonBack"), -0.5f * s.H());
    s.sounds.Take();
    s.BackNow();
    // Forty frames are about 0.67 s, longer than the 0.35 s exit, so a scene change set off by
    // Escape would have shown by now.
    s.w.Step(40);
    EXPECT_EQ(s.w->SceneName(), "ModeScene");
    EXPECT_TRUE(s.sounds.Take().empty());
}

TEST(ModeScene, APressDuringTheEntryStillLeaves) {
    // The screen is caught after its first frame, at a third of a second and at 0.75 s, with no
    // wait for the entry to finish.
    for (int frames : {1, 20, 45}) {
        ScreenWorld s;
        s.Open("ModeScene");
        s.w.Step(frames);
        s.w.Press("Medium");
        // The helper returns -1 when no change comes within 300 frames, which fails this check.
        EXPECT_GT(s.SecondsUntilSceneChange(), 0) << frames;
        EXPECT_EQ(s.w->SceneName(), "MediumScene") << frames;
    }
}

}  // namespace
}  // namespace ts
