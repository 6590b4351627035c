#include "platform/sdl/EventConvert.h"

#include <algorithm>

namespace ts::sdl {

Vec2 MouseToPixels(float x, float y, const PointerSpace& s) {
    float sx = static_cast<float>(s.pixelW) / static_cast<float>(std::max(1, s.windowW));
    float sy = static_cast<float>(s.pixelH) / static_cast<float>(std::max(1, s.windowH));
    return {(x + 0.5f) * sx, static_cast<float>(s.pixelH) - (y + 0.5f) * sy};
}

namespace {
Vec2 FingerToPixels(float nx, float ny, const PointerSpace& s) {
    // Touch positions are fractions of the window, y down.
    return {nx * static_cast<float>(s.pixelW), (1.f - ny) * static_cast<float>(s.pixelH)};
}
InputEvent At(InputEvent::Type t, Vec2 p) {
    InputEvent e{t};
    e.position = p;
    return e;
}
}  // namespace

WindowRequest ConvertEvent(const SDL_Event& e, const PointerSpace& space, TouchState& touch, std::vector<InputEvent>& out) {
    using T = InputEvent::Type;
    switch (e.type) {
        case SDL_QUIT: out.push_back(InputEvent{T::Quit}); break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK ||
                e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
                out.push_back(InputEvent{T::BackKey});
            else if (e.key.keysym.sym == SDLK_F11)
                return WindowRequest::ToggleFullscreen;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            Vec2 p = MouseToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y), space);
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (e.button.button == SDL_BUTTON_LEFT) out.push_back(At(down ? T::PointerDown : T::PointerUp, p));
            else if (e.button.button == SDL_BUTTON_RIGHT && down) out.push_back(At(T::RightDown, p));
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            out.push_back(At(T::PointerMove, MouseToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), space)));
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            float d = e.wheel.preciseY != 0.f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) d = -d;
            if (d != 0.f) {
                InputEvent w{T::Wheel};
                w.delta = d;
                out.push_back(w);
            }
            break;
        }
        case SDL_FINGERDOWN:
            if (!touch.active) {
                touch.active = true;
                touch.finger = e.tfinger.fingerId;
                out.push_back(At(T::PointerDown, FingerToPixels(e.tfinger.x, e.tfinger.y, space)));
            }
            break;
        case SDL_FINGERMOTION:
            if (touch.active && e.tfinger.fingerId == touch.finger)
                out.push_back(At(T::PointerMove, FingerToPixels(e.tfinger.x, e.tfinger.y, space)));
            break;
        case SDL_FINGERUP:
            if (touch.active && e.tfinger.fingerId == touch.finger) {
                touch.active = false;
                out.push_back(At(T::PointerUp, FingerToPixels(e.tfinger.x, e.tfinger.y, space)));
            }
            break;
        default: break;
    }
    return WindowRequest::None;
}

}  // namespace ts::sdl
