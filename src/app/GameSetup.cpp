#include "app/GameSetup.h"

#include "play/Bone.h"
#include "play/DestroyParticles.h"
#include "play/GameScene.h"
#include "screens/Fade.h"
#include "screens/Menu.h"

namespace ts {

void RegisterAllComponents(ComponentRegistry& registry) {
    RegisterEngineComponents(registry);
    registry.Register<Bone>();
    registry.Register<DestroyParticles>();
    registry.Register<GameScene>();
    registry.Register<Menu>();
    registry.Register<Fade>();
}

std::string FirstScene() { return "GameScene"; }

std::string PackageIdentifier() { return "org.twinstack.game"; }

}  // namespace ts
