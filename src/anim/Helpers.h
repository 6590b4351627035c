#pragma once
// The move with which the menu screens fly their elements in and out.
#include <functional>

#include "platform/Math.h"
#include "platform/Routine.h"

namespace ts {

class GameObject;

class Helpers {
public:
    // Waits `delay` seconds (always at least until a later frame, also for 0), then moves the
    // element's world position from where it is at that moment to `endPosition` over `duration`
    // seconds, then runs `action` (may be empty). The element is not snapped at the end: it
    // keeps the last interpolated position, which is `endPosition` once t has reached 1.
    //
    // The move started last on an element wins: starting a move ends every earlier move of the
    // same element where it stands (its action never runs), so an exit begun while an entry is
    // still running always arrives and runs its action.
    static Routine MoveTo(GameObject* element, Vec3 endPosition, float duration, float delay,
                          std::function<void()> action = {});
};

}  // namespace ts
