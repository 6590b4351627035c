// The finish and rate dialog panel (Menu) and the screen fade (Fade).
#include <gtest/gtest.h>

#include "platform/Ui.h"
#include "screens/Menu.h"
#include "support/TestWorld.h"

namespace ts::test {
namespace {

using json = nlohmann::ordered_json;

// Runs the dialog panel and the screen fade frame by frame in a headless world built from small
// JSON scenes. The builders make centred 200 by 100 widgets and a canvas whose buttons send their
// commands to the Menu component. A test shows the panel, steps until moveDown clears, answers by
// button or direct call, and steps on until moveUp clears or the scene changes. Positions are
// shares of the screen height: waiting at 1.8, resting at 0.5, gone at 1.5. The answer's command
// runs when the panel has gone, so stored values, the opened page and the scene name are read
// after that.
json Widget(const std::string& name, json components, json children = json::array()) {
    components["RectTransform"] = {{"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}},
                                   {"offsetMin", {-100, -50}}, {"offsetMax", {100, 50}}};
    return {{"name", name}, {"components", components}, {"children", children}};
}

json DialogScene(bool withFade = true) {
    json dialog = Widget("Menu", {{"Menu", json::object()}},
                         {Widget("FinishText", {{"Text", json::object()}}),
                          Widget("BestTimeText", {{"Text", json::object()}}),
                          Widget("Next", {{"Button", {{"target", "Menu"}, {"command", "Next"}}}}),
                          Widget("Restart", {{"Button", {{"target", "Menu"}, {"command", "Restart"}}}}),
                          Widget("Yes", {{"Button", {{"target", "Menu"}, {"command", "Yes"}}}}),
                          Widget("No", {{"Button", {{"target", "Menu"}, {"command", "No"}}}})});
    json children = json::array();
    if (withFade) children.push_back(Widget("Fade", {{"Image", {{"sprite", "Images/UI/plain"}, {"enabled", false}}}}));
    children.push_back(dialog);
    return {{"objects", {{{"name", "Dialogs"}, {"components", {{"Canvas", json::object()}}}, {"children", children}}}}};
}

// The 1920 high screen gives the numbers used below: 1.8 x 1920 = 3456 waiting, 960 resting and
// 2880 gone. Empty MediumScene and GameScene assets give Next and Restart somewhere to arrive.
class MenuDialog : public ::testing::Test {
protected:
    explicit MenuDialog(ScreenSize size = {1080, 1920}) : w(size) {
        json empty = {{"objects", json::array()}};
        w.WriteAsset("scenes/MediumScene", empty);
        w.WriteAsset("scenes/GameScene", empty);  // a stand-in for the game screen
        EXPECT_TRUE(w.Scene("Dialog", DialogScene()));
    }
    Menu* M() { return w->Find("Menu")->GetComponent<Menu>(); }
    float Y() { return w->Find("Menu")->Position().y; }
    Image* FadeImage() { return w->Find("Fade")->GetComponent<Image>(); }
    TestWorld w;
};

TEST_F(MenuDialog, WaitsAboveSlidesToTheMiddleAndLeavesUpwards) {
    w.Step();
    EXPECT_FLOAT_EQ(Y(), 1.8f * 1920);
    EXPECT_FLOAT_EQ(w->Find("Menu")->Position().x, 540.f) << "x is never changed";
    EXPECT_FALSE(FadeImage()->Enabled()) << "the dimmer starts switched off, as the scene says";
    w.prefs.SetFloat("timeMedium3", 75.4f);
    w.prefs.SetFloat("bestTimeMedium3", 70.f);
    M()->ShowFinish("Medium3");
    EXPECT_EQ(w->Find("FinishText")->GetComponent<Text>()->text, "Game Finished\nTime - 01:15");
    EXPECT_EQ(w->Find("BestTimeText")->GetComponent<Text>()->text, "Best Time - 01:10");
    EXPECT_TRUE(FadeImage()->Enabled());
    EXPECT_FLOAT_EQ(FadeImage()->colour.a, 0.4f);
    int frames = 0;
    // The frame limit ends the loop if the panel never arrives. The path is 3456 - 960 = 2496
    // units, which at 2000 a second takes about 1.25 s, or 75 frames.
    while (M()->moveDown && frames < 200) {
        w.Step();
        ++frames;
        EXPECT_GE(Y(), 959.9f);
    }
    EXPECT_FLOAT_EQ(Y(), 960.f);
    EXPECT_NEAR(frames / 60.f, 1.25f, 0.02f);

    w.prefs.SetString("size", "Medium");
    w.Press("Next");
    w.Step();
    EXPECT_TRUE(M()->moveUp);
    // Starting one unit below the present height lets the first comparison pass even if the panel
    // has not moved since.
    float last = Y() - 1;
    // The panel climbs every frame until it has left; then the form list of the size opens.
    ASSERT_TRUE(w.StepUntil([&] {
        // The scene name is tested first because MediumScene holds no Menu object, and Y() would
        // then look through a null pointer.
        if (w->SceneName() == "MediumScene") return true;
        EXPECT_GT(Y(), last);
        last = Y();
        return false;
    }, 100));
    // One frame's climb is 2000 / 60, about 33.3 units, so the last height seen must lie within
    // one frame of the 2880 where the panel is gone.
    EXPECT_GT(last + 2000.f / 60.f, 2880.f);
    // Getting the fallback 7 back shows that no form number is stored.
    EXPECT_EQ(w.prefs.GetInt("form", 7), 7) << "the form is picked again on the list";
}

TEST_F(MenuDialog, RateAnswersAreStoredAndOnlyYesOpensTheStorePage) {
    // No has to come first: the opener's list is still empty then, and the one entry after Yes can
    // come from Yes alone.
    for (const char* answer : {"No", "Yes"}) {
        M()->ShowRate();
        EXPECT_TRUE(FadeImage()->Enabled());
        ASSERT_TRUE(w.StepUntil([&] { return !M()->moveDown; }, 200));
        w.prefs.SetInt("unrelated", 1);  // pending: the answer flushes the store
        w.Press(answer);
        w.Step();
        EXPECT_TRUE(M()->moveUp);
        ASSERT_TRUE(w.StepUntil([&] { return !M()->moveUp; }, 200));
        EXPECT_FLOAT_EQ(Y(), 2880.f);
        EXPECT_EQ(M()->cmd, std::string(answer) == "No" ? "no" : "yes");
        EXPECT_FALSE(w.prefs.Dirty()) << answer;
        EXPECT_EQ(w->SceneName(), "Dialog") << "the screen stays as it was";
        EXPECT_FALSE(FadeImage()->Enabled());
        if (std::string(answer) == "No") {
            // The fallback 5 is neither expected answer, so a missing key fails here as well.
            EXPECT_EQ(w.prefs.GetInt("rateRuns", 5), 0);
            EXPECT_TRUE(w.opener.opened.empty());
        } else {
            EXPECT_EQ(w.prefs.GetInt("rateRuns", 5), -1);
            ASSERT_EQ(w.opener.opened.size(), 1u);
            EXPECT_EQ(w.opener.opened[0], M()->STORE_RATE_URL);
        }
    }
}

TEST_F(MenuDialog, LeavingStopsAtOneAndAHalfHeightsAndRunsItsCommandInThatFrame) {
    M()->ShowRate();
    ASSERT_TRUE(w.StepUntil([&] { return !M()->moveDown; }, 200));
    w.Press("No");
    w.Step();
    int frames = 0;
    while (M()->moveUp && frames < 200) {
        // Checked before each step, while moveUp is still set, so a command that ran early is
        // caught in the frame after it.
        ASSERT_FALSE(w.prefs.HasKey("rateRuns")) << "not before the panel has left";
        w.Step();
        ++frames;
        EXPECT_LE(Y(), 2880.f) << "no overshoot";
        if (Y() >= 2880.f) {
            EXPECT_FALSE(M()->moveUp) << "it stops in the frame it gets there";
        }
    }
    EXPECT_FLOAT_EQ(Y(), 2880.f);
    EXPECT_EQ(w.prefs.GetInt("rateRuns", 5), 0) << "the command ran in the frame the panel arrived";
}

TEST_F(MenuDialog, APressDuringTheSlideInTurnsThePanelRoundAndItNeverStopsHalfWay) {
    M()->ShowFinish("Small1");
    // Twenty frames cover roughly 667 of the 2496 units, which leaves the panel well above its
    // resting place when Restart arrives.
    w.Step(20);
    const float midway = Y();
    ASSERT_GT(midway, 960.f);
    w.Press("Restart");
    w.Step();
    float last = Y() - 1;
    ASSERT_TRUE(w.StepUntil([&] {
        if (w->SceneName() == "GameScene") return true;
        EXPECT_GT(Y(), last) << "straight back up, never resting half-way";
        last = Y();
        return false;
    }, 200));
}

TEST_F(MenuDialog, ShownAgainWhileLeavingItComesBackDown) {
    M()->ShowFinish("Small1");
    ASSERT_TRUE(w.StepUntil([&] { return !M()->moveDown; }, 200));
    M()->No();
    w.Step(5);
    M()->ShowFinish("Small1");
    // Both flags have to clear, since the panel was leaving when it was shown again. The height
    // below then tells whether it came to rest at 960 or went on to 2880.
    ASSERT_TRUE(w.StepUntil([&] { return !M()->moveDown && !M()->moveUp; }, 200));
    EXPECT_FLOAT_EQ(Y(), 960.f);
    EXPECT_FALSE(w.prefs.HasKey("rateRuns")) << "the interrupted command never ran";
}

TEST_F(MenuDialog, TheFirstAnswerHoldsWhileThePanelLeaves) {
    // A hurried player presses No and then Yes (or Restart and then Next) before the panel is gone.
    M()->ShowRate();
    ASSERT_TRUE(w.StepUntil([&] { return !M()->moveDown; }, 200));
    M()->No();
    // Three frames lift the panel about 100 of the 1920 units it has to climb, so the second
    // answer comes while it is still leaving.
    w.Step(3);
    M()->Yes();
    ASSERT_TRUE(w.StepUntil([&] { return !M()->moveUp; }, 200));
    EXPECT_EQ(w.prefs.GetInt("rateRuns", 5), 0);
    EXPECT_TRUE(w.opener.opened.empty()) << "the store page is not opened";

    // With this size stored, Next would open MediumScene, so the scene reached tells which of the
    // two answers was carried out.
    w.prefs.SetString("size", "Medium");
    M()->ShowFinish("Medium3");
    ASSERT_TRUE(w.StepUntil([&] { return !M()->moveDown; }, 200));
    M()->Restart();
    w.Step(3);
    M()->Next();
    ASSERT_TRUE(w.StepUntil([&] { return w->SceneName() != "Dialog"; }, 200));
    EXPECT_EQ(w->SceneName(), "GameScene");
}

TEST(MenuWithoutDimmer, ShowsAllTheSameAndTheWindowResizeKeepsItsPlace) {
    TestWorld w({800, 600});
    ASSERT_TRUE(w.Scene("Dialog", DialogScene(false)));
    Menu* m = w->Find("Menu")->GetComponent<Menu>();
    m->ShowRate();
    ASSERT_TRUE(w.StepUntil([&] { return !m->moveDown; }, 200));
    EXPECT_FLOAT_EQ(w->Find("Menu")->Position().y, 300.f);
    // The panel is at rest when the height changes, so it must follow the new middle, 900 / 2 =
    // 450, without being shown again.
    w.backend.SetScreen({800, 900});
    w.Step();
    EXPECT_FLOAT_EQ(w->Find("Menu")->Position().y, 450.f);
}

TEST(ScreenFade, StartsOpaqueFadesForTwoSecondsAndRemovesItself) {
    TestWorld w;
    ASSERT_TRUE(w.Scene("Faded", {{"objects",
                                   {{{"name", "Overlay"},
                                     {"components", {{"Canvas", json::object()}}},
                                     {"children", {Widget("Curtain", {{"Image", {{"sprite", "Images/UI/plain"},
                                                                                {"colour", {0, 0, 0, 0.3}}}},
                                                                      {"Fade", json::object()}})}}}}}}));
    // The scene gives the image an alpha of 0.3, so a value of 1 can only have been set by the
    // fade.
    EXPECT_FLOAT_EQ(w->Find("Curtain")->GetComponent<Image>()->colour.a, 1.f);
    w.Step(60);
    EXPECT_NEAR(w->Find("Curtain")->GetComponent<Image>()->colour.a, 0.5f, 1e-3f);
    // This makes 119 frames, one short of two seconds, and the curtain must still exist. Two more
    // make 121, by which time it must be gone.
    w.Step(59);
    EXPECT_NE(w->Find("Curtain"), nullptr);
    w.Step(2);
    EXPECT_EQ(w->Find("Curtain"), nullptr);
}

}  // namespace
}  // namespace ts::test
