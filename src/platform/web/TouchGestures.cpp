#include "platform/web/TouchGestures.h"

#include <cmath>

namespace ts::web {

namespace {
InputEvent At(InputEvent::Type t, Vec2 p) {
    InputEvent e{t};
    e.position = p;
    e.touch = true;
    return e;
}
}  // namespace

float TouchGestures::Spread() const {
    if (!primary || !second) return 1;
    return std::max(1.f, std::hypot(primary->at.x - second->at.x, primary->at.y - second->at.y));
}

void TouchGestures::Down(long id, Vec2 p, std::vector<InputEvent>& out) {
    if (!primary) {
        primary = Finger{id, p};
        primaryPressed = true;
        out.push_back(At(InputEvent::Type::PointerDown, p));
    } else if (!second && id != primary->id) {
        // A second finger: the first one's press ends here, so the board does not see a drag.
        second = Finger{id, p};
        startSpread = Spread();
        notches = 0;
        if (primaryPressed) {
            out.push_back(At(InputEvent::Type::PointerUp, primary->at));
            primaryPressed = false;
        }
    }
}

void TouchGestures::Move(long id, Vec2 p, std::vector<InputEvent>& out) {
    if (primary && id == primary->id) primary->at = p;
    else if (second && id == second->id) second->at = p;
    else return;
    if (!second) {
        if (primaryPressed) out.push_back(At(InputEvent::Type::PointerMove, p));
        return;
    }
    // Whole steps of the spread since the pinch began; each new one is one notch.
    const int steps = static_cast<int>(std::trunc(std::log(Spread() / startSpread) / std::log(kPinchStep)));
    while (notches != steps) {
        const int dir = steps > notches ? 1 : -1;
        InputEvent w{InputEvent::Type::Wheel};
        w.delta = static_cast<float>(dir);
        out.push_back(w);
        notches += dir;
    }
}

void TouchGestures::Up(long id, Vec2 p, std::vector<InputEvent>& out) {
    if (second && id == second->id) {
        second.reset();
    } else if (primary && id == primary->id) {
        if (primaryPressed) out.push_back(At(InputEvent::Type::PointerUp, p));
        primaryPressed = false;
        // The pinch's other finger stays down but presses nothing until every finger has lifted.
        primary = second;
        second.reset();
    }
}

}  // namespace ts::web
