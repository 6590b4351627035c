#include "platform/sdl/WindowPlace.h"

#include <algorithm>
#include <cmath>

namespace ts::sdl {

namespace {

PixelRect Centred(const PixelRect& on, int width, int height) {
    return {on.x + (on.width - width) / 2, on.y + (on.height - height) / 2, width, height};
}

// A remembered window counts as still on a display when a good part of its title bar is:
// the strip along its top edge where the player would grab it.
bool OnSomeDisplay(const PixelRect& r, const std::vector<PixelRect>& displays) {
    constexpr int kGrip = 40;  // pixels of the title strip that must be visible
    for (const PixelRect& d : displays) {
        const int left = std::max(r.x, d.x), right = std::min(r.x + r.width, d.x + d.width);
        const bool topInside = r.y >= d.y && r.y < d.y + d.height - kGrip;
        if (topInside && right - left >= std::min(kGrip * 3, r.width)) return true;
    }
    return false;
}

}  // namespace

WindowPlace OpeningPlace(const std::vector<PixelRect>& usable, const std::optional<WindowPlace>& remembered,
                         const std::optional<PixelRect>& requested) {
    const PixelRect display = usable.empty() ? PixelRect{0, 0, kComfortWidth, kComfortHeight} : usable.front();
    WindowPlace place;
    if (requested) {
        const int w = std::max(kMinWindowWidth, requested->width), h = std::max(kMinWindowHeight, requested->height);
        place.rect = Centred(display, w, h);
        return place;
    }
    if (remembered && remembered->rect.width >= kMinWindowWidth && remembered->rect.height >= kMinWindowHeight &&
        remembered->rect.width <= 16384 && remembered->rect.height <= 16384 && OnSomeDisplay(remembered->rect, usable)) {
        return *remembered;
    }
    if (display.width < kComfortWidth || display.height < kComfortHeight) {
        place.rect = display;
        place.maximised = true;
        return place;
    }
    // The largest 16:10 rectangle inside 85 % of the usable area.
    const double maxW = 0.85 * display.width, maxH = 0.85 * display.height;
    const double w = std::min(maxW, maxH * 1.6);
    const int width = static_cast<int>(std::floor(w));
    const int height = static_cast<int>(std::floor(width / 1.6));
    place.rect = Centred(display, width, height);
    return place;
}

}  // namespace ts::sdl
