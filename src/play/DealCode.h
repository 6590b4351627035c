#pragma once
// Deal codes ("Medium2-48213": the form's name and a deal number) and what they decide: the faces
// of a deal and the choices of a winnable one. Everything here is drawn from a small generator of
// our own with our own range mapping, never from std:: distributions, so that every copy of the
// game (desktop or browser, any compiler) deals the same board for the same code.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "play/BoardModel.h"

namespace ts {

// Deal numbers run 1..kDealNumbers; a new game picks one at random.
inline constexpr int kDealNumbers = 99999;

struct DealCode {
    std::string size;  // "Small", "Medium" or "Large"
    int form = 0;      // the form's number within its size (1.., the player's own from 1001)
    int number = 0;    // 1..kDealNumbers
    [[nodiscard]] std::string FormName() const { return size + std::to_string(form); }
    [[nodiscard]] std::string Text() const { return FormName() + "-" + std::to_string(number); }
    bool operator==(const DealCode&) const = default;
};

// Reads a typed code: spaces around it and the size's letter case do not matter. Nothing, with
// a sentence for the player in `error`, when it is not a code.
[[nodiscard]] std::optional<DealCode> ParseDealCode(const std::string& text, std::string& error);
// The number after `n`, wrapping from kDealNumbers to 1.
[[nodiscard]] int NextDealNumber(int n);

// splitmix64: a tiny generator whose output is fixed by its seed on every platform. It stands in
// for the device's generator where the searches that draw from a Device are reused.
class DealRandom final : public Device {
public:
    explicit DealRandom(uint64_t seed) : state(seed) {}
    // The generator of one code: its number and its form's name both count.
    explicit DealRandom(const DealCode& code);
    uint64_t Next();
    // Uniform enough in [lo, hi): the high bits of a 32x32 multiply, no division, no distribution.
    int RandomRange(int minInclusive, int maxExclusive) override;
    void Seed(uint32_t seed) override { state = seed; }
    std::string SystemLanguage() override { return "Unknown"; }
    std::string PackageId() override { return {}; }
    std::string NewGuid() override { return {}; }
    int64_t ClockTicks() override { return 0; }

private:
    uint64_t state;
};

// replace[designer id] = dealt face id: a permutation of 1..kFaceCount (index 0 and 43 stay 0).
[[nodiscard]] std::array<int, 44> DealFaces(DealRandom& random);

// -- the daily deal

struct Date {
    int year = 0, month = 0, day = 0;
    bool operator==(const Date&) const = default;
};
// "2026-12-25"; nothing when it is not a real date (years 2000..9999).
[[nodiscard]] std::optional<Date> ParseDate(const std::string& text);
[[nodiscard]] std::string DateText(const Date& d);
// Days since 1970-01-01 and back.
[[nodiscard]] int64_t DayNumber(const Date& d);
[[nodiscard]] Date DateOfDay(int64_t day);
[[nodiscard]] int DaysInMonth(int year, int month);
// The local date of device clock ticks (100 ns since 0001-01-01, local time).
[[nodiscard]] Date DateOfTicks(int64_t ticks);
// The ticks of the same time of day moved to `d`.
[[nodiscard]] int64_t TicksOnDate(int64_t ticks, const Date& d);

// The day's deal: one of the shipped forms (`formsPerSize` of each size), a different one from one
// day to the next, and a number, both fixed by the date alone.
[[nodiscard]] DealCode DailyDeal(const Date& d, int formsPerSize = 24);

struct Streaks {
    int current = 0;  // days in a row up to today (or up to yesterday while today is not yet cleared)
    int best = 0;
};
// From the days cleared (day numbers, in any order, repeats allowed) as of `today`.
[[nodiscard]] Streaks DailyStreaks(std::vector<int64_t> cleared, int64_t today);

}  // namespace ts
