/*
 * Plays a script of input events to the game frame by frame. LoadScript feeds each line to
 * ParseLine, which reads the frame number, finds the verb in kScriptVerbs and lets that verb's
 * parser build a list of events with frame offsets; Schedule then files them by absolute frame.
 * PollEvents counts the frames and hands over the events filed for the current one. The parsers
 * share one convention: an empty string means success, and other text is the reason the line was
 * refused.
 */
#include "platform/headless/HeadlessBackend.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Log.h"

namespace ts {

bool IsKeyName(const std::string& k) {
    static const char* const named[] = {"left",  "right", "up",        "down",   "enter",  "space",   "plus",
                                        "minus", "home",  "backspace", "delete", "pageup", "pagedown"};
    for (const char* n : named)
        if (k == n) return true;
    // A single character is decided here, so only names of six characters, such as ctrl+z, can
    // pass the last test.
    if (k.size() == 1) return (k[0] >= 'a' && k[0] <= 'z') || (k[0] >= '0' && k[0] <= '9');
    return k.size() == 6 && k.rfind("ctrl+", 0) == 0 && k[5] >= 'a' && k[5] <= 'z';
}

void HeadlessBackend::PollEvents(std::vector<InputEvent>& out) {
    // Counting comes first, so the first call delivers frame 1 and Frame() names the frame whose
    // events were just handed out.
    ++frame;
    auto it = script.find(frame);
    if (it == script.end()) return;
    for (auto& e : it->second) {
        // WantsDrawing compares this with the current frame, so the closing frame is drawn when a
        // painter is set.
        if (e.type == InputEvent::Type::Quit) quitFrame = frame;
        out.push_back(e);
    }
    script.erase(it);
}

namespace {

// One event of a script line, `after` frames after the line's own frame.
struct TimedEvent {
    uint64_t after;
    InputEvent event;
};
using LineEvents = std::vector<TimedEvent>;

InputEvent At(InputEvent::Type type, Vec2 position) {
    InputEvent e{type};
    e.position = position;
    return e;
}

// Words after an event's own would be a typo the script's author wants to hear about.
bool HasTrailing(std::istringstream& in) {
    std::string extra;
    return static_cast<bool>(in >> extra);
}

bool ReadPoint(std::istringstream& in, Vec2& p) {
    float x, y;
    if (!(in >> x >> y) || !std::isfinite(x) || !std::isfinite(y)) return false;
    p = {x, y};
    return true;
}

// Digits only: stoull would take "-1" as the largest frame there is.
bool ReadFrame(const std::string& text, uint64_t& f) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), f);
    // The end test refuses text such as 12x, and 0 is refused because PollEvents starts at 1 and
    // would never reach it. A number too large for 64 bits fails through ec.
    return ec == std::errc() && end == text.data() + text.size() && f != 0;
}

std::string ParseTap(const std::string& verb, std::istringstream& in, LineEvents& out) {
    Vec2 p;
    if (!ReadPoint(in, p)) return verb + " needs X Y";
    if (HasTrailing(in)) return verb + " takes only X Y";
    const bool right = verb == "rtap";
    out.push_back({0, At(right ? InputEvent::Type::RightDown : InputEvent::Type::PointerDown, p)});
    out.push_back({0, At(right ? InputEvent::Type::RightUp : InputEvent::Type::PointerUp, p)});
    return {};
}

// Down at the first point in the line's frame, moving in even steps over the next kDragFrames
// frames, up at the second point in the last of them (rdrag: with the right button).
std::string ParseDrag(const std::string& verb, std::istringstream& in, LineEvents& out) {
    Vec2 from, to;
    if (!ReadPoint(in, from) || !ReadPoint(in, to)) return verb + " needs X1 Y1 X2 Y2";
    if (HasTrailing(in)) return verb + " takes only X1 Y1 X2 Y2";
    const bool right = verb == "rdrag";
    constexpr int steps = HeadlessBackend::kDragFrames;
    out.push_back({0, At(right ? InputEvent::Type::RightDown : InputEvent::Type::PointerDown, from)});
    for (int k = 1; k <= steps; ++k) {
        // With 10 steps from x 100 to 200, step 3 gives t 0.3 and x 130; the last step gives t 1
        // and lands on the end point.
        const float t = static_cast<float>(k) / steps;
        out.push_back({static_cast<uint64_t>(k),
                       At(InputEvent::Type::PointerMove, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t})});
    }
    // Shares its frame with the last move and must be added after it, so the pointer is at the end
    // point when the button is released.
    out.push_back({steps, At(right ? InputEvent::Type::RightUp : InputEvent::Type::PointerUp, to)});
    return {};
}

