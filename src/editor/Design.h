#pragma once
// The layout editor's design as a plain value, and every edit as a function over it: the scene
// only shows a design, and undo is a stack of designs. A design is a few hundred tiles at most,
// so copying one for each step is cheap and exact.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/FormAsset.h"
#include "platform/Math.h"
#include "play/BoardGeometry.h"

namespace ts {

inline constexpr const char* kBlankSprite = "Images/Bones/bone_clean";
inline constexpr const char* kFaceSprites = "Images/Bones/1/";

// A point of the grid: column 0..23 from the left, row 0..13 from the top.
struct Cell {
    int column = 0, row = 0;
    bool operator==(const Cell&) const = default;
};

// The placement grid: half a tile apart, each layer's grid shifted up and to the left of the one
// below by the forms' thin step.
struct Grid {
    float width = kTileWidth;   // tile width; the pitch in x is half of it
    float height = kTileHeight; // tile height; the pitch in y is half of it
    // World position of `cell` on `layer` (z is the layer's, -layer).
    [[nodiscard]] Vec3 Point(int layer, Cell cell) const;
    // The cell of `layer` within a hair of `at`, if any.
    [[nodiscard]] std::optional<Cell> CellAt(int layer, Vec2 at) const;
    [[nodiscard]] static bool Inside(Cell c) { return c.column >= 0 && c.column < kGridColumns && c.row >= 0 && c.row < kGridRows; }
};

struct Design {
    std::vector<DesignTile> tiles;  // layer by layer; within a layer in the order placed
    int layers = 1;                 // layer objects 0..layers-1 (a layer may be empty)
    int counter = 1;                // placements counted into the draw order (the editor's currentTile)
    int nextId = 1;                 // the id the next new tile gets

    [[nodiscard]] const DesignTile* Find(int id) const;
    [[nodiscard]] int IndexOf(int id) const;
    // The tile standing on `cell` of `layer`, or 0.
    [[nodiscard]] int TileOn(const Grid& g, int layer, Cell cell) const;
};

// Which mirror images of a change are made with it: left-right, top-bottom, or both.
struct Mirror {
    bool leftRight = false, topBottom = false;
};
// `cell` and its mirror images, without repeats (a cell on an axis is its own image).
[[nodiscard]] std::vector<Cell> MirrorCells(Cell cell, Mirror m);

// A blank tile is one without a face: its type is outside 1..42.
[[nodiscard]] bool IsBlank(const DesignTile& t);

// The 84 blank tiles the editor starts with: every point whose row and column are both odd.
[[nodiscard]] Design StartingLayout(const Grid& g);

// -- edits; each returns whether the design changed

// A blank tile on `cell` of `layer` (refused where any tile stands, on any layer). Its draw order
// counts on from the placements before it, within its layer's range. `placedId` gets its id.
bool Place(Design& d, const Grid& g, int layer, Cell cell, int* placedId = nullptr);
bool Remove(Design& d, int id);
// Gives the tile `face` (1..42) and its sprite.
bool Paint(Design& d, int id, int face);
// The tile's draw order `step` (+1 or -1), kept in its layer's range.
bool Reorder(Design& d, int id, int step);
// The tile to `to` on its own layer; refused onto a taken point.
bool Move(Design& d, const Grid& g, int id, Cell to);
// Place, Remove and Move with their mirror images (the images that cannot be made are skipped).
bool PlaceMirrored(Design& d, const Grid& g, int layer, Cell cell, Mirror m, int* placedId = nullptr);
bool RemoveMirrored(Design& d, const Grid& g, int id, Mirror m);
bool MoveMirrored(Design& d, const Grid& g, int id, Cell to, Mirror m);
// No tiles, one layer.
bool Clear(Design& d);
// Removes the tiles of `layer`; the layer itself stays.
bool DeleteLayer(Design& d, int layer);
// The shape of `layer` laid as blank tiles on the layer above (made if need be); points already
// taken there are skipped.
bool CopyLayerUp(Design& d, const Grid& g, int layer);

// Gives every blank tile a face so that the design can be won: the places are played backwards
// over the game's free-tile rules, two free places at a time getting matching faces, and a
// painted tile keeps its face (a free one is paired with its own kind). Every face ends with an
// even count. False, with the design untouched, when no such faces turned up within the attempts
// (an odd tile count, painted tiles that block each other, ...).
bool FillFaces(Design& d, uint32_t seed, int attempts = 400);

// The ids of the tiles free at the start, by the game's free-tile rules.
[[nodiscard]] std::vector<int> FreeAtStart(const Design& d);

}  // namespace ts
