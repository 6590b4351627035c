#include "app/GameSetup.h"

#include "screens/FormScene.h"
#include "screens/MainScene.h"
#include "screens/ModeScene.h"
#include "screens/Theme.h"
#include "screens/ThemesScene.h"
#include "screens/TilesScene.h"
#include "sound/SoundManager.h"

namespace ts {

void RegisterAllComponents(ComponentRegistry& registry) {
    RegisterEngineComponents(registry);
    registry.Register<SoundManager>();
    registry.Register<Theme>();
    registry.Register<MainScene>();
    registry.Register<ModeScene>();
    registry.Register<FormScene>();
    registry.Register<TilesScene>();
    registry.Register<ThemesScene>();
}

std::string FirstScene() { return "MainScene"; }

std::string PackageIdentifier() { return "org.twinstack.game"; }

}  // namespace ts
