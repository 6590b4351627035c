/*
 * Gathers the choices that turn the general engine into this game: which component types it knows,
 * how stored records are merged, which scene and language it starts with and which ads network it
 * uses. The functions are independent of one another and keep no state here; the registry and the
 * preferences they work on belong to the caller.
 */
#include "app/GameSetup.h"

#include <cstring>

#include "platform/AdsNetwork.h"
#include "platform/ComponentRegistry.h"
#include "platform/Preferences.h"
#include "platform/Translate.h"
#include "play/Bone.h"
#include "play/DestroyParticles.h"
#include "play/GameScene.h"
#include "play/Lesson.h"
#include "promo/ADSManager.h"
#include "promo/CrossPromo.h"
#include "promo/HouseAds.h"
#include "promo/Settings.h"
#include "screens/DailyScene.h"
#include "screens/Fade.h"
#include "screens/FormScene.h"
#include "screens/MainScene.h"
#include "screens/Menu.h"
#include "play/PrefKeys.h"
#include "screens/ModeScene.h"
#include "screens/Theme.h"
#include "screens/SettingsPanel.h"
#include "screens/StatsScene.h"
#include "screens/ThemesScene.h"
#include "screens/TilesScene.h"
#include "sound/SoundManager.h"

namespace ts {

void RegisterAllComponents(ComponentRegistry& registry) {
    RegisterEngineComponents(registry);
    registry.Register<Bone>();
    registry.Register<DestroyParticles>();
    registry.Register<GameScene>();
    registry.Register<Lesson>();
    registry.Register<Menu>();
    registry.Register<Fade>();
    registry.Register<SoundManager>();
    registry.Register<Theme>();
    registry.Register<MainScene>();
    registry.Register<ModeScene>();
    registry.Register<FormScene>();
    registry.Register<TilesScene>();
    registry.Register<ThemesScene>();
    registry.Register<SettingsPanel>();
    registry.Register<StatsScene>();
    registry.Register<DailyScene>();
    registry.Register<ADSManager>();
    registry.Register<CrossPromo>();
}

void InstallRecordRules(Preferences& prefs) {
    // Returning true keeps the stored value, false lets the new one replace it. The lambda
    // captures nothing, so it can outlive this call.
    prefs.SetKeepRule([](const std::string& key, const Preferences::Value& stored, const Preferences::Value& mine) {
        // Records only a better one replaces: the best times, timed and relaxed, the best won
        // without help, and the daily deal's day times.
        const std::string relaxedBest = std::string(prefkeys::kRelaxedRecordPrefix) + prefkeys::kBestTimePrefix;
        const std::string relaxedClean = std::string(prefkeys::kRelaxedRecordPrefix) + prefkeys::kCleanBestTimePrefix;
        // The relaxed prefix counts only when followed by one of the two best-time prefixes; other
        // relaxed keys are overwritten as usual.
        if (!key.starts_with(prefkeys::kBestTimePrefix) && !key.starts_with(prefkeys::kCleanBestTimePrefix) &&
            !key.starts_with(relaxedBest) && !key.starts_with(relaxedClean) && !key.starts_with(prefkeys::kDailyTimePrefix))
            return false;
        const float* old = std::get_if<float>(&stored);
        const float* now = std::get_if<float>(&mine);
        if (!old || *old <= 0.f) return false;  // 0 is no record: anything replaces it
        // Lower times are better. With 80 stored, 95 is refused and 70 accepted; an equal time
        // also replaces it. A new value that is not a float, or is 0 or less, never displaces a
        // real record.
        return !now || *now <= 0.f || *now > *old;
    });
}

std::string FirstScene() { return "MainScene"; }

std::string GameLanguage(Preferences& prefs, const std::vector<std::string>& systemWanted) {
    const std::string chosen = prefs.GetString(prefkeys::kLanguage, "");
    // A stored choice is passed on alone, so the system's languages are not consulted once the
    // player has chosen one.
    if (!chosen.empty()) return ChooseLanguage({chosen});
    return ChooseLanguage(systemWanted);
}

std::string PackageIdentifier() { return Settings::PACKAGE_ID; }

std::unique_ptr<AdsNetwork> CreateAdsNetwork() {
    // Only the exact, case-sensitive text "none" turns ads off; any other build setting gets the
    // house ads.
    if (std::strcmp(build::kAdsNetwork, "none") == 0) return std::make_unique<NoAdsNetwork>();
    return std::make_unique<HouseAds>();
}

}  // namespace ts
