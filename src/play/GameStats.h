#pragma once
// The player's statistics: every game played is one record of its own in the preferences
// ("game." + its id), written only by the window that plays it. The store merges per key, so two
// windows finishing games at once both keep theirs; counters written by both would lose one.
// Everything shown (games, wins, streaks, times) is worked out from the records when asked.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Preferences.h"

namespace ts {

class Engine;

struct GameRecord {
    enum class Outcome { Playing, Won, Lost };
    std::string id;        // the key's suffix
    std::string form;      // the form's record name ("Small3")
    int64_t started = 0;   // seconds of the local clock (since year 1) when the first pair was taken
    int64_t ended = 0;     // when it was won or given up; 0 while in play
    Outcome outcome = Outcome::Playing;
    float time = 0;        // seconds on the game's clock, as last kept
    int hints = 0;
    int undos = 0;
    std::string deal;      // the deal's code ("Small3-4821"); empty for a record made before codes
};

// "v1 Small3 63900000000 63900000075 W 75.4 0 1": version, form, started, ended, outcome (P, W,
// L), time, hints, undos, and the deal's code when it has one ("Small3-4821"). None when damaged:
// unknown version, a field missing or out of range.
[[nodiscard]] std::optional<GameRecord> ParseGameRecord(const std::string& id, const std::string& text);
[[nodiscard]] std::string GameRecordText(const GameRecord& g);

struct PlayStats {
    int started = 0;      // games whose first pair was taken
    int won = 0;
    int currentStreak = 0;  // wins since the last lost game, in the order the games ended
    int bestStreak = 0;
    float best = 0;       // seconds, 0: no win
    float average = 0;    // of the won games' times, 0: none
    int hints = 0;
    int undos = 0;
    // Won / started, 0..1; 0 with no game.
    [[nodiscard]] float WinRate() const { return started > 0 ? static_cast<float>(won) / static_cast<float>(started) : 0.f; }
};

// The figures of `games` (any order): a game in play counts as started only; streaks follow the
// order the games ended in.
[[nodiscard]] PlayStats Summarise(std::vector<GameRecord> games);

struct AllStats {
    PlayStats overall;
    std::map<std::string, PlayStats> forms;  // by form record name
};

// Every record in the store, damaged ones left out with a log line each.
[[nodiscard]] std::vector<GameRecord> ReadGameRecords(const Preferences& prefs, const Engine* logTo);
// Overall and per-form figures. A form's best time is also its stored record (games won before
// statistics were kept count there), so a lost statistics record never hides a best time.
[[nodiscard]] AllStats ReadStats(const Engine& e);

// The seconds of the local clock now.
[[nodiscard]] int64_t ClockSeconds(Engine& e);

// -- what the game screen writes
// Records a new game of `form` as begun and marks it as the form's open game; returns its id.
std::string BeginGameRecord(Engine& e, const std::string& form, float time, int hints, int undos,
                            const std::string& deal = {});
// Keeps the game's clock and helps in its record (kept games are continued later).
void UpdateGameRecord(Engine& e, const std::string& id, float time, int hints, int undos);
// Closes the record: won, or given up (lost). The form's open game mark goes.
void EndGameRecord(Engine& e, const std::string& id, bool won, float time, int hints, int undos);
// The id of the form's game in play (kept to be continued), or empty.
[[nodiscard]] std::string OpenGameOf(const Engine& e, const std::string& form);
// A fresh deal of `form`: its game in play, if any, counts as lost.
void AbandonOpenGame(Engine& e, const std::string& form);

// -- the daily deals' calendar (written by the daily deal: "YYYY-MM-DD=seconds" entries)
struct CivilDate {
    int year = 1, month = 1, day = 1;
};
[[nodiscard]] CivilDate DateOfSeconds(int64_t secondsSinceYearOne);
// The days of `year`-`month` cleared in the daily deals, with their times; a damaged entry is
// skipped with a log line.
[[nodiscard]] std::map<int, float> DailyDaysCleared(Engine& e, int year, int month);

}  // namespace ts
