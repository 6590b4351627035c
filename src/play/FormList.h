#pragma once
// The form list that the game screen goes back to: the list of the stored size.
#include <string>

#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "play/PrefKeys.h"
#include "play/TestPlay.h"

namespace ts {

// "Small" gives "SmallScene". A size with no such list (a damaged store) leads to the default
// size's list, whose first form is also what the game screen plays in that case, so the player
// is never left on a finished board with nowhere to go.
// A test play goes back to where it was started from instead.
[[nodiscard]] inline std::string FormListScene(Engine& e) {
    if (TestPlay* test = ActiveTestPlay(e)) return test->returnScene;
    const std::string size = e.GetPreferences().GetString(prefkeys::kSize, prefkeys::kSizeDefault);
    std::string scene = size + "Scene";
    if (IsSafeAssetPath(scene) && !e.GetAssets().Resolve("scenes/" + scene, ".json").empty()) return scene;
    std::string fallback = std::string(prefkeys::kSizeDefault) + "Scene";
    e.LogLine("No form list for the stored size \"" + size + "\"; going to " + fallback);
    return fallback;
}

}  // namespace ts
