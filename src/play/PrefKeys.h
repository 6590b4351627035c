#pragma once
// Every stored preference key, with its kind and the default a read assumes. The game screen and
// the screens around it share them.
#include "play/BoardModel.h"

namespace ts::prefkeys {

inline constexpr const char* kSize = "size";              // text: "Small", "Medium" or "Large"
inline constexpr const char* kSizeDefault = kBoardSizes[0].name;
inline constexpr const char* kForm = "form";              // integer, the form's number
inline constexpr int kFormDefault = 1;
inline constexpr const char* kTiles = "tiles";            // integer 1..kTileSets, the tile set
inline constexpr int kTilesDefault = 1;
inline constexpr const char* kTheme = "theme";            // integer 1..5, the background theme
inline constexpr int kThemeDefault = 1;
inline constexpr const char* kTimePrefix = "time";        // float seconds, + the form's name
inline constexpr const char* kBestTimePrefix = "bestTime";  // float seconds, 0 = no record, + form name
inline constexpr const char* kUndosPrefix = "undos";      // integer, undos in the last finished game, + form name
inline constexpr const char* kBestUndosPrefix = "bestUndos";  // integer, undos in the best-time game, + form name
inline constexpr const char* kHintsPrefix = "hints";      // integer, hints in the last finished game, + form name
// text, + form name: the last finishing times (seconds, oldest first, space between), at most ten
inline constexpr const char* kLastTimesPrefix = "lastTimes";
inline constexpr const char* kSound = "sound";            // integer, 1 sound on (default), 0 off
inline constexpr const char* kBacklight = "backlight";    // integer, 1 free-tile highlight on (default), 0 off
inline constexpr const char* kZoomStep = "zoomStep";      // integer, the game screen's last zoom step (0 = none)
inline constexpr const char* kRateRuns = "rateRuns";      // integer, written by the rate dialog
inline constexpr const char* kAdsCounter = "AdsCounter";  // integer, game starts counted
inline constexpr const char* kUid = "UID";                // text, the promotion feed's identifier
// text, the player's choice of language ("de", "pt_BR"); empty or unset: the system's
inline constexpr const char* kLanguage = "language";
// The desktop window as it was left (integers; the rectangle is the plain window's, in the
// desktop's pixels, y down), restored at the next start when still on a connected display.
inline constexpr const char* kWindowX = "windowX";
inline constexpr const char* kWindowY = "windowY";
inline constexpr const char* kWindowWidth = "windowWidth";
inline constexpr const char* kWindowHeight = "windowHeight";
inline constexpr const char* kWindowFullscreen = "windowFullscreen";  // 1: fullscreen
inline constexpr const char* kWindowMaximised = "windowMaximised";    // 1: maximised

}  // namespace ts::prefkeys
