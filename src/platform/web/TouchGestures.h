#pragma once
// Turns touch points into the engine's input: the first finger is the primary pointer (a tap is a
// press), and a second finger makes a pinch, whose spread is handed on as wheel notches, one for
// every kPinchStep of change in the fingers' distance. Pure, so tests can feed it made-up touches.
#include <optional>
#include <vector>

#include "platform/Backend.h"

namespace ts::web {

class TouchGestures {
public:
    // Distance ratio between two wheel notches.
    static constexpr float kPinchStep = 1.25f;

    // Positions in engine pixels (origin bottom-left).
    void Down(long id, Vec2 p, std::vector<InputEvent>& out);
    void Move(long id, Vec2 p, std::vector<InputEvent>& out);
    // A lifted or cancelled finger.
    void Up(long id, Vec2 p, std::vector<InputEvent>& out);
    [[nodiscard]] bool Pinching() const { return second.has_value(); }

private:
    struct Finger {
        long id;
        Vec2 at;
    };
    [[nodiscard]] float Spread() const;
    std::optional<Finger> primary;
    std::optional<Finger> second;
    bool primaryPressed = false;   // the engine has seen the primary finger go down and not up
    float startSpread = 1;
    int notches = 0;               // notches handed on during this pinch
};

}  // namespace ts::web
