#pragma once
// An unfinished game as it is kept between runs: one JSON file per form in the player's data
// folder (<folder>/Games/<form>.json, e.g. Games/Small3.json), written atomically. Tiles are
// named by their index among the playable tiles of the form in the order the form lists them,
// so a game can only be put back on the form it was played on.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
    };
    struct Step {
        bool shuffle = false;
        std::vector<Record> tiles;
    };

    std::string form;     // "Small3": the size and number of the form
    int tileCount = 0;    // playable tiles of the form
    int tileSet = 1;
    float time = 0;
    int undos = 0;
    std::vector<Tile> board;  // in play; every tile neither here nor in the tray has been taken
    std::vector<Tile> tray;   // the pair lying in the tray (at most two)
    std::vector<Step> history;
};

// Only plain names ("Small3", letters and digits) make a file name.
[[nodiscard]] bool IsSavedGameName(const std::string& form);
// <folder>/Games/<form>.json, or empty when there is no folder or the name is not plain.
[[nodiscard]] std::string SavedGameFile(const std::string& folder, const std::string& form);

[[nodiscard]] nlohmann::ordered_json SavedGameJson(const SavedGame& g);
// The game in `j`, checked through (ids, faces, numbers, sizes); nothing and `error` otherwise.
[[nodiscard]] std::optional<SavedGame> SavedGameFromJson(const nlohmann::json& j, std::string& error);

// -- the files, in the engine's data folder (nothing happens without one)
[[nodiscard]] bool HasSavedGame(const Engine& e, const std::string& form);
// Reads the game of `form`. A file that cannot be read or makes no sense is moved aside
// (<file>.unreadable-<time>) and logged, and nothing is returned.
[[nodiscard]] std::optional<SavedGame> ReadSavedGame(const Engine& e, const std::string& form);
// Moves the file of `form` aside as unreadable (it did not fit the form), with `why` in the log.
void KeepSavedGameAside(const Engine& e, const std::string& form, const std::string& why);
bool WriteSavedGame(const Engine& e, const SavedGame& g);
void RemoveSavedGame(const Engine& e, const std::string& form);

}  // namespace ts
