#pragma once
// What the program needs to know of the game: its components and the scene it opens on.
#include <memory>
#include <string>
#include <vector>

#include "platform/AdsNetwork.h"

#include "platform/ComponentRegistry.h"
#include "platform/Preferences.h"

namespace ts {

// Registers every component of the game (and the engine's own).
void RegisterAllComponents(ComponentRegistry& registry);
// Tells the store which values are records: when two running copies of the game save, a best
// time on disk gives way only to a better one.
void InstallRecordRules(Preferences& prefs);
// The scene the program opens on.
[[nodiscard]] std::string FirstScene();
// The language the game speaks: the player's choice (the "language" preference) when set, else
// the first of the system's (`systemWanted`, most wanted first) that has a catalogue, else English.
[[nodiscard]] std::string GameLanguage(Preferences& prefs, const std::vector<std::string>& systemWanted);
// The package identifier of this build.
[[nodiscard]] std::string PackageIdentifier();
// The ads network of this build: our house ads, or none.
[[nodiscard]] std::unique_ptr<AdsNetwork> CreateAdsNetwork();

}  // namespace ts
