#include "screens/ScreenElements.h"

#include "anim/Helpers.h"
#include "platform/Engine.h"
#include "platform/Ui.h"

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

float HomeY(const ObjectRef& ref) {
    GameObject* o = ref.Get();
    if (!o) return 0;
    if (auto* rt = o->GetComponent<RectTransform>()) return rt->LaidOutPosition().y;
    return o->Position().y;
}

void MoveFromHome(Component& host, const ObjectRef& element, float dy, float duration, float delay,
                  std::function<void()> action) {
    MoveY(host, element, HomeY(element) + dy, duration, delay, std::move(action));
}

void EnterThumbnails(Component& host, const ObjectRef& thumb1, const ObjectRef& thumb2, const ObjectRef& thumb3) {
    MoveFromHome(host, thumb1, 0, 0.35f, 0.2f);
    MoveFromHome(host, thumb2, 0, 0.35f, 0.35f);
    MoveFromHome(host, thumb3, 0, 0.35f, 0.5f);
}

}  // namespace ts::screens
