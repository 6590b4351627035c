#pragma once
// The daily deal's calendar: the month with the days cleared marked and their times, the current
// and best streak of days in a row, today's deal, and the past days of the last month to play.
// Every player of this version gets the same board on a date (the local date), with no server:
// the date alone picks the form and the deal number.
#include <cstdint>
#include <map>
#include <string>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "play/DealCode.h"

namespace ts {

class DailyScene : public Component {
    TS_COMPONENT(DailyScene)
public:
    std::string today;   // the local date the screen was opened on ("2026-12-25")
    std::string month;   // the month shown ("2026-12")
    int current = 0;     // streak of days in a row, up to today or yesterday
    int best = 0;        // longest streak ever
    int playableDays = 31;  // how many days back (today included) can still be played

    void Fields(FieldVisitor& v) override {
        v.Field("today", today);
        v.Field("month", month);
        v.Field("current", current);
        v.Field("best", best);
        v.Field("playableDays", playableDays);
    }
    [[nodiscard]] bool IsScreenController() const override { return true; }
    void Start() override;
    void Update() override;
    [[nodiscard]] double NextUpdate() const override { return kOnInput; }
    // "Back", "PlayToday", "PrevMonth", "NextMonth", "Day<n>" (a day of the month shown).
    void ButtonsCallback(const std::string& name) override;

private:
    void showMonth();
    void layoutCells();
    void play(const Date& d);
    [[nodiscard]] bool playable(int64_t day) const;

    Date todayDate{};
    int shownYear = 0, shownMonth = 0;
    std::map<int64_t, float> cleared;
    ScreenSize laidOutFor{};
};

}  // namespace ts
