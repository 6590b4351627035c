#include "anim/Helpers.h"

#include <cstdint>

#include "anim/UIHelpers.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ObjectClaims.h"
#include "platform/Ui.h"

namespace ts {

namespace {

// The claim of one move on its element in the engine's claim table, given back when the move
// ends or is destroyed with its host. The claim table lives as long as the engine, which outlives
// every routine.
class MoveClaim {
public:
    explicit MoveClaim(GameObject& e) : claims(e.engine().GetObjectClaims()), element(&e), token(claims.Claim(element)) {}
    ~MoveClaim() { Release(); }
    MoveClaim(const MoveClaim&) = delete;
    MoveClaim& operator=(const MoveClaim&) = delete;
    [[nodiscard]] bool Current() const { return claims.Holds(element, token); }
    void Release() { claims.Release(element, token); }

private:
    ObjectClaims& claims;
    ObjectRef element;
    uint64_t token;
};

constexpr float kArrived = 0.01f;

// The element's handle is taken when the move is made: it may be started later, after the
// element has gone.
Routine Move(ObjectRef ref, Vec3 endPosition, float duration, float delay, std::function<void()> action) {
    GameObject* element = ref.Get();
    if (!element) co_return;
    Engine& e = element->engine();
    MoveClaim claim(*element);
    // Both ends follow the UI's layout: a resized window moves them to the same places of the
    // new layout, and the move goes on there.
    LayoutPoint end(*element, endPosition);
    co_await WaitSeconds{delay};
    if (!claim.Current() || !ref) co_return;
    const double start = e.Clock();
    LayoutPoint from(*element, element->Position());
    for (;;) {
        GameObject* o = ref.Get();
        if (!o) co_return;
        const Vec3 target = end.World(*o);
        if (Vec3::Distance(o->Position(), target) <= kArrived) break;
        o->SetPosition(ExactLerp(from.World(*o), target, Progress(e.Clock(), start, duration)));
        co_await EndOfFrame{};
        if (!claim.Current()) co_return;
    }
    // Give the element free before the action, which may well start the next move of it.
    claim.Release();
    if (action) action();
}

}  // namespace

Routine Helpers::MoveTo(GameObject* element, Vec3 endPosition, float duration, float delay,
                        std::function<void()> action) {
    return Move(element, endPosition, duration, delay, std::move(action));
}

}  // namespace ts
