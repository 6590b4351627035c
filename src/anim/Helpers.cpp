#include "anim/Helpers.h"

#include <cstdint>
#include <unordered_map>

#include "anim/UIHelpers.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace ts {

namespace {

// Which move of each element is the latest. An entry lives only as long as the routine that
// holds the latest claim (its frame's destructor gives the claim back), so the table stays as
// small as the number of elements moving right now.
class MoveClaims {
public:
    static MoveClaims& Get() {
        static MoveClaims claims;
        return claims;
    }
    uint64_t Claim(const GameObject* e) {
        uint64_t token = next++;
        latest[e] = token;
        return token;
    }
    [[nodiscard]] bool Holds(const GameObject* e, uint64_t token) const {
        auto it = latest.find(e);
        return it != latest.end() && it->second == token;
    }
    void Release(const GameObject* e, uint64_t token) {
        if (Holds(e, token)) latest.erase(e);
    }

private:
    std::unordered_map<const GameObject*, uint64_t> latest;
    uint64_t next = 1;
};

// The claim of one move, given back when the move ends or is destroyed with its host.
class MoveClaim {
public:
    explicit MoveClaim(const GameObject* e) : element(e), token(MoveClaims::Get().Claim(e)) {}
    ~MoveClaim() { Release(); }
    MoveClaim(const MoveClaim&) = delete;
    MoveClaim& operator=(const MoveClaim&) = delete;
    [[nodiscard]] bool Current() const { return MoveClaims::Get().Holds(element, token); }
    void Release() { MoveClaims::Get().Release(element, token); }

private:
    const GameObject* element;
    uint64_t token;
};

constexpr float kArrived = 0.01f;

// The element's handle is taken when the move is made: it may be started later, after the
// element has gone.
Routine Move(ObjectRef ref, Vec3 endPosition, float duration, float delay, std::function<void()> action) {
    GameObject* element = ref.Get();
    if (!element) co_return;
    Engine& e = element->engine();
    MoveClaim claim(element);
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
