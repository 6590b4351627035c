#pragma once
// The free-tile rules. A tile is free when no tile in play nearer the viewer overlaps it and its
// left or its right side is open; a side is blocked by a tile in play at exactly the same z whose
// collider rectangle contains the probe point one (scaled) tile width beside the centre.
//
// A board-wide operation reads the geometry of the tile list once into a TileSnapshot and asks
// it; every test still walks the whole list, as the rules say, but over plain values.
#include <vector>

#include "platform/Math.h"

namespace ts {

class Bone;
class Engine;
class GameObject;

struct TileGeometry {
    GameObject* object = nullptr;
    Bone* bone = nullptr;
    Vec3 position{};
    float scaleX = 1;       // world x scale, zoom included
    Rect bounds{};          // axis-aligned box around the collider as it stands now, at position.z
    bool hasCollider = false;
    bool active = false;    // the Bone's `active`
};

struct Openness {
    bool left = false, right = false, above = false;
    [[nodiscard]] bool Free() const { return above && (left || right); }
};

class TileSnapshot {
public:
    // Reads every object tagged "Bone" that carries a Bone, in scene order.
    explicit TileSnapshot(const Engine& engine);
    [[nodiscard]] const std::vector<TileGeometry>& Tiles() const { return tiles; }
    // The entry of `o`, or nullptr when it is not in the tile list.
    [[nodiscard]] const TileGeometry* Find(const GameObject* o) const;

    // `width` is the tile width at scale 1 (0.7).
    [[nodiscard]] bool IsOpenLeft(const TileGeometry& t, float width) const;
    [[nodiscard]] bool IsOpenRight(const TileGeometry& t, float width) const;
    [[nodiscard]] bool IsOpenAbove(const TileGeometry& t) const;
    // Left, right and above, evaluated in that order.
    [[nodiscard]] Openness Evaluate(const TileGeometry& t, float width) const;

private:
    [[nodiscard]] bool SideBlocked(Vec3 probe) const;
    std::vector<TileGeometry> tiles;
};

}  // namespace ts
