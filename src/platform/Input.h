#pragma once
// What the player does in a frame: the backend's raw input events, the engine's summary of a
// frame's input, and the size of the screen it happens on.
#include <string>
#include <vector>

#include "platform/Math.h"

namespace ts {

struct InputEvent {
    enum class Type {
        PointerDown,   // primary pointer (left button or first finger) went down at `position`
        PointerUp,
        PointerMove,
        RightDown,     // right mouse button went down at `position`
        RightUp,       // right mouse button let go at `position`
        Wheel,         // scroll wheel moved by `delta` (positive away from the player)
        BackKey,       // Escape or the system back key
        PressButton,   // press the UI button object named `name` (scripted input)
        Quit,          // the window was closed
        Key,           // a key other than the back key went down: `name` ("p", "z", "left", "ctrl+z")
        Hidden,        // the window was minimised or hidden
        Shown,         // the window can be seen again
    };
    Type type;
    Vec2 position{};   // screen pixels, origin bottom-left, y up
    float delta = 0;
    std::string name;
    bool touch = false;  // a pointer event made by a finger, not a mouse
};

// This frame's input. Positions in screen pixels, origin bottom-left, y up.
struct Input {
    bool backDown = false;      // Escape / back key went down this frame
    bool pointerDown = false;   // primary pointer went down this frame (not on a UI element)
    bool pointerHeld = false;
    bool pointerUp = false;     // primary pointer was released this frame (wherever it went down)
    Vec2 pointerPosition{};
    bool pointerTouch = false;  // the last pointer event came from a finger: nothing hovers
    bool rightDown = false;
    bool rightHeld = false;     // the right button is down (from its press to its release)
    bool rightUp = false;       // the right button was let go this frame
    float wheel = 0;            // scroll-wheel movement this frame
    std::vector<std::string> keys;  // keys that went down this frame, by name ("p", "ctrl+z")
    bool hidden = false;        // the window is minimised or hidden (until it shows again)
    [[nodiscard]] bool KeyDown(const std::string& name) const {
        for (const auto& k : keys)
            if (k == name) return true;
        return false;
    }
};

struct ScreenSize {
    int width = 1280;
    int height = 800;
};

}  // namespace ts
