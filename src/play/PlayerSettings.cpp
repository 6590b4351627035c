/*
 * Holds the tables of player switches and languages and turns stored preferences into settings.
 * Each switch row joins its texts, key and default with the GameScene member it controls, so the
 * lookup, reading, writing and applying functions all work from the same table. Volume and
 * language fall back to usable values when the stored ones are out of range or unknown.
 */
#include "play/PlayerSettings.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "platform/Translate.h"
#include "play/GameScene.h"
#include "play/PrefKeys.h"

namespace ts {

namespace {
using namespace prefkeys;
// A new switch is one line here (and its key in PrefKeys.h).
constexpr PlayerSwitch kSwitches[] = {
    {TrLater("Free-tile highlight"), TrLater("Dims every tile that cannot be taken now."), kBacklight, true, &GameScene::backlightON},
    {TrLater("Relaxed play"), TrLater("No clock on screen; relaxed games keep records of their own."), kRelaxedPlay, false,
     &GameScene::relaxedPlay},
    {TrLater("Left-handed"), TrLater("In a wide window the buttons run down the right side."), kLeftHanded, false,
     &GameScene::leftHanded},
    {TrLater("Reduced motion"), TrLater("Shorter flights, no fireworks and no pulsing."), kReducedMotion, false,
     &GameScene::reducedMotion},
    {TrLater("Larger text"), TrLater("Menus and dialogs in a larger size."), kLargerText, false, nullptr},
    {TrLater("Fair shuffle"), TrLater("A shuffle leaves a board that can be cleared."), kSolvableShuffle, true,
     &GameScene::solvableShuffle},
    {TrLater("No-moves notice"), TrLater("Tells you when no free pair is left."), kNoMovesBanner, true, &GameScene::noMovesBanner},
    {TrLater("Hint that keeps it clearable"), TrLater("Hint shows a pair that leaves a board you can still clear."), kSafeHint, true,
     &GameScene::safeHint},
    {TrLater("Dead-end warning"), TrLater("Tells you when the board can no longer be cleared."), kDeadEndWarning, true,
     &GameScene::deadEndWarning},
    {TrLater("Undo"), TrLater("The Undo button takes back the last pair."), kUndoEnabled, true, &GameScene::undoEnabled},
    {TrLater("Keep unfinished games"), TrLater("A game you leave waits for you to continue it."), kResumeGames, true,
     &GameScene::resumeGames},
    {TrLater("Keyboard play"), TrLater("Arrow keys move a cursor, Enter takes the tile."), kKeyboardPlay, true, &GameScene::keyboardPlay},
    {TrLater("Wheel zoom"), TrLater("The mouse wheel zooms the board."), kWheelZoom, true, &GameScene::wheelZoom},
    {TrLater("Drag to move"), TrLater("Drag a board larger than the window to move it."), kDragToPan, true, &GameScene::dragToPan},
    {TrLater("Tap beside to deselect"), TrLater("A tap on the empty table drops the selection."), kTapEmptyDeselects, true,
     &GameScene::tapEmptyDeselects},
    {TrLater("Fireworks"), TrLater("Fireworks over a cleared board."), kCelebration, true, &GameScene::celebration},
};

// Only "System" is marked for translation; each language is written in its own name, so players
// can find theirs whatever language is showing.
constexpr LanguageChoice kLanguages[] = {
    {"", TrLater("System")},          {"en", "English"},   {"de", "Deutsch"},   {"fr", "Français"},
    {"es", "Español"},       {"it", "Italiano"},  {"pt_BR", "Português (Brasil)"},
    {"nl", "Nederlands"},    {"pl", "Polski"},    {"ru", "Русский"},   {"uk", "Українська"},
    {"tr", "Türkçe"},
};
}  // namespace

// The span views a constant table that lasts as long as the program, so callers may keep it.
std::span<const PlayerSwitch> PlayerSwitches() { return kSwitches; }

// Compares the text of the keys and returns a pointer into the table, not to be freed, or nullptr
// for an unknown key.
const PlayerSwitch* FindSwitch(const std::string& key) {
    for (const PlayerSwitch& s : kSwitches)
        if (key == s.key) return &s;
    return nullptr;
}

// A key that was never stored gives the row's default; any stored number other than 0 means on.
bool SwitchOn(const Preferences& prefs, const PlayerSwitch& s) {
    return prefs.GetInt(s.key, s.defaultOn ? 1 : 0) != 0;
}

// Stores the choice even when it equals the default, so ApplyPlayerSwitches then finds the key and
// applies it.
void SetSwitch(Preferences& prefs, const PlayerSwitch& s, bool on) { prefs.SetInt(s.key, on ? 1 : 0); }

void ApplyPlayerSwitches(const Preferences& prefs, GameScene& game) {
    for (const PlayerSwitch& s : kSwitches)
        if (s.field && prefs.HasKey(s.key)) game.*s.field = SwitchOn(prefs, s);
}

// Full volume when nothing is stored; a stored 130 reads as 100 and -5 as 0.
int StoredVolume(const Preferences& prefs, const char* key) { return std::clamp(prefs.GetInt(key, 100), 0, 100); }

// Sets the scale in both cases, so calling it after the switch is turned off brings back the
// normal size.
void ApplyTextSize(Engine& e) {
    const PlayerSwitch* larger = FindSwitch(prefkeys::kLargerText);
    e.SetTextScale(larger && SwitchOn(e.GetPreferences(), *larger) ? kLargerTextScale : 1.f);
}

std::span<const LanguageChoice> LanguageChoices() { return kLanguages; }

// A stored code that is not in the table, such as "ja", gives the same empty result as no choice
// at all.
std::string ChosenLanguage(const Preferences& prefs) {
    const std::string code = prefs.GetString(prefkeys::kLanguage, "");
    for (const LanguageChoice& l : kLanguages)
        if (code == l.code) return code;
    return {};
}

}  // namespace ts
