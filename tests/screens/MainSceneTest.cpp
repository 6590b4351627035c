// The main menu: the theme it makes, its entry, its press rules and Escape.
#include <gtest/gtest.h>

#include "platform/Ui.h"
#include "screens/MainScene.h"
#include "screens/ScreenWorld.h"
#include "screens/Theme.h"
#include "sound/SoundManager.h"

namespace ts {
namespace {

using test::ScreenWorld;

// Where the layout rests a thumbnail: the row sits below the logo, not on the window's middle.
float Home(ScreenWorld& s, const std::string& name) {
    // Looked up afresh on each call, so after a resize the same name gives the rest height of the
    // new layout.
    return s.w->Find(name)->GetComponent<RectTransform>()->LaidOutPosition().y;
}

TEST(MainScene, MakesTheStoredThemeAndFliesTheThumbnailsIn) {
    ScreenWorld s;
    // Stored before the scene opens, since the theme is made from it while the menu loads: 3 leads
    // to background3.
    s.w.prefs.SetInt("theme", 3);
    s.Open("MainScene");
    ASSERT_EQ(s.ThemeObjects(), 1);
    GameObject* theme = s.w->FindWithTag("Theme");
    EXPECT_EQ(theme->FindChild("Background")->GetComponent<Image>()->sprite, "Images/Themes/background3");
    EXPECT_EQ(Theme::GetInstance(), theme);
    EXPECT_TRUE(theme->KeepOnLoad());
    EXPECT_EQ(s.sounds.Take(), std::vector<std::string>{"shuh"});
    const float h = s.H();
    // Heights are in screen heights: the title is parked at 1.8, while each thumbnail starts 1.3
    // above its own place of rest.
    EXPECT_EQ(s.Y("Title"), 1.8f * h);
    for (const char* t : {"Thumb1", "Thumb2", "Thumb3"}) EXPECT_EQ(s.Y(t), Home(s, t) + 1.3f * h) << t;
    // They land one after the other, about 0.55 s, 0.7 s and 0.85 s after the start.
    const double landed[3] = {0.55, 0.7, 0.85};
    // Goes back by one frame, so the landing times count from the start of the frame that has just
    // run.
    const double t0 = s.w->Clock() - s.w->DeltaTime();
    for (int i = 0; i < 3; ++i) {
        std::string name = "Thumb" + std::to_string(i + 1);
        // The comparison is exact: a flight must end on the rest position itself, not merely near
        // it. The waits run one after the other, so a thumbnail landing before its predecessor
        // would be timed too late and fail.
        ASSERT_TRUE(s.w.StepUntil([&] { return s.Y(name) == Home(s, name); }, 120)) << name;
        EXPECT_NEAR(s.w->Clock() - t0, landed[i], 0.05) << name;
    }
    s.w.Step(60);
    EXPECT_EQ(s.Y("Title"), 1.8f * h) << "the title stays out of sight";
    EXPECT_TRUE(s.sounds.Take().empty());
}

TEST(MainScene, OnlyAFixedSizeBackgroundDoublesAboveFourteenHundredPixels) {
    for (bool stretched : {true, false}) {
        // 1400 and 1401 sit on either side of the limit: at exactly 1400 the picture keeps its
        // scale.
        for (int width : {1280, 1400, 1401, 1920}) {
            ScreenWorld s({width, 1080});
            if (!stretched) {
                // A theme whose picture has a size of its own, centred on the screen.
                s.w.WriteAsset("Prefabs/Themes/Theme1", nlohmann::ordered_json::parse(R"({
                    "name": "Theme1", "tag": "Theme",
                    "components": {"Theme": {}, "Canvas": {"order": -100}},
                    "children": [{"name": "Background", "components": {
                        "RectTransform": {"offsetMin": [-700, -400], "offsetMax": [700, 400]},
                        "Image": {"sprite": "Images/Themes/background1"}}}]})"));
            }
            s.Open("MainScene");
            GameObject* bg = s.w->Find("Background");
            const Vec3 scale = bg->LocalScale();
            EXPECT_EQ(scale, !stretched && width > 1400 ? (Vec3{2, 2, 1}) : (Vec3{1, 1, 1})) << width;
            if (stretched) {
                // It covers the screen exactly, not four times its area.
                const Rect r = bg->GetComponent<RectTransform>()->ScreenRect();
                // A doubled scale on the stretched picture would show here as 3840 instead of
                // 1920.
                EXPECT_NEAR(r.Width(), static_cast<float>(width), 0.5f);
                EXPECT_NEAR(r.Height(), 1080.f, 0.5f);
            }
        }
    }
}

TEST(MainScene, APressFliesTheThumbnailsOutAndOpensItsScreen) {
    struct Case {
        const char* name;
        const char* scene;  // nullptr: none
        double seconds;     // until the load
        float delays[3];
    };
    // The delays grow by 0.15 s for each place away from the pressed thumbnail: Play gives 0,
    // 0.15, 0.3 and Tiles the reverse, while Settings sends all three at once. The times to the
    // load equal Thumb3's delay plus 0.35 s: 0.3 + 0.35 = 0.65 for Play, but 0 + 0.35 for Tiles,
    // although Thumb1 has then hardly left.
    for (Case c : {Case{"Play", "ModeScene", 0.65, {0, 0.15f, 0.3f}}, Case{"Themes", "ThemesScene", 0.5, {0.15f, 0, 0.15f}},
                   Case{"Tiles", "TilesScene", 0.35, {0.3f, 0.15f, 0}},
                   Case{"Settings", "SettingsScene", 0.35, {0, 0, 0}}, Case{"Elsewhere", nullptr, 0, {0, 0, 0}}}) {
        ScreenWorld s;
        s.Open("MainScene");
        s.w.Step(70);  // at rest
        // Drops the sound of the entry, so the next Take holds only what the press caused.
        s.sounds.Take();
        auto* menu = s.w->FindComponent<MainScene>();
        // A tap is handled in the step that follows it, so its time starts one frame later than
        // that of the direct call below.
        const double t0 = s.w->Clock() + (c.scene ? s.w->DeltaTime() : 0);
        if (c.scene) {
            s.w.Press(c.name);  // a tap on the button of that name
            s.w.Step();
        } else {
            menu->ButtonsCallback(c.name);  // no button carries it
        }
        EXPECT_EQ(s.sounds.Take(), (std::vector<std::string>{"shuh", "touch"})) << c.name;
        EXPECT_FALSE(menu->canTouch);
        EXPECT_EQ(menu->command, c.name);
        // A second press, on any thumbnail, is ignored and silent.
        s.PressNow("Play");
        EXPECT_TRUE(s.sounds.Take().empty()) << c.name;
        EXPECT_EQ(menu->command, c.name);
        if (c.scene) {
            // Each thumbnail starts rising after its delay.
            s.w.StepUntil([&] { return s.w->Clock() - t0 >= 0.08; });
            for (int i = 0; i < 3; ++i) {
                std::string t = "Thumb" + std::to_string(i + 1);
                // At about 0.08 s a thumbnail without delay has moved, while one waiting 0.15 s or
                // more must still be exactly at rest.
                if (c.delays[i] == 0) {
                    EXPECT_GT(s.Y(t), Home(s, t)) << c.name << " " << t;
                } else {
                    EXPECT_EQ(s.Y(t), Home(s, t)) << c.name << " " << t;
                }
            }
            s.SecondsUntilSceneChange();
            EXPECT_EQ(s.w->SceneName(), c.scene);
            EXPECT_NEAR(s.w->Clock() - t0, c.seconds, 0.06) << c.name;
        } else {
            // A name without a scene still sends the thumbnails away, to 1.5 screen heights above
            // their rest, but nothing loads. The press lock is not released either, so the Play
            // press afterwards does nothing.
            s.w.Step(60);
            EXPECT_EQ(s.w->SceneName(), "MainScene");
            for (const char* t : {"Thumb1", "Thumb2", "Thumb3"}) EXPECT_EQ(s.Y(t), Home(s, t) + 1.5f * s.H()) << t;
            s.PressNow("Play");
            EXPECT_EQ(s.w->SceneName(), "MainScene") << "later presses stay ignored";
        }
    }
}

TEST(MainScene, APressDuringTheEntryStillLeaves) {
    // At 60 frames a second no thumbnail has landed after 1 or 15 frames; after 40, about 0.67 s,
    // Thumb1 has and Thumb3 has not.
    for (int frames : {1, 15, 40}) {
        ScreenWorld s;
        s.Open("MainScene");
        s.w.Step(frames);
        s.w.Press("Play");
        EXPECT_GT(s.SecondsUntilSceneChange(), 0) << frames;
        EXPECT_EQ(s.w->SceneName(), "ModeScene") << frames;
    }
}

TEST(MainScene, EscapeQuitsAlsoWhileThumbnailsFly) {
    for (int frames : {0, 20, 80}) {
        ScreenWorld s;
        s.Open("MainScene");
        s.w.Step(frames);
        // Frames 0 and 20 fall in the entry; at 80 the thumbnails rest, so Play is pressed to set
        // them flying out. That press locks the buttons, and Escape must work regardless.
        if (frames == 80) s.PressNow("Play");
        EXPECT_FALSE(s.w->QuitRequested());
        s.BackNow();
        EXPECT_TRUE(s.w->QuitRequested()) << frames;
    }
}

TEST(MainScene, ComingBackMakesNoSecondTheme) {
    ScreenWorld s;
    s.Open("MainScene");
    GameObject* kept = Theme::GetInstance();
    ASSERT_NE(kept, nullptr);
    // Two round trips through different screens. Each return loads the menu again, which could add
    // a second theme, so the count and the identity of the kept one are checked every time.
    for (const char* via : {"Tiles", "Play"}) {
        s.w.Step(70);
        s.w.Press(via);
        s.SecondsUntilSceneChange();
        s.w.Step(70);
        s.w.Back();
        s.SecondsUntilSceneChange();
        ASSERT_EQ(s.w->SceneName(), "MainScene") << via;
        s.w.Step();
        EXPECT_EQ(s.ThemeObjects(), 1) << via;
        EXPECT_EQ(Theme::GetInstance(), kept) << via;
        int players = 0;
        for (auto& o : s.w->Objects()) players += o->GetComponent<SoundManager>() ? 1 : 0;
        EXPECT_EQ(players, 1) << via << ": the menu's own sound player removed itself";
    }
    int music = 0;
    // Plays that are not one-shot count as music. The total covers the first opening and both
    // returns, so a restart on either would make it more than 1.
    for (auto& p : s.w.audio.plays) music += p.oneShot ? 0 : 1;
    EXPECT_EQ(music, 1) << "the music started once and plays on";
}

TEST(MainScene, APressInTheFirstFrameFindsTheScreenStarted) {
    ScreenWorld s;
    // Loaded directly and not through Open, so that no frame of the menu has run when the press is
    // queued.
    ASSERT_TRUE(s.w->LoadSceneNow("MainScene"));
    s.w.Press("Play");  // delivered in the scene's first frame
    s.w.Step();
    EXPECT_FALSE(s.w.log.Contains("has no element")) << "the press came before the screen looked up its thumbnails";
    const float h = s.H();
    // With the step above this makes 13 frames, about 0.22 s, which is why 13/60 is added to the
    // measured time at the end. The sum must match the 0.65 s that Play takes from rest.
    s.w.Step(12);
    // The thumbnails fly out from above the screen, never down onto it.
    for (const char* t : {"Thumb1", "Thumb2", "Thumb3"}) EXPECT_GE(s.Y(t), Home(s, t) + 1.3f * h - 1) << t;
    EXPECT_GT(s.Y("Thumb1"), Home(s, "Thumb1") + 1.3f * h + 1) << "Thumb1 leaves at once";
    const double seconds = s.SecondsUntilSceneChange();
    EXPECT_EQ(s.w->SceneName(), "ModeScene");
    EXPECT_NEAR(seconds + 13.0 / 60.0, 0.65, 0.05);
}

TEST(MainScene, AResizeKeepsWhatTheScreenPlacedAndMovesInFlightEndOnTheNewLayout) {
    ScreenWorld s;
    s.Open("MainScene");
    s.w.Step(20);  // Thumb1 is on its way down, the others wait above the screen
    s.w.backend.SetScreen({1280, 900});
    s.w.Step();
    EXPECT_EQ(s.Y("Title"), 1.8f * 900) << "the hidden title stays out of sight";
    s.w.Step(60);
    // Home is read after the resize, so a flight that kept its old target would end away from it
    // and fail.
    for (const char* t : {"Thumb1", "Thumb2", "Thumb3"}) EXPECT_NEAR(s.Y(t), Home(s, t), 0.01f) << t;

    // Turned upright in the middle of the exit: everything still leaves and the next screen opens.
    s.w.Press("Tiles");
    // 8 frames are about 0.13 s: on a Tiles press Thumb3 has left, while Thumb2 waits until 0.15 s
    // and Thumb1 until 0.3 s. The new shape thus meets both a running move and moves still to
    // start.
    s.w.Step(8);
    s.w.backend.SetScreen({800, 1280});
    s.w.Step();
    EXPECT_GT(s.Y("Title"), 1280.f) << "the title stays hidden in the new shape";
    EXPECT_GT(s.SecondsUntilSceneChange(), 0);
    EXPECT_EQ(s.w->SceneName(), "TilesScene");
}

}  // namespace
}  // namespace ts
