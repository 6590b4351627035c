// Touches as the browser backend hands them to the engine: the first finger presses, a second one
// ends that press and pinches, and the pinch's spread becomes wheel notches.
#include <gtest/gtest.h>

#include "platform/web/TouchGestures.h"

namespace ts::test {
namespace {

using T = InputEvent::Type;

std::vector<T> Types(const std::vector<InputEvent>& ev) {
    std::vector<T> t;
    for (const auto& e : ev) t.push_back(e.type);
    return t;
}

float Notches(const std::vector<InputEvent>& ev) {
    float sum = 0;
    for (const auto& e : ev)
        if (e.type == T::Wheel) sum += e.delta;
    return sum;
}

TEST(TouchGestures, OneFingerIsThePrimaryPointerAndOthersAreIgnoredUntilItLifts) {
    web::TouchGestures g;
    std::vector<InputEvent> ev;
    g.Down(7, {10, 20}, ev);
    g.Move(7, {12, 22}, ev);
    g.Up(7, {12, 22}, ev);
    ASSERT_EQ(Types(ev), (std::vector<T>{T::PointerDown, T::PointerMove, T::PointerUp}));
    EXPECT_EQ(ev[0].position.x, 10);
    EXPECT_EQ(ev[2].position.y, 22);
    for (const auto& e : ev) EXPECT_TRUE(e.touch) << "the engine tells a finger from a mouse";

    ev.clear();
    g.Move(9, {1, 1}, ev);  // a finger the gestures never saw go down
    g.Up(9, {1, 1}, ev);
    EXPECT_TRUE(ev.empty());
}

TEST(TouchGestures, APinchEndsThePressAndItsSpreadBecomesWheelNotches) {
    const struct {
        float spreadTo;   // the second finger moves to this distance from the first (start: 100)
        float notches;
    } cases[] = {{100, 0}, {124, 0}, {126, 1}, {160, 2}, {79, -1}, {63, -2}, {30, -5}};
    for (const auto& c : cases) {
        web::TouchGestures g;
        std::vector<InputEvent> ev;
        g.Down(1, {100, 100}, ev);
        g.Down(2, {200, 100}, ev);
        ASSERT_EQ(Types(ev), (std::vector<T>{T::PointerDown, T::PointerUp})) << "the first finger's press ends";
        EXPECT_TRUE(g.Pinching());
        ev.clear();
        // Small moves on the way there hand on each new notch once.
        for (int i = 1; i <= 10; ++i) g.Move(2, {100 + 100 + (c.spreadTo - 100) * static_cast<float>(i) / 10, 100}, ev);
        EXPECT_EQ(Notches(ev), c.notches) << "spread to " << c.spreadTo;
        for (const auto& e : ev) EXPECT_EQ(e.type, T::Wheel) << "no pointer moves during a pinch";
        // Lifting both fingers presses nothing more.
        ev.clear();
        g.Up(2, {}, ev);
        g.Up(1, {}, ev);
        EXPECT_TRUE(ev.empty());
        EXPECT_FALSE(g.Pinching());
    }
}

TEST(TouchGestures, AfterThePinchTheRemainingFingerPressesNothingAndANewTouchPressesAgain) {
    web::TouchGestures g;
    std::vector<InputEvent> ev;
    g.Down(1, {0, 0}, ev);
    g.Down(2, {100, 0}, ev);
    g.Up(1, {0, 0}, ev);      // the first finger lifts first
    ev.clear();
    g.Move(2, {150, 0}, ev);  // the other one, still down, is no pointer now
    g.Up(2, {150, 0}, ev);
    EXPECT_TRUE(ev.empty());
    g.Down(3, {5, 5}, ev);
    EXPECT_EQ(Types(ev), (std::vector<T>{T::PointerDown}));
}

}  // namespace
}  // namespace ts::test
