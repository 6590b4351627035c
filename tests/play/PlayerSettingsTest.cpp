// The player's settings as the game screen takes them: the switch table through the preferences,
// relaxed play's records apart from timed ones, the left-handed bar and reduced motion.
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "platform/Preferences.h"
#include "platform/SpriteRenderer.h"
#include "play/PlayerSettings.h"
#include "play/PrefKeys.h"

namespace ts::test {
namespace {

// Two free tiles of one face, so a tap on each finishes the board.
const std::vector<FixtureTile> kOnePair{{-1, 0, 0, 1}, {1, 0, 0, 1}};
// Faces 1, 2, 1, 2 in a row: taking tiles 0 and 2 leaves 1 and 3, so the board is not finished by
// one pair.
const std::vector<FixtureTile> kTwoPairs{{-3, 0, 0, 1}, {-1, 0, 0, 2}, {1, 0, 0, 1}, {3, 0, 0, 2}};

// Each switch gets a world of its own, so a value stored for one cannot leak into the check of the
// next. The form asset and the preferences are written before Open, because the screen has to find
// them when it starts.
TEST(PlayerSwitches, EachStoredSwitchReachesTheGameScreenAndAnUnstoredOneKeepsTheScenesValue) {
    // Every switch with a field of the game screen, stored against its default, is read into it.
    for (const PlayerSwitch& s : PlayerSwitches()) {
        // A switch without a field has nothing on the game screen to compare.
        if (!s.field) continue;
        PlayWorld w;
        w.WriteAsset("Prefabs/Forms/Test/Test1", FormJson("Test1", kOnePair));
        w.prefs.SetString("size", "Test");
        // Stored as the opposite of its default: a value equal to the default would pass even if
        // the screen never read it.
        SetSwitch(w.prefs, s, !s.defaultOn);
        EXPECT_EQ(SwitchOn(w.prefs, s), !s.defaultOn) << s.key;
        w.Open();
        // The table holds pointers to members, so this reads whichever flag of the game screen the
        // row names.
        EXPECT_EQ(w.GS()->*s.field, !s.defaultOn) << s.key;
        // The others, never stored, are as the scene file made them: its defaults are the table's.
        for (const PlayerSwitch& other : PlayerSwitches())
            if (other.field && &other != &s) {
                EXPECT_EQ(w.GS()->*other.field, other.defaultOn) << s.key << ": " << other.key;
            }
    }
}

// Bad stored values are replaced on reading instead of being reported: a volume is clamped to
// 0..100 and is 100 when nothing is stored, and a language that is not accepted reads as no
// choice.
TEST(PlayerSwitches, StoredValuesOutsideTheirRangeReadSafely) {
    MemoryPreferences p;
    EXPECT_EQ(StoredVolume(p, prefkeys::kSoundVolume), 100);
    struct VolumeCase {
        int stored, read;
    };
    // 150 comes back as 100 and -3 as 0, while 35 passes unchanged.
    for (VolumeCase c : {VolumeCase{0, 0}, {35, 35}, {150, 100}, {-3, 0}}) {
        p.SetInt(prefkeys::kSoundVolume, c.stored);
        EXPECT_EQ(StoredVolume(p, prefkeys::kSoundVolume), c.read) << c.stored;
    }
    struct LanguageCase {
        const char* stored;
        const char* chosen;
    };
    // The match is exact and minds the case: "de" is taken, but "DE" reads as empty just like the
    // unknown "xx".
    for (LanguageCase c : {LanguageCase{"", ""}, {"de", "de"}, {"pt_BR", "pt_BR"}, {"xx", ""}, {"DE", ""}}) {
        p.SetString(prefkeys::kLanguage, c.stored);
        EXPECT_EQ(ChosenLanguage(p), c.chosen) << c.stored;
    }
    p.SetInt(prefkeys::kLanguage, 3);  // another kind of value
    EXPECT_EQ(ChosenLanguage(p), "");
}

TEST(RelaxedPlay, NoClockShowsAndTheFinishIsRecordedApartFromTimedGames) {
    PlayWorld w;
    w.WriteAsset("Prefabs/Forms/Test/Test1", FormJson("Test1", kOnePair));
    w.prefs.SetString("size", "Test");
    w.prefs.SetInt(prefkeys::kRelaxedPlay, 1);
    // Timed records are planted first, so the end of the test can tell records left alone from
    // records that were never there.
    w.prefs.SetFloat("bestTimeTest1", 50);
    w.prefs.SetString("lastTimesTest1", "50 60");
    w.Open();
    w.GS()->celebration = false;
    w.Settle();
    auto text = [&](const char* name) { return w->Find(name)->GetComponent<Text>()->text; };
    EXPECT_EQ(text("Timer"), "Relaxed");
    EXPECT_EQ(text("BestTime"), "") << "no timed record beside it";
    w.TapTile(0);
    w.TapTile(1);
    ASSERT_TRUE(w.StepUntil([&] { return w.GS()->finished; }, 300));
    w.Step();
    // The timed records stand as they were; the relaxed game has its own.
    EXPECT_FLOAT_EQ(w.prefs.GetFloat("bestTimeTest1"), 50.f);
    EXPECT_EQ(w.prefs.GetString("lastTimesTest1"), "50 60");
    // This key was not planted, so its absence shows that the relaxed finish wrote no timed
    // result.
    EXPECT_FALSE(w.prefs.HasKey("timeTest1"));
    // A relaxed record uses the timed key with the prefix in front, so both kinds can exist for
    // one form.
    EXPECT_GT(w.prefs.GetFloat(std::string(prefkeys::kRelaxedRecordPrefix) + "bestTimeTest1"), 0.f);
    EXPECT_TRUE(w.prefs.HasKey(std::string(prefkeys::kRelaxedRecordPrefix) + "lastTimesTest1"));
    EXPECT_EQ(text("FinishText"), "Game Finished\nRelaxed");
    EXPECT_EQ(text("BestTimeText"), "");
    EXPECT_EQ(text("PlaceText"), "");
}

// The bar's rectangle on screen, and the room the board is given.
struct BarPlace {
    Rect bar, status;
    Rect area;  // the play area, in pixels
};
// PlayArea is in world units while the two bars report pixels. Its low and high corners are
// converted so that all three rectangles can be compared directly; y grows upwards in both
// systems.
BarPlace BarOf(PlayWorld& w) {
    const Rect a = w.GS()->PlayArea();
    const Vec2 lo = w->WorldToScreen({a.minX, a.minY}), hi = w->WorldToScreen({a.maxX, a.maxY});
    return {w->Find("ButtonBar")->GetComponent<RectTransform>()->ScreenRect(),
            w->Find("StatusBar")->GetComponent<RectTransform>()->ScreenRect(), {lo.x, lo.y, hi.x, hi.y}};
}

TEST(LeftHanded, AWideWindowHasTheBarOnTheRightAndATallOneAlongTheBottom) {
    PlayWorld w;
    w.WriteAsset("Prefabs/Forms/Test/Test1", FormJson("Test1", kTwoPairs));
    w.prefs.SetString("size", "Test");
    w.prefs.SetInt(prefkeys::kLeftHanded, 1);
    w.Open();
    w.Settle();
    BarPlace p = BarOf(w);
    EXPECT_GT(p.bar.minX, 1280.f / 2) << "down the right side";
    EXPECT_GT(p.bar.Height(), p.bar.Width());
    EXPECT_LE(p.area.maxX, p.bar.minX + 0.5f) << "the board's room ends at the bar";
    EXPECT_NEAR(p.area.minX, 0, 0.5f) << "and begins at the left edge";
    EXPECT_LE(p.status.maxX, p.bar.minX) << "the timer's group keeps clear of it";
    for (GameObject* t : w.Tiles()) {
        Vec2 c[4];
        t->GetComponent<SpriteRenderer>()->WorldQuad(c);
        EXPECT_LT(w->WorldToScreen(c[1]).x, p.bar.minX) << "no tile under the bar";
    }
    // Held upright the bar runs along the bottom as for everyone; back on its side it goes right again.
    w.backend.SetScreen({800, 1280});
    w.Step(2);
    p = BarOf(w);
    EXPECT_GT(p.bar.Width(), p.bar.Height());
    // The window is scaled by 1280 / 800 = 1.6, so a margin of 8 becomes 12.8 pixels here and the
    // 20 of the status group below becomes 32, which puts its right edge at 768.
    EXPECT_NEAR(p.bar.minY, 8 * 1280.f / 800, 1.f);
    EXPECT_GE(p.area.minY, p.bar.maxY - 0.5f);
    EXPECT_NEAR(p.status.maxX, 800 - 20 * 1280.f / 800, 1.f) << "the timer's group is back in the corner";
    w.backend.SetScreen({1280, 800});
    w.Step(2);
    EXPECT_GT(BarOf(w).bar.minX, 1280.f / 2);
    // Switched off over the game, the bar goes back to the left.
    w.prefs.SetInt(prefkeys::kLeftHanded, 0);
    // The preference changes while the game is open, so the screen is told to read it again; the
    // bar is measured one frame later.
    w.GS()->SettingsChanged();
    w.Step();
    p = BarOf(w);
    EXPECT_LT(p.bar.maxX, 1280.f / 2);
    EXPECT_GE(p.area.minX, p.bar.maxX - 0.5f);
}

// The same hint and the same pair are played twice, with the preference off and on, and only the
// differences between the two runs are judged, not absolute timings.
TEST(ReducedMotion, FlightsAreShorterAndTheHintGlowsSteadily) {
    struct Seen {
        int flightFrames = 0;
        // The limits start crossed, so the first sampled alpha replaces both. If no glow ever
        // appeared, high minus low would stay at -1 and pass as steady, which is why the check
        // that the calm glow exceeds 0.5 is needed too.
        float glowLow = 1, glowHigh = 0;
    };
    auto play = [](bool reduced) {
        PlayWorld w;
        w.WriteAsset("Prefabs/Forms/Test/Test1", FormJson("Test1", kTwoPairs));
        w.prefs.SetString("size", "Test");
        w.prefs.SetInt(prefkeys::kReducedMotion, reduced ? 1 : 0);
        w.Open();
        w.Settle();
        Seen seen;
        w.GS()->Hint();
        for (int i = 0; i < 120; ++i) {
            w.Step();
            for (size_t t = 0; t < w.Tiles().size(); ++t)
                if (GameObject* g = w.B(t)->HintGlow(); g && g->ActiveSelf()) {
                    const float a = g->GetComponent<SpriteRenderer>()->colour.a;
                    seen.glowLow = std::min(seen.glowLow, a);
                    seen.glowHigh = std::max(seen.glowHigh, a);
                }
        }
        // Fixes the faces whatever the deal gave, so that tiles 0 and 2 surely match when tapped.
        w.SetFaces({{1, 0}, {2, 0}, {1, 0}, {2, 0}});
        w.TapTile(0);
        w.TapTile(2);
        // The cap of 400 frames ends the loop if the tile never lands. Two capped runs still fail
        // the comparison, since 400 is not below 400 * 2 / 3 = 266.
        for (; seen.flightFrames < 400 && !w.B(0)->inBox; ++seen.flightFrames) w.Step();
        return seen;
    };
    const Seen plain = play(false), calm = play(true);
    EXPECT_GT(plain.glowHigh - plain.glowLow, 0.1f) << "the hint pulses";
    EXPECT_LT(calm.glowHigh - calm.glowLow, 1e-4f) << "a steady glow";
    EXPECT_GT(calm.glowHigh, 0.5f) << "that still shows";
    // With a plain flight of 90 frames, for example, the calm one has to land in fewer than 60.
    EXPECT_LT(calm.flightFrames, plain.flightFrames * 2 / 3) << plain.flightFrames << " frames against " << calm.flightFrames;
}

}  // namespace
}  // namespace ts::test
