#include "app/GameSetup.h"

namespace ts {

void RegisterAllComponents(ComponentRegistry& registry) {
    RegisterEngineComponents(registry);
}

std::string FirstScene() { return "GameScene"; }

std::string PackageIdentifier() { return "org.twinstack.game"; }

}  // namespace ts
