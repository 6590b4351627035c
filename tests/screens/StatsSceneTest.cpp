// The Statistics screen: what it shows of the stored games, its form chooser, the chart and the
// calendar, and the ways in and back (the main menu, the finish dialog).
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/Sketch.h"
#include "platform/Ui.h"
#include "play/GameStats.h"
#include "screens/Menu.h"
#include "screens/ScreenWorld.h"
#include "screens/StatsScene.h"

namespace ts {
namespace {

using test::ScreenWorld;

// Fills the preferences with game records, best times and daily times, opens the Statistics screen
// and reads back the texts, chart pieces and calendar days it made. The data has to be stored
// before the scene is opened, because the screen is checked as it stands after its first frame.
// The later tests follow the ways in and back, and feed the screen entries it cannot read.
std::string TextOf(ScreenWorld& s, const std::string& name) {
    GameObject* o = s.w->Find(name);
    return o && o->GetComponent<Text>() ? o->GetComponent<Text>()->text : "(none: " + name + ")";
}

// Stores one finished game under "game." and its id, begun 50 s before its end. The argument
// `ended` is a small offset that puts the games in order, which the streaks depend on. An outcome
// other than 'W' counts as lost.
void Record(ScreenWorld& s, const std::string& id, const std::string& form, int64_t ended, char outcome, float time,
            int hints = 0, int undos = 0) {
    GameRecord g{.id = id, .form = form, .started = 63900000000 + ended - 50, .ended = 63900000000 + ended, .time = time,
                 .hints = hints, .undos = undos};
    g.outcome = outcome == 'W' ? GameRecord::Outcome::Won : GameRecord::Outcome::Lost;
    s.w.prefs.SetString("game." + id, GameRecordText(g));
}

TEST(StatsScene, ShowsTheTotalsAndTheChosenFormAndTheArrowsGoThroughTheForms) {
    ScreenWorld s;
    Record(s, "a", "Small2", 1, 'W', 90, 1, 0);
    Record(s, "b", "Small2", 2, 'L', 40, 0, 2);
    Record(s, "c", "Small2", 3, 'W', 60);
    Record(s, "d", "Medium1", 4, 'W', 200, 3, 1);
    // Large7 has a best time but no record, and must still take its place among the forms.
    s.w.prefs.SetFloat("bestTimeLarge7", 300.f);  // won before statistics were kept
    s.w.prefs.SetString("size", "Small");
    s.w.prefs.SetInt("form", 2);
    s.Open("StatsScene");
    auto* screen = s.w->FindComponent<StatsScene>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Forms(), (std::vector<std::string>{"Small2", "Medium1", "Large7"})) << "in the lists' order";
    EXPECT_EQ(screen->form, "Small2") << "the form played last";
    // Rows: started, won, rate, current streak, best streak, best, average, hints, undos.
    const std::vector<std::string> all = {"4", "3", "75%", "2", "2", "\u2013", "\u2013", "4", "3"};
    // Small2 ran won, lost, won, so both streaks are 1 and 2 of 3 rounds to 67%. The average takes
    // the won games alone: (90 + 60) / 2 = 75 s, shown as 01:15. The lost 40 s counts neither
    // there nor as the best.
    const std::vector<std::string> small2 = {"3", "2", "67%", "1", "1", "01:00", "01:15", "1", "2"};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(TextOf(s, "StatsAll" + std::to_string(i + 1)), all[i]) << "row " << i + 1;
        EXPECT_EQ(TextOf(s, "StatsForm" + std::to_string(i + 1)), small2[i]) << "row " << i + 1;
    }
    s.PressNow("FormNext");
    s.w.Step();
    EXPECT_EQ(screen->form, "Medium1");
    EXPECT_EQ(TextOf(s, "StatsForm6"), "03:20");
    s.PressNow("FormNext");
    s.w.Step();
    EXPECT_EQ(TextOf(s, "StatsForm1"), "0");
    EXPECT_EQ(TextOf(s, "StatsForm6"), "05:00") << "the stored best time shows without any record";
    s.PressNow("FormNext");
    s.w.Step();
    EXPECT_EQ(screen->form, "Small2") << "round again";
    // Going back from the first form wraps round to the last one.
    s.PressNow("FormPrev");
    s.w.Step();
    EXPECT_EQ(screen->form, "Large7");
}

