#pragma once
// What a finished game leaves in the preferences and what the finish dialog says of it: the last
// time, the best time (kept only when beaten), the last few times of the form (for the time's
// place among them) and how the game was played (undos, hints).
#include <optional>
#include <string>
#include <vector>

#include "platform/Preferences.h"

namespace ts {

class Engine;

// How many finishing times of each form are kept (the statistics chart them), and how many of
// the latest the finish ranks a time among.
inline constexpr size_t kLastTimesKept = 30;
inline constexpr size_t kLastTimesRanked = 10;

// What the finish dialog tells of a game; the game screen makes it at the finish.
struct FinishReport {
    float time = 0;         // seconds played
    int undos = 0;
    int hints = 0;
    bool recorded = true;   // false: a test play, which keeps no records
    bool relaxed = false;   // played without the clock: recorded apart, no time told
    float best = 0;         // the best time after this game (0: none)
    float earlierBest = 0;  // the best time before it (0: none)
    bool newBest = false;   // this game beat an earlier best
    float cleanBest = 0;    // the best time won without hints or undos, after this game (0: none)
    bool bestWithHelp = false;  // the best time's game used hints or undos, as far as is known
    int place = 0;          // 1-based rank of `time` among the last times (0: too few to rank)
    int of = 0;             // how many last times it was ranked among
    std::string deal;       // the deal's code, which "Replay this deal" deals again (empty: none)
    std::string dailyDate;  // the daily deal's date when the game was that deal
    [[nodiscard]] bool Clean() const { return undos == 0 && hints == 0; }
};

// The stored list of last times: seconds, oldest first, as text ("75.4 80.25"). None when the
// text is damaged (not numbers, a time that no game takes); empty text is an empty list.
[[nodiscard]] std::optional<std::vector<float>> ParseLastTimes(const std::string& text);
[[nodiscard]] std::string LastTimesText(const std::vector<float>& times);
// "1st", "2nd", "3rd", "11th", "22nd".
[[nodiscard]] std::string Ordinal(int n);

// Writes the finished game of `form` into the preferences and tells what it did to the records.
// A damaged list of last times is dropped with a log line and starts again with this time; the
// best time is read and written apart from it. A relaxed game's records have keys of their own
// (prefkeys::kRelaxedRecordPrefix before each). A game won without hints or undos is also weighed
// against the form's clean best time; with `cleanRecords` off, the clean best is neither kept nor told.
FinishReport RecordFinish(Engine& e, const std::string& form, float time, int undos, int hints, bool relaxed = false,
                          bool cleanRecords = true);

}  // namespace ts
