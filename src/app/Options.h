#pragma once
// The program's command line.
#include <optional>
#include <string>

#include "platform/Backend.h"
#include "play/DealCode.h"

namespace ts {

struct Options {
    bool headless = false;
    long frames = 60;
    double dt = 1.0 / 60.0;
    std::string scene;
    bool editor = false;
    std::string editForm;
    std::string input;
    std::string dumpState;
    std::string screenshot;
    ScreenSize size{1280, 800};
    bool sizeGiven = false;  // a window then opens at this size instead of its own choice
    std::string prefs;
    std::optional<long long> clockTicks;
    std::string logFile;
    std::string assets;
    std::string language;
    std::optional<std::string> data;
    std::string deal;
    std::optional<Date> today;
};

// Reads argv into `o`. An exit code when the program should stop at once: 0 after --help or
// --version (printed to stdout), 2 after a bad option or value (said on stderr).
[[nodiscard]] std::optional<int> ParseOptions(int argc, const char* const* argv, Options& o);

// "1280x800", each side 16 to 16384 pixels.
[[nodiscard]] bool ParseSize(const std::string& text, ScreenSize& out);

}  // namespace ts
