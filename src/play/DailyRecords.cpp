/*
 * Stores and reads back the best time of each daily deal in the preferences, one key per day,
 * checking date and time by the same limits both ways.
 */
#include "play/DailyRecords.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "play/DealCode.h"
#include "play/PrefKeys.h"
#include "play/SavedGame.h"

namespace ts {

void RecordDailyClear(Engine& e, const std::string& date, float time) {
    // Written as !(time > 0) so that NaN is refused too.
    if (!ParseDate(date) || !(time > 0) || time >= kMaxSavedGameTime) return;
    Preferences& prefs = e.GetPreferences();
    const std::string key = prefkeys::kDailyTimePrefix + date;
    const float before = prefs.GetFloat(key, 0.f);
    // A missing key reads as 0, which counts as no record.
    if (before <= 0.f || time < before) prefs.SetFloat(key, time);
}

std::map<int64_t, float> DailyClears(Engine& e) {
    std::map<int64_t, float> days;
    const std::string prefix = prefkeys::kDailyTimePrefix;
    for (const auto& [key, value] : e.GetPreferences().All()) {
        if (!key.starts_with(prefix)) continue;
        const auto date = ParseDate(key.substr(prefix.size()));
        const float* time = std::get_if<float>(&value);
        const int* whole = std::get_if<int32_t>(&value);  // a time of whole seconds may read back so
        // Any other stored type becomes -1, which the next test rejects as damaged.
        const float t = time ? *time : whole ? static_cast<float>(*whole) : -1.f;
        if (!date || !(t > 0) || t >= kMaxSavedGameTime) {
            e.LogLine("Daily record \"" + key + "\" is damaged; left out");
            continue;
        }
        days[DayNumber(*date)] = t;
    }
    return days;
}

}  // namespace ts
