#pragma once
// Where the game window opens: the place remembered from the last run when it is still on a
// connected display, otherwise the largest 16:10 window that fits in 85 % of the display's
// usable area, centred (maximised on a display too small for a comfortable window).
// Plain rectangles in screen coordinates (y down, as the desktop counts them); no SDL types.
#include <optional>
#include <vector>

namespace ts::sdl {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};

struct WindowPlace {
    PixelRect rect;           // the window's rectangle when it is not fullscreen
    bool fullscreen = false;
    bool maximised = false;
    constexpr bool operator==(const WindowPlace&) const = default;
};

inline constexpr int kMinWindowWidth = 400, kMinWindowHeight = 300;
// Below this usable area the window opens maximised rather than as a 16:10 part of it.
inline constexpr int kComfortWidth = 1280, kComfortHeight = 800;

// `usable`: the usable area of each connected display (without panels), the first one the
// display to open on. `remembered`: the last run's place, if any. `requested`: a size asked for
// on the command line, which wins over the remembered one and opens centred.
[[nodiscard]] WindowPlace OpeningPlace(const std::vector<PixelRect>& usable, const std::optional<WindowPlace>& remembered,
                                       const std::optional<PixelRect>& requested = std::nullopt);

}  // namespace ts::sdl
