#pragma once
// The board's geometry, every value in one place with its unit beside it. "World units" are those
// of the form root at scale 1 (the zoom multiplies them); "grid steps" are half a tile; a tile on
// layer k lies at z = -k. The game, the editor, the form checker, the form generator and the art
// generator all read these.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/Math.h"

namespace ts {

// -- one tile
inline constexpr float kTileWidth = 0.7f;    // world units: the collider's width, and how far a side probe reaches
inline constexpr float kTileHeight = 0.88f;  // world units: the collider's height

// -- the placement grid the form files are written on (layer 0; each layer above shifts by kFormLayerShift)
inline constexpr int kGridColumns = 24;          // grid points across, column 0 at the left
inline constexpr int kGridRows = 14;             // grid points up and down
inline constexpr Vec2 kGridStep{0.35f, 0.44f};   // world units per grid step: half a tile each way
inline constexpr Vec2 kGridOrigin{-4.2f, -2.64f};  // world units: column 0 of the bottom row, on layer 0
static_assert(kGridStep.x == kTileWidth * 0.5f && kGridStep.y == kTileHeight * 0.5f);

// -- layers
inline constexpr int kLastLayer = 4;         // layers 0 (lowest) to 4
inline constexpr int kLayerOrderStep = 90;   // draw orders per layer: layer k draws with [90 k, 90 k + 89]
// World units per layer: where a tile one layer nearer the viewer is drawn relative to its grid
// place, up and to the right by the tile's own thickness, so that a stack shows one edge per layer
// on its left and bottom sides (the art's body band is as deep as this).
inline constexpr Vec2 kLayerShift{0.09f, 0.1f};
// World units per layer as the form files are written (the editor's grid, the form generator):
// thinner than the drawn one. Loading a form raises each layer by the difference (FormRaise).
inline constexpr Vec2 kFormLayerShift{-0.05f, 0.055f};
// World units a form file's tile at z `z` is moved to be drawn at kLayerShift per layer.
[[nodiscard]] constexpr Vec2 FormRaise(float z) {
    return {(kLayerShift.x - kFormLayerShift.x) * -z, (kLayerShift.y - kFormLayerShift.y) * -z};
}

// -- zoom, as shares of the zoom that fits the board to the screen (1 = fitted)
inline constexpr float kZoomMin = 0.7f, kZoomMax = 1.4f;

// -- board sizes, smallest first, each with the most tiles one of its forms holds (a tile count).
// A size has its forms (FormPath) and its form list scene, the size's name + "Scene".
struct BoardSize {
    const char* name;
    size_t maxTiles;
};
inline constexpr std::array<BoardSize, 3> kBoardSizes{{{"Small", 72}, {"Medium", 112}, {"Large", SIZE_MAX}}};

}  // namespace ts
