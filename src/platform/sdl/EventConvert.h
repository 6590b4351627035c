#pragma once
// Turns SDL events into the engine's input events. Pure: no window is needed, so tests can feed it
// made-up events.
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/Backend.h"

namespace ts::sdl {

// The window in points (what mouse events report) and its drawable in pixels (what the engine
// draws and measures in). They differ on HiDPI displays.
struct PointerSpace {
    int windowW = 1, windowH = 1;
    int pixelW = 1, pixelH = 1;
};

// The first finger on the screen is the primary pointer until it lifts; other fingers are ignored.
struct TouchState {
    bool active = false;
    SDL_FingerID finger = 0;
};

enum class WindowRequest { None, ToggleFullscreen };

// Appends the engine events that `e` stands for. Mouse events that SDL made up from touches are
// dropped (the touch itself is used). Returns what the window itself should do.
WindowRequest ConvertEvent(const SDL_Event& e, const PointerSpace& space, TouchState& touch, std::vector<InputEvent>& out);

// The engine's name of a key ("a".."z", "ctrl+a".."ctrl+z", "0".."9", "left", "right", "up",
// "down", "enter", "space", "plus", "minus"), or empty for a key the game has no use for.
[[nodiscard]] std::string KeyName(const SDL_Keysym& key);

// A mouse position in window points (origin top-left) as engine pixels (origin bottom-left),
// at the centre of the pixel it falls on.
[[nodiscard]] Vec2 MouseToPixels(float x, float y, const PointerSpace& space);

}  // namespace ts::sdl
