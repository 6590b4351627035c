#pragma once
// The layout editor's design as plain records, and how it becomes a form asset: the size a tile
// count belongs to, the face ids that could never be cleared, and the file's object tree in the
// shipped forms' own format.
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/Math.h"

namespace ts {

struct DesignTile {
    int layer = 0;
    Vec3 position{};    // world position: x, y on the layer's grid, z = -layer
    int type = 0;       // face id; an unpainted tile keeps the template's
    int order = 0;      // sorting order
    std::string sprite; // shown in the editor; saved only when it is not the template's
    int id = 0;         // the editor's own name for the tile across edits and undo; not saved
};

// True when `path` ("Prefabs/Forms/Small/Small1001") names one of the player's own forms of
// `size`, numbered in the player's range (FormNames.h): a design saved there keeps its file.
[[nodiscard]] bool IsPlayersForm(const std::string& path, const std::string& size);

// The face ids used an odd number of times, ascending. Such a form can never be cleared.
[[nodiscard]] std::vector<int> OddFaceIds(const std::vector<DesignTile>& tiles);

// The form asset: a root named `name` (tag "Form") with one child "Layer<k>" per layer
// 0..layerCount-1, holding that layer's tiles as instances of "Prefabs/Bone". Positions are
// written rounded to 1/10000, which keeps the grid's decimal values (1.05, not 1.0499999523).
[[nodiscard]] nlohmann::ordered_json FormJson(const std::string& name, const std::vector<DesignTile>& tiles,
                                              int layerCount, const std::string& templateSprite);

// The file text of a form made by FormJson, laid out as the shipped forms are: the root and each
// layer on a header line, one line per tile.
[[nodiscard]] std::string FormText(const nlohmann::ordered_json& form);

}  // namespace ts
