/*
 * Reads deal codes and dates, and turns them into numbers that come out the same on every run. A
 * code's form name and number seed DealRandom, whose draws then shuffle the faces. Dates become
 * day numbers, so the daily deal, the streaks and moved clock ticks are all plain integer
 * arithmetic. Changing a constant, or the number or order of draws, changes the board that an
 * existing code gives.
 */
#include "play/DealCode.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/Translate.h"

namespace ts {

namespace {

std::string Trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// Digits only, no leading zero, at most `maxDigits`: nothing otherwise.
std::optional<int> PlainNumber(const std::string& s, size_t maxDigits) {
    // Refusing a leading zero also refuses 0 itself, so results start at 1. The length limit keeps
    // the sum below from overflowing.
    if (s.empty() || s.size() > maxDigits || s[0] == '0') return std::nullopt;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Each step can be undone, so different inputs always give different outputs. It also scrambles
// seeds made from small neighbouring numbers.
uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint64_t NameHash(const std::string& s) {
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
    for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// Ticks of 100 ns: 86,400 seconds times 10,000,000.
constexpr int64_t kTicksPerDay = 864'000'000'000;
constexpr int64_t kTicksAt1970 = 621355968000000000;

}  // namespace

std::optional<DealCode> ParseDealCode(const std::string& text, std::string& error) {
    const std::string s = Trimmed(text);
    if (s.empty()) {
        // TRANSLATORS: deal codes are written the same in every language (Small, Medium, Large and the numbers).
        error = Tr("Type a deal code, such as Medium2-48213.");
        return std::nullopt;
    }
    const size_t dash = s.find('-');
    size_t letters = 0;
    while (letters < s.size() && std::isalpha(static_cast<unsigned char>(s[letters]))) ++letters;
    std::string size = s.substr(0, letters);
    std::transform(size.begin(), size.end(), size.begin(), [](unsigned char c) { return std::tolower(c); });
    DealCode code;
    for (const BoardSize& b : kBoardSizes) {
        std::string name = b.name;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        // Takes the table's spelling, not the typed one, because the form name is hashed into the
        // seed and "medium2" must deal the same board as "Medium2".
        if (name == size) code.size = b.name;
    }
    if (code.size.empty()) {
        error = Tr("A deal code starts with Small, Medium or Large.");
        return std::nullopt;
    }
    // Must come before the cuts below: npos + 1 is 0, so the whole text would be read as the
    // number.
    if (dash == std::string::npos) {
        error = Tr("A deal code has a dash before its number, as in Medium2-48213.");
        return std::nullopt;
    }
    // The letter scan stops at a dash, so `dash - letters` cannot wrap. In "Medium2-48213" letters
    // is 6 and dash is 7, which leaves "2" as the form.
    const auto form = PlainNumber(s.substr(letters, dash - letters), 4);
    const auto number = PlainNumber(s.substr(dash + 1), 5);
    if (!form) {
        error = Tr("The layout's number is missing or not a number.");
        return std::nullopt;
    }
    if (!number) {
        error = Tr("The deal number must be a number from 1 to 99999.");
        return std::nullopt;
    }
    code.form = *form;
    code.number = *number;
    return code;
}

// Anything outside the range also restarts at 1, so 0 and 99999 both give 1.
int NextDealNumber(int n) { return n >= kDealNumbers || n < 1 ? 1 : n + 1; }

DealRandom::DealRandom(const DealCode& code)
    : state(NameHash(code.FormName()) ^ Mix(static_cast<uint64_t>(code.number))) {}

uint64_t DealRandom::Next() {
    state += 0x9e3779b97f4a7c15ull;
    return Mix(state);
}

int DealRandom::RandomRange(int minInclusive, int maxExclusive) {
    // An empty range returns without drawing, so the generator does not advance.
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Scales the top 32 bits to 0..span-1: with span 6, a draw of 0x80000000, half the range,
    // gives 3.
    return minInclusive + static_cast<int>(((Next() >> 32) * span) >> 32);
}

std::array<int, 44> DealFaces(DealRandom& random) {
    std::array<int, 44> replace{};
    for (int n = 1; n <= kFaceCount; ++n) replace[static_cast<size_t>(n)] = n;
    // A Fisher-Yates shuffle from the top down. The upper bound is exclusive, so i + 1 lets a face
    // stay in its place.
    for (int i = kFaceCount; i > 1; --i) std::swap(replace[static_cast<size_t>(i)], replace[static_cast<size_t>(random.RandomRange(1, i + 1))]);
    return replace;
}

// -- dates

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // With 0 days, no day of an invalid month can pass a check against this.
    if (month < 1 || month > 12) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::optional<Date> ParseDate(const std::string& text) {
    const std::string s = Trimmed(text);
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    auto digits = [&](size_t at, size_t n) -> std::optional<int> {
        int v = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (s[i] < '0' || s[i] > '9') return std::nullopt;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    const auto y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    // The month is tested before DaysInMonth is asked. 2023-02-29 fails because that February has
    // 28 days.
    if (!y || !m || !d || *y < 2000 || *m < 1 || *m > 12 || *d < 1 || *d > DaysInMonth(*y, *m)) return std::nullopt;
    return Date{*y, *m, *d};
}

std::string DateText(const Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

int64_t DayNumber(const Date& d) {
    // Days from the civil calendar, counted in 400-year eras that start on 1 March.
    const int64_t y = d.year - (d.month <= 2 ? 1 : 0);
    // Taking off 399 rounds negative years down, where plain division would round towards zero:
    // year -1 belongs to era -1.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Months count from March, so a leap day falls at the end of the year and shifts no other
    // month. January is month 10, and 1 January is day (153 * 10 + 2) / 5 = 306.
    const int64_t doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the era is 4 and the day within it 135080, so 584388 + 135080 - 719468 gives
    // 0.
    return era * 146097 + doe - 719468;
}

Date DateOfDay(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives the right year even on
    // an era's last day.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

Date DateOfTicks(int64_t ticks) {
    const int64_t since = ticks - kTicksAt1970;
    // Rounds down before 1970 as well: one tick before the epoch gives day -1, which is
    // 1969-12-31.
    return DateOfDay(since >= 0 ? since / kTicksPerDay : (since - kTicksPerDay + 1) / kTicksPerDay);
}

int64_t TicksOnDate(int64_t ticks, const Date& d) {
    // Moves by whole days, so the time of day is unchanged.
    return ticks + (DayNumber(d) - DayNumber(DateOfTicks(ticks))) * kTicksPerDay;
}

DealCode DailyDeal(const Date& d, int formsPerSize) {
    const int64_t day = DayNumber(d);
    const int64_t forms = static_cast<int64_t>(kBoardSizes.size()) * formsPerSize;
    // Stepping 29 places a day (prime to 3 x 24) visits every form before one comes back, never the
    // same twice in a row, and turns the size over from day to day.
    const int64_t at = ((day * 29) % forms + forms) % forms;
    DealCode code;
    // The remainder picks the size and the quotient the form. With 3 sizes of 24 forms, day 1
    // gives 29: the third size, form 10.
    code.size = kBoardSizes[static_cast<size_t>(at % static_cast<int64_t>(kBoardSizes.size()))].name;
    code.form = static_cast<int>(at / static_cast<int64_t>(kBoardSizes.size())) + 1;
    DealRandom random(Mix(static_cast<uint64_t>(day) ^ 0x7477696e73746b64ull));
    code.number = random.RandomRange(1, kDealNumbers + 1);
    return code;
}

Streaks DailyStreaks(std::vector<int64_t> cleared, int64_t today) {
    std::sort(cleared.begin(), cleared.end());
    // A repeated day would not be one more than its neighbour and would break the run, so repeats
    // must go first.
    cleared.erase(std::unique(cleared.begin(), cleared.end()), cleared.end());
    Streaks s;
    int run = 0;
    for (size_t i = 0; i < cleared.size(); ++i) {
        if (cleared[i] > today) break;
        // Days 5, 6, 7, 9 give runs 1, 2, 3, 1. With today 10 the best is 3 and the current 1;
        // with today 12 the current stays 0.
        run = i > 0 && cleared[i - 1] == cleared[i] - 1 ? run + 1 : 1;
        s.best = std::max(s.best, run);
        // A streak still counts while today has not yet been played.
        if (cleared[i] == today || cleared[i] == today - 1) s.current = run;
    }
    return s;
}

}  // namespace ts
