// The Settings screen: reached from the main menu and over a game, switched by taps and keys,
// the volumes heard and applied while dragged, and the game taking the new settings on return.
#include <gtest/gtest.h>

#include "platform/AudioSource.h"
#include "platform/Ui.h"
#include "play/GameScene.h"
#include "play/PlayerSettings.h"
#include "play/PrefKeys.h"
#include "screens/ScreenWorld.h"
#include "support/Language.h"
#include "screens/SettingsPanel.h"
#include "sound/SoundManager.h"

namespace ts::test {
namespace {

SettingsPanel* PanelOf(ScreenWorld& s) { return s.w->FindComponent<SettingsPanel>(); }

std::string LabelShown(ScreenWorld& s, int row) {
    GameObject* o = s.w->Find("SettingsLabel" + std::to_string(row));
    return o ? o->GetComponent<Text>()->text : std::string("(not shown)");
}

std::string ValueShown(ScreenWorld& s, int row) {
    GameObject* o = s.w->Find("SettingsValue" + std::to_string(row));
    return o ? o->GetComponent<Text>()->text : std::string("(not shown)");
}

void Key(ScreenWorld& s, const char* name) {
    InputEvent e{InputEvent::Type::Key};
    e.name = name;
    s.w.backend.Schedule(s.w.backend.Frame() + 1, e);
    s.w.Step();
}

TEST(SettingsPanel, FromTheMainMenuTapsAndKeysSwitchAndStoreAndBackReturns) {
    test::SpokenLanguage english("en");  // and English again when the test ends
    ScreenWorld s;
    s.Open("MainScene");
    s.w.Step(70);
    s.PressNow("Settings");
    ASSERT_GT(s.SecondsUntilSceneChange(), 0);
    EXPECT_EQ(s.w->SceneName(), "SettingsScene");
    s.w.Step();
    SettingsPanel* panel = PanelOf(s);
    ASSERT_NE(panel, nullptr);

    // A tap on a switch's row turns it over and keeps it.
    const int relaxed = panel->RowOf(prefkeys::kRelaxedPlay);
    ASSERT_GE(relaxed, 0);
    panel->ShowPage(0);
    while (!s.w->Find("SettingsSwitch" + std::to_string(relaxed))) panel->ShowPage(panel->Page() + 1);
    s.w.Step();
    EXPECT_EQ(ValueShown(s, relaxed), "Off");
    s.PressNow("SettingsSwitch" + std::to_string(relaxed));
    EXPECT_EQ(s.w.prefs.GetInt(prefkeys::kRelaxedPlay, -1), 1);
    EXPECT_EQ(ValueShown(s, relaxed), "On");

    // The keys: up and down choose the row (the tapped one has the focus), Enter switches; down
    // past a page's end turns the page.
    EXPECT_EQ(panel->Focus(), relaxed);
    for (int i = 0; i < relaxed + 2; ++i) Key(s, "up");
    EXPECT_EQ(panel->Focus(), 0) << "held at the first row";
    for (int i = 0; i < relaxed; ++i) Key(s, "down");
    EXPECT_EQ(panel->Focus(), relaxed);
    Key(s, "enter");
    EXPECT_EQ(s.w.prefs.GetInt(prefkeys::kRelaxedPlay, -1), 0);
    const int last = static_cast<int>(PlayerSwitches().size()) + 2;
    for (int i = 0; i < last + 3; ++i) Key(s, "down");
    EXPECT_EQ(panel->Focus(), last) << "held at the last row";
    EXPECT_EQ(panel->Page(), panel->Pages() - 1);

    // The language: left and right step through the choices, shown in their own names.
    const int language = panel->RowOf(prefkeys::kLanguage);
    for (int i = 0; i < last; ++i) Key(s, "up");
    EXPECT_EQ(panel->Page(), 0);
    for (int i = 0; i < language; ++i) Key(s, "down");
    EXPECT_EQ(ValueShown(s, language), "System");
    Key(s, "right");
    Key(s, "right");
    Key(s, "right");
    EXPECT_EQ(ChosenLanguage(s.w.prefs), "fr");
    EXPECT_EQ(ValueShown(s, language), "Français");
    EXPECT_EQ(LabelShown(s, language), "Langue") << "the panel speaks the chosen language at once";
    Key(s, "left");
    Key(s, "left");
    Key(s, "left");
    Key(s, "left");
    EXPECT_EQ(ChosenLanguage(s.w.prefs), "tr") << "round from System to the last";
    EXPECT_EQ(ValueShown(s, language), "Türkçe");
    EXPECT_EQ(LabelShown(s, language), "Dil");

    s.BackNow();
    s.w.Step();
    EXPECT_EQ(s.w->SceneName(), "MainScene");
}

TEST(SettingsPanel, LargerTextGrowsEveryTextOfTheScreenAtOnce) {
    ScreenWorld s;
    s.Open("SettingsScene");
    SettingsPanel* panel = PanelOf(s);
    const int larger = panel->RowOf(prefkeys::kLargerText);
    while (!s.w->Find("SettingsSwitch" + std::to_string(larger))) panel->ShowPage(panel->Page() + 1);
    s.w.Step();
    const float before = s.w->Find("SettingsTitle")->GetComponent<Text>()->DrawnSize();
    s.PressNow("SettingsSwitch" + std::to_string(larger));
    s.w.Step();
    EXPECT_FLOAT_EQ(s.w->TextScale(), kLargerTextScale);
    EXPECT_NEAR(s.w->Find("SettingsTitle")->GetComponent<Text>()->DrawnSize(), before * kLargerTextScale, 0.01f);
    EXPECT_EQ(ValueShown(s, larger), "On") << "the screen laid out again keeps its page";
}

// Drags the slider of `row` from one end to the other over `frames` frames.
void DragSlider(ScreenWorld& s, int row, float from, float to, int frames) {
    const Rect r = s.w->Find("SettingsSlider" + std::to_string(row))->GetComponent<RectTransform>()->ScreenRect();
    const float y = (r.minY + r.maxY) / 2;
    auto at = [&](float share) { return r.minX + share * r.Width(); };
    auto send = [&](InputEvent::Type t, float x) {
        InputEvent e{t};
        e.position = {x, y};
        e.touch = true;
        s.w.backend.Schedule(s.w.backend.Frame() + 1, e);
        s.w.Step();
    };
    send(InputEvent::Type::PointerDown, at(from));
    for (int i = 1; i <= frames; ++i)
        send(InputEvent::Type::PointerMove, at(from + (to - from) * static_cast<float>(i) / static_cast<float>(frames)));
    send(InputEvent::Type::PointerUp, at(to));
}

TEST(SettingsPanel, VolumesAreHeardAndAppliedWhileDraggedAndTheMuteKeepsThem) {
    ScreenWorld s;
    s.Open("SettingsScene");
    SoundManager* sound = SoundManager::GetInstance();
    ASSERT_NE(sound, nullptr);
    SettingsPanel* panel = PanelOf(s);
    s.sounds.Take();
    // A drag of one second (60 frames) from the top down: the effects' volume follows, with a
    // tile sound at most every 0.15 s.
    DragSlider(s, panel->RowOf(prefkeys::kSoundVolume), 1.f, 0.f, 60);
    EXPECT_EQ(s.w.prefs.GetInt(prefkeys::kSoundVolume, -1), 0);
    const auto heard = s.sounds.Take();
    const auto touches = std::count(heard.begin(), heard.end(), "touch");
    EXPECT_GE(touches, 4);
    EXPECT_LE(touches, 8);
    EXPECT_FLOAT_EQ(s.w.audio.Volume(sound->EffectsSource()->Source()), 0.f);

    DragSlider(s, panel->RowOf(prefkeys::kMusicVolume), 1.f, 0.4f, 10);
    const int music = s.w.prefs.GetInt(prefkeys::kMusicVolume, -1);
    EXPECT_NEAR(music, 40, 5);
    // The music keeps its place in the mix: the player's share of its own volume.
    EXPECT_NEAR(s.w.audio.Volume(sound->MusicSource()->Source()), 0.45f * static_cast<float>(music) / 100.f, 1e-4f);
    s.sounds.Take();
    EXPECT_TRUE(std::count(heard.begin(), heard.end(), "touch") > 0);

    // The old sound switch mutes without touching the volumes, and unmutes to them.
    EventManager::Sound("enable", 1);
    EXPECT_TRUE(s.w.audio.Muted(sound->MusicSource()->Source()));
    EXPECT_EQ(s.w.prefs.GetInt(prefkeys::kSound, -1), 0);
    EXPECT_EQ(s.w.prefs.GetInt(prefkeys::kMusicVolume, -1), music);
    EventManager::Sound("enable", 1);
    EXPECT_FALSE(s.w.audio.Muted(sound->MusicSource()->Source()));
    EXPECT_NEAR(s.w.audio.Volume(sound->MusicSource()->Source()), 0.45f * static_cast<float>(music) / 100.f, 1e-4f);
}

TEST(SettingsPanel, TheGearOpensItOverTheGameWhichHoldsItsClockAndTakesTheNewSettings) {
    ScreenWorld s;
    s.w.prefs.SetString("size", "Small");
    s.w.prefs.SetInt("form", 1);
    s.Open("GameScene");
    s.w.Step(120);
    auto* game = s.w->FindComponent<GameScene>();
    ASSERT_NE(game, nullptr);
    const int tiles = game->TilesLeft();
    s.PressNow("Settings");
    s.w.Step();
    SettingsPanel* panel = PanelOf(s);
    ASSERT_NE(panel, nullptr);
    const float held = game->time;
    s.w.Step(60);
    EXPECT_FLOAT_EQ(game->time, held) << "the clock waits under the panel";
    EXPECT_EQ(s.w->SceneName(), "GameScene");

    const int relaxed = panel->RowOf(prefkeys::kRelaxedPlay);
    while (!s.w->Find("SettingsSwitch" + std::to_string(relaxed))) panel->ShowPage(panel->Page() + 1);
    s.w.Step();
    s.PressNow("SettingsSwitch" + std::to_string(relaxed));
    s.BackNow();  // Escape closes the panel, not the game
    s.w.Step();
    EXPECT_EQ(PanelOf(s), nullptr);
    EXPECT_EQ(s.w->SceneName(), "GameScene");
    EXPECT_EQ(s.w->FindComponent<GameScene>(), game) << "the same game goes on";
    EXPECT_EQ(game->TilesLeft(), tiles);
    EXPECT_TRUE(game->relaxedPlay);
    EXPECT_EQ(s.w->Find("Timer")->GetComponent<Text>()->text, "Relaxed");
    s.w.Step(30);
    EXPECT_GT(game->time, held) << "and its clock runs on";
}

}  // namespace
}  // namespace ts::test