TEST(StatsScene, TheChartDrawsTheLastTimesWithTheBestMarkedAndTheCalendarTheClearedDays) {
    ScreenWorld s;
    s.w.prefs.SetString("size", "Small");
    s.w.prefs.SetInt("form", 1);
    s.w.prefs.SetFloat("bestTimeSmall1", 50.f);
    s.w.prefs.SetString("lastTimesSmall1", "80 50 120 65");
    s.w.prefs.SetString("lastDealSmall1", "Small1-4821");
    // The clock counts ten million ticks to the second. The daily keys are built from the world's
    // own date, so they fall in the month the calendar shows.
    const CivilDate now = DateOfSeconds(s.w.device.ClockTicks() / 10'000'000);
    char day[16];
    std::snprintf(day, sizeof day, "%04d-%02d-", now.year, now.month);
    s.w.prefs.SetFloat(std::string("dailyTime") + day + "03", 70.f);
    s.w.prefs.SetFloat(std::string("dailyTime") + day + "11", 91.5f);
    s.w.prefs.SetFloat("dailyTime2001-01-03", 10.f);  // another month
    s.Open("StatsScene");
    const Sketch* bars = s.w->Find("ChartBars")->GetComponent<Sketch>();
    ASSERT_NE(bars, nullptr);
    // The frame, four bars, the axes and the best's line; the best bar alone in the best's colour.
    ASSERT_EQ(bars->pieces.size(), 1u + 4 + 3);
    std::vector<float> heights;
    // Piece 0 is the frame, so bar 1 is piece 1 and its height goes to heights[0].
    for (size_t i = 1; i <= 4; ++i) heights.push_back(bars->pieces[i].rect.Height());
    EXPECT_FLOAT_EQ(heights[2], bars->pieces[0].rect.Height()) << "the worst reaches the top";
    // Heights are in proportion to the times, measured from zero: the best, 50 of 120 s, reaches
    // about 42% of the worst bar.
    EXPECT_FLOAT_EQ(heights[1] / heights[2], 50.f / 120.f);
    EXPECT_FLOAT_EQ(heights[0] / heights[2], 80.f / 120.f);
    for (size_t i = 1; i <= 4; ++i)
        EXPECT_EQ(bars->pieces[i].colour.b < 0.5f, i == 2) << "bar " << i << ": only the best is gold";
    EXPECT_EQ(TextOf(s, "ChartWorst"), "02:00");
    EXPECT_EQ(TextOf(s, "ChartBest"), "00:50");
    EXPECT_EQ(TextOf(s, "ChartDeal"), "Deal Small1-4821");
    // The days of this month cleared in the daily deals show in gold with a bold number.
    for (int d : {1, 3, 11}) {
        const std::string name = "DailyDay" + std::to_string(d);
        ASSERT_NE(s.w->Find(name), nullptr) << name;
        // Day 1 has no stored time and is the counterexample; days 3 and 11 were stored above.
        const bool done = d != 1;
        EXPECT_EQ(s.w->Find(name)->GetComponent<Text>()->font == "fonts/DejaVuSans-Bold", done) << name;
    }
}

TEST(StatsScene, OpenedFromTheMainMenuItGoesBackThereAndFromTheFinishDialogToTheFormList) {
    {
        // Each way has a world of its own, so the stored values and the scene of the first do not
        // reach the second.
        ScreenWorld s;
        s.Open("MainScene");
        s.w.Step(90);
        s.PressNow("Statistics");
        s.w.Step();
        ASSERT_EQ(s.w->SceneName(), "StatsScene");
        s.BackNow();
        s.w.Step();
        EXPECT_EQ(s.w->SceneName(), "MainScene");
    }
    {
        ScreenWorld s;
        s.w.prefs.SetString("size", "Medium");
        s.Open("GameScene");
        s.w.Step(10);
        // The finish dialog is shown directly, without playing a game to its end, and gets 1.5 s
        // to slide in before its button is pressed.
        s.w->Find("Menu")->GetComponent<Menu>()->ShowFinishReport({.time = 75.4f, .best = 75.4f});
        s.w.Step(90);
        s.PressNow("Statistics");
        ASSERT_GE(s.SecondsUntilSceneChange(), 0);
        ASSERT_EQ(s.w->SceneName(), "StatsScene");
        s.w.Step();
        EXPECT_EQ(s.w->Find(StatsScene::kReturnMark), nullptr) << "the way back was taken up";
        s.PressNow("Back");
        s.w.Step();
        // The finish dialog's way back leads to the form list of the stored size, where the first
        // case returned to MainScene.
        EXPECT_EQ(s.w->SceneName(), "MediumScene");
    }
}

TEST(StatsScene, ADamagedListOfTimesLeavesTheChartEmptyAndTheRestStands) {
    ScreenWorld s;
    s.w.prefs.SetString("size", "Small");
    s.w.prefs.SetInt("form", 1);
    s.w.prefs.SetFloat("bestTimeSmall1", 50.f);
    // The first number is readable, but one bad entry makes the whole list count as damaged, so
    // not even a single bar is drawn.
    s.w.prefs.SetString("lastTimesSmall1", "80 x");
    s.w.prefs.SetString("game.bad", "v1 Small1 oops");
    s.Open("StatsScene");
    EXPECT_EQ(TextOf(s, "ChartEmpty"), "No finished game of this form yet");
    // The best time has a key of its own and does not depend on the damaged list.
    EXPECT_EQ(TextOf(s, "StatsForm6"), "00:50");
    int said = 0;
    // The comparison adds 1 for a line that carries the screen's prefix, so the damaged list and
    // the damaged record must give one line each.
    for (const std::string& line : s.w.log.Lines()) said += line.find("Statistics:") != std::string::npos;
    EXPECT_EQ(said, 2) << "the times and the record";
    EXPECT_EQ(s.w.prefs.GetString("lastTimesSmall1"), "80 x") << "nothing is written over";
}

}  // namespace
}  // namespace ts
