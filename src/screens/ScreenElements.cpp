#include "screens/ScreenElements.h"

#include "anim/Helpers.h"
#include "platform/Engine.h"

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

void EnterThumbnails(Component& host, const ObjectRef& thumb1, const ObjectRef& thumb2, const ObjectRef& thumb3) {
    const float middle = 0.5f * Height(host.engine());
    MoveY(host, thumb1, middle, 0.35f, 0.2f);
    MoveY(host, thumb2, middle, 0.35f, 0.35f);
    MoveY(host, thumb3, middle, 0.35f, 0.5f);
}

}  // namespace ts::screens
