#pragma once
// The free-tile rules. A tile is free when no tile in play nearer the viewer lies on it and its
// left or its right side is open; a side is blocked by a tile in play at exactly the same z whose
// collider rectangle contains the probe point one (scaled) tile width beside the centre.
//
// Every tile of a higher layer is drawn shifted by kLayerShift per layer, so its rectangle reaches
// a sliver over its neighbours on the layer below without lying on them. Only a real overlap
// covers (see LiesOn).
//
// FreeTileGraph works out each tile's few blockers once (tiles bucketed by grid cell), so a
// question is a walk over those and the whole board costs about linear time, with the same
// answers as a walk over every tile. The board model (play/Board.h) keeps one per form, and the
// game, the editor, the form checker and the form generator ask it. A TileSnapshot reads where the
// tile objects stand now (the deal reads the places so; a tap looks for what lies under the
// finger); a tile still flying in from the deal is read at its place on the board.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/Math.h"
#include "play/BoardGeometry.h"

namespace ts {

// -- the rules on plain geometry: rectangles as drawn, z as stored (smaller is nearer)

// True when the tile `upper` (rectangle and z) lies on the tile `lower`: it is nearer the viewer
// and still overlaps it on both axes once the drawing shift between their layers is taken out;
// an overlap no larger than one layer's shift (times `lowerScale`, the lower tile's world x and y
// scale) is never cover. A half-tile overlap covers at any layer distance.
[[nodiscard]] bool LiesOn(const Rect& upper, float upperZ, const Rect& lower, float lowerZ, Vec2 lowerScale);
// The point whose cover decides a side: one tile width (`width` at scale 1, times the tile's world
// x scale) to the left (side -1) or right (side +1) of the centre, at the tile's own y and z.
[[nodiscard]] Vec3 SideProbe(Vec3 position, float scaleX, float width, int side);
// True when a tile with rectangle `r` at z `z` blocks the side whose probe is `probe`: same z
// exactly (the rectangles have no depth), probe inside or on the edge.
[[nodiscard]] bool BlocksSide(const Rect& r, float z, Vec3 probe);

class Bone;
class Engine;
class GameObject;

struct TileGeometry {
    GameObject* object = nullptr;
    Bone* bone = nullptr;
    Vec3 position{};        // on the board (the end of the deal's fly-in while that runs)
    float scaleX = 1;       // world x scale, zoom included
    float scaleY = 1;       // world y scale, zoom included
    Rect bounds{};          // axis-aligned box around the collider as it stands now, at position.z
    bool hasCollider = false;
    bool active = false;    // the Bone's `active`
};

struct Openness {
    bool left = false, right = false, above = false;
    [[nodiscard]] bool Free() const { return above && (left || right); }
};

class FreeTileGraph;

class TileSnapshot {
public:
    // Reads every object tagged "Bone" that carries a Bone, in scene order.
    explicit TileSnapshot(const Engine& engine);
    // The entries live as long as the snapshot; their object and Bone pointers only until the
    // frame's removals, so a snapshot is made, asked and dropped within one step.
    [[nodiscard]] const std::vector<TileGeometry>& Tiles() const { return tiles; }
    // The entry of `o`, or nullptr when it is not in the tile list; valid as long as the snapshot.
    [[nodiscard]] const TileGeometry* Find(const GameObject* o) const;

    // `width` is the tile width at scale 1 (0.7).
    [[nodiscard]] bool IsOpenLeft(const TileGeometry& t, float width) const;
    [[nodiscard]] bool IsOpenRight(const TileGeometry& t, float width) const;
    [[nodiscard]] bool IsOpenAbove(const TileGeometry& t) const;
    // Left, right and above, evaluated in that order.
    [[nodiscard]] Openness Evaluate(const TileGeometry& t, float width) const;

    // The relations of every tile of the snapshot, by index into Tiles(), made at the first ask.
    [[nodiscard]] const FreeTileGraph& Graph(float width) const;
    // Which tiles block: in play and with a collider (index into Tiles()).
    [[nodiscard]] const std::vector<uint8_t>& Blocking() const { return blocking; }
    ~TileSnapshot();
    TileSnapshot(const TileSnapshot&) = delete;
    TileSnapshot& operator=(const TileSnapshot&) = delete;

private:
    [[nodiscard]] size_t IndexOf(const TileGeometry& t) const { return static_cast<size_t>(&t - tiles.data()); }
    std::vector<TileGeometry> tiles;
    std::vector<uint8_t> blocking;
    mutable std::unique_ptr<FreeTileGraph> graph;
    mutable float graphWidth = 0;
};

// The rules over a fixed set of tiles with each one's blockers worked out once, for searches that
// take tiles away one pair at a time (the shuffle plays the board backwards). Only the tiles given
// exist: any other tile neither blocks nor covers. Indices are those of the input.
//
// The build buckets the tiles by grid cell, so it costs about linear time in the number of tiles;
// a tile with a coordinate that is not finite is compared with every tile, as the rules would.
class FreeTileGraph {
public:
    FreeTileGraph(const std::vector<const TileGeometry*>& tiles, float width);
    explicit FreeTileGraph(std::span<const TileGeometry> tiles, float width);
    [[nodiscard]] size_t Size() const { return above.start.empty() ? 0 : above.start.size() - 1; }
    // Free while exactly the tiles with present[i] != 0 lie on the board.
    [[nodiscard]] bool IsFree(size_t i, const std::vector<uint8_t>& present) const;
    // Left, right and above while exactly the tiles with present[i] != 0 lie on the board.
    [[nodiscard]] Openness Open(size_t i, const std::vector<uint8_t>& present) const;
    // The tiles that cover tile i, and those that hold its left and right side probes.
    [[nodiscard]] std::span<const uint32_t> Above(size_t i) const { return above.Of(i); }
    [[nodiscard]] std::span<const uint32_t> Left(size_t i) const { return left.Of(i); }
    [[nodiscard]] std::span<const uint32_t> Right(size_t i) const { return right.Of(i); }
    // The tiles whose freedom tile j's presence can change (j lies on them or beside them).
    [[nodiscard]] std::span<const uint32_t> Dependents(size_t j) const { return dependents.Of(j); }

private:
    // One list of tile indices per tile, all in one array (a few allocations, not one per tile).
    struct Lists {
        std::vector<uint32_t> start{0};  // tile i's list: items[start[i] .. start[i + 1])
        std::vector<uint32_t> items;
        [[nodiscard]] std::span<const uint32_t> Of(size_t i) const {
            return {items.data() + start[i], items.data() + start[i + 1]};
        }
    };
    Lists above, left, right, dependents;
};

// Whether two tiles may be taken together: the same face, or both flowers or both seasons.
[[nodiscard]] bool TilesMatch(int typeA, int groupA, int typeB, int groupB);

}  // namespace ts
