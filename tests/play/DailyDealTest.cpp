// The daily deal: dates, the day's code, streaks of days in a row, the records of days cleared
// (two windows at once, damaged values), a day played from the calendar to the finish, and the
// calendar in another language.
#include <gtest/gtest.h>

#include <fstream>

#include "PlayFixture.h"
#include "app/GameSetup.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "play/DailyRecords.h"
#include "play/DealCode.h"
#include "play/SavedGame.h"
#include "screens/DailyScene.h"
#include "platform/Ui.h"
#include "support/Files.h"
#include "support/Language.h"

namespace ts::test {
namespace {

int64_t Day(const char* text) { return DayNumber(*ParseDate(text)); }

TEST(DailyDeal, DatesReadCountAndComeBackAcrossMonthsYearsAndLeapDays) {
    EXPECT_EQ(DayNumber({1970, 1, 1}), 0);
    EXPECT_EQ(Day("2000-01-01"), 10957);
    EXPECT_EQ(Day("2027-01-01") - Day("2026-12-31"), 1);
    EXPECT_EQ(Day("2028-03-01") - Day("2028-02-28"), 2);  // a leap year
    EXPECT_EQ(Day("2100-03-01") - Day("2100-02-28"), 1);  // a century that is not
    for (const char* d : {"2000-02-29", "2026-12-25", "2031-07-04"}) EXPECT_EQ(DateText(DateOfDay(Day(d))), d);
    for (const char* bad : {"", "2026-13-01", "2026-02-29", "2026-1-1", "26-01-01", "2026/01/01", "2026-01-32", "1999-12-31"})
        EXPECT_FALSE(ParseDate(bad)) << bad;
    // The device's ticks at a local time of day, and moved to another date at the same time.
    const int64_t noon = 621355968000000000 + (Day("2026-12-25") * 86400 + 12 * 3600) * 10'000'000ll;
    EXPECT_EQ(DateText(DateOfTicks(noon)), "2026-12-25");
    EXPECT_EQ(DateText(DateOfTicks(TicksOnDate(noon, *ParseDate("2027-01-01")))), "2027-01-01");
}

TEST(DailyDeal, TheDateAloneDecidesTheDaysCodeAndTheLayoutChangesEveryDay) {
    EXPECT_EQ(DailyDeal(*ParseDate("2026-12-25")), DailyDeal(*ParseDate("2026-12-25")));
    std::set<std::string> forms;
    DealCode before = DailyDeal(*ParseDate("2026-11-30"));
    for (int64_t d = Day("2026-12-01"); d < Day("2027-03-01"); ++d) {
        const DealCode c = DailyDeal(DateOfDay(d));
        EXPECT_NE(c.FormName(), before.FormName()) << DateText(DateOfDay(d));
        EXPECT_GE(c.form, 1);
        EXPECT_LE(c.form, 24);
        EXPECT_GE(c.number, 1);
        EXPECT_LE(c.number, kDealNumbers);
        std::string why;
        EXPECT_EQ(ParseDealCode(c.Text(), why), c);
        forms.insert(c.FormName());
        before = c;
    }
    EXPECT_EQ(forms.size(), 72u) << "every shipped form comes round";
}

TEST(DailyDeal, StreaksCountDaysInARowAcrossMonthAndYearEnds) {
    struct Case {
        std::vector<const char*> cleared;
        const char* today;
        int current, best;
    };
    const Case cases[] = {
        {{}, "2026-12-25", 0, 0},
        {{"2026-12-25"}, "2026-12-25", 1, 1},
        {{"2026-12-24"}, "2026-12-25", 1, 1},             // today not played yet: the streak holds
        {{"2026-12-23"}, "2026-12-25", 0, 1},             // a day missed
        {{"2026-11-30", "2026-12-01", "2026-12-02"}, "2026-12-02", 3, 3},
        {{"2026-12-31", "2027-01-01"}, "2027-01-02", 2, 2},
        {{"2028-02-28", "2028-02-29", "2028-03-01"}, "2028-03-01", 3, 3},
        {{"2026-12-01", "2026-12-02", "2026-12-03", "2026-12-10"}, "2026-12-10", 1, 3},
        {{"2026-12-10", "2026-12-10", "2026-12-09"}, "2026-12-10", 2, 2},  // a day twice counts once
        {{"2026-12-24", "2026-12-25", "2026-12-26"}, "2026-12-25", 2, 2},  // a day to come does not count
    };
    for (const Case& c : cases) {
        std::vector<int64_t> days;
        for (const char* d : c.cleared) days.push_back(Day(d));
        const Streaks s = DailyStreaks(days, Day(c.today));
        EXPECT_EQ(s.current, c.current) << c.today << " after " << c.cleared.size() << " days";
        EXPECT_EQ(s.best, c.best) << c.today << " after " << c.cleared.size() << " days";
    }
}

TEST(DailyDeal, TwoWindowsKeepBothDaysAndTheFasterTimeAndADamagedDayCostsOnlyItself) {
    ScratchDir d("daily");
    Log log;
    log.SetEcho(false);
    const std::string file = (d.Path() / "preferences.json").string();
    {
        FilePreferences a(file, log), b(file, log);
        InstallRecordRules(a);
        InstallRecordRules(b);
        a.SetFloat("dailyTime2026-12-24", 80.f);
        a.SetFloat("dailyTime2026-12-25", 100.f);
        ASSERT_TRUE(a.Save());
        b.SetFloat("dailyTime2026-12-23", 70.f);
        b.SetFloat("dailyTime2026-12-25", 120.f);  // slower than the other window's
        b.SetString("dailyTime2026-12-22", "not a time");
        b.SetFloat("dailyTime2026-02-30", 50.f);  // no such day
        ASSERT_TRUE(b.Save());
    }
    TestWorld w;
    FilePreferences merged(file, log);
    for (const auto& [k, v] : merged.All()) {
        if (const float* f = std::get_if<float>(&v)) w.prefs.SetFloat(k, *f);
        if (const std::string* s = std::get_if<std::string>(&v)) w.prefs.SetString(k, *s);
    }
    const auto days = DailyClears(*w.engine);
    EXPECT_EQ(days, (std::map<int64_t, float>{{Day("2026-12-23"), 70.f}, {Day("2026-12-24"), 80.f}, {Day("2026-12-25"), 100.f}}));
    EXPECT_TRUE(w.log.Contains("Daily record \"dailyTime2026-12-22\" is damaged"));
    EXPECT_TRUE(w.log.Contains("Daily record \"dailyTime2026-02-30\" is damaged"));
}

// The day's form, replaced in the test's assets by two tiles that pair: a whole game in two taps.
TEST(DailyDeal, ADayPlayedFromTheCalendarIsRecordedAndLeavesTheFormsKeptGameAlone) {
    const Date day = *ParseDate("2026-12-20");
    const DealCode code = DailyDeal(day);
    PlayWorld w;
    ScratchDir data("daily");
    w.engine->SetDataFolder(data.Path().string());
    w.WriteAsset("Prefabs/Forms/" + code.size + "/" + code.FormName(), FormJson(code.FormName(), {{-2, 0, 0, 1}, {2, 0, 0, 1}}));
    const std::string kept = SavedGameFile(data.Path().string(), code.FormName());
    std::filesystem::create_directories(std::filesystem::path(kept).parent_path());
    std::ofstream(kept) << "{\"a game of the form\": true}";
    // Today is Christmas: the 20th is a past day of this month, still open to play.
    w.device.ticks = TicksOnDate(w.device.ticks, *ParseDate("2026-12-25"));
    ASSERT_TRUE(w.engine->LoadSceneNow("DailyScene"));
    w.Step();
    DailyScene* cal = w.engine->FindComponent<DailyScene>();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->today, "2026-12-25");
    w.Press("Day20");
    ASSERT_TRUE(w.StepUntil([&] { return w.GS() != nullptr; }));
    w.Settle();
    EXPECT_EQ(w.GS()->deal, code.Text());
    EXPECT_EQ(w.GS()->dailyDate, "2026-12-20");
    w.TapTile(0);
    w.TapTile(1);
    ASSERT_TRUE(w.StepUntil([&] { return w.GS()->finished; }));
    EXPECT_GT(w.prefs.GetFloat("dailyTime2026-12-20"), 0.f);
    std::ifstream in(kept);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"a game of the form\": true}");

