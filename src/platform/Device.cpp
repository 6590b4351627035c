/*
 * Answers the game's questions about its surroundings: language, GUIDs, random integers and local
 * time. SystemDevice reads the environment and the system clock, while FakeDevice derives its
 * GUIDs from a counter so that tests can predict them. Both share the GUID formatting and draw
 * integers in the same way from a seedable generator.
 */
#include "platform/Device.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace ts {

std::string LanguageFromLocale(const std::string& locale) {
    if (locale.empty() || locale == "C" || locale == "POSIX") return "Unknown";
    // Cuts at the first separator: "de_DE.UTF-8" gives "de", and a name without one is kept whole.
    std::string lang = locale.substr(0, locale.find_first_of("_.@"));
    std::string region;
    if (auto u = locale.find('_'); u != std::string::npos) region = locale.substr(u + 1, 2);
    // Chinese alone needs the region, which decides the script: "zh_TW.UTF-8" gives
    // ChineseTraditional, a bare "zh" plain Chinese.
    if (lang == "zh") {
        if (region == "TW" || region == "HK" || region == "MO") return "ChineseTraditional";
        if (region == "CN" || region == "SG") return "ChineseSimplified";
        return "Chinese";
    }
    // "iw" and "in" are the older codes for Hebrew and Indonesian, which some systems still
    // report.
    static const std::array<std::pair<const char*, const char*>, 42> table{{
        {"af", "Afrikaans"}, {"ar", "Arabic"},      {"eu", "Basque"},     {"be", "Belarusian"},
        {"bg", "Bulgarian"}, {"ca", "Catalan"},     {"cs", "Czech"},      {"da", "Danish"},
        {"nl", "Dutch"},     {"en", "English"},     {"et", "Estonian"},   {"fo", "Faroese"},
        {"fi", "Finnish"},   {"fr", "French"},      {"de", "German"},     {"el", "Greek"},
        {"he", "Hebrew"},    {"iw", "Hebrew"},      {"hu", "Hungarian"},  {"is", "Icelandic"},
        {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},    {"ja", "Japanese"},
        {"ko", "Korean"},    {"lv", "Latvian"},     {"lt", "Lithuanian"}, {"nb", "Norwegian"},
        {"nn", "Norwegian"}, {"no", "Norwegian"},   {"pl", "Polish"},     {"pt", "Portuguese"},
        {"ro", "Romanian"},  {"ru", "Russian"},     {"sh", "SerboCroatian"}, {"sr", "SerboCroatian"},
        {"hr", "SerboCroatian"}, {"sk", "Slovak"},  {"sl", "Slovenian"},  {"es", "Spanish"},
        {"sv", "Swedish"},   {"th", "Thai"},
    }};
    for (auto& [code, name] : table)
        if (lang == code) return name;
    if (lang == "tr") return "Turkish";
    if (lang == "uk") return "Ukrainian";
    if (lang == "vi") return "Vietnamese";
    return "Unknown";
}

namespace {
std::string FormatGuid(uint64_t hi, uint64_t lo) {
    // Version 4, variant 1.
    hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
    // The top two bits become 10, so the fourth group starts with 8, 9, a or b.
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    // 32 hex digits, 4 hyphens and the terminating zero.
    char buf[37];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return buf;
}
}  // namespace

SystemDevice::SystemDevice(std::string id) : packageId(std::move(id)) {
    std::random_device rd;
    // Two 32-bit draws fill the 64-bit seed. Seed() leaves this generator alone, so repeating a
    // game seed does not repeat GUIDs.
    guidRng.seed((static_cast<uint64_t>(rd()) << 32) ^ rd());
}

std::string SystemDevice::SystemLanguage() {
    // In POSIX order of precedence. The first variable that is set and not empty decides, even if
    // its language comes out as "Unknown".
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return LanguageFromLocale(v);
    }
    return "Unknown";
}

std::string SystemDevice::NewGuid() { return FormatGuid(guidRng(), guidRng()); }

int SystemDevice::RandomRange(int minInclusive, int maxExclusive) {
    // The distribution requires its lower bound not to exceed the upper one, so an empty or
    // reversed range returns minInclusive without using up a random number.
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(rng);
}

int64_t SystemDevice::ClockTicks() {
    // Local wall-clock time in 100 ns ticks since 0001-01-01, the usual "ticks" epoch.
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Seconds east of UTC, with daylight saving included, so the result jumps when the local
    // offset changes.
    int64_t offsetSeconds = local.tm_gmtoff;
    int64_t unixTicks = duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100;
    constexpr int64_t epochTicks = 621355968000000000;  // 1970-01-01 in ticks since year 1
    // A second has 10,000,000 ticks; at UTC+2 the offset adds 7200 * 10,000,000 = 72,000,000,000.
    return epochTicks + unixTicks + offsetSeconds * 10'000'000;
}

std::string FakeDevice::NewGuid() {
    // Counted up first, so from a counter of 0 the first GUID is
    // 12345678-0000-4001-8000-000000abcdf0.
    ++guidCounter;
    return FormatGuid(0x1234567800000000ull + static_cast<uint64_t>(guidCounter), 0xABCDEFull + guidCounter);
}

// Draws exactly as SystemDevice does, so the same seed gives the same numbers on both.
int FakeDevice::RandomRange(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(rng);
}

}  // namespace ts
