// SDL events as the engine sees them: positions with the origin at the bottom-left in drawable
// pixels, touch as the primary pointer, Escape and the system back key as the back key.
#include <gtest/gtest.h>

#include "platform/sdl/EventConvert.h"

namespace ts::sdl {
namespace {

using T = InputEvent::Type;

// Builds a button press or release at window coordinates. The which field names the source device:
// SDL_TOUCH_MOUSEID there marks a mouse event that SDL made up from a touch.
SDL_Event Mouse(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}
// A key press, never a release. A nonzero repeat marks the presses that a held key keeps sending.
// The scancode matters for keys without a keycode, and modifiers are set by the caller on the
// result.
SDL_Event Key(SDL_Keycode sym, Uint8 repeat = 0, SDL_Scancode sc = SDL_SCANCODE_UNKNOWN) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat;
    return e;
}
// Finger positions are fractions of the window from 0 to 1, measured from the top-left, not pixels
// as for the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// One TouchState lives through the whole list, so a finger that goes down early still counts as
// the pointer for later events. Each call starts with no finger down. The window requests that
// ConvertEvent returns are dropped here. The space gives the window size in points, then the
// drawable size in pixels.
std::vector<InputEvent> Convert(const std::vector<SDL_Event>& in, PointerSpace space = {800, 600, 800, 600}) {
    TouchState touch;
    std::vector<InputEvent> out;
    for (const auto& e : in) ConvertEvent(e, space, touch, out);
    return out;
}

TEST(EventConvert, MousePositionsTurnToBottomLeftPixelsOnPlainAndHiDpiWindows) {
    struct Case {
        const char* what;
        PointerSpace space;
        int x, y;      // window points, origin top-left
        Vec2 expect;   // drawable pixels, origin bottom-left
    };
    // A point stands for its centre: half is added, y is flipped, and the result is scaled. At (0,
    // 0) on the doubled window x is 0.5 * 2 = 1 and y is (600 - 0.5) * 2 = 1199. Flipping without
    // the half would put the top row at 600, outside the window.
    const Case cases[] = {
        {"top-left pixel", {800, 600, 800, 600}, 0, 0, {0.5f, 599.5f}},
        {"bottom-right pixel", {800, 600, 800, 600}, 799, 599, {799.5f, 0.5f}},
        {"middle", {800, 600, 800, 600}, 400, 300, {400.5f, 299.5f}},
        {"HiDPI: points are doubled", {800, 600, 1600, 1200}, 0, 0, {1.f, 1199.f}},
        {"HiDPI: bottom-right point", {800, 600, 1600, 1200}, 799, 599, {1599.f, 1.f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto out = Convert({Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, c.x, c.y)}, c.space);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].type, T::PointerDown);
        EXPECT_FLOAT_EQ(out[0].position.x, c.expect.x);
        EXPECT_FLOAT_EQ(out[0].position.y, c.expect.y);
    }
}

TEST(EventConvert, ButtonsWheelKeysAndQuit) {
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    // The whole and the precise amounts differ on purpose: the expected 1.5 shows that the precise
    // one is used.
    wheel.wheel.preciseY = 1.5f;
    SDL_Event flipped = wheel;
    // A flipped wheel reports the opposite sign, so the converter has to negate it, and the same
    // amount must come out as -1.5.
    flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 10;
    motion.motion.y = 20;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    auto out = Convert({Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1), Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1),
                        Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5), Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 5, 5),
                        Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 5, 5), wheel, flipped, motion,
                        Key(SDLK_ESCAPE), Key(SDLK_ESCAPE, 1), Key(SDLK_AC_BACK), Key(SDLK_UNKNOWN, 0, SDL_SCANCODE_AC_BACK),
                        Key(SDLK_F1), quit});
    std::vector<T> types;
    for (auto& e : out) types.push_back(e.type);
    // Fourteen events go in and eleven come out. The back key arrives in three forms: Escape, the
    // back keycode, and an unknown keycode with the back scancode. The indexes used below count in
    // this output list: 4 and 5 are the wheels, 6 is the motion.
    EXPECT_EQ(types, (std::vector<T>{T::PointerDown, T::PointerUp, T::RightDown, T::RightUp, T::Wheel, T::Wheel,
                                     T::PointerMove, T::BackKey, T::BackKey, T::BackKey, T::Quit}))
        << "middle button, a held Escape's repeats and keys the game has no name for are not events";
    EXPECT_FLOAT_EQ(out[4].delta, 1.5f);
    EXPECT_FLOAT_EQ(out[5].delta, -1.5f);
    EXPECT_FLOAT_EQ(out[6].position.y, 600 - 20.5f);
}

