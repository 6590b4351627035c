#pragma once
// Creates components by type name, for scenes and templates described in data files.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Component.h"

namespace ts {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    template <class T>
    void Register() {
        factories[T::kTypeName] = [] { return std::make_unique<T>(); };
    }
    [[nodiscard]] std::unique_ptr<Component> Create(const std::string& typeName) const {
        auto it = factories.find(typeName);
        return it == factories.end() ? nullptr : it->second();
    }
    [[nodiscard]] bool Has(const std::string& typeName) const { return factories.contains(typeName); }

private:
    std::map<std::string, Factory> factories;
};

// Registers the engine's own components (sprites, colliders, UI widgets, audio, particles).
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace ts