std::string ParseMove(const std::string&, std::istringstream& in, LineEvents& out) {
    Vec2 p;
    if (!ReadPoint(in, p)) return "move needs X Y";
    if (HasTrailing(in)) return "move takes only X Y";
    out.push_back({0, At(InputEvent::Type::PointerMove, p)});
    return {};
}

std::string ParseKey(const std::string&, std::istringstream& in, LineEvents& out) {
    std::string k;
    in >> k;
    // Starts as the back event, which escape and back keep; a known key name turns it into a Key
    // event. A missing name reads as empty and is refused as unknown.
    InputEvent e{InputEvent::Type::BackKey};
    if (k != "escape" && k != "back") {
        if (!IsKeyName(k))
            return "unknown key \"" + k + "\" (escape, back, a letter or digit, left, right, up, down, enter, space, "
                   "plus, minus, home, each letter also as ctrl+LETTER)";
        e.type = InputEvent::Type::Key;
        e.name = k;
    }
    if (HasTrailing(in)) return "key takes one key name";
    out.push_back({0, e});
    return {};
}

// quit (the window's close button), hide and show (the window minimised and shown again).
std::string ParseWindowEvent(const std::string& verb, std::istringstream& in, LineEvents& out) {
    if (HasTrailing(in)) return verb + " takes no words after it";
    const InputEvent::Type type = verb == "quit"   ? InputEvent::Type::Quit
                                  : verb == "hide" ? InputEvent::Type::Hidden
                                                   : InputEvent::Type::Shown;
    out.push_back({0, InputEvent{type}});
    return {};
}

// The rest of the line is the name: object names may hold spaces.
std::string ParsePress(const std::string&, std::istringstream& in, LineEvents& out) {
    std::string name;
    // Skips the blanks before the name; the trimming below also drops the carriage return of a
    // file with Windows line ends.
    std::getline(in >> std::ws, name);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
    if (name.empty()) return "press needs an object name";
    InputEvent e{InputEvent::Type::PressButton};
    e.name = name;
    out.push_back({0, e});
    return {};
}

std::string ParseWheel(const std::string&, std::istringstream& in, LineEvents& out) {
    float d;
    if (!(in >> d) || !std::isfinite(d)) return "wheel needs a DELTA";
    if (HasTrailing(in)) return "wheel takes only a DELTA";
    InputEvent e{InputEvent::Type::Wheel};
    e.delta = d;
    out.push_back({0, e});
    return {};
}

// Ties a script word to its parser. The verb is passed along so that one parser can serve several
// words, such as tap and rtap.
struct ScriptVerb {
    const char* verb;
    std::string (*parse)(const std::string& verb, std::istringstream& in, LineEvents& out);
};
constexpr ScriptVerb kScriptVerbs[] = {
    {"tap", ParseTap},           {"rtap", ParseTap},           {"drag", ParseDrag}, {"rdrag", ParseDrag},
    {"move", ParseMove},         {"key", ParseKey},            {"quit", ParseWindowEvent},
    {"hide", ParseWindowEvent},  {"show", ParseWindowEvent},   {"press", ParsePress}, {"wheel", ParseWheel},
};

}  // namespace

std::string HeadlessBackend::ParseLine(const std::string& raw) {
    // Without a # find gives npos and the whole line is kept. The cut comes before any parsing, so
    // a name after press cannot contain #.
    std::istringstream in(raw.substr(0, raw.find('#')));
    std::string frameText, verb;
    if (!(in >> frameText)) return {};  // blank or comment
    uint64_t f = 0;
    if (!ReadFrame(frameText, f)) return "the frame must be a number from 1";
    if (!(in >> verb)) return "an event is missing after the frame";
    for (const ScriptVerb& v : kScriptVerbs) {
        if (verb != v.verb) continue;
        // Nothing is scheduled from a line with a fault in it.
        LineEvents events;
        std::string error = v.parse(verb, in, events);
        if (!error.empty()) return error;
        // A drag on frame 5 puts its press in frame 5, its moves in frames 6 to 15 and its release
        // in 15. Lines for the same frame keep their order in the script.
        for (TimedEvent& t : events) Schedule(f + t.after, std::move(t.event));
        return {};
    }
    return "unknown event \"" + verb + "\"";
}

bool HeadlessBackend::LoadScript(const std::string& file, Log& log) {
    // A FIFO or a device would block the start or never end.
    std::error_code ec;
    if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec)) {
        log.Write("Input script " + file + " is not a regular file");
        return false;
    }
    std::ifstream in(file);
    if (!in) {
        log.Write("Input script " + file + " cannot be read");
        return false;
    }
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // A bad line costs only itself: reading goes on, and the result is still true.
        std::string err = ParseLine(line);
        if (!err.empty()) log.Write("Input script " + file + ":" + std::to_string(n) + ": " + err + "; line skipped");
    }
    return true;
}

}  // namespace ts