TEST(EventConvert, KeysTheGameUsesArriveByName) {
    // Left ctrl here and right ctrl on the digit below. The digit 7 alone does arrive, so it is
    // the modifier that keeps ctrl+1 out.
    SDL_Event ctrlZ = Key(SDLK_z);
    ctrlZ.key.keysym.mod = KMOD_LCTRL;
    SDL_Event ctrl1 = Key(SDLK_1);
    ctrl1.key.keysym.mod = KMOD_RCTRL;
    auto out = Convert({Key(SDLK_p), ctrlZ, Key(SDLK_7), ctrl1, Key(SDLK_LEFT), Key(SDLK_RETURN), Key(SDLK_SPACE),
                        Key(SDLK_EQUALS), Key(SDLK_KP_MINUS), Key(SDLK_p, 1)});
    std::vector<std::string> names;
    for (auto& e : out) {
        EXPECT_EQ(e.type, InputEvent::Type::Key);
        names.push_back(e.name);
    }
    // The names belong to the action rather than the key: the equals key gives "plus" without
    // shift, and the minus of the number pad gives "minus".
    EXPECT_EQ(names, (std::vector<std::string>{"p", "ctrl+z", "7", "left", "enter", "space", "plus", "minus"}))
        << "ctrl with a digit and a held key's repeats are not events";
}

TEST(EventConvert, F11AsksTheWindowToToggleFullscreen) {
    TouchState touch;
    std::vector<InputEvent> out;
    // Calls ConvertEvent directly, since the Convert helper does not pass on the window request.
    // The pointer space can stay at its defaults because key events carry no position.
    EXPECT_EQ(ConvertEvent(Key(SDLK_F11), {}, touch, out), WindowRequest::ToggleFullscreen);
    // Has to be checked before the next call, which adds Escape's back key event to the same list.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(ConvertEvent(Key(SDLK_ESCAPE), {}, touch, out), WindowRequest::None);
}

TEST(EventConvert, TheFirstFingerIsThePrimaryPointerUntilItLifts) {
    auto out = Convert({
        Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f),   // first finger: the pointer
        Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f),     // second finger: ignored
        Finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f),
        Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f),
        Finger(SDL_FINGERUP, 8, 0.8f, 0.8f),
        Finger(SDL_FINGERUP, 7, 0.5f, 0.75f),
        Finger(SDL_FINGERDOWN, 8, 1.f, 0.f),       // a new touch is primary again
        Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10, SDL_TOUCH_MOUSEID),  // SDL's copy of a touch
    });
    // Eight events give four. Finger 8 moves and lifts while 7 is the pointer, and neither may
    // move or end that pointer. Only after 7 has lifted does 8 count. The mouse copy of the touch
    // is dropped, or one tap would press twice.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].type, T::PointerDown);
    EXPECT_FLOAT_EQ(out[0].position.x, 200);
    EXPECT_FLOAT_EQ(out[0].position.y, 450);  // a quarter down from the top
    EXPECT_EQ(out[1].type, T::PointerMove);
    EXPECT_FLOAT_EQ(out[1].position.x, 400);
    EXPECT_EQ(out[2].type, T::PointerUp);
    // The release carries its own position: y = 0.75 from the top gives (1 - 0.75) * 600 = 150,
    // although the last move was at 0.5.
    EXPECT_FLOAT_EQ(out[2].position.y, 150);
    EXPECT_EQ(out[3].type, T::PointerDown);
    // Fractions are scaled without the half pixel that the mouse gets, so a finger at the very
    // edge reaches the full 800 and 600, one past the last pixel index.
    EXPECT_FLOAT_EQ(out[3].position.x, 800);
    EXPECT_FLOAT_EQ(out[3].position.y, 600);
    for (const auto& e : out) EXPECT_TRUE(e.touch) << "a finger's events say so: a finger does not hover";
    EXPECT_FALSE(Convert({Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1)})[0].touch);
}

}  // namespace
}  // namespace ts::sdl
