#pragma once
// Weak handles to scene objects: a slot and a generation in the engine's object table. A handle
// reads as none once its object has been removed, so nothing ever dangles.
#include <cstdint>
#include <vector>

namespace ts {

class GameObject;

class ObjectTable {
public:
    struct Slot {
        GameObject* object = nullptr;
        uint32_t generation = 1;
    };
    uint32_t Add(GameObject* o);
    void Remove(uint32_t slot);
    [[nodiscard]] GameObject* Get(uint32_t slot, uint32_t generation) const {
        if (slot >= slots.size()) return nullptr;
        const Slot& s = slots[slot];
        return s.generation == generation ? s.object : nullptr;
    }
    [[nodiscard]] uint32_t Generation(uint32_t slot) const { return slots[slot].generation; }

private:
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
};

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(GameObject* o);  // NOLINT: a handle is made from any object pointer
    // The object, or nullptr once it has been removed (or for an empty handle).
    [[nodiscard]] GameObject* Get() const { return table ? table->Get(slot, generation) : nullptr; }
    [[nodiscard]] bool IsValid() const { return Get() != nullptr; }
    explicit operator bool() const { return IsValid(); }
    GameObject* operator->() const { return Get(); }
    void Reset() { *this = ObjectRef{}; }
    bool operator==(const ObjectRef& o) const { return Get() == o.Get(); }
    bool operator==(const GameObject* o) const { return Get() == o; }
    // The identity of the object the handle was made from (slot and generation), still the same
    // once it is gone and never that of another object: a key for tables about objects.
    [[nodiscard]] uint64_t Key() const { return (static_cast<uint64_t>(generation) << 32) | slot; }

private:
    const ObjectTable* table = nullptr;
    uint32_t slot = 0;
    uint32_t generation = 0;
};

}  // namespace ts
