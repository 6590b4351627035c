/*
 * Manages object slots for reuse and builds handles that record a slot with its generation.
 */
#include "platform/ObjectRef.h"

#include "platform/GameObject.h"

namespace ts {

uint32_t ObjectTable::Add(GameObject* o) {
    if (!freeSlots.empty()) {
        uint32_t s = freeSlots.back();
        freeSlots.pop_back();
        slots[s].object = o;
        return s;
    }
    slots.push_back({o, 1});
    return static_cast<uint32_t>(slots.size() - 1);
}

void ObjectTable::Remove(uint32_t slot) {
    slots[slot].object = nullptr;
    // A handle taken at generation 1 stops matching once this reads 2, even after Add refills the
    // slot.
    ++slots[slot].generation;
    freeSlots.push_back(slot);
}

ObjectRef::ObjectRef(GameObject* o) {
    if (!o) return;
    table = &o->home.table;
    slot = o->Slot();
    generation = table->Generation(slot);
}

}  // namespace ts
