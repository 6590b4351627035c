/*
 * Turns one finished game into updated preference entries and a report of what changed.
 * RecordFinish overwrites the form's last-game values, weighs the time against the stored best
 * and, if asked, the clean best, then loads the list of last times, appends to it, trims it, saves
 * it and ranks the time within its newest part. The list is kept as text, and its reader and
 * writer share one locale-independent number format so that a time survives the round trip.
 */
#include "play/FinishRecords.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "play/PrefKeys.h"
#include "play/SavedGame.h"

namespace ts {

namespace {
// Text and numbers in the "C" way, whatever language the player's system speaks (a decimal
// comma would split a time in two).
std::optional<float> readTime(const std::string& token) {
    std::istringstream in(token);
    in.imbue(std::locale::classic());
    float v = 0;
    in >> v;
    // The whole token must be a number: "75.4;" gives no value, not 75.4.
    if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
    return v;
}

std::string writeTime(float t) {
    // The shortest text that reads back as the same float.
    std::string text;
    // 75.4 is settled at six digits; nine significant digits are enough to tell any finite float
    // from its neighbours.
    for (int digits = 6; digits <= 9; ++digits) {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << std::setprecision(digits) << t;
        text = out.str();
        if (readTime(text) == t) break;
    }
    return text;
}
}  // namespace

std::optional<std::vector<float>> ParseLastTimes(const std::string& text) {
    std::vector<float> out;
    std::istringstream in(text);
    std::string token;
    while (std::getline(in, token, ' ')) {
        // Doubled or leading spaces give empty tokens, which do not count as damage.
        if (token.empty()) continue;
        const std::optional<float> v = readTime(token);
        // A kept time is one a game can take: more than nothing, less than a day.
        if (!v || !std::isfinite(*v) || *v <= 0 || *v > kMaxSavedGameTime) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

std::string LastTimesText(const std::vector<float>& times) {
    std::string out;
    for (float t : times) {
        if (!out.empty()) out += ' ';
        out += writeTime(t);
    }
    return out;
}

std::string Ordinal(int n) {
    // 11 to 13 keep "th" in every hundred: 111 gives "111th", but 121 gives "121st".
    const int tens = n % 100, ones = n % 10;
    const char* suffix = "th";
    if (tens < 11 || tens > 13) {
        if (ones == 1) suffix = "st";
        else if (ones == 2) suffix = "nd";
        else if (ones == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

FinishReport RecordFinish(Engine& e, const std::string& form, float time, int undos, int hints, bool relaxed,
                          bool cleanRecords) {
    Preferences& prefs = e.GetPreferences();
    FinishReport r;
    r.time = time;
    r.undos = undos;
    r.hints = hints;
    r.relaxed = relaxed;
    // A relaxed game is played without a clock in sight: its times never compete with timed ones.
    const std::string apart = relaxed ? prefkeys::kRelaxedRecordPrefix : "";
    prefs.SetFloat(apart + prefkeys::kTimePrefix + form, time);
    prefs.SetInt(apart + prefkeys::kUndosPrefix + form, undos);
    prefs.SetInt(apart + prefkeys::kHintsPrefix + form, hints);
    // Zero stands for no record, so a form's first game sets the best time without counting as a
    // new best. With 80 stored, a time of 75 gives earlierBest 80, best 75 and newBest true; an
    // equal time leaves the record alone.
    const float record = prefs.GetFloat(apart + prefkeys::kBestTimePrefix + form, 0.f);
    r.earlierBest = record > 0.f ? record : 0.f;
    r.best = r.earlierBest;
    r.newBest = record > 0.f && record > time;
    if (record <= 0.f || record > time) {
        r.best = time;
        prefs.SetFloat(apart + prefkeys::kBestTimePrefix + form, time);
        prefs.SetInt(apart + prefkeys::kBestUndosPrefix + form, undos);  // how the record was made
        prefs.SetInt(apart + prefkeys::kBestHintsPrefix + form, hints);
    }
    if (cleanRecords) {
        // Read after the update above, so the counts belong to the best time as it now stands;
        // missing counts read as 0.
        r.bestWithHelp = prefs.GetInt(apart + prefkeys::kBestUndosPrefix + form, 0) > 0 ||
                         prefs.GetInt(apart + prefkeys::kBestHintsPrefix + form, 0) > 0;
        const std::string cleanKey = apart + prefkeys::kCleanBestTimePrefix + form;
        const float clean = prefs.GetFloat(cleanKey, 0.f);
        r.cleanBest = clean > 0.f ? clean : 0.f;
        if (r.Clean() && (clean <= 0.f || clean > time)) {
            r.cleanBest = time;
            prefs.SetFloat(cleanKey, time);
        }
    }

    const std::string key = apart + prefkeys::kLastTimesPrefix + form;
    std::vector<float> last;
    if (prefs.HasKey(key)) {
        const std::string text = prefs.GetString(key, "\x01");  // another kind of value reads as damaged
        if (auto parsed = ParseLastTimes(text)) last = std::move(*parsed);
        else e.LogLine("Preferences: the last times of " + form + " (\"" + key + "\") are damaged; they start again");
    }
    last.push_back(time);
    // The oldest times are at the front, so a 31st entry pushes out the first.
    if (last.size() > kLastTimesKept) last.erase(last.begin(), last.end() - kLastTimesKept);
    prefs.SetString(key, LastTimesText(last));
    const auto ranked = last.end() - static_cast<std::ptrdiff_t>(std::min(last.size(), kLastTimesRanked));
    // A lone time has nothing to be ranked against, so place and of stay 0.
    if (last.end() - ranked >= 2) {
        r.of = static_cast<int>(last.end() - ranked);
        // Only strictly faster times count, so equal times share the better place: 75 after 70 and
        // 80 is place 2 of 3.
        r.place = 1 + static_cast<int>(std::count_if(ranked, last.end(), [&](float t) { return t < time; }));
    }
    return r;
}

}  // namespace ts
