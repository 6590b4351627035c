/*
 * Translates SDL events into the game's own input events. ConvertEvent appends to out and returns
 * a request only for something the window must do itself, here the fullscreen switch on F11. Mouse
 * and touch positions both end up as pixels with y counted upwards from the bottom edge, the
 * reverse of SDL. The caller keeps the TouchState between calls, since it remembers which finger
 * is acting as the pointer.
 */
#include "platform/sdl/EventConvert.h"

#include <algorithm>

namespace ts::sdl {

// The half moves the point to the middle of the mouse's cell before scaling. In an 800 by 600
// window with 1600 by 1200 pixels the scale is 2, and the mouse at 0, 0 becomes 1, 1199. A window
// size of 0 is raised to 1 to avoid a division by zero.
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
InputEvent At(InputEvent::Type t, Vec2 p, bool touch = false) {
    InputEvent e{t};
    e.position = p;
    e.touch = touch;
    return e;
}
}  // namespace

std::string KeyName(const SDL_Keysym& k) {
    const SDL_Keycode c = k.sym;
    const bool ctrl = (k.mod & KMOD_CTRL) != 0;
    if (c >= SDLK_a && c <= SDLK_z) return (ctrl ? "ctrl+" : "") + std::string(1, static_cast<char>('a' + (c - SDLK_a)));
    // Only letters have a ctrl form; ctrl with another key gives an empty name, for which
    // ConvertEvent sends nothing, so ctrl+plus is not taken for plus.
    if (ctrl) return {};
    if (c >= SDLK_0 && c <= SDLK_9) return std::string(1, static_cast<char>('0' + (c - SDLK_0)));
    switch (c) {
        case SDLK_LEFT: return "left";
        case SDLK_RIGHT: return "right";
        case SDLK_UP: return "up";
        case SDLK_DOWN: return "down";
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return "enter";
        case SDLK_SPACE: return "space";
        case SDLK_HOME: return "home";
        case SDLK_DELETE: return "delete";
        case SDLK_BACKSPACE: return "backspace";
        case SDLK_PAGEUP: return "pageup";
        case SDLK_PAGEDOWN: return "pagedown";
        case SDLK_PLUS:
        case SDLK_EQUALS:  // + shares its key with = on most layouts
        case SDLK_KP_PLUS: return "plus";
        case SDLK_MINUS:
        case SDLK_KP_MINUS: return "minus";
        default: return {};
    }
}

WindowRequest ConvertEvent(const SDL_Event& e, const PointerSpace& space, TouchState& touch, std::vector<InputEvent>& out) {
    using T = InputEvent::Type;
    switch (e.type) {
        case SDL_QUIT: out.push_back(InputEvent{T::Quit}); break;
        case SDL_KEYDOWN:
            // Holding a key down gives one event, not a stream of them.
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK ||
                e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
                out.push_back(InputEvent{T::BackKey});
            else if (e.key.keysym.sym == SDLK_F11)
                return WindowRequest::ToggleFullscreen;
            else if (std::string name = KeyName(e.key.keysym); !name.empty()) {
                InputEvent k{T::Key};
                k.name = std::move(name);
                out.push_back(k);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL can also report a touch as mouse events under this id; the finger cases below
            // handle the touch, so taking both would press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            Vec2 p = MouseToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y), space);
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (e.button.button == SDL_BUTTON_LEFT) out.push_back(At(down ? T::PointerDown : T::PointerUp, p));
            else if (e.button.button == SDL_BUTTON_RIGHT) out.push_back(At(down ? T::RightDown : T::RightUp, p));
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            out.push_back(At(T::PointerMove, MouseToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), space)));
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // preciseY carries the fractions of smooth scrolling; the whole steps in y serve when
            // it is zero.
            float d = e.wheel.preciseY != 0.f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) d = -d;
            // A purely sideways scroll leaves 0 and sends nothing.
            if (d != 0.f) {
                InputEvent w{T::Wheel};
                w.delta = d;
                out.push_back(w);
            }
            break;
        }
        case SDL_FINGERDOWN:
            // The first finger down becomes the pointer until it lifts; a second one meanwhile
            // cannot move or release what the first holds.
            if (!touch.active) {
                touch.active = true;
                touch.finger = e.tfinger.fingerId;
                out.push_back(At(T::PointerDown, FingerToPixels(e.tfinger.x, e.tfinger.y, space), true));
            }
            break;
        case SDL_FINGERMOTION:
            if (touch.active && e.tfinger.fingerId == touch.finger)
                out.push_back(At(T::PointerMove, FingerToPixels(e.tfinger.x, e.tfinger.y, space), true));
            break;
        case SDL_FINGERUP:
            if (touch.active && e.tfinger.fingerId == touch.finger) {
                // The next finger to go down takes over; one already resting on the screen stays
                // ignored.
                touch.active = false;
                out.push_back(At(T::PointerUp, FingerToPixels(e.tfinger.x, e.tfinger.y, space), true));
            }
            break;
        default: break;
    }
    return WindowRequest::None;
}

}  // namespace ts::sdl
