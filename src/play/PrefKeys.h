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
// text, + form name: the last finishing times (seconds, oldest first, space between), at most 30
inline constexpr const char* kLastTimesPrefix = "lastTimes";
// float seconds, + form name: the best time of a game won without hints or undos (0 = none)
inline constexpr const char* kCleanBestTimePrefix = "cleanBestTime";
inline constexpr const char* kBestHintsPrefix = "bestHints";  // integer, hints in the best-time game, + form name
// text, + a game's id: one played game, in play or ended (GameStats.h has its form)
inline constexpr const char* kGamePrefix = "game.";
inline constexpr const char* kOpenGamePrefix = "openGame";  // text, + form name: the id of its game in play
// text, + form name: the code of the last deal of that form ("Small3-4821"), written as it is dealt
inline constexpr const char* kLastDealPrefix = "lastDeal";
// float seconds, + the date ("dailyTime2026-12-25"): the best time that day's deal was cleared in
inline constexpr const char* kDailyTimePrefix = "dailyTime";
inline constexpr const char* kSound = "sound";            // integer, 1 sound on (default), 0 off
inline constexpr const char* kLayerColours = "layerColours";  // integer, 1: a light colour per layer on the tiles' bodies
inline constexpr const char* kBacklight = "backlight";    // integer, 1 free-tile highlight on (default), 0 off
inline constexpr const char* kSoundVolume = "soundVolume";  // integer 0..100 (default 100), the effects' volume
inline constexpr const char* kMusicVolume = "musicVolume";  // integer 0..100 (default 100)
inline constexpr const char* kLanguage = "language";      // text: a language code ("de", "pt_BR"); empty = the system's
// The player's switches (integer, 1 on, 0 off); their defaults are in the switch table
// (play/PlayerSettings.cpp).
inline constexpr const char* kRelaxedPlay = "relaxedPlay";  // no clock on screen; records kept apart
inline constexpr const char* kLeftHanded = "leftHanded";    // the button bar on the right of a wide window
inline constexpr const char* kReducedMotion = "reducedMotion";
inline constexpr const char* kLargerText = "largerText";    // menus and dialogs one step larger
inline constexpr const char* kSolvableShuffle = "solvableShuffle";
inline constexpr const char* kSafeHint = "safeHint";              // integer 1/0: hint keeps the board clearable
inline constexpr const char* kDeadEndWarning = "deadEndWarning";  // integer 1/0: "can no longer be cleared"
inline constexpr const char* kNoMovesBanner = "noMovesBanner";
inline constexpr const char* kUndoEnabled = "undoEnabled";
inline constexpr const char* kResumeGames = "resumeGames";
inline constexpr const char* kKeyboardPlay = "keyboardPlay";
inline constexpr const char* kWheelZoom = "wheelZoom";
inline constexpr const char* kDragToPan = "dragToPan";
inline constexpr const char* kTapEmptyDeselects = "tapEmptyDeselects";
inline constexpr const char* kCelebration = "celebration";
// Put before a record key (kTimePrefix + form, ...) for the records of relaxed games.
inline constexpr const char* kRelaxedRecordPrefix = "relaxed.";
inline constexpr const char* kZoomStep = "zoomStep";      // integer, the game screen's last zoom step (0 = none)
inline constexpr const char* kRateRuns = "rateRuns";      // integer, written by the rate dialog
inline constexpr const char* kAdsCounter = "AdsCounter";  // integer, game starts counted
inline constexpr const char* kUid = "UID";                // text, the promotion feed's identifier
inline constexpr const char* kLessonDone = "lessonDone";  // integer, 1: the lesson was finished or skipped
// The desktop window as it was left (integers; the rectangle is the plain window's, in the
// desktop's pixels, y down), restored at the next start when still on a connected display.
inline constexpr const char* kWindowX = "windowX";
inline constexpr const char* kWindowY = "windowY";
inline constexpr const char* kWindowWidth = "windowWidth";
inline constexpr const char* kWindowHeight = "windowHeight";
inline constexpr const char* kWindowFullscreen = "windowFullscreen";  // 1: fullscreen
inline constexpr const char* kWindowMaximised = "windowMaximised";    // 1: maximised

}  // namespace ts::prefkeys
