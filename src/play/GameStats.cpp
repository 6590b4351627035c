/*
 * Keeps one text record per game in the preferences and works out all figures from those records
 * on request. BeginGameRecord writes a record and points the form's open-game key at it;
 * UpdateGameRecord and EndGameRecord read it back, change it and write it whole; AbandonOpenGame
 * follows the key to close a leftover game as lost. For the figures, ReadGameRecords collects the
 * records that ParseGameRecord accepts and Summarise adds them up, once overall and once per form.
 * ParseGameRecord and GameRecordText must agree on the order of the words.
 */
#include "play/GameStats.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>
#include <tuple>

#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "play/DailyRecords.h"
#include "play/DealCode.h"
#include "play/FinishRecords.h"
#include "play/PrefKeys.h"
#include "play/SavedGame.h"

namespace ts {

namespace {

// A clock tick is 100 nanoseconds.
constexpr int64_t kTicksPerSecond = 10'000'000;
// The ll suffix makes the product 64-bit; at about 1.26e13 it would overflow an int.
constexpr int64_t kMaxSeconds = 400'000ll * 365 * 86400;  // far past any clock's year
constexpr int kMaxHelps = 1'000'000;

// Splits at runs of white space, so an empty field would vanish and shift those after it. Each
// field in a record must therefore be one non-empty word.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The whole word must be the number: "12x" stops before the end and fails, as do a leading plus
// and a value too large for T. `out` may already be changed when the range check fails, so callers
// drop the record on false.
template <class T>
bool ReadNumber(const std::string& word, T& out, T lo, T hi) {
    const char* end = word.data() + word.size();
    auto [p, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && p == end && out >= lo && out <= hi;
}

std::string GameKey(const std::string& id) { return prefkeys::kGamePrefix + id; }

// A missing key, a value that is not a string and damaged text all give nullopt, so the writers
// below treat them alike.
std::optional<GameRecord> ReadRecord(const Preferences& prefs, const std::string& id) {
    auto it = prefs.All().find(GameKey(id));
    if (it == prefs.All().end()) return std::nullopt;
    const auto* text = std::get_if<std::string>(&it->second);
    return text ? ParseGameRecord(id, *text) : std::nullopt;
}

}  // namespace

std::optional<GameRecord> ParseGameRecord(const std::string& id, const std::string& text) {
    const std::vector<std::string> w = Words(text);
    // A ninth word, when there is one, is the deal's code (records made before codes have none).
    if ((w.size() != 8 && w.size() != 9) || w[0] != "v1" || !IsSavedGameName(w[1])) return std::nullopt;
    GameRecord g;
    g.id = id;
    g.form = w[1];
    // T is spelled out because the literal 0 is an int and would clash with the int64_t arguments
    // in deduction.
    if (!ReadNumber<int64_t>(w[2], g.started, 0, kMaxSeconds) || !ReadNumber<int64_t>(w[3], g.ended, 0, kMaxSeconds))
        return std::nullopt;
    if (w[4] == "P") g.outcome = GameRecord::Outcome::Playing;
    else if (w[4] == "W") g.outcome = GameRecord::Outcome::Won;
    else if (w[4] == "L") g.outcome = GameRecord::Outcome::Lost;
    else return std::nullopt;
    // The time reads as the last times do: a time a game can take (0 too, for a game just begun).
    if (w[5] != "0") {
        const std::optional<std::vector<float>> t = ParseLastTimes(w[5]);
        // The parser can return several times, but a game has exactly one.
        if (!t || t->size() != 1) return std::nullopt;
        g.time = t->front();
    }
    if (!ReadNumber(w[6], g.hints, 0, kMaxHelps) || !ReadNumber(w[7], g.undos, 0, kMaxHelps)) return std::nullopt;
    // Summarise takes a best time of 0 to mean no win yet, so a win has to carry a time above 0.
    if (g.outcome == GameRecord::Outcome::Won && g.time <= 0) return std::nullopt;
    if (w.size() == 9) {
        // A code is letters and digits, a dash and a number; it is shown, never dealt, from here.
        const std::string& d = w[8];
        const size_t dash = d.rfind('-');
        const bool plain = d.size() <= 40 && std::all_of(d.begin(), d.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '-';
        });
        // Something must stand on both sides of the last dash: "Small3-4821" passes, "-4821" and
        // "Small3-" do not.
        if (!plain || dash == std::string::npos || dash == 0 || dash + 1 == d.size()) return std::nullopt;
        g.deal = d;
    }
    return g;
}

std::string GameRecordText(const GameRecord& g) {
    const char* outcome = g.outcome == GameRecord::Outcome::Won ? "W" : g.outcome == GameRecord::Outcome::Lost ? "L" : "P";
    // "0" holds the place of a missing time, so the words after it keep their positions for
    // ParseGameRecord.
    const std::string time = g.time > 0 ? LastTimesText({g.time}) : "0";
    return "v1 " + g.form + " " + std::to_string(g.started) + " " + std::to_string(g.ended) + " " + outcome + " " + time +
           " " + std::to_string(g.hints) + " " + std::to_string(g.undos) + (g.deal.empty() ? "" : " " + g.deal);
}

// Takes its own copy, since it sorts. Games in play have `ended` 0, so they come first and leave
// the streaks alone. Won, won, lost, won gives a best streak of 2 and a current streak of 1.
PlayStats Summarise(std::vector<GameRecord> games) {
    PlayStats s;
    // The order the games ended in; the same second falls back to the start, then the id, so two
    // windows reading the same records agree.
    std::sort(games.begin(), games.end(), [](const GameRecord& a, const GameRecord& b) {
        return std::tie(a.ended, a.started, a.id) < std::tie(b.ended, b.started, b.id);
    });
    double total = 0;
    for (const GameRecord& g : games) {
        ++s.started;
        s.hints += g.hints;
        s.undos += g.undos;
        if (g.outcome == GameRecord::Outcome::Won) {
            ++s.won;
            total += g.time;
            if (s.best <= 0 || g.time < s.best) s.best = g.time;
            // The streak is raised before the comparison, so this win counts towards the best one.
            s.bestStreak = std::max(s.bestStreak, ++s.currentStreak);
        } else if (g.outcome == GameRecord::Outcome::Lost) {
            s.currentStreak = 0;
        }
    }
    if (s.won > 0) s.average = static_cast<float>(total / s.won);
    return s;
}

std::vector<GameRecord> ReadGameRecords(const Preferences& prefs, const Engine* logTo) {
    std::vector<GameRecord> out;
    const std::string prefix = prefkeys::kGamePrefix;
    // The keys are ordered, so those sharing the prefix lie side by side and the walk can stop at
    // the first one without it.
    for (auto it = prefs.All().lower_bound(prefix); it != prefs.All().end() && it->first.starts_with(prefix); ++it) {
        const std::string id = it->first.substr(prefix.size());
        const auto* text = std::get_if<std::string>(&it->second);
        std::optional<GameRecord> g = text ? ParseGameRecord(id, *text) : std::nullopt;
        if (g) out.push_back(std::move(*g));
        else if (logTo) logTo->LogLine("Statistics: the record \"" + it->first + "\" is damaged; it is left out");
    }
    return out;
}

AllStats ReadStats(const Engine& e) {
    const Preferences& prefs = e.GetPreferences();
    std::vector<GameRecord> all = ReadGameRecords(prefs, &e);
    std::map<std::string, std::vector<GameRecord>> byForm;
    // Copies the games per form first, because the full list is moved away just below.
    for (const GameRecord& g : all) byForm[g.form].push_back(g);
    AllStats s;
    s.overall = Summarise(std::move(all));
    s.overall.best = s.overall.average = 0;  // times of different forms do not compare
    for (auto& [form, games] : byForm) s.forms[form] = Summarise(std::move(games));
    // The stored best times, of games won before statistics were kept as well.
    const std::string prefix = prefkeys::kBestTimePrefix;
    for (auto it = prefs.All().lower_bound(prefix); it != prefs.All().end() && it->first.starts_with(prefix); ++it) {
        const float* best = std::get_if<float>(&it->second);
        if (!best || !std::isfinite(*best) || *best <= 0) continue;
        // Indexing adds the form when it has no game record, so a form known only by its stored
        // best time still appears, with 0 games started.
        PlayStats& f = s.forms[it->first.substr(prefix.size())];
        if (f.best <= 0 || *best < f.best) f.best = *best;
    }
    return s;
}

int64_t ClockSeconds(Engine& e) { return e.GetDevice().ClockTicks() / kTicksPerSecond; }

std::string BeginGameRecord(Engine& e, const std::string& form, float time, int hints, int undos, const std::string& deal) {
    std::string id;
    // Takes the first 16 characters that are not dashes: "01234567-89ab-cdef-0123-..." becomes
    // "0123456789abcdef".
    for (char c : e.GetDevice().NewGuid())
        if (c != '-' && id.size() < 16) id += c;
    GameRecord g{.id = id, .form = form, .started = ClockSeconds(e), .time = time, .hints = hints, .undos = undos, .deal = deal};
    Preferences& prefs = e.GetPreferences();
    prefs.SetString(GameKey(id), GameRecordText(g));
    // This replaces any earlier mark for the form, so call AbandonOpenGame first when a game is
    // left open; otherwise that game's record stays in play.
    prefs.SetString(prefkeys::kOpenGamePrefix + form, id);
    return id;
}

void UpdateGameRecord(Engine& e, const std::string& id, float time, int hints, int undos) {
    std::optional<GameRecord> g = ReadRecord(e.GetPreferences(), id);
    // A finished game is left as it is, so a late update cannot alter its result.
    if (!g || g->outcome != GameRecord::Outcome::Playing) return;
    g->time = time;
    g->hints = hints;
    g->undos = undos;
    e.GetPreferences().SetString(GameKey(id), GameRecordText(*g));
}

void EndGameRecord(Engine& e, const std::string& id, bool won, float time, int hints, int undos) {
    Preferences& prefs = e.GetPreferences();
    std::optional<GameRecord> g = ReadRecord(prefs, id);
    if (!g) return;
    // The local clock can be set back during a game. With a start at 1000 and a clock now at 940,
    // the end becomes 1000, never earlier than the start.
    g->ended = std::max(g->started, ClockSeconds(e));
    g->outcome = won ? GameRecord::Outcome::Won : GameRecord::Outcome::Lost;
    g->time = time;
    g->hints = hints;
    g->undos = undos;
    prefs.SetString(GameKey(id), GameRecordText(*g));
    const std::string open = prefkeys::kOpenGamePrefix + g->form;
    // The mark goes only if it still names this game; a newer game of the form keeps its own.
    if (prefs.GetString(open) == id) prefs.Remove(open);
}

std::string OpenGameOf(const Engine& e, const std::string& form) {
    return e.GetPreferences().GetString(prefkeys::kOpenGamePrefix + form);
}

void AbandonOpenGame(Engine& e, const std::string& form) {
    Preferences& prefs = e.GetPreferences();
    const std::string key = prefkeys::kOpenGamePrefix + form;
    if (!prefs.HasKey(key)) return;
    const std::string id = prefs.GetString(key);
    std::optional<GameRecord> g = ReadRecord(prefs, id);
    // Closes the game with the time and helps last kept. EndGameRecord also removes the mark; the
    // other branch drops a mark whose record is missing, damaged or already finished.
    if (g && g->outcome == GameRecord::Outcome::Playing) EndGameRecord(e, id, false, g->time, g->hints, g->undos);
    else prefs.Remove(key);
}

// Expects seconds of 0 or more, as the divisions round towards zero. For 0, z is 306, the year of
// the era 0, the day of the year 306 and mp 10, which gives 0001-01-01.
CivilDate DateOfSeconds(int64_t seconds) {
    // Days since 0001-01-01 to a proleptic Gregorian date (the days-from-civil inverse, shifted to
    // the year 0000-03-01 epoch it counts from).
    const int64_t z = seconds / 86400 + 306;  // 0000-03-01 .. 0001-01-01
    // The Gregorian calendar repeats after 400 years, which are 146097 days.
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives a year from 0 to 399.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, which puts the leap day at the year's end; five months from
    // March make 153 days.
    const int64_t mp = (5 * doy + 2) / 153;
    CivilDate d;
    d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2 ? 1 : 0));
    return d;
}

// Goes through all daily clears on each call and keys the result by day of the month; a month
// without any gives an empty map.
std::map<int, float> DailyDaysCleared(Engine& e, int year, int month) {
    // The daily deal keeps one record a day; a damaged one is left out there, with its log line.
    std::map<int, float> out;
    for (const auto& [day, time] : DailyClears(e)) {
        const Date d = DateOfDay(day);
        if (d.year == year && d.month == month) out[d.day] = time;
    }
    return out;
}

}  // namespace ts
