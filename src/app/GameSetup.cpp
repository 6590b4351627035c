#include "app/GameSetup.h"

#include "sound/SoundManager.h"

namespace ts {

void RegisterAllComponents(ComponentRegistry& registry) {
    RegisterEngineComponents(registry);
    registry.Register<SoundManager>();
}

std::string FirstScene() { return "GameScene"; }

std::string PackageIdentifier() { return "org.twinstack.game"; }

}  // namespace ts
