#pragma once
// The daily deal's records: the days cleared, each with its best time, one stored value a day
// ("dailyTime2026-12-25"), so that two windows clearing days at once keep both, and a damaged
// value costs only its own day.
#include <cstdint>
#include <map>
#include <string>

namespace ts {

class Engine;

// Keeps `time` as the day's time when the day has none yet or a slower one.
void RecordDailyClear(Engine& e, const std::string& date, float time);
// Every day cleared (day numbers, see DayNumber) with its time. A value that is not a real date
// and a time is left out, with a log line naming it.
[[nodiscard]] std::map<int64_t, float> DailyClears(Engine& e);

}  // namespace ts
