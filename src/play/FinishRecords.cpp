#include "play/FinishRecords.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/Engine.h"
#include "play/PrefKeys.h"
#include "play/SavedGame.h"

namespace ts {

std::optional<std::vector<float>> ParseLastTimes(const std::string& text) {
    std::vector<float> out;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        float v = 0;
        auto [next, err] = std::from_chars(p, end, v);
        if (err != std::errc() || (next < end && *next != ' ')) return std::nullopt;
        // A kept time is one a game can take: more than nothing, less than a day.
        if (!std::isfinite(v) || v <= 0 || v > kMaxSavedGameTime) return std::nullopt;
        out.push_back(v);
        p = next;
    }
    return out;
}

std::string LastTimesText(const std::vector<float>& times) {
    std::string out;
    for (float t : times) {
        char buf[32];
        auto [end, err] = std::to_chars(buf, buf + sizeof buf, t);  // shortest text that reads back the same
        if (err != std::errc()) continue;
        if (!out.empty()) out += ' ';
        out.append(buf, end);
    }
    return out;
}

std::string Ordinal(int n) {
    const int tens = n % 100, ones = n % 10;
    const char* suffix = "th";
    if (tens < 11 || tens > 13) {
        if (ones == 1) suffix = "st";
        else if (ones == 2) suffix = "nd";
        else if (ones == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

FinishReport RecordFinish(Engine& e, const std::string& form, float time, int undos, int hints) {
    Preferences& prefs = e.GetPreferences();
    FinishReport r;
    r.time = time;
    r.undos = undos;
    r.hints = hints;
    prefs.SetFloat(prefkeys::kTimePrefix + form, time);
    prefs.SetInt(prefkeys::kUndosPrefix + form, undos);
    prefs.SetInt(prefkeys::kHintsPrefix + form, hints);
    const float record = prefs.GetFloat(prefkeys::kBestTimePrefix + form, 0.f);
    r.earlierBest = record > 0.f ? record : 0.f;
    r.best = r.earlierBest;
    r.newBest = record > 0.f && record > time;
    if (record <= 0.f || record > time) {
        r.best = time;
        prefs.SetFloat(prefkeys::kBestTimePrefix + form, time);
        prefs.SetInt(prefkeys::kBestUndosPrefix + form, undos);  // how the record was made
    }

    const std::string key = prefkeys::kLastTimesPrefix + form;
    std::vector<float> last;
    if (prefs.HasKey(key)) {
        const std::string text = prefs.GetString(key, "\x01");  // another kind of value reads as damaged
        if (auto parsed = ParseLastTimes(text)) last = std::move(*parsed);
        else e.LogLine("Preferences: the last times of " + form + " (\"" + key + "\") are damaged; they start again");
    }
    last.push_back(time);
    if (last.size() > kLastTimesKept) last.erase(last.begin(), last.end() - kLastTimesKept);
    prefs.SetString(key, LastTimesText(last));
    if (last.size() >= 2) {
        r.of = static_cast<int>(last.size());
        r.place = 1 + static_cast<int>(std::count_if(last.begin(), last.end(), [&](float t) { return t < time; }));
    }
    return r;
}

}  // namespace ts
