#pragma once
// The desktop backend: an SDL2 window with SDL's renderer, SDL2_ttf text, OpenAL sound and the
// system's address opener; and an SDL software painter for headless screenshots.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Backend.h"
#include "platform/UrlOpener.h"
#include "platform/OffscreenPainter.h"
#include "platform/sdl/WindowPlace.h"

namespace ts {
class Log;
}

namespace ts::sdl {

struct DesktopOptions {
    std::string title = "Twinstack";
    // The window's class (X11) and application id (Wayland), which desktops match with the
    // desktop entry of the same name to show its icon and name; empty leaves SDL's default.
    std::string appId;
    std::optional<ScreenSize> size;          // asked for on the command line: wins, opens centred
    std::optional<WindowPlace> remembered;   // the last run's place, restored when still on a display
    // Told the window's place whenever it has been moved, resized or switched to or from fullscreen.
    std::function<void(const WindowPlace&)> placeChanged;
    std::vector<std::string> assetRoots;
};

// Opens the window; nullptr (logged) when no display can be opened.
std::unique_ptr<Backend> CreateWindowBackend(const DesktopOptions& options, Log& log);
// OpenAL sound; nullptr (logged) when there is no audio device.
std::unique_ptr<Audio> CreateOpenAlAudio(Log& log);
// Hands http(s) addresses to xdg-open without a shell; refuses the rest.
std::unique_ptr<UrlOpener> CreateSystemUrlOpener(Log& log);
// Draws with SDL's software renderer into an offscreen surface of `size`.
std::unique_ptr<OffscreenPainter> CreateOffscreenPainter(ScreenSize size, std::vector<std::string> assetRoots, Log& log);

}  // namespace ts::sdl