    ASSERT_TRUE(w.engine->LoadSceneNow("DailyScene"));
    w.Step();
    cal = w.engine->FindComponent<DailyScene>();
    EXPECT_EQ(cal->current, 0) << "the 20th is not in a row up to today";
    EXPECT_EQ(cal->best, 1);
    // Days to come and days older than a month cannot be played.
    w.Press("Day26");
    w.Step(3);
    EXPECT_EQ(w.engine->SceneName(), "DailyScene");
}

TEST(DailyDeal, TheCalendarSpeaksThePlayersLanguageWithTheRightFormForEachCount) {
    // Russian has three forms for a count of days; the month and the weekdays come from the catalogue.
    struct Case {
        std::vector<const char*> cleared;
        const char* streak;
    };
    const Case cases[] = {
        {{"2026-12-25"}, "Текущая серия: 1 день"},
        {{"2026-12-24", "2026-12-25"}, "Текущая серия: 2 дня"},
        {{"2026-12-21", "2026-12-22", "2026-12-23", "2026-12-24", "2026-12-25"}, "Текущая серия: 5 дней"},
    };
    SpokenLanguage speak("ru");
    ASSERT_EQ(speak.Loaded(), "ru");
    for (const Case& c : cases) {
        PlayWorld w;
        for (const char* day : c.cleared) w.prefs.SetFloat(std::string("dailyTime") + day, 90.f);
        w.device.ticks = TicksOnDate(w.device.ticks, *ParseDate("2026-12-25"));
        ASSERT_TRUE(w.engine->LoadSceneNow("DailyScene"));
        w.Step();
        auto text = [&](const char* name) {
            GameObject* o = w.engine->Find(name);
            Text* t = o ? o->GetComponent<Text>() : nullptr;
            return t ? t->text : std::string("(no ") + name + ")";
        };
        EXPECT_EQ(text("StreakText"), c.streak);
        EXPECT_EQ(text("MonthTitle"), "Декабрь 2026");
        EXPECT_EQ(text("Weekday1"), "П");
        EXPECT_EQ(text("Weekday4"), "Ч");
    }
}

}  // namespace
}  // namespace ts::test
