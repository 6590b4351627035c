// Reading a form asset through the game's own loader, and checking it. The checks work on
// plain tile records taken from the loaded objects.
#pragma once

#include "play/Solver.h"
#include "platform/ComponentRegistry.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace formcheck {

struct FormTile {
    Tile tile;
    int layer = 0;  // the Bone component's layer field
    int order = 0;  // SpriteRenderer order
};

struct Form {
    std::string name; // root object name
    std::string title;  // the root's "title", the name the form list shows; empty when it has none
    std::vector<FormTile> tiles;
    std::vector<std::string> loaderFaults;  // what the loader reported while making the form
};

// Loads a form file; prefab paths ("Prefabs/Bone") resolve against assetRoot, and components are
// made from `registry` (the game's components: the program's or a test's registry).
// Throws std::runtime_error on unreadable files or a form the loader cannot make.
Form LoadForm(const std::string& path, const std::string& assetRoot, const ts::ComponentRegistry& registry);

struct Report {
    std::string name;
    std::string title;
    size_t tiles = 0;
    std::vector<int> tilesPerLayer;     // index = layer
    std::map<int, int> idCounts;        // face id -> tiles
    std::vector<std::string> faults;    // empty when the form is good
    size_t freeAtStart = 0;             // counted when the form goes to the solver
    Solution solution;
    bool solveSkipped = false;          // a form with faults is not handed to the solver
    double solveMs = 0;
};

// Grid, ids, overlaps, support, draw order, even counts and solvability.
// `stop`, when given and set, cuts the solver short (reported as a give-up).
Report CheckForm(const Form& form, const std::atomic<bool>* stop = nullptr);

// The form's places, (x, y, z) in thousandths of a world unit, sorted: two forms with the same
// places are the same layout, whatever their faces.
using Places = std::vector<std::array<long, 3>>;
[[nodiscard]] Places PlacesOf(const Form& form);

// Human-readable report; `withSolution` lists the removal order.
std::string FormatReport(const Report& r, bool withSolution);

} // namespace formcheck
