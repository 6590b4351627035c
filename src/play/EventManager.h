#pragma once
// The game's event hub: three events whose subscriber lists live for the whole run.
//
// A list is an immutable value; subscribing or unsubscribing builds a new list and swaps it in
// with a compare-and-swap, retrying when another change came first. A raise reads the list once
// and calls every handler of that list, so handlers that (un)subscribe during a raise only change
// later raises. A handler is identified by (object, operation): two handlers made from the same
// object and member function are equal.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/AtomicSharedPtr.h"

namespace ts {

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
