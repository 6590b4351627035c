#include "screens/ScreenElements.h"

#include "anim/Helpers.h"

namespace ts::screens {

namespace {
Routine RunAfter(float seconds, std::function<void()> action) {
    co_await WaitSeconds{seconds};
    action();
}
}  // namespace

void MoveY(Component& host, const ObjectRef& element, float y, float duration, float delay,
           std::function<void()> action) {
    if (GameObject* o = element.Get()) {
        host.StartRoutine(Helpers::MoveTo(o, AtY(*o, y), duration, delay, std::move(action)));
    } else if (action) {
        host.StartRoutine(RunAfter(delay + duration, std::move(action)));
    }
}

}  // namespace ts::screens
