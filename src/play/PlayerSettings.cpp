#include "play/PlayerSettings.h"

#include <algorithm>

#include "platform/Engine.h"
#include "play/GameScene.h"
#include "play/PrefKeys.h"

namespace ts {

namespace {
using namespace prefkeys;
// A new switch is one line here (and its key in PrefKeys.h).
constexpr PlayerSwitch kSwitches[] = {
    {"Free-tile highlight", "Dims every tile that cannot be taken now.", kBacklight, true, &GameScene::backlightON},
    {"Relaxed play", "No clock on screen; relaxed games keep records of their own.", kRelaxedPlay, false,
     &GameScene::relaxedPlay},
    {"Left-handed", "In a wide window the buttons run down the right side.", kLeftHanded, false,
     &GameScene::leftHanded},
    {"Reduced motion", "Shorter flights, no fireworks and no pulsing.", kReducedMotion, false,
     &GameScene::reducedMotion},
    {"Larger text", "Menus and dialogs in a larger size.", kLargerText, false, nullptr},
    {"Fair shuffle", "A shuffle leaves a board that can be cleared.", kSolvableShuffle, true,
     &GameScene::solvableShuffle},
    {"No-moves notice", "Tells you when no free pair is left.", kNoMovesBanner, true, &GameScene::noMovesBanner},
    {"Hint that keeps it clearable", "Hint shows a pair that leaves a board you can still clear.", kSafeHint, true,
     &GameScene::safeHint},
    {"Dead-end warning", "Tells you when the board can no longer be cleared.", kDeadEndWarning, true,
     &GameScene::deadEndWarning},
    {"Undo", "The Undo button takes back the last pair.", kUndoEnabled, true, &GameScene::undoEnabled},
    {"Keep unfinished games", "A game you leave waits for you to continue it.", kResumeGames, true,
     &GameScene::resumeGames},
    {"Keyboard play", "Arrow keys move a cursor, Enter takes the tile.", kKeyboardPlay, true, &GameScene::keyboardPlay},
    {"Wheel zoom", "The mouse wheel zooms the board.", kWheelZoom, true, &GameScene::wheelZoom},
    {"Drag to move", "Drag a board larger than the window to move it.", kDragToPan, true, &GameScene::dragToPan},
    {"Tap beside to deselect", "A tap on the empty table drops the selection.", kTapEmptyDeselects, true,
     &GameScene::tapEmptyDeselects},
    {"Fireworks", "Fireworks over a cleared board.", kCelebration, true, &GameScene::celebration},
};

constexpr LanguageChoice kLanguages[] = {
    {"", "System"},          {"en", "English"},   {"de", "Deutsch"},   {"fr", "Français"},
    {"es", "Español"},       {"it", "Italiano"},  {"pt_BR", "Português (Brasil)"},
    {"nl", "Nederlands"},    {"pl", "Polski"},    {"ru", "Русский"},   {"uk", "Українська"},
    {"tr", "Türkçe"},
};
}  // namespace

std::span<const PlayerSwitch> PlayerSwitches() { return kSwitches; }

const PlayerSwitch* FindSwitch(const std::string& key) {
    for (const PlayerSwitch& s : kSwitches)
        if (key == s.key) return &s;
    return nullptr;
}

bool SwitchOn(const Preferences& prefs, const PlayerSwitch& s) {
    return prefs.GetInt(s.key, s.defaultOn ? 1 : 0) != 0;
}

void SetSwitch(Preferences& prefs, const PlayerSwitch& s, bool on) { prefs.SetInt(s.key, on ? 1 : 0); }

void ApplyPlayerSwitches(const Preferences& prefs, GameScene& game) {
    for (const PlayerSwitch& s : kSwitches)
        if (s.field && prefs.HasKey(s.key)) game.*s.field = SwitchOn(prefs, s);
}

int StoredVolume(const Preferences& prefs, const char* key) { return std::clamp(prefs.GetInt(key, 100), 0, 100); }

void ApplyTextSize(Engine& e) {
    const PlayerSwitch* larger = FindSwitch(prefkeys::kLargerText);
    e.SetTextScale(larger && SwitchOn(e.GetPreferences(), *larger) ? kLargerTextScale : 1.f);
}

std::span<const LanguageChoice> LanguageChoices() { return kLanguages; }

std::string ChosenLanguage(const Preferences& prefs) {
    const std::string code = prefs.GetString(prefkeys::kLanguage, "");
    for (const LanguageChoice& l : kLanguages)
        if (code == l.code) return code;
    return {};
}

}  // namespace ts
