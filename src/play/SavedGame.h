#pragma once
// An unfinished game as it is kept between runs: one JSON file per form in the player's data
// folder (<folder>/Games/<form>.json, e.g. Games/Small3.json), written atomically. Tiles are
// named by their index among the playable tiles of the form in the order the form lists them,
// so a game can only be put back on the form it was played on. A place is named the same way: by
// the id of the tile the form deals there (its position, draw order and layer are the form's).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/Math.h"

namespace ts {

class Engine;

struct SavedGame {
    struct Tile {
        int id = 0;
        Vec3 at{};        // board: place under its parent (local units); unused in the tray
        int order = 0;    // draw order
        int type = 0;     // dealt face id, 1..42
        float side = -1;  // tray: left (-1) or right (+1) slot
        int place = -1;   // board: the place it stands on, once PlaceSavedGame has found it
    };
    // One tile as an undo step puts it back.
    struct Record {
        int id = 0;
        Vec3 at{};
        Vec3 scale{1, 1, 1};
        int order = 0;
        int type = 0;
        int layer = 0;
        float side = 0;   // a matched tile's tray slot (-1 left, +1 right); 0: not kept
        int place = -1;   // the place it stood on; kept instead of `at` in the compact form
        bool compact = false;  // read from the compact form: only the id, place, type (and side)
    };
    struct Step {
        bool shuffle = false;
        std::vector<Record> tiles;
        bool ownPlaces = false;  // read compact: tiles in play not listed stood on their own places
    };

    std::string form;     // "Small3": the size and number of the form
    int tileCount = 0;    // playable tiles of the form
    int tileSet = 1;
    float time = 0;
    int undos = 0;
    int hints = 0;        // hints shown; files of earlier versions have none
    std::string deal;     // the deal's code ("Small3-4821"); files of earlier versions have none
    std::vector<Tile> board;  // in play; every tile neither here nor in the tray has been taken
    std::vector<Tile> tray;   // the pair lying in the tray (at most two)
    std::vector<Step> history;  // every step taken and not undone, oldest first
};

// Larger files are not read: a real game is a few tens of kilobytes.
inline constexpr long long kMaxSavedGameBytes = 1ll << 20;
// A kept clock of a day or more was not played.
inline constexpr float kMaxSavedGameTime = 86400;

// Only plain names ("Small3", letters and digits) make a file name.
[[nodiscard]] bool IsSavedGameName(const std::string& form);
// <folder>/Games/<form>.json, or empty when there is no folder or the name is not plain.
[[nodiscard]] std::string SavedGameFile(const std::string& folder, const std::string& form);

// The compact form: a step keeps places, not positions, and a shuffle step only the tiles that
// stood away from their own places. Records without a place are written in full.
[[nodiscard]] nlohmann::ordered_json SavedGameJson(const SavedGame& g);
// The file's text: one line for each tile and each step. With `maxBytes`, the oldest shuffle
// steps are left out until it fits (an undo then skips them); empty when it cannot fit.
[[nodiscard]] std::string SavedGameText(const SavedGame& g, long long maxBytes = kMaxSavedGameBytes);
// The game in `j` when it is one that play could have reached on a form of `tileCount` tiles:
// ids, faces and numbers in range, each tile in one place, a board left, faces in play in pairs,
// the tray and every step holding a matching pair, tiles in play and taken adding up to the
// form's count, the clock under a day. Compact shuffle steps come back with every tile in play.
// Nothing and the first fault in `error` otherwise.
[[nodiscard]] std::optional<SavedGame> SavedGameFromJson(const nlohmann::json& j, std::string& error);
// The place of the form at which a tile `id` lies at `at` (under its own parent), or -1.
using PlaceFinder = std::function<int(int id, Vec3 at)>;
// Finds the place of every tile on the board and of every record kept with a position: each on
// one of the form's places, at its own layer, and no two on one place at a time. The first fault,
// or empty.
[[nodiscard]] std::string PlaceSavedGame(SavedGame& g, const PlaceFinder& placeOf);

// -- the files, in the engine's data folder (nothing happens without one)
[[nodiscard]] bool HasSavedGame(const Engine& e, const std::string& form);
// What became of a kept game's file on reading.
enum class KeptFile {
    None,       // no file
    Read,       // a game
    SetAside,   // damaged: moved to <file>.unreadable-<time>
    LeftAlone,  // not readable now (permissions), or damaged and not movable: it must not be written over
};
// Reads the game of `form`. A damaged file (too large, not a game, not one play could reach) is
// set aside under a name of its own; one that may not be read is left as it is. Either is logged.
[[nodiscard]] std::optional<SavedGame> ReadSavedGame(const Engine& e, const std::string& form,
                                                     KeptFile* found = nullptr);
// Moves the file of `form` aside as damaged (it did not fit the form), with `why` in the log;
// false when it could not be moved (it stays, and must not be written over).
bool KeepSavedGameAside(const Engine& e, const std::string& form, const std::string& why);
bool WriteSavedGame(const Engine& e, const SavedGame& g);
void RemoveSavedGame(const Engine& e, const std::string& form);
// Removes what saves killed midway left in the games' folder (temporaries of a minute or more).
void RemoveStaleGameTemporaries(const Engine& e);

}  // namespace ts
