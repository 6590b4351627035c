#pragma once
// Device services: system language, package id, GUIDs, seedable random integers, local clock.
#include <cstdint>
#include <random>
#include <string>

namespace ts {

class Device {
public:
    virtual ~Device() = default;
    // One of the 43 language names the promotion feed understands ("English", "German", ..., "Unknown").
    [[nodiscard]] virtual std::string SystemLanguage() = 0;
    [[nodiscard]] virtual std::string PackageId() = 0;
    // A new random GUID in the 8-4-4-4-12 lowercase hex form.
    [[nodiscard]] virtual std::string NewGuid() = 0;
    virtual void Seed(uint32_t seed) = 0;
    // Uniform integer in [minInclusive, maxExclusive).
    [[nodiscard]] virtual int RandomRange(int minInclusive, int maxExclusive) = 0;
    // Local time in 100-nanosecond ticks.
    [[nodiscard]] virtual int64_t ClockTicks() = 0;
};

// Maps a POSIX locale name ("de_DE.UTF-8", "zh_TW", "C") to a language name.
[[nodiscard]] std::string LanguageFromLocale(const std::string& locale);

// The real device: environment locale, std::random_device GUIDs, the system clock.
class SystemDevice : public Device {
public:
    explicit SystemDevice(std::string packageId);
    std::string SystemLanguage() override;
    std::string PackageId() override { return packageId; }
    std::string NewGuid() override;
    void Seed(uint32_t seed) override { rng.seed(seed); }
    int RandomRange(int minInclusive, int maxExclusive) override;
    int64_t ClockTicks() override;

private:
    std::string packageId;
    std::mt19937 rng{5489u};
    std::mt19937_64 guidRng;
};

// A device for tests: fixed answers, a settable clock, the same seedable generator.
class FakeDevice : public Device {
public:
    std::string language = "English";
    std::string packageId = "com.example.twinstack";
    int64_t ticks = 638000000000000000;
    int guidCounter = 0;

    std::string SystemLanguage() override { return language; }
    std::string PackageId() override { return packageId; }
    std::string NewGuid() override;
    void Seed(uint32_t seed) override { rng.seed(seed); }
    int RandomRange(int minInclusive, int maxExclusive) override;
    int64_t ClockTicks() override { return ticks; }

private:
    std::mt19937 rng{5489u};
};

}  // namespace ts
