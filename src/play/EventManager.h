#pragma once
// The game's event hub: three events whose subscriber lists live for the whole run.
//
// A list is an immutable value; subscribing or unsubscribing builds a new list and swaps it in
// with a compare-and-swap, retrying when another change came first. A raise reads the list once
// and calls every handler of that list, so handlers that (un)subscribe during a raise only change
// later raises. A handler is identified by (object, operation): two handlers made from the same
// object and member function are equal.
//
// A handler holds a raw pointer to its object, so the object must leave the list before it goes.
// `Listen` says so in the type: it subscribes and returns a Subscription that unsubscribes when
// it is reset or destroyed. A component keeps one per event as a member, resets it in OnDisable,
// and can never be left on a list by a path that forgets to unsubscribe.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/AtomicSharedPtr.h"

namespace ts {

// One registration on an event list, removed when this goes. Move-only: exactly one owner
// unsubscribes, once. An empty subscription (default, reset or moved from) does nothing.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> unsubscribe) : undo(std::move(unsubscribe)) {}
    Subscription(Subscription&& o) noexcept : undo(std::exchange(o.undo, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            undo = std::exchange(o.undo, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    // Unsubscribes now; afterwards the subscription is empty.
    void Reset() {
        if (auto u = std::exchange(undo, nullptr)) u();
    }
    [[nodiscard]] bool Active() const { return static_cast<bool>(undo); }

private:
    std::function<void()> undo;
};

template <class... Args>
class EventList {
public:
    struct Handler {
        const void* object = nullptr;
        const void* operation = nullptr;  // identity of the member function
        std::function<void(Args...)> call;
        bool operator==(const Handler& o) const { return object == o.object && operation == o.operation; }
    };
    using List = std::vector<Handler>;

    // Appends `h`, also when an equal handler is already there.
    void Subscribe(const Handler& h) {
        Change([&](List& l) { l.push_back(h); });
    }
    // Removes the last registration equal to `h`; no change when there is none.
    void Unsubscribe(const Handler& h) {
        Change([&](List& l) {
            for (auto it = l.rbegin(); it != l.rend(); ++it)
                if (*it == h) {
                    l.erase(std::next(it).base());
                    return;
                }
        });
    }
    // Subscribes `h` and hands back the registration; the list must outlive it (the bus's
    // lists live for the whole run).
    [[nodiscard]] Subscription Listen(const Handler& h) {
        Subscribe(h);
        return Subscription([this, h] { Unsubscribe(h); });
    }
    void Raise(Args... args) const {
        std::shared_ptr<const List> l = list.load();
        if (!l || l->empty()) return;
        for (const auto& h : *l) h.call(args...);
    }
    [[nodiscard]] size_t Count() const {
        auto l = list.load();
        return l ? l->size() : 0;
    }
    void Clear() { list.store(nullptr); }

private:
    template <class F>
    void Change(F edit) {
        std::shared_ptr<const List> seen = list.load();
        for (;;) {
            auto next = std::make_shared<List>(seen ? *seen : List{});
            edit(*next);
            std::shared_ptr<const List> replacement = std::move(next);
            if (list.compare_exchange_weak(seen, replacement)) return;
        }
    }
    AtomicSharedPtr<const List> list;
};

// Makes a handler from an object and one of its member functions.
template <class... Args, class T>
typename EventList<Args...>::Handler MakeHandler(T* object, void (T::*op)(Args...)) {
    // The address of the stored pointer-to-member is not stable; its bytes identify the operation.
    static_assert(sizeof(op) >= sizeof(void*));
    const void* id = nullptr;
    std::memcpy(&id, &op, sizeof(void*));
    return {object, id, [object, op](Args... a) { (object->*op)(a...); }};
}

class EventManager {
public:
    using BacklightEvent = EventList<>::Handler;
    using CheckFinishEvent = EventList<>::Handler;
    using SoundEvent = EventList<std::string, float>::Handler;

    static EventList<>& OnBacklightEvent() { return backlight; }
    static EventList<>& OnCheckFinishEvent() { return checkFinish; }
    static EventList<std::string, float>& OnSoundEvent() { return sound; }

    static void Backlight() { backlight.Raise(); }
    static void CheckFinish() { checkFinish.Raise(); }
    // `pinch` is the playback pitch, 1 = normal.
    static void Sound(const std::string& name, float pinch) { sound.Raise(name, pinch); }

private:
    static inline EventList<> backlight;
    static inline EventList<> checkFinish;
    static inline EventList<std::string, float> sound;
};

}  // namespace ts
