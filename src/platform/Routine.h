#pragma once
// Timed routines as C++20 coroutines.
//
//   Routine Blink(GameObject* o) {
//       co_await WaitSeconds{0.5f};   // next step in the first frame 0.5 s of game time later
//       o->SetActive(false);
//       co_await EndOfFrame{};        // after this frame has been drawn
//   }
//   component->StartRoutine(Blink(obj));
//
// A routine does nothing until it is started on a host object; its first step then runs inside
// the start call. Each `co_await` is one wait: NextFrame, EndOfFrame, WaitSeconds, another
// routine's end (a RoutineId), or a child Routine (started on the same host, then awaited).
// When the host is removed or switched off, the routine is destroyed where it stands: code
// after its current wait, completion actions included, never runs.
//
// A Routine left unused never runs, so ignoring one is a compile error. A child is awaited as a
// temporary (`co_await Child()`) or handed over (`co_await std::move(r)`): awaiting a named
// routine would quietly empty it, so that does not compile either.
#include "platform/Coroutine.h"
#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

namespace ts {

class RoutineScheduler;

// Identifies a started routine; ids are never reused.
struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

struct NextFrame {};
struct EndOfFrame {};
struct WaitSeconds {
    float seconds = 0;
};

class [[nodiscard("a routine does nothing until it is started or awaited")]] Routine {
public:
    enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, Routine };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        float waitSeconds = 0;
        double waitStart = 0;
        uint64_t waitFrame = 0;
        RoutineId waitFor;
        RoutineScheduler* scheduler = nullptr;
        uint64_t id = 0;
        std::exception_ptr error;
        Routine* childToStart = nullptr;  // set while awaiting a child routine

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        struct Awaiter {
            promise_type& p;
            bool ready;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(EndOfFrame);
        Awaiter await_transform(WaitSeconds w);
        Awaiter await_transform(RoutineId r);
        Awaiter await_transform(Routine&& child);
        template <class Named = Routine>
        Awaiter await_transform(Routine&) {
            static_assert(!std::is_same_v<Named, Routine>,
                          "co_await on a named Routine: await a temporary (co_await Child()) or hand it over "
                          "(co_await std::move(r))");
            return {*this, true};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h(std::exchange(o.h, nullptr)) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h) h.destroy();
            h = std::exchange(o.h, nullptr);
        }
        return *this;
    }
    ~Routine() {
        if (h) h.destroy();
    }
    [[nodiscard]] bool Valid() const { return static_cast<bool>(h); }
    // Hands the coroutine frame to the scheduler.
    [[nodiscard]] Handle Release() { return std::exchange(h, nullptr); }

private:
    explicit Routine(Handle handle) : h(handle) {}
    Handle h;
};

}  // namespace ts
