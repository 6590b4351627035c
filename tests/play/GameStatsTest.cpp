// The player's statistics: the figures worked out from the games' records, the records the game
// screen writes as a game is begun, won or given up, two windows saving their games over each
// other, and damaged records left out without costing the best times.
#include <gtest/gtest.h>

#include <filesystem>

#include "PlayFixture.h"
#include "app/GameSetup.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "play/GameStats.h"
#include "support/Files.h"

namespace ts::test {
namespace {

using Outcome = GameRecord::Outcome;

// A game ended at `ended` (seconds after some start of the clock) with `outcome` and `time`.
GameRecord Game(int64_t ended, Outcome outcome, float time = 0, int hints = 0, int undos = 0) {
    // Without this shift Game(1) would start at -99, and a record with a negative start is refused
    // when read back. With it, Game(1) ends at 1000001 and starts at 999901; the order of the ends
    // is unchanged.
    ended += 1'000'000;
    // The id comes from the shifted end even for a game in play, whose own `ended` is then set to
    // 0, so games given different ends get different ids.
    return {.id = "g" + std::to_string(ended), .form = "Small1", .started = ended - 100,
            .ended = outcome == Outcome::Playing ? 0 : ended, .outcome = outcome, .time = time, .hints = hints, .undos = undos};
}

TEST(GameStats, TheFiguresOfASequenceOfGames) {
    const auto W = Outcome::Won, L = Outcome::Lost, P = Outcome::Playing;
    struct Case {
        const char* name;
        std::vector<GameRecord> games;
        int started, won;
        float rate;
        int current, bestStreak;
        float best, average;
        int hints, undos;
    };
    // The figures follow the fields of Case. In the third case three of four are won, 0.75. The
    // loss cuts a streak of 2, leaving 1 at the end. The average is (60 + 90 + 30) / 3 = 60: the
    // lost game's 20 seconds enter neither best nor average, though its 2 hints and 3 undos are
    // counted.
    const Case cases[] = {
        {"no games", {}, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"one game in play: started, not lost", {Game(10, P, 30)}, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {"won, won, lost, won", {Game(1, W, 60), Game(2, W, 90, 1), Game(3, L, 20, 2, 3), Game(4, W, 30)}, 4, 3, 0.75f, 1,
         2, 30, 60, 3, 3},
        // Listed out of order: the streaks follow the order the games ended in.
        {"ended order, not list order", {Game(4, W, 30), Game(1, L), Game(3, W, 50), Game(2, W, 40)}, 4, 3, 0.75f, 3, 3, 30,
         40, 0, 0},
        {"a lost game ends the streak", {Game(1, W, 10), Game(2, W, 10), Game(3, W, 10), Game(4, L), Game(5, W, 20)}, 5, 4,
         0.8f, 1, 3, 10, 12.5f, 0, 0},
        {"a game in play between wins breaks nothing", {Game(1, W, 10), Game(2, P), Game(3, W, 20)}, 3, 2, 2.f / 3, 2, 2, 10,
         15, 0, 0},
        {"all lost", {Game(1, L), Game(2, L)}, 2, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlayStats s = Summarise(c.games);
        EXPECT_EQ(s.started, c.started);
        EXPECT_EQ(s.won, c.won);
        // The rate divides by games started, one in play included, so two wins beside an open game
        // give 2/3. With no games at all it has to be 0, not a division by zero.
        EXPECT_FLOAT_EQ(s.WinRate(), c.rate);
        EXPECT_EQ(s.currentStreak, c.current);
        EXPECT_EQ(s.bestStreak, c.bestStreak);
        EXPECT_FLOAT_EQ(s.best, c.best);
        EXPECT_FLOAT_EQ(s.average, c.average);
        EXPECT_EQ(s.hints, c.hints);
        EXPECT_EQ(s.undos, c.undos);
    }
}

TEST(GameStats, ARecordReadsBackAndADamagedOneIsRefused) {
    // Both clock values are too large for 32 bits, so a narrowing anywhere between writing and
    // reading shows up here. The time of 75.4 is later compared exactly, so the text has to carry
    // enough digits to restore the same float.
    const GameRecord g{.id = "a1", .form = "Medium12", .started = 63900000000, .ended = 63900000075,
                       .outcome = Outcome::Won, .time = 75.4f, .hints = 2, .undos = 1, .deal = "Medium12-48213"};
    // The id is handed over separately because the text does not hold it: it has the version,
    // form, start, end, outcome letter, time, two counts and, optionally, the deal.
    const auto back = ParseGameRecord("a1", GameRecordText(g));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->form, g.form);
    EXPECT_EQ(back->started, g.started);
    EXPECT_EQ(back->ended, g.ended);
    EXPECT_EQ(back->outcome, g.outcome);
    EXPECT_EQ(back->time, g.time);
    EXPECT_EQ(back->hints, 2);
    EXPECT_EQ(back->undos, 1);
    EXPECT_EQ(back->deal, g.deal);
    const auto before = ParseGameRecord("b2", "v1 Small1 1 2 W 10 0 0");  // kept before deals had codes
    ASSERT_TRUE(before);
    EXPECT_EQ(before->deal, "");
    // Apart from the first two, each text spoils a valid record in one respect: an unknown
    // version, a field missing or left over, a negative start, an unknown outcome letter, a win in
    // no time at all, a form name with path characters, a count that is not a plain integer, or a
    // deal code without its number.
    for (const char* damaged : {"", "garbage", "v2 Small1 1 2 W 10 0 0", "v1 Small1 1 2 W 10 0", "v1 Small1 1 2 W 10 0 0 9",
                                "v1 Small1 -1 2 W 10 0 0", "v1 Small1 1 2 X 10 0 0", "v1 Small1 1 2 W -10 0 0",
                                "v1 Small1 1 2 W nan 0 0", "v1 Small1 1 2 W 0 0 0", "v1 Small1 1 2 L 10 -1 0",
                                "v1 ../x 1 2 W 10 0 0", "v1 Small1 1 2 W 10 0 1e3", "v1 Small1 1 2 W 10 0 0 Small1-",
                                "v1 Small1 1 2 W 10 0 0 Small1-5 x"})
        EXPECT_FALSE(ParseGameRecord("x", damaged)) << '"' << damaged << '"';
}

TEST(GameStats, DamagedRecordsAreLeftOutWithALogLineAndTheBestTimesStay) {
    TestWorld w;
    w.prefs.SetFloat("bestTimeSmall1", 42.f);
    w.prefs.SetString("game.good", GameRecordText(Game(5, Outcome::Won, 50)));
    w.prefs.SetString("game.bad", "v1 Small1 1 2 W abc 0 0");
    w.prefs.SetInt("game.number", 3);  // another kind of value
    w.prefs.SetString("game.negative", "v1 Small1 1 2 W -5 0 0");
    const AllStats s = ReadStats(*w.engine);
    EXPECT_EQ(s.overall.started, 1);
    EXPECT_EQ(s.forms.at("Small1").won, 1);
    // The valid record alone would give a best of 50, so 42 can only come from the stored
    // preference. The average has no such second source and stays at the record's 50.
    EXPECT_FLOAT_EQ(s.forms.at("Small1").best, 42.f) << "the stored best stands beside the records";
    EXPECT_FLOAT_EQ(s.forms.at("Small1").average, 50.f);
    int said = 0;
    // The comparison adds 1 for a matching line and 0 otherwise. The three expected are the
    // unreadable time, the integer value and the negative time.
    for (const std::string& line : w.log.Lines()) said += line.find("Statistics: the record") != std::string::npos;
    EXPECT_EQ(said, 3);
    EXPECT_EQ(w.prefs.GetFloat("bestTimeSmall1"), 42.f);
    EXPECT_TRUE(w.prefs.HasKey("game.bad")) << "left as it is, not erased";
}

TEST(GameStats, TwoWindowsSavingOverEachOtherKeepBothWindowsGames) {
    ScratchDir d("stats");
    Log log;
    log.SetEcho(false);
    const std::string file = (d.Path() / "preferences.json").string();
    // Both are opened before anything is saved, so neither starts out with the other's game.
    FilePreferences a(file, log), b(file, log);
    InstallRecordRules(a);
    InstallRecordRules(b);
    // Each window wins a game of the same form and saves, never having read the other's.
    a.SetString("game.aaaa", GameRecordText(Game(10, Outcome::Won, 80)));
    a.SetFloat("cleanBestTimeSmall1", 80.f);
    b.SetString("game.bbbb", GameRecordText(Game(11, Outcome::Won, 95)));
    b.SetFloat("cleanBestTimeSmall1", 95.f);
    ASSERT_TRUE(a.Save());
    // b holds 95 and was never given game.aaaa, so a save that simply replaced the file would drop
    // a's game and leave the slower time.
    ASSERT_TRUE(b.Save());
    // Then a gives up a game of its own and saves again over b's.
    a.SetString("game.aaab", GameRecordText(Game(12, Outcome::Lost)));
    ASSERT_TRUE(a.Save());
    // A fresh reader shows what reached the file, not what a or b still hold in memory.
    FilePreferences seen(file, log);
    const PlayStats s = Summarise(ReadGameRecords(seen, nullptr));
    EXPECT_EQ(s.started, 3);
    EXPECT_EQ(s.won, 2);
    // The games end at 10 (won), 11 (won) and 12 (lost), so the wins from two different windows
    // form one streak of 2, which the loss then ends.
    EXPECT_EQ(s.bestStreak, 2);
    EXPECT_EQ(s.currentStreak, 0);
    EXPECT_EQ(seen.GetFloat("cleanBestTimeSmall1"), 80.f) << "the better clean best stays";
}

TEST(GameStats, CalendarDatesOfTheClock) {
    struct Case {
        int64_t days;  // since 0001-01-01
        CivilDate date;
    } cases[] = {{0, {1, 1, 1}}, {719162, {1970, 1, 1}}, {719162 + 20818, {2026, 12, 31}}, {719162 + 11016, {2000, 2, 29}},
                 {719162 + 11017, {2000, 3, 1}}};
    for (const Case& c : cases) {
        // Adding 86399 takes the last second of the day, so any rounding up would give the next
        // date. The cases at 2000-02-29 and 2000-03-01 check that a century year divisible by 400
        // has its leap day.
        const CivilDate d = DateOfSeconds(c.days * 86400 + 86399);
        EXPECT_EQ(std::tuple(d.year, d.month, d.day), std::tuple(c.date.year, c.date.month, c.date.day)) << c.days;
    }
}

TEST(GameStats, TheDailyDealsDaysOfAMonthAndDamagedEntriesSkipped) {
    TestWorld w;
    w.prefs.SetFloat("dailyTime2026-12-01", 80.f);
    w.prefs.SetFloat("dailyTime2026-12-24", 95.5f);
    w.prefs.SetFloat("dailyTime2026-11-30", 60.f);      // another month
    w.prefs.SetString("dailyTime2026-12-05", "x");      // damaged
    w.prefs.SetFloat("dailyTime2026-12-31", -4.f);      // damaged
    const std::map<int, float> days = DailyDaysCleared(*w.engine, 2026, 12);
    EXPECT_EQ(days, (std::map<int, float>{{1, 80.f}, {24, 95.5f}}));
    int said = 0;
    // The good days, the 1st and the 24th, would match this text too, so a count of 2 also shows
    // that they are not complained about.
    for (const std::string& line : w.log.Lines()) said += line.find("dailyTime2026-12-") != std::string::npos;
    EXPECT_EQ(said, 2) << "each damaged day names itself";
}

// -- what the game screen records

const std::vector<FixtureTile> kTwoPairs{{-3, 0, 0, 1}, {-1, 0, 0, 1}, {1, 0, 0, 2}, {3, 0, 0, 2}};

// Taps the two active tiles with this face. The face must be on exactly two of them, and both must
// be free for the pair to be taken.
void TakePair(PlayWorld& w, int face) {
    std::vector<GameObject*> pair;
    for (GameObject* o : w.Tiles())
        if (Bone* b = o->GetComponent<Bone>(); b->active && b->type == face) pair.push_back(o);
    // A failed ASSERT leaves only this helper, not the test that called it, but it does keep the
    // taps below from indexing a short list.
    ASSERT_EQ(pair.size(), 2u);
    w.TapObject(pair[0]);
    w.TapObject(pair[1]);
}

// Opens a deal and fixes its faces last, once the tiles have settled, so that TakePair with 1 and
// then 2 clears the board whatever was dealt.
void Deal(PlayWorld& w) {
    w.Open();
    w.GS()->celebration = false;
    w.Settle();
    w.SetFaces({{1, 0}, {1, 0}, {2, 0}, {2, 0}});
}

TEST(GameStats, AGameCountsFromItsFirstPairAndAFreshDealGivesUpTheOneInPlay) {
    PlayWorld w(kTwoPairs);
    w.GS()->celebration = false;
    w.Settle();
    // A deal left untouched is no game.
    Deal(w);
    EXPECT_EQ(ReadStats(*w.engine).overall.started, 0);
    w.SetFaces({{1, 0}, {1, 0}, {2, 0}, {2, 0}});
    TakePair(w, 1);
    PlayStats s = ReadStats(*w.engine).overall;
    EXPECT_EQ(s.started, 1);
    EXPECT_EQ(s.won, 0);
    w.PressNow("Hint");
    // A new deal of the form: the game left behind is lost, with its hint.
    Deal(w);
    s = ReadStats(*w.engine).overall;
    EXPECT_EQ(s.started, 1);
    EXPECT_EQ(s.won, 0);
    EXPECT_EQ(s.hints, 1);
    const std::vector<GameRecord> lost = ReadGameRecords(w.prefs, nullptr);
    // Giving up turns the open game's record into a lost one instead of adding a second. The size
    // is checked first because lost[0] is read next.
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].outcome, Outcome::Lost);
    // Two wins in a row.
    for (int game = 0; game < 2; ++game) {
        // The first round plays the deal already opened above; dealing again there would only
        // replace an untouched board.
        if (game > 0) Deal(w);
        TakePair(w, 1);
        TakePair(w, 2);
        ASSERT_TRUE(w.StepUntil([&] { return w.GS()->finished; }, 300));
    }
    const AllStats all = ReadStats(*w.engine);
    // One game given up and two won. The loss came first, so the current streak is 2.
    EXPECT_EQ(all.overall.started, 3);
    EXPECT_EQ(all.overall.won, 2);
    EXPECT_EQ(all.overall.currentStreak, 2);
    const PlayStats& form = all.forms.at("Test1");
    EXPECT_EQ(form.won, 2);
    EXPECT_GT(form.best, 0);
    EXPECT_FLOAT_EQ(form.best, w.prefs.GetFloat("bestTimeTest1"));
    EXPECT_FALSE(w.prefs.HasKey("openGameTest1")) << "no game of the form in play";
}

TEST(GameStats, AKeptGameContinuedLaterIsTheSameGame) {
    ScratchDir data("stats-resume");
    PlayWorld w;
    w.engine->SetDataFolder(data.Path().string());
    w.WriteAsset("Prefabs/Forms/Test/Test1", FormJson("Test1", kTwoPairs));
    // Size "Test" with form 1 selects the form Test1, the asset written just above.
    w.prefs.SetString("size", "Test");
    w.prefs.SetInt("form", 1);
    Deal(w);
    TakePair(w, 1);
    w.Step(60);
    // Leaving and coming back continues the kept game: one game, won.
    ASSERT_TRUE(w.engine->LoadSceneNow("MainScene"));
    w.Step();
    w.Open();
    w.GS()->celebration = false;
    w.Settle();
    // A fresh deal would have four tiles, so two left means that the kept position came back.
    ASSERT_EQ(w.GS()->TilesLeft(), 2);
    // Deal is not used after coming back because it would set new faces. The face is read off the
    // restored board instead; the two tiles left are a pair, so either one will do.
    int left = 0;
    for (GameObject* o : w.Tiles())
        if (Bone* b = o->GetComponent<Bone>(); b->active) left = b->type;
    TakePair(w, left);
    ASSERT_TRUE(w.StepUntil([&] { return w.GS()->finished; }, 300));
    const PlayStats s = ReadStats(*w.engine).overall;
    EXPECT_EQ(s.started, 1);
    EXPECT_EQ(s.won, 1);
    EXPECT_EQ(s.currentStreak, 1);
}

TEST(GameStats, WithTheSwitchOffNoGameIsRecorded) {
    PlayWorld w(kTwoPairs);
    // Set before any pair is taken, since a game is counted from its first pair.
    w.GS()->keepStatistics = false;
    w.GS()->celebration = false;
    w.Settle();
    w.SetFaces({{1, 0}, {1, 0}, {2, 0}, {2, 0}});
    TakePair(w, 1);
    TakePair(w, 2);
    ASSERT_TRUE(w.StepUntil([&] { return w.GS()->finished; }, 300));
    EXPECT_TRUE(ReadGameRecords(w.prefs, nullptr).empty());
    EXPECT_GT(w.prefs.GetFloat("bestTimeTest1"), 0) << "the records are kept as before";
}

}  // namespace
}  // namespace ts::test
