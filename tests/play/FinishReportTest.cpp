// What the finish tells beyond the time: a new best beside the best it beat, the time's place
// among the last times of the form, the clean-win mark, and the celebration before the dialog
// (skipped with a tap, still under reduced motion).
#include <gtest/gtest.h>

#include <optional>

#include "PlayFixture.h"
#include "platform/ParticleSystem.h"
#include "play/FinishRecords.h"
#include "screens/Menu.h"

namespace ts::test {
namespace {

// Two tiles of the same kind, 2 apart on one layer, so neither blocks the other and taking them
// empties the board: two taps win a game.
const std::vector<FixtureTile> kOnePair{{-1, 0, 0, 1}, {1, 0, 0, 1}};

// The object must exist and carry a Text: neither lookup is checked, so a wrong name crashes the
// run instead of failing one test.
std::string TextOf(PlayWorld& w, const char* name) { return w->Find(name)->GetComponent<Text>()->text; }

// Takes the one pair; the dialog has come in. `before` runs once the board is settled.
void WinOnePair(PlayWorld& w, const std::function<void()>& before = {}) {
    // Must be off before the win, or the fireworks would hold the dialog back and the texts would
    // be read too early.
    w.GS()->celebration = false;
    w.Settle();
    if (before) before();
    w.TapTile(0);
    w.TapTile(1);
    // ASSERT needs a function returning void, and on failure it leaves just this helper: the
    // calling test goes on with an unfinished board.
    ASSERT_TRUE(w.StepUntil([&] { return w.GS()->finished; }, 300));
    w.Step();
}

// A world over the one-pair form with the given stored records, not yet opened.
struct RecordsWorld : PlayWorld {
    // Form, size and records are written first and Open comes last, so the game starts with them
    // in place. An empty optional leaves its key absent, which is not the same as storing 0.
    RecordsWorld(std::optional<float> storedBest, std::optional<std::string> lastTimes) {
        WriteAsset("Prefabs/Forms/Test/Test1", FormJson("Test1", kOnePair));
        prefs.SetString("size", "Test");
        if (storedBest) prefs.SetFloat("bestTimeTest1", *storedBest);
        if (lastTimes) prefs.SetString("lastTimesTest1", *lastTimes);
        Open();
    }
};

// The time is measured by playing, not written down, so the tests can place stored records around
// it as multiples, such as half or three times as long.
float OnePairTime() {
    PlayWorld probe(kOnePair);  // gone before the others start: the event bus is shared
    WinOnePair(probe);
    return probe.GS()->time;
}

TEST(FinishReport, ANewBestShowsTheBestItBeatAndASlowerTimeItsPlace) {
    const float t = OnePairTime();  // every run of this board takes exactly this long
    auto times = [](std::vector<float> v) { return LastTimesText(v); };
    // `lastTimes` and `storedAfter` run from the oldest time to the newest; an absent `lastTimes`
    // means the key was never written.
    struct Case {
        const char* name;
        std::optional<float> storedBest;
        std::optional<std::string> lastTimes;
        const char* title;
        std::string bestLine, placeLine, storedAfter;
    };
    // Both stay well clear of t, so rounding cannot change which time is better.
    const float slow = t * 3, fast = t * 0.5f;
    // The place is one more than the number of strictly faster times among the last ten, this game
    // included. For {fast, slow, fast, slow, t} two are faster, hence 3rd of 5. In the
    // eleven-entry case the oldest slow time falls outside the ten; four fast ones remain, hence
    // 5th of 10. An equal time is not a new best, so the title stays "Well played!".
    const Case cases[] = {
        {"first game", std::nullopt, std::nullopt, "Well played!", "Best Time - " + FormatTime(t), "", times({t})},
        {"record falls", slow, times({slow}), "New best time!", "Earlier best - " + FormatTime(slow),
         "1st of your last 2", times({slow, t})},
        {"slower: its place", fast, times({fast, slow, fast, slow}), "Well played!", "Best Time - " + FormatTime(fast),
         "3rd of your last 5", times({fast, slow, fast, slow, t})},
        {"an equal time shares the better place", t, times({t, slow}), "Well played!", "Best Time - " + FormatTime(t),
         "1st of your last 3", times({t, slow, t})},
        // The place is among the last ten; thirty are kept for the statistics' chart.
        {"ranked among the last ten", fast, times({slow, fast, fast, fast, fast, slow, slow, slow, slow, slow}),
         "Well played!", "Best Time - " + FormatTime(fast), "5th of your last 10",
         times({slow, fast, fast, fast, fast, slow, slow, slow, slow, slow, t})},
        {"thirty kept: the oldest goes", fast, times(std::vector<float>(30, fast)), "Well played!",
         "Best Time - " + FormatTime(fast), "10th of your last 10", times([&] {
             // Thirty fast times plus t make 31; one goes from the front, leaving 29 and t at the
             // end. The last ten are then nine fast times and t, hence 10th.
             std::vector<float> v(29, fast);
             v.push_back(t);
             return v;
         }())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordsWorld w(c.storedBest, c.lastTimes);
        WinOnePair(w);
        // Exact equality matters here: the expected lines and stored lists were built from t, so a
        // run of another length would make the checks below meaningless.
        ASSERT_EQ(w.GS()->time, t);
        EXPECT_EQ(TextOf(w, "MenuTitle"), c.title);
        EXPECT_EQ(TextOf(w, "BestTimeText"), c.bestLine);
        EXPECT_EQ(TextOf(w, "PlaceText"), c.placeLine);
        EXPECT_EQ(w.prefs.GetString("lastTimesTest1"), c.storedAfter);
    }
}

TEST(FinishReport, ADamagedListOfLastTimesIsDroppedAndTheBestTimeStands) {
    const float t = OnePairTime();
    for (const char* damaged : {"12.5 abc", "nan", "-3", "0", "100000", "4,5", "12.5  7x"}) {
        SCOPED_TRACE(damaged);
        // One best is faster than this game and one slower, so the best time is seen both kept and
        // replaced while the list is dropped.
        for (const float storedBest : {t * 0.5f, t * 3}) {
            RecordsWorld w(storedBest, std::string(damaged));
            WinOnePair(w);
            EXPECT_EQ(w.prefs.GetString("lastTimesTest1"), LastTimesText({t})) << "begun again with this time";
            EXPECT_FLOAT_EQ(w.prefs.GetFloat("bestTimeTest1"), std::min(storedBest, t));
            // With the old list gone this time stands alone, and a list of one gives no place,
            // just as in a first game.
            EXPECT_EQ(TextOf(w, "PlaceText"), "");
            int said = 0;
            // Each line naming the key adds 1, so the total shows that the damage is logged once,
            // neither silently dropped nor repeated.
            for (const std::string& line : w.log.Lines()) said += line.find("lastTimesTest1") != std::string::npos;
            EXPECT_EQ(said, 1);
        }
    }
    // A value of another kind under the key is as damaged as bad text.
    RecordsWorld w(t * 3, std::nullopt);
    // Written after the world has opened but before the win, which is when the list must be found
    // damaged.
    w.prefs.SetFloat("lastTimesTest1", 12.f);
    WinOnePair(w);
    EXPECT_EQ(w.prefs.GetString("lastTimesTest1"), LastTimesText({t}));
    EXPECT_EQ(TextOf(w, "MenuTitle"), "New best time!");
}

TEST(FinishReport, OnlyAWinWithoutHintsOrUndosGetsTheCleanMark) {
    struct Case {
        const char* name;
        std::function<void(PlayWorld&)> play;
        // Null stands for a clean win: the mark is shown and the text for helps stays empty.
        const char* helps;  // the line that takes the mark's place
    };
    const Case cases[] = {
        {"clean", [](PlayWorld&) {}, nullptr},
        {"a hint", [](PlayWorld& w) { w.PressNow("Hint"); }, "1 hint"},
        {"two hints and an undo",
         [](PlayWorld& w) {
             // The undo brings the pair back but does not take back the first hint, so the second
             // makes two. The pair is taken again by WinOnePair once this returns.
             w.PressNow("Hint");
             w.TapTile(0);
             w.TapTile(1);
             // Few enough frames that the pair is still flying: its landing would finish the board
             // before the undo.
             w.Step(5);
             w.PressNow("Undo");
             // Both tiles must be in play again, or the taps that follow in WinOnePair would take
             // nothing.
             ASSERT_TRUE(w.StepUntil([&] { return w.Tiles().size() == 2 && w.B(0)->active && w.B(1)->active; }, 300));
             w.Step(60);
             w.PressNow("Hint");
         },
         "1 undo, 2 hints"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayWorld w(kOnePair);
        WinOnePair(w, [&] { c.play(w); });
        GameObject* mark = w->Find("CleanMark");
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->ActiveSelf(), c.helps == nullptr);
        EXPECT_EQ(TextOf(w, "HelpsText"), c.helps ? c.helps : "");
    }
}

TEST(FinishReport, TheRecordSaysHowItWasMadeBesideTheBestWonWithoutHelp) {
    const float t = OnePairTime();
    struct Case {
        const char* name;
        std::optional<float> storedBest, storedClean;
        int storedBestHints;  // of the stored best's game
        bool hint;            // this game takes a hint
        // A missing key reads as 0, so one comparison covers both a stored time and none.
        float cleanAfter;     // 0: none stored
        std::string line;
    };
    const float slow = t * 3, fast = t * 0.5f;
    // With fast = t/2 stored as a best made with a hint and slow = 3t as the clean best, a clean
    // win at t leaves the best alone but lowers the clean best to t. With help, the stored 0.75t
    // stays. The line is empty when the clean best equals the best, since it would repeat it.
    const Case cases[] = {
        {"a first clean win is both records", std::nullopt, std::nullopt, 0, false, t, ""},
        {"a first win with a hint", std::nullopt, std::nullopt, 0, true, 0, "No win without help yet"},
        {"a clean win under a faster best made with help", fast, slow, 1, false, t,
         "Best without help - " + FormatTime(t)},
        {"a win with help leaves the clean best", fast, fast * 1.5f, 1, true, fast * 1.5f,
         "Best without help - " + FormatTime(fast * 1.5f)},
        {"a clean best equal to the best says nothing more", fast, fast, 0, true, fast, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordsWorld w(c.storedBest, std::nullopt);
        if (c.storedClean) w.prefs.SetFloat("cleanBestTimeTest1", *c.storedClean);
        if (c.storedBest) w.prefs.SetInt("bestHintsTest1", c.storedBestHints);
        WinOnePair(w, [&] {
            if (c.hint) w.PressNow("Hint");
        });
        EXPECT_FLOAT_EQ(w.prefs.GetFloat("cleanBestTimeTest1"), c.cleanAfter);
        EXPECT_EQ(TextOf(w, "CleanBestText"), c.line);
    }
    // Switched off, the clean best is neither kept nor told.
    RecordsWorld w(fast, std::nullopt);
    w.prefs.SetInt("bestHintsTest1", 1);
    // The game is won without help under a best made with a hint, which would otherwise store t
    // and show the line.
    w.GS()->cleanRecords = false;
    WinOnePair(w);
    EXPECT_FALSE(w.prefs.HasKey("cleanBestTimeTest1"));
    EXPECT_EQ(TextOf(w, "CleanBestText"), "");
}

TEST(Celebration, FireworksCoverTheBoardWithTheirOwnSoundAndATapSkipsThem) {
    PlayWorld w(kOnePair);
    w.Settle();
    // Created after the board has settled, so the counts cover just the play and the finish.
    BusRecorder bus;
    w.TapTile(0);
    w.TapTile(1);
    ASSERT_TRUE(w.StepUntil([&] { return w.GS()->finished; }, 300));
    EXPECT_EQ(bus.Count("sound:finish"), 1);
    Menu* menu = w->Find("Menu")->GetComponent<Menu>();
    w.Step(30);  // half a second in
    // Shells over the whole play area, not one spot where the last pair was.
    const Rect area = w.GS()->PlayArea();
    // Starts inside out, so the first shell sets all four bounds. Without shells the width stays
    // negative and the checks below fail.
    Rect spread{1e9f, 1e9f, -1e9f, -1e9f};
    int shells = 0;
    for (GameObject* o : w->FindAllWithTag("Celebration")) {
        ASSERT_NE(o->GetComponent<ParticleSystem>(), nullptr);
        const Vec3 p = o->Position();
        spread = {std::min(spread.minX, p.x), std::min(spread.minY, p.y), std::max(spread.maxX, p.x), std::max(spread.maxY, p.y)};
        ++shells;
    }
    EXPECT_GE(shells, 4);
    // Shells all fired from one spot would give a spread of 0 both ways.
    EXPECT_GT(spread.Width(), area.Width() * 0.4f);
    EXPECT_GT(spread.Height(), area.Height() * 0.2f);
    EXPECT_FALSE(menu->moveDown) << "the dialog waits";

    w.Tap({640, 400});
    w.Step(2);
    EXPECT_TRUE(menu->moveDown) << "a tap brings the dialog at once";
    EXPECT_TRUE(w->FindAllWithTag("Celebration").empty()) << "and ends the fireworks";
    // Long enough for a late shell to appear and for the dialog to finish sliding in. `moveDown`
    // is false before and after the slide, so the last check has meaning only because it was seen
    // true just after the tap.
    w.Step(120);
    EXPECT_TRUE(w->FindAllWithTag("Celebration").empty()) << "no shell comes after the skip";
    EXPECT_EQ(bus.Count("sound:finish"), 1);
    EXPECT_FALSE(menu->moveDown) << "the dialog came in once and rests";
}

TEST(Celebration, ReducedMotionShowsAShortStillGlowInsteadOfFireworks) {
    PlayWorld w(kOnePair);
    w.GS()->reducedMotion = true;
    w.Settle();
    BusRecorder bus;
    w.TapTile(0);
    w.TapTile(1);
    ASSERT_TRUE(w.StepUntil([&] { return w.GS()->finished; }, 300));
    EXPECT_EQ(bus.Count("sound:finish"), 1);
    Menu* menu = w->Find("Menu")->GetComponent<Menu>();
    // Empty until a glow is seen, which later tells a still glow from none at all.
    std::optional<Vec3> glowAt;
    int frames = 0;
    // Looks at each frame until the dialog starts; the limit of 200 ends the loop if it never
    // does, and the check on `frames` then fails.
    for (; !menu->moveDown && frames < 200; ++frames) {
        for (GameObject* o : w->FindAllWithTag("Celebration")) {
            EXPECT_EQ(o->GetComponent<ParticleSystem>(), nullptr) << "nothing flies";
            if (!glowAt) glowAt = o->Position();
            EXPECT_TRUE(Near(o->Position(), *glowAt)) << "nothing moves";
        }
        w.Step();
    }
    EXPECT_TRUE(glowAt.has_value()) << "the win is still marked";
    EXPECT_LT(frames, 60) << "and soon over";
    // The glow may last into the frame where the dialog starts, but no longer than one more.
    w.Step();
    EXPECT_TRUE(w->FindAllWithTag("Celebration").empty());
}

TEST(LastTimes, TheStoredTextReadsBackExactlyAndPlacesAreSaidInEnglish) {
    // 1/3 has no finite decimal form, so the text must carry enough digits to give back the
    // identical float; the comparison allows no tolerance.
    const std::vector<float> v{75.4f, 1.f / 3, 86399.5f, 0.001f};
    EXPECT_EQ(ParseLastTimes(LastTimesText(v)), v);
    EXPECT_EQ(ParseLastTimes(""), std::vector<float>{});
    // 11, 12, 13 and 111 take "th" despite their last digit, while 21, 22 and 103 follow it.
    const std::pair<int, const char*> ordinals[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},
                                                    {10, "10th"}, {11, "11th"}, {12, "12th"}, {13, "13th"},
                                                    {21, "21st"}, {22, "22nd"}, {111, "111th"}, {103, "103rd"}};
    for (const auto& [n, text] : ordinals) EXPECT_EQ(Ordinal(n), text);
}

}  // namespace
}  // namespace ts::test
