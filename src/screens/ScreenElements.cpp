#include "screens/ScreenElements.h"

#include "anim/Helpers.h"
#include "platform/Engine.h"
#include "platform/Ui.h"
#include "play/EventManager.h"
#include "screens/Theme.h"

namespace ts::screens {

namespace {
Routine RunAfter(float seconds, std::function<void()> action) {
    co_await WaitSeconds{seconds};
    action();
}

// How each thumbnail screen comes in. Heights are shares of the screen height.
struct ThumbnailEntry {
    const char* screen;
    float thumbsAbove;   // the thumbnails wait this far above their resting places
    bool titleAndBack;   // the title and the back button slide in to rest after 0.45 s; without,
                         // the screen has no back button and its title stays out of sight (1.8)
};
constexpr ThumbnailEntry kThumbnailEntries[] = {
    // Above the screen by as much as a row's middle line lies below 1.8 h.
    {"MainScene", 1.3f, false},
    {"ModeScene", 1.3f, true},
};
constexpr float kFrameAbove = 0.58f;  // the title rests near the top edge (0.92 h), the back button near the bottom (0.08 h)
constexpr float kFrameMove = 0.35f;
constexpr float kFrameDelay = 0.45f;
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

ThumbnailElements EnterThumbnailScreen(Component& host, const std::string& screen) {
    Engine& e = host.engine();
    ThumbnailElements el;
    const ThumbnailEntry* entry = nullptr;
    for (const ThumbnailEntry& row : kThumbnailEntries)
        if (screen == row.screen) entry = &row;
    if (!entry) {
        e.LogLine(screen + ": not a thumbnail screen");
        return el;
    }
    Theme::Ensure(e);
    EventManager::Sound("shuh", 1);
    const float h = Height(e);
    el.thumb1 = Element(e, screen, "Thumb1");
    el.thumb2 = Element(e, screen, "Thumb2");
    el.thumb3 = Element(e, screen, "Thumb3");
    for (const ObjectRef* t : {&el.thumb1, &el.thumb2, &el.thumb3}) PlaceFromHome(*t, entry->thumbsAbove * h);
    el.title = Element(e, screen, "Title");
    if (!entry->titleAndBack) {
        PlaceY(el.title, 1.8f * h);
        EnterThumbnails(host, el.thumb1, el.thumb2, el.thumb3);
        return el;
    }
    el.backButton = Element(e, screen, "ButtonBack");
    PlaceFromHome(el.title, kFrameAbove * h);
    PlaceFromHome(el.backButton, -kFrameAbove * h);
    EnterThumbnails(host, el.thumb1, el.thumb2, el.thumb3);
    MoveFromHome(host, el.title, 0, kFrameMove, kFrameDelay);
    MoveFromHome(host, el.backButton, 0, kFrameMove, kFrameDelay);
    return el;
}

}  // namespace ts::screens
