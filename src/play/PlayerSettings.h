#pragma once
// The player's settings: the table of on/off switches the Settings screen shows (each one line
// here), the volumes and the chosen language, all kept in the preferences. The game screen reads
// the switches into its fields when it starts.
#include <span>
#include <string>

#include "platform/Preferences.h"

namespace ts {

class Engine;
class GameScene;

struct PlayerSwitch {
    const char* label;        // the switch's name on the Settings screen
    const char* explanation;  // one line under it
    const char* key;          // preference key (integer, 1 on, 0 off)
    bool defaultOn;           // while the key is not stored
    bool GameScene::*field;   // the game screen's field it sets; nullptr for one read elsewhere
};

// Every switch the Settings screen shows, in its order.
[[nodiscard]] std::span<const PlayerSwitch> PlayerSwitches();
// The switch stored under `key`, or nullptr.
[[nodiscard]] const PlayerSwitch* FindSwitch(const std::string& key);
[[nodiscard]] bool SwitchOn(const Preferences& prefs, const PlayerSwitch& s);
void SetSwitch(Preferences& prefs, const PlayerSwitch& s, bool on);
// Sets the game screen's fields from the stored switches; a switch never stored leaves its field
// as the scene file made it.
void ApplyPlayerSwitches(const Preferences& prefs, GameScene& game);

// Volumes in per cent, 0..100 (a damaged value is clamped); 100 while not stored.
[[nodiscard]] int StoredVolume(const Preferences& prefs, const char* key);

struct LanguageChoice {
    const char* code;  // as the catalogues name it ("pt_BR"); empty: the system's language
    const char* name;  // in its own language, as the Settings screen shows it
};
// "System" first, then every language the game offers.
[[nodiscard]] std::span<const LanguageChoice> LanguageChoices();
// The language the player chose ("de", "pt_BR"), or empty for the system's. An unknown stored
// code reads as empty.
[[nodiscard]] std::string ChosenLanguage(const Preferences& prefs);

// How much larger the text of menus and dialogs is drawn with the "Larger text" switch on.
inline constexpr float kLargerTextScale = 1.15f;
// Gives the engine's UI text the size the stored "Larger text" switch asks for.
void ApplyTextSize(Engine& e);

}  // namespace ts
