// The tile-set and theme screens: the stored choice, the tints, the theme replacement and its
// relation to the kept theme object, Back and Escape.
#include <gtest/gtest.h>

#include "platform/Preferences.h"
#include "platform/Ui.h"
#include "screens/ScreenWorld.h"
#include "screens/Theme.h"
#include "screens/ThemesScene.h"
#include "screens/TilesScene.h"

namespace ts {
namespace {

using test::ScreenWorld;

// Opens the tile-set and theme screens on their real assets and checks the stored choice against
// what is marked, through tints, "Chosen" marks and the background shown. A press has to store its
// number, flush the preferences and move the mark within the same frame. Theme objects need more
// care: the first one made becomes the kept instance and survives scene changes, while one made
// beside it is ordinary and goes with its scene. A replaced object is still listed until it is
// removed, so the helpers skip objects that are pending removal. The order of presses and steps
// therefore decides which object is kept.
std::vector<Color> Tints(ScreenWorld& s) {
    std::vector<Color> out;
    for (const char* t : {"Thumb1", "Thumb2", "Thumb3", "Thumb4"}) out.push_back(s.w->Find(t)->GetComponent<Image>()->colour);
    return out;
}

constexpr Color kOn = TilesScene::kChosen, kOff = TilesScene::kNotChosen;

// The chosen card, and only it, shows its frame and tick.
void ExpectMarks(ScreenWorld& s, const std::vector<Color>& tints) {
    for (int i = 0; i < 4; ++i) {
        GameObject* thumb = s.w->Find("Thumb" + std::to_string(i + 1));
        // Compared in both directions: a mark missing from the chosen card fails, and so does one
        // left on another card.
        EXPECT_EQ(thumb->FindChild("Chosen")->ActiveSelf(), tints[static_cast<size_t>(i)] == kOn) << thumb->name;
    }
}

TEST(TilesScene, MarksTheStoredSet) {
    struct Case {
        int stored;  // 0: absent
        std::vector<Color> tints;
    };
    // A number past the sets (or below them) is shown as set 1 in the game, so set 1 is marked.
    for (Case c : {Case{0, {kOn, kOff, kOff, kOff}}, Case{2, {kOff, kOn, kOff, kOff}}, Case{4, {kOff, kOff, kOff, kOn}},
                   Case{5, {kOn, kOff, kOff, kOff}}, Case{-1, {kOn, kOff, kOff, kOff}}}) {
        ScreenWorld s;
        // Nothing is written for 0, so that case runs with the key absent.
        if (c.stored) s.w.prefs.SetInt("tiles", c.stored);
        s.Open("TilesScene");
        EXPECT_EQ(Tints(s), c.tints) << c.stored;
        ExpectMarks(s, c.tints);
        // The thumbnails are still at their start, 1.7 x 800 = 1360, after the first frame, but
        // the marks are already right.
        EXPECT_EQ(s.Y("Thumb1"), 1.7f * s.H());
        s.w.Step(70);
        EXPECT_EQ(s.Y("Thumb3"), 0.5f * s.H());
        EXPECT_EQ(s.Y("Thumb4"), 0.5f * s.H());
        EXPECT_EQ(s.Y("Title"), 0.92f * s.H());
        EXPECT_EQ(s.Y("ButtonBack"), 0.08f * s.H());
    }
}

TEST(TilesScene, APressStoresFlushesAndRetints) {
    ScreenWorld s;
    s.Open("TilesScene");
    s.w.Step(70);
    s.sounds.Take();
    // Pressing the chosen card again must not undo the choice: sound, stored number and marks come
    // out the same.
    for (int round = 0; round < 2; ++round) {  // the second press is on the chosen one
        s.PressNow("Thumb3");
        EXPECT_EQ(s.sounds.Take(), std::vector<std::string>{"touch"});
        EXPECT_EQ(s.w->GetPreferences().GetInt("tiles"), 3);
        EXPECT_FALSE(s.w->GetPreferences().Dirty()) << "flushed at once";
        EXPECT_EQ(Tints(s), (std::vector<Color>{kOff, kOff, kOn, kOff}));
        ExpectMarks(s, {kOff, kOff, kOn, kOff});
    }
    s.PressNow("Thumb4");
    EXPECT_EQ(s.w->GetPreferences().GetInt("tiles"), 4);
    EXPECT_EQ(Tints(s), (std::vector<Color>{kOff, kOff, kOff, kOn}));
    // Half a second is enough to show an exit that a card press had wrongly begun.
    s.w.Step(30);
    EXPECT_EQ(s.Y("Thumb3"), 0.5f * s.H()) << "nothing moves";
    EXPECT_EQ(s.w->SceneName(), "TilesScene");
}

TEST(TilesScene, TheLayerColourSwitchStoresAndShowsItsState) {
    ScreenWorld s;
    s.Open("TilesScene");
    s.w.Step(70);
    auto label = [&] { return s.w->Find("LayerColoursLabel")->GetComponent<Text>()->text; };
    EXPECT_EQ(label(), "Layer colours: off");
    // The setting starts off, so the first press stores 1 and the second 0. The fallback -1 keeps
    // a missing key from passing as off.
    for (int on : {1, 0}) {
        s.PressNow("LayerColours");
        EXPECT_EQ(s.w->GetPreferences().GetInt("layerColours", -1), on);
        EXPECT_FALSE(s.w->GetPreferences().Dirty()) << "flushed at once";
        EXPECT_EQ(label(), on ? "Layer colours: on" : "Layer colours: off");
    }
    EXPECT_EQ(s.w->SceneName(), "TilesScene");
}

TEST(TilesAndThemes, BackAndEscapeFlyOutAndReturnToTheMainMenu) {
    struct Case {
        const char* scene;
        bool escape;
        double seconds;
    };
    for (Case c : {Case{"TilesScene", false, 0.65}, Case{"TilesScene", true, 0.65}, Case{"ThemesScene", false, 0.7},
                   Case{"ThemesScene", true, 0.7}}) {
        ScreenWorld s;
        s.Open(c.scene);
        // The theme cards need about 1.05 s to arrive, so after 1.5 s both screens are at rest and
        // the exit is timed on its own.
        s.w.Step(90);
        s.sounds.Take();
        const double t0 = s.w->Clock() + s.w->DeltaTime();
        if (c.escape) s.BackNow();
        else s.PressNow("Back");
        // The order is the reverse of the size selection's, where "shuh" comes before "touch".
        EXPECT_EQ(s.sounds.Take(), (std::vector<std::string>{"touch", "shuh"})) << c.scene;
        s.SecondsUntilSceneChange();
        EXPECT_EQ(s.w->SceneName(), "MainScene");
        EXPECT_NEAR(s.w->Clock() - t0, c.seconds, 0.05) << c.scene;
        EXPECT_TRUE(s.w.log.Contains("Back"));
    }
}

TEST(TilesAndThemes, BackDuringTheEntryStillReturns) {
    for (const char* scene : {"TilesScene", "ThemesScene"}) {
        // On the themes screen the last card has not begun to move at either moment, as it waits
        // 0.85 s, so Back has to cut the entry short.
        for (int frames : {1, 30}) {
            ScreenWorld s;
            s.Open(scene);
            s.w.Step(frames);
            s.w.Press("Back");
            EXPECT_GT(s.SecondsUntilSceneChange(), 0) << scene << " " << frames;
            EXPECT_EQ(s.w->SceneName(), "MainScene");
        }
    }
}

TEST(ThemesScene, EntryTimingAndPlaces) {
    ScreenWorld s;
    s.Open("ThemesScene");
    const float h = s.H();
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(s.Y("Thumb" + std::to_string(i)), 1.5f * h);
    // Thumb5 waits 0.85 s, then moves for 0.2 s.
    const double t0 = s.w->Clock() - s.w->DeltaTime();
    // Waiting for the exact target works because the card is set on its final place at the end of
    // its move.
    ASSERT_TRUE(s.w.StepUntil([&] { return s.Y("Thumb5") == 0.5f * h; }, 120));
    EXPECT_NEAR(s.w->Clock() - t0, 1.05, 0.05);
    EXPECT_EQ(s.Y("Title"), 0.92f * h);
    EXPECT_EQ(s.Y("ButtonBack"), 0.08f * h);
}

// The theme cards that show the "Chosen" mark, by number.
std::vector<int> MarkedThemes(ScreenWorld& s) {
    std::vector<int> out;
    for (int i = 1; i <= 5; ++i)
        if (s.w->Find("Thumb" + std::to_string(i))->FindChild("Chosen")->ActiveSelf()) out.push_back(i);
    return out;
}

TEST(ThemesScene, TheShownThemeIsMarked) {
    // With nothing stored, or with 9, which is past the five themes, theme 1 is marked, since that
    // is the one shown.
    for (auto [stored, marked] : {std::pair{0, 1}, std::pair{4, 4}, std::pair{9, 1}}) {
        ScreenWorld s;
        if (stored) s.w.prefs.SetInt("theme", stored);
        s.Open("ThemesScene");
        EXPECT_EQ(MarkedThemes(s), std::vector<int>{marked}) << stored;
    }
}

std::string ShownTheme(ScreenWorld& s) {
    GameObject* shown = nullptr;
    // In the frame of a replacement the old theme is still in the list, so it has to be passed
    // over to find the new one.
    for (auto& o : s.w->Objects())
        if (o->tag == "Theme" && !o->PendingRemoval()) shown = o.get();
    return shown ? shown->FindChild("Background")->GetComponent<Image>()->sprite : "";
}

TEST(ThemesScene, APressReplacesTheThemeAtOnce) {
    for (int width : {1280, 1600}) {
        ScreenWorld s({width, 800});
        // Starting from the main menu brings its kept theme along, so the first press has an
        // earlier object to replace.
        s.Open("MainScene");
        s.w.Step(70);
        s.w.Press("Themes");
        s.SecondsUntilSceneChange();
        s.w.Step(70);
        s.sounds.Take();
        // The repeated 2 presses the theme already shown, which must still leave exactly one live
        // theme object.
        for (int pick : {4, 2, 2}) {
            s.PressNow("Thumb" + std::to_string(pick));
            EXPECT_EQ(s.sounds.Take(), std::vector<std::string>{"touch"});
            EXPECT_EQ(s.w->GetPreferences().GetInt("theme"), pick);
            EXPECT_FALSE(s.w->GetPreferences().Dirty());
            EXPECT_EQ(s.ThemeObjects(), 1) << "the old theme object goes";
            EXPECT_EQ(ShownTheme(s), "Images/Themes/background" + std::to_string(pick));
            EXPECT_EQ(MarkedThemes(s), std::vector<int>{pick});
            // Starts at zero, so the comparison fails if no live theme object is found.
            Vec3 scale{};
            for (auto& o : s.w->Objects())
                if (o->tag == "Theme" && !o->PendingRemoval()) scale = o->FindChild("Background")->LocalScale();
            EXPECT_EQ(scale, (Vec3{1, 1, 1})) << width << ": the shipped backgrounds stretch over the screen";
            // Gives the replaced object a frame in which to go before the next press.
            s.w.Step();
        }
        EXPECT_EQ(s.w->FindComponent<ThemesScene>()->command, "") << "a thumbnail press sets no command";
    }
}

TEST(ThemesScene, TheReplacementIsKeptOnlyOnceTheOldInstanceHasGone) {
    ScreenWorld s;
    s.Open("MainScene");
    GameObject* first = Theme::GetInstance();
    ASSERT_NE(first, nullptr);
    s.w.Step(70);
    s.w.Press("Themes");
    // The result is not needed here; the call serves to run frames until the themes screen has
    // been loaded.
    s.SecondsUntilSceneChange();
    s.w.Step(70);
    // The first replacement finds the kept theme still there: an ordinary object.
    s.PressNow("Thumb2");
    GameObject* second = nullptr;
    for (auto& o : s.w->Objects())
        if (o->tag == "Theme" && !o->PendingRemoval()) second = o.get();
    ASSERT_NE(second, nullptr);
    // At the moment of the press the old kept object still holds the instance, so the new one
    // cannot take its place and will go with this scene.
    EXPECT_FALSE(second->KeepOnLoad());
    s.w.Step();
    EXPECT_EQ(Theme::GetInstance(), nullptr) << "the kept object has gone";
    // Back to the main menu: the replacement goes with its scene, the menu makes a kept one.
    s.PressNow("Back");
    s.SecondsUntilSceneChange();
    s.w.Step();
    EXPECT_EQ(s.ThemeObjects(), 1);
    ASSERT_NE(Theme::GetInstance(), nullptr);
    // The menu's new object shows theme 2 because the press stored that number, not because the
    // replacement lived on.
    EXPECT_EQ(ShownTheme(s), "Images/Themes/background2");

    // A second visit: the first replacement again stays ordinary, the next one becomes kept.
    s.w.Step(70);
    s.w.Press("Themes");
    s.SecondsUntilSceneChange();
    s.w.Step(70);
    s.PressNow("Thumb5");
    // This frame lets the kept object go and clears the instance. Without it the next press would
    // find the instance taken and make another ordinary object.
    s.w.Step();
    s.PressNow("Thumb3");
    GameObject* kept = Theme::GetInstance();
    ASSERT_NE(kept, nullptr);
    // With no instance left, the object made by the second press becomes the kept one.
    EXPECT_TRUE(kept->KeepOnLoad());
    s.PressNow("Back");
    s.SecondsUntilSceneChange();
    s.w.Step();
    // The same pointer shows that the object itself was carried over, not an equal one made from
    // the stored number.
    EXPECT_EQ(Theme::GetInstance(), kept) << "the main menu finds it and makes none";
    EXPECT_EQ(s.ThemeObjects(), 1);
    EXPECT_EQ(ShownTheme(s), "Images/Themes/background3");
}

TEST(Theme, ALaterThemeObjectStaysOrdinary) {
    ScreenWorld s;
    // An empty scene makes no theme of its own, so the two objects below are the only ones that
    // count.
    s.w.WriteAsset("scenes/Empty", {{"objects", nlohmann::ordered_json::array()}});
    s.Open("Empty");
    GameObject* a = Theme::Create(s.w.E(), 1);
    GameObject* b = Theme::Create(s.w.E(), 4);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Theme::GetInstance(), a);
    EXPECT_TRUE(a->KeepOnLoad());
    EXPECT_FALSE(b->KeepOnLoad());
    // Loading the same scene again is enough to separate the two: the ordinary object goes with
    // the old scene and the kept one stays.
    s.w->LoadScene("Empty");
    s.w.Step();
    EXPECT_EQ(s.ThemeObjects(), 1);
    EXPECT_EQ(s.w->FindWithTag("Theme"), a);
    // A theme that cannot be made falls back to theme 1, with a log line.
    GameObject* c = Theme::Create(s.w.E(), 9);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->FindChild("Background")->GetComponent<Image>()->sprite, "Images/Themes/background1");
    EXPECT_TRUE(s.w.log.Contains("Theme 9"));
}

