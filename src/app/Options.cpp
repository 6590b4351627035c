/*
 * Turns the program's words into an Options value, one word at a time from left to right. Plain
 * switches are handled in ParseOptions itself; an option that takes a value is looked up in a
 * table whose entries check the text and store it. An entry answers with an empty string when it
 * kept the value and with a message when it did not, and the first message ends the reading.
 * Fields no option touches keep the defaults they have in Options.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ts {

namespace {

// Kept by hand in step with kValueOptions, ParseOptions and the defaults in Options (60 frames,
// 1/60 s, 1280x800): nothing here derives one from the other.
const char* kUsage =
    "Usage: twinstack [options]\n"
    "\n"
    "  --headless            run without a window or sound device, at a fixed frame time\n"
    "  --frames N            headless: number of frames to run (default 60)\n"
    "  --dt SECONDS          headless: frame time (default 1/60)\n"
    "  --scene NAME          open this scene instead of the main menu\n"
    "  --editor [FORM]       open the layout editor, on a shipped or saved form (Small3) if named\n"
    "  --input FILE          headless: scripted input, one event a line:\n"
    "                          FRAME tap X Y | FRAME rtap X Y | FRAME key escape |\n"
    "                          FRAME press OBJECTNAME | FRAME wheel DELTA | FRAME move X Y |\n"
    "                          FRAME drag X1 Y1 X2 Y2 | FRAME key left (and other key names)\n"
    "                        (screen pixels, origin bottom-left; frames count from 1)\n"
    "  --dump-state FILE     headless: write the final state as JSON\n"
    "  --screenshot FILE.png headless: draw the last frame into a PNG\n"
    "  --size WxH            screen (headless, default 1280x800) or window size in pixels\n"
    "                        (a window otherwise opens where it was left, or at 16:10 of the display)\n"
    "  --prefs FILE          preferences file (default: the user's store; headless: in memory)\n"
    "  --clock-ticks N       headless: fix the device clock (100 ns ticks), for repeatable deals\n"
    "  --log FILE            also write the diagnostic log to FILE (started afresh)\n"
    "  --assets DIR          look for assets in DIR first\n"
    "  --language CODE       speak this language (de, pt_BR, ...; en for English) instead of\n"
    "                        the stored choice or the system's (LANGUAGE, LC_ALL, LC_MESSAGES, LANG)\n"
    "  --data DIR            keep unfinished games in DIR (default: the user's data folder;\n"
    "                        headless runs keep none unless given one)\n"
    "  --deal CODE           open the game screen on the deal of that code (Medium2-48213)\n"
    "  --today YYYY-MM-DD    take this date as today (the daily deal, its calendar and streaks)\n"
    "  --help, --version\n";

// The whole text as a whole number: "60x" or "1e3" is a typo, not 60 or 1.
template <class Int>
bool ReadWhole(const std::string& text, Int& out) {
    // from_chars skips no spaces and takes no leading plus sign, and a number too large for Int
    // comes back as an error. For "60x" it stops at the x, so `end` falls short of the text's end;
    // `out` already holds 60 by then, so callers must go by the result.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ReadSeconds(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan" and turns an overflow such as 1e999 into infinity;
    // isfinite refuses all of these.
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out);
}

// Keeps an option's value; a message for the player when the value is refused, empty when kept.
using StoreValue = std::string (*)(const char* option, const std::string& value, Options& o);

std::string Refused(const char* option) { return std::string("bad value for ") + option; }

// One option that takes a value. `store` is a plain function pointer, so the lambdas in the table
// must capture nothing and reach the options through their argument.
struct ValueOption {
    const char* name;
    const char* needs;  // what follows the option, for the message when nothing does
    StoreValue store;
};

constexpr ValueOption kValueOptions[] = {
    {"--frames", "a number",
     [](const char* n, const std::string& v, Options& o) {
         return ReadWhole(v, o.frames) && o.frames >= 0 ? std::string() : Refused(n);
     }},
    {"--dt", "seconds",
     [](const char* n, const std::string& v, Options& o) {
         // Zero and negative times are refused, as is more than a second a frame. A fraction is
         // refused too: for "1/60" the reading stops at the slash.
         return ReadSeconds(v, o.dt) && o.dt > 0 && o.dt <= 1 ? std::string() : Refused(n);
     }},
    {"--scene", "a scene name",
     [](const char*, const std::string& v, Options& o) {
         o.scene = v;
         return std::string();
     }},
    {"--input", "a file",
     [](const char*, const std::string& v, Options& o) {
         o.input = v;
         return std::string();
     }},
    {"--dump-state", "a file",
     [](const char*, const std::string& v, Options& o) {
         o.dumpState = v;
         return std::string();
     }},
    {"--screenshot", "a file",
     [](const char*, const std::string& v, Options& o) {
         o.screenshot = v;
         return std::string();
     }},
    {"--size", "WxH",
     [](const char* n, const std::string& v, Options& o) {
         if (!ParseSize(v, o.size)) return Refused(n);
         // The size alone cannot tell a request for 1280x800 from the default; a window takes the
         // size only when this is set.
         o.sizeGiven = true;
         return std::string();
     }},
    {"--prefs", "a file",
     [](const char*, const std::string& v, Options& o) {
         o.prefs = v;
         return std::string();
     }},
    {"--clock-ticks", "a number",
     [](const char* n, const std::string& v, Options& o) {
         // Read into a local first, so that clockTicks stays unset when the text is refused.
         long long ticks = 0;
         if (!ReadWhole(v, ticks)) return Refused(n);
         o.clockTicks = ticks;
         return std::string();
     }},
    {"--log", "a file",
     [](const char*, const std::string& v, Options& o) {
         o.logFile = v;
         return std::string();
     }},
    {"--data", "a folder",
     [](const char*, const std::string& v, Options& o) {
         // An optional, so that main can tell a folder that was named from none, where its choice
         // depends on whether the run is headless.
         o.data = v;
         return std::string();
     }},
    {"--deal", "a deal code",
     [](const char*, const std::string& v, Options& o) {
         std::string why;
         // Checked while the command line is read, so a mistyped code stops the program before any
         // window or scene is made. The text itself is kept and handed on when the first scene
         // opens.
         if (!ParseDealCode(v, why)) return "bad deal code " + v + ": " + why;
         o.deal = v;
         return std::string();
     }},
    {"--today", "a date",
     [](const char*, const std::string& v, Options& o) {
         o.today = ParseDate(v);
         return o.today ? std::string() : "--today takes a date as YYYY-MM-DD, not " + v;
     }},
    {"--language", "a language code",
     [](const char*, const std::string& v, Options& o) {
         o.language = v;
         return std::string();
     }},
    {"--assets", "a folder",
     [](const char*, const std::string& v, Options& o) {
         o.assets = v;
         return std::string();
     }},
};

// Names must match whole: "--frames=60" finds nothing and ends as an unknown option.
const ValueOption* FindValueOption(const std::string& name) {
    for (const ValueOption& v : kValueOptions)
        if (name == v.name) return &v;
    return nullptr;
}

}  // namespace

bool ParseSize(const std::string& s, ScreenSize& out) {
    int w = 0, h = 0, used = 0;
    char x = 0;
    // %n stores how many characters were read and does not count towards the 3. "1280x800" uses 8
    // of 8; "1280x800px" uses 8 of 10 and is refused. `out` is written only after every check has
    // passed.
    if (std::sscanf(s.c_str(), "%d%c%d%n", &w, &x, &h, &used) != 3 || used != static_cast<int>(s.size()) ||
        (x != 'x' && x != 'X') || w < 16 || h < 16 || w > 16384 || h > 16384)
        return false;
    out = {w, h};
    return true;
}

// Order matters: --help before a bad option returns 0, after it 2 is returned first. An option
// with a value that is given twice keeps the later one.
std::optional<int> ParseOptions(int argc, const char* const* argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("twinstack %s\n", TWINSTACK_VERSION);
            return 0;
        }
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--editor") {
            // The form is optional: a next word that is an option is not one.
            o.editor = true;
            // Moving `i` on consumes the form's name; otherwise the next turn would take it for an
            // unknown option.
            if (i + 1 < argc && argv[i + 1][0] != '-') o.editForm = argv[++i];
        } else if (const ValueOption* option = FindValueOption(a)) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "twinstack: %s needs %s\n", a.c_str(), option->needs);
                return 2;
            }
            // The next word is the value even when it starts with a dash, which lets --clock-ticks
            // take a negative number.
            if (std::string refused = option->store(option->name, argv[++i], o); !refused.empty()) {
                std::fprintf(stderr, "twinstack: %s\n", refused.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "twinstack: unknown option %s\n\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // No value means carry on; it has to differ from 0, which tells main to stop with success.
    return std::nullopt;
}

}  // namespace ts
