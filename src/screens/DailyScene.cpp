/*
 * Builds a month calendar out of engine objects and starts the deal of the day picked in it. Start
 * fixes today's date, loads the cleared days and calls showMonth, which replaces the calendar's
 * contents and ends in layoutCells to fill in the times. Update calls layoutCells again when the
 * window changes size, and ButtonsCallback either moves to another month through showMonth or
 * leaves for another scene. The steps share day numbers, which key the cleared times and decide
 * which days are playable.
 */
#include "screens/DailyScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Translate.h"
#include "platform/Ui.h"
#include "play/BoardModel.h"
#include "play/DailyRecords.h"
#include "play/DealRequest.h"
#include "play/EventManager.h"
#include "screens/Theme.h"

namespace ts {

namespace {

// Indexed by month - 1. The names are only marked here; showMonth passes the chosen one through
// Tr.
constexpr const char* kMonthNames[] = {TrLater("January"), TrLater("February"), TrLater("March"),     TrLater("April"),
                                       TrLater("May"),     TrLater("June"),     TrLater("July"),      TrLater("August"),
                                       TrLater("September"), TrLater("October"), TrLater("November"), TrLater("December")};
constexpr float kCellText = 30;  // canvas units, the day's number and its time

// Does nothing when the object or its Text is absent, so a scene may leave a label out.
void SetLabel(Engine& e, const std::string& name, const std::string& text) {
    if (GameObject* o = e.Find(name))
        if (auto* t = o->GetComponent<Text>()) t->text = text;
}

// Monday 0 .. Sunday 6; 1970-01-01 was a Thursday.
int Weekday(int64_t day) { return static_cast<int>(((day % 7) + 7 + 3) % 7); }


// A rectangle at fractions of its parent, `inset` canvas units in from each side.
nlohmann::ordered_json Anchors(Vec2 aMin, Vec2 aMax, float inset = 0) {
    // offsetMax counts from the upper right corner, so its inset is negative to point inward.
    return {{"anchorMin", {aMin.x, aMin.y}}, {"anchorMax", {aMax.x, aMax.y}}, {"offsetMin", {inset, inset}}, {"offsetMax", {-inset, -inset}}};
}

}  // namespace

void DailyScene::Start() {
    Engine& e = engine();
    Theme::Ensure(e);
    EventManager::Sound("shuh", 1);
    // Read once: the playable days, today's mark and today's deal all use this date for as long as
    // the screen is open.
    todayDate = DateOfTicks(e.GetDevice().ClockTicks());
    today = DateText(todayDate);
    shownYear = todayDate.year;
    shownMonth = todayDate.month;
    cleared = DailyClears(e);
    std::vector<int64_t> days;
    for (const auto& [day, time] : cleared) days.push_back(day);
    const Streaks s = DailyStreaks(days, DayNumber(todayDate));
    current = s.current;
    best = s.best;
    // A negative count would turn into a huge unsigned number and pick the wrong plural.
    const auto n = [](int v) { return static_cast<unsigned long>(std::max(v, 0)); };
    SetLabel(e, "StreakText",
             Fill(TrN("Current streak: %d day", "Current streak: %d days", n(current)), {std::to_string(current)}));
    SetLabel(e, "BestStreakText", Fill(TrN("Best streak: %d day", "Best streak: %d days", n(best)), {std::to_string(best)}));
    const auto t = cleared.find(DayNumber(todayDate));
    SetLabel(e, "PlayTodayLabel", t == cleared.end() ? Tr("Play today's deal") : Tr("Play today's deal again"));
    showMonth();
}

void DailyScene::Update() {
    if (engine().GetInput().backDown) ButtonsCallback("Back");
    // layoutCells stores the size it worked for, so this fires once per change and not on every
    // update.
    if (const ScreenSize now = engine().Screen(); now.width != laidOutFor.width || now.height != laidOutFor.height)
        layoutCells();
}

bool DailyScene::playable(int64_t day) const {
    const int64_t t = DayNumber(todayDate);
    // With 31 playable days and today numbered 100, days 70 to 100 pass.
    return day <= t && day > t - playableDays;
}

void DailyScene::showMonth() {
    Engine& e = engine();
    month = DateText({shownYear, shownMonth, 1}).substr(0, 7);
    // TRANSLATORS: a name and its number: a board size and a layout ("Small 3"), a month and a year ("December 2026").
    SetLabel(e, "MonthTitle", Fill(Tr("%1$s %2$d"), {Tr(kMonthNames[shownMonth - 1]), std::to_string(shownYear)}));
    const int64_t first = DayNumber({shownYear, shownMonth, 1});
    const int64_t last = first + DaysInMonth(shownYear, shownMonth) - 1;
    // The arrows lead only to months with a day still to play.
    if (GameObject* p = e.Find("PrevMonth")) p->SetActive(playable(first - 1));
    // One day is enough to test: if the day after this month is still to come, so are all later
    // ones.
    if (GameObject* n = e.Find("NextMonth")) n->SetActive(playable(last + 1));

    GameObject* calendar = e.Find("Calendar");
    if (!calendar) return;
    // Each month reuses the same object names, and layoutCells finds its labels by name, so the
    // old cells go first.
    for (GameObject* c : calendar->Children()) e.Destroy(c);
    const int lead = Weekday(first);
    // Rounds up to whole weeks. December 2026 starts on a Tuesday, so lead is 1 and (1 + 31 + 6) /
    // 7 + 1 gives 6 rows.
    const int rows = (lead + DaysInMonth(shownYear, shownMonth) + 6) / 7 + 1;  // + the weekdays' row
    const float rh = 1.f / static_cast<float>(rows), cw = 1.f / 7.f;
    const std::vector<std::string> weekdays = WeekdayLetters();
    for (int k = 0; k < 7; ++k) {
        nlohmann::ordered_json head = {
            {"name", "Weekday" + std::to_string(k + 1)},
            {"components",
             {{"RectTransform", Anchors({cw * static_cast<float>(k), 1 - rh}, {cw * static_cast<float>(k + 1), 1})},
              {"Text", {{"text", weekdays[static_cast<size_t>(k)]}, {"fontSize", kCellText}, {"colour", {1, 0.97, 0.9, 0.8}}, {"minSize", 14}, {"followsTextScale", false}}}}}};
        e.InstantiateJson(head, calendar, "Daily calendar");
    }
    const int64_t todayNumber = DayNumber(todayDate);
    for (int64_t day = first; day <= last; ++day) {
        const int n = static_cast<int>(day - first);
        // Row 0 holds the weekdays. For 25 December 2026, n is 24, which gives column 4 (Friday)
        // and row 4.
        const int col = (lead + n) % 7, row = (lead + n) / 7 + 1;
        // Anchors count upward from the bottom while rows count downward, hence the subtraction
        // from 1.
        const Vec2 aMin{cw * static_cast<float>(col), 1 - rh * static_cast<float>(row + 1)};
        const Vec2 aMax{cw * static_cast<float>(col + 1), 1 - rh * static_cast<float>(row)};
        const auto done = cleared.find(day);
        const bool open = playable(day);
        // Cleared days green, the days still to play light, the rest (too old, to come) dim.
        Color colour = done != cleared.end() ? Color{0.2f, 0.62f, 0.45f, 0.95f}
                       : open                ? Color{0.98f, 0.95f, 0.86f, 0.9f}
                                             : Color{0.5f, 0.5f, 0.5f, 0.35f};
        if (day == todayNumber) colour = done != cleared.end() ? Color{0.12f, 0.72f, 0.5f, 1} : Color{1, 0.85f, 0.45f, 1};
        const Color ink = done != cleared.end() ? Color{1, 1, 1, 1} : Color{0.25f, 0.18f, 0.1f, open ? 1.f : 0.6f};
        // The coloured cell holds a button, which holds the number above and the time below. The
        // button's name, "Day" and the number, is what ButtonsCallback parses; the time stays
        // empty until layoutCells decides whether it fits.
        nlohmann::ordered_json cell = {
            {"name", "Cell" + std::to_string(n + 1)},
            {"components", {{"RectTransform", Anchors(aMin, aMax, 2)}, {"Image", {{"sprite", "Images/UI/plain"}, {"colour", {colour.r, colour.g, colour.b, colour.a}}}}}},
            {"children",
             {{{"name", "Day" + std::to_string(n + 1)},
               {"components", {{"RectTransform", Anchors({0.04f, 0.04f}, {0.96f, 0.96f})}, {"Button", {{"interactable", open}}}}},
               {"children",
                {{{"name", "DayNumber" + std::to_string(n + 1)},
                  {"components",
                   {{"RectTransform", Anchors({0, 0.5f}, {1, 1})},
                    {"Text", {{"text", std::to_string(n + 1)}, {"fontSize", kCellText}, {"colour", {ink.r, ink.g, ink.b, ink.a}}, {"minSize", 14}, {"followsTextScale", false}}}}}},
                 {{"name", "DayTime" + std::to_string(n + 1)},
                  {"components",
                   {{"RectTransform", Anchors({0, 0.02f}, {1, 0.5f})},
                    {"Text", {{"text", ""}, {"fontSize", kCellText * 0.8f}, {"colour", {ink.r, ink.g, ink.b, ink.a}}, {"minSize", 14}, {"followsTextScale", false}}}}}}}}}}}};
        e.InstantiateJson(cell, calendar, "Daily calendar");
    }
    layoutCells();
}

void DailyScene::layoutCells() {
    Engine& e = engine();
    // Stored before the calendar is looked up, so a scene without one does not bring Update back
    // here each time.
    laidOutFor = e.Screen();
    GameObject* calendar = e.Find("Calendar");
    if (!calendar) return;
    // A cleared day's time shows in its cell where the cell is wide enough for it at a readable size.
    const float W = static_cast<float>(laidOutFor.width), H = static_cast<float>(laidOutFor.height);
    const float scale = H / 800.f;
    // The time's size in pixels, with a floor tied to the shorter side. At 1280 x 800 that is
    // max(24, 28) = 28, so a cell needs about 95 px; at 400 x 800 it is 24, and a calendar 400 px
    // wide, with cells of 57 px, shows no times.
    const float px = std::max(kCellText * 0.8f * scale, 14.f * std::min(W, H) / 400.f);
    float cellPx = 0;
    if (auto* rt = calendar->GetComponent<RectTransform>()) cellPx = rt->ScreenRect().Width() / 7.f;
    const bool roomForTimes = cellPx >= 3.4f * px;
    const int64_t first = DayNumber({shownYear, shownMonth, 1});
    for (int n = 0; n < DaysInMonth(shownYear, shownMonth); ++n) {
        const auto done = cleared.find(first + n);
        // Writes every day's label, so times already shown are cleared when the window becomes too
        // narrow.
        SetLabel(e, "DayTime" + std::to_string(n + 1),
                 done != cleared.end() && roomForTimes ? FormatTime(done->second) : std::string());
    }
}

void DailyScene::play(const Date& d) {
    Engine& e = engine();
    // The request is made before the scene changes. It carries the date too, which FormScene
    // leaves out for a typed code.
    RequestDeal(e, DailyDeal(d).Text(), DateText(d));
    e.LoadScene("GameScene");
}

void DailyScene::ButtonsCallback(const std::string& name) {
    Engine& e = engine();
    EventManager::Sound("touch", 1);
    if (name == "Back") {
        e.LoadScene("MainScene");
    } else if (name == "PlayToday") {
        play(todayDate);
    } else if (name == "PrevMonth" || name == "NextMonth") {
        const int step = name == "PrevMonth" ? -1 : 1;
        int m = shownMonth + step, y = shownYear;
        if (m < 1) m = 12, --y;
        if (m > 12) m = 1, ++y;
        shownYear = y;
        shownMonth = m;
        showMonth();
    } else if (name.rfind("Day", 0) == 0) {
        // atoi gives 0 when no digits follow "Day", and the range check below then rejects the
        // name.
        const int n = std::atoi(name.c_str() + 3);
        if (n < 1 || n > DaysInMonth(shownYear, shownMonth)) return;
        const Date d{shownYear, shownMonth, n};
        // Checked here as well as on the button, so a name that arrives any other way cannot start
        // a closed day.
        if (playable(DayNumber(d))) play(d);
    }
}

}  // namespace ts