TEST(TilesAndThemes, ASecondBackWhileLeavingChangesNothing) {
    struct Case {
        const char* scene;
        double seconds;
    };
    for (Case c : {Case{"TilesScene", 0.65}, Case{"ThemesScene", 0.7}}) {
        ScreenWorld s;
        s.Open(c.scene);
        s.w.Step(90);
        const double t0 = s.w->Clock() + s.w->DeltaTime();
        s.PressNow("Back");
        // Takes away the sounds of the first exit, so that the later silence is about the repeated
        // presses.
        s.sounds.Take();
        // About 0.17 s into the exit the screen is still flying out, so both repeats arrive before
        // the scene changes.
        s.w.Step(10);
        s.BackNow();
        s.PressNow("Back");
        EXPECT_TRUE(s.sounds.Take().empty()) << c.scene;
        s.SecondsUntilSceneChange();
        EXPECT_EQ(s.w->SceneName(), "MainScene");
        // Timed from the first press. An exit begun again by a repeat would end more than 0.15 s
        // late, well outside the tolerance.
        EXPECT_NEAR(s.w->Clock() - t0, c.seconds, 0.05) << c.scene << ": the first exit decides";
    }
}

TEST(MenuScreens, EachMakesTheThemeWhenOpenedFirst) {
    for (const char* scene : {"ModeScene", "SmallScene", "MediumScene", "LargeScene", "TilesScene", "ThemesScene"}) {
        ScreenWorld s({1920, 1080});
        // A stored 2 differs from the default theme 1, so the check on the sprite shows that each
        // screen reads the choice.
        s.w.prefs.SetInt("theme", 2);
        s.Open(scene);
        // Has to stop the test on failure, because the next line uses the found object without a
        // null check.
        ASSERT_EQ(s.ThemeObjects(), 1) << scene;
        GameObject* bg = s.w->FindWithTag("Theme")->FindChild("Background");
        EXPECT_EQ(bg->GetComponent<Image>()->sprite, "Images/Themes/background2") << scene;
        EXPECT_EQ(bg->LocalScale(), (Vec3{1, 1, 1})) << scene;
    }
}

}  // namespace
}  // namespace ts
