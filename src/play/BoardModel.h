#pragma once
// What the whole board shares: the tiles' tag, the board sizes, the 42 faces and their groups,
// the asset paths of forms and tile pictures, the tile colours and the clock format of the timer
// and the finish dialog.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/Math.h"
#include "play/BoardGeometry.h"

namespace ts {

// The tag of every tile object: the tile list is every object that carries it.
inline constexpr const char* kTileTag = "Bone";

// The board sizes (kBoardSizes) are in play/BoardGeometry.h.
// The first size whose forms hold `tiles` tiles: Small up to 72, Medium up to 112, Large beyond.
[[nodiscard]] const char* SizeForTileCount(size_t tiles);

inline constexpr int kFaceCount = 42;

// The tile sets, 1 to kTileSets (the last one is made for reading). A stored number outside them
// shows set 1.
inline constexpr int kTileSets = 4;
[[nodiscard]] constexpr int ShownTileSet(int stored) { return stored >= 1 && stored <= kTileSets ? stored : 1; }

// Tile colours.
inline constexpr Color kNormalColour{1, 1, 1, 1};
inline constexpr Color kSelectedColour{0.67f, 0.94f, 0.49f, 1};
// Dark enough that a blocked tile reads as such beside a free one on every set, light enough
// that its face still shows (a tile-art test holds every set to a contrast between the two).
inline constexpr Color kDimmedColour{0.62f, 0.62f, 0.62f, 1};

// The hint's look. A tint would turn a face towards another face's colours (the ivory seasons
// are drawn on pale blue), so a hinted tile keeps its own colours and wears a glowing outline,
// which no face has, pulsing between these strengths.
inline constexpr const char* kHintGlowSprite = "Images/Bones/hint_glow";
inline constexpr const char* kHeldGlowSprite = "Images/Bones/held_glow";  // around the tiles holding a tapped one
inline constexpr float kHintGlowLow = 0.72f, kHintGlowHigh = 1.0f;
inline constexpr float kHintGlowPeriod = 1.1f;  // seconds per pulse

// Face id ("1".."42", decimal text) -> image name ("bamboo_1" ... "wind_4").
using FaceTable = std::unordered_map<std::string, std::string>;

// The 42 rows of the face table.
[[nodiscard]] FaceTable MakeFaceTable();
// Image name of face `id`, or empty when the id is outside 1..42 (no such row in `table`).
[[nodiscard]] std::string FaceImage(const FaceTable& table, int id);
// 2 for flowers, 3 for seasons, 0 for every other face; derived from the image name.
[[nodiscard]] int GroupOfImage(const std::string& imageName);
// "Prefabs/Forms/Small/Small1" for ("Small", 1).
[[nodiscard]] std::string FormPath(const std::string& size, int number);
// "Images/Bones/2/dot_5" for (2, "dot_5").
[[nodiscard]] std::string TileImagePath(int tileSet, const std::string& imageName);
// The image of a set's tile shadow, beside its faces (TileImagePath(set, kTileShadowImage)).
inline constexpr const char* kTileShadowImage = "shadow";
// The band of a tile's body alone, beside its faces: laid over a tile in its layer's colour.
inline constexpr const char* kTileBandImage = "band";
// The light colour laid over the body of a tile on `layer` (0 = the lowest) when layer colours
// are on: none on the lowest layer, then sky, leaf, rose and lilac; the faces keep their colours.
[[nodiscard]] constexpr Color LayerTint(int layer) {
    constexpr Color kTints[] = {{1, 1, 1, 0}, {0.35f, 0.7f, 1, 0.85f}, {0.45f, 0.9f, 0.35f, 0.85f}, {1, 0.45f, 0.6f, 0.85f},
                                {0.72f, 0.52f, 1, 0.85f}};
    return kTints[layer < 0 ? 0 : layer % 5];
}
// "MM:SS" from the minutes and seconds components of `seconds` rounded to the millisecond;
// whole hours are dropped (3723 s shows "02:03").
[[nodiscard]] std::string FormatTime(float seconds);

}  // namespace ts
