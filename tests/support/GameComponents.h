#pragma once
// The game's components in one registry, made once: what the form checker program reads forms with.
#include "app/GameSetup.h"
#include "platform/ComponentRegistry.h"

namespace ts::test {

[[nodiscard]] inline const ComponentRegistry& GameComponents() {
    static const ComponentRegistry registry = [] {
        ComponentRegistry r;
        RegisterAllComponents(r);
        return r;
    }();
    return registry;
}

}  // namespace ts::test
