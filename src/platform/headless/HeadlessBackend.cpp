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
    if (k.size() == 1) return (k[0] >= 'a' && k[0] <= 'z') || (k[0] >= '0' && k[0] <= '9');
    return k.size() == 6 && k.rfind("ctrl+", 0) == 0 && k[5] >= 'a' && k[5] <= 'z';
}

void HeadlessBackend::PollEvents(std::vector<InputEvent>& out) {
    ++frame;
    auto it = script.find(frame);
    if (it == script.end()) return;
    for (auto& e : it->second) {
        if (e.type == InputEvent::Type::Quit) quitFrame = frame;
        out.push_back(e);
    }
    script.erase(it);
}

std::string HeadlessBackend::ParseLine(const std::string& raw) {
    std::string line = raw.substr(0, raw.find('#'));
    std::istringstream in(line);
    std::string frameText, verb;
    if (!(in >> frameText)) return {};  // blank or comment
    // Digits only: stoull would take "-1" as the largest frame there is.
    uint64_t f = 0;
    auto [end, ec] = std::from_chars(frameText.data(), frameText.data() + frameText.size(), f);
    if (ec != std::errc() || end != frameText.data() + frameText.size() || f == 0)
        return "the frame must be a number from 1";
    if (!(in >> verb)) return "an event is missing after the frame";
    // Words after an event's own would be a typo the script's author wants to hear about.
    auto trailing = [&in]() {
        std::string extra;
        return static_cast<bool>(in >> extra);
    };
    InputEvent e{InputEvent::Type::PointerDown};
    if (verb == "tap" || verb == "rtap") {
        float x, y;
        if (!(in >> x >> y) || !std::isfinite(x) || !std::isfinite(y)) return verb + " needs X Y";
        if (trailing()) return verb + " takes only X Y";
        e.type = verb == "tap" ? InputEvent::Type::PointerDown : InputEvent::Type::RightDown;
        e.position = {x, y};
        Schedule(f, e);
        InputEvent up{verb == "tap" ? InputEvent::Type::PointerUp : InputEvent::Type::RightUp};
        up.position = {x, y};
        Schedule(f, up);
    } else if (verb == "drag" || verb == "rdrag") {
        // Down at the first point in FRAME, moving in even steps over the next kDragFrames frames,
        // up at the second point in the last of them (rdrag: with the right button).
        float x1, y1, x2, y2;
        if (!(in >> x1 >> y1 >> x2 >> y2)) return verb + " needs X1 Y1 X2 Y2";
        const bool right = verb == "rdrag";
        if (right) e.type = InputEvent::Type::RightDown;
        e.position = {x1, y1};
        Schedule(f, e);
        for (int k = 1; k <= kDragFrames; ++k) {
            const float t = static_cast<float>(k) / kDragFrames;
            InputEvent m{InputEvent::Type::PointerMove};
            m.position = {x1 + (x2 - x1) * t, y1 + (y2 - y1) * t};
            Schedule(f + static_cast<uint64_t>(k), m);
        }
        InputEvent up{right ? InputEvent::Type::RightUp : InputEvent::Type::PointerUp};
        up.position = {x2, y2};
        Schedule(f + kDragFrames, up);
    } else if (verb == "move") {
        float x, y;
        if (!(in >> x >> y) || !std::isfinite(x) || !std::isfinite(y)) return "move needs X Y";
        if (trailing()) return "move takes only X Y";
        e.type = InputEvent::Type::PointerMove;
        e.position = {x, y};
        Schedule(f, e);
    } else if (verb == "key") {
        std::string k;
        in >> k;
        if (k == "escape" || k == "back") {
            e.type = InputEvent::Type::BackKey;
        } else if (IsKeyName(k)) {
            e.type = InputEvent::Type::Key;
            e.name = k;
        } else {
            return "unknown key \"" + k + "\" (escape, back, a letter or digit, left, right, up, down, enter, space, "
                   "plus, minus, home, each letter also as ctrl+LETTER)";
        }
        if (trailing()) return "key takes one key name";
        Schedule(f, e);
    } else if (verb == "quit") {
        // The window's close button.
        if (trailing()) return "quit takes no words after it";
        e.type = InputEvent::Type::Quit;
        Schedule(f, e);
    } else if (verb == "hide" || verb == "show") {
        if (trailing()) return verb + " takes no words after it";
        e.type = verb == "hide" ? InputEvent::Type::Hidden : InputEvent::Type::Shown;
        Schedule(f, e);
    } else if (verb == "press") {
        std::string name;
        std::getline(in >> std::ws, name);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
        if (name.empty()) return "press needs an object name";
        e.type = InputEvent::Type::PressButton;
        e.name = name;
        Schedule(f, e);
    } else if (verb == "wheel") {
        float d;
        if (!(in >> d) || !std::isfinite(d)) return "wheel needs a DELTA";
        if (trailing()) return "wheel takes only a DELTA";
        e.type = InputEvent::Type::Wheel;
        e.delta = d;
        Schedule(f, e);
    } else {
        return "unknown event \"" + verb + "\"";
    }
    return {};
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
        std::string err = ParseLine(line);
        if (!err.empty()) log.Write("Input script " + file + ":" + std::to_string(n) + ": " + err + "; line skipped");
    }
    return true;
}

}  // namespace ts
