#include "play/FreeTileRules.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"
#include "play/BoardModel.h"
#include "play/Bone.h"

namespace ts {

namespace {
// Positions are floats computed from grid steps; a hair of tolerance keeps an edge that lies
// exactly on another (after the shift is taken out) from counting as an overlap.
constexpr float kEps = 1e-4f;

float OverlapOf(float aMin, float aMax, float bMin, float bMax) { return std::min(aMax, bMax) - std::max(aMin, bMin); }
}  // namespace

bool LiesOn(const Rect& upper, float upperZ, const Rect& lower, float lowerZ, Vec2 lowerScale) {
    if (upperZ >= lowerZ) return false;
    // Drawn overlap: one layer's shift (the sliver any upper neighbour shows) is never cover.
    const float sx = std::abs(kLayerShift.x * lowerScale.x), sy = std::abs(kLayerShift.y * lowerScale.y);
    if (OverlapOf(upper.minX, upper.maxX, lower.minX, lower.maxX) <= sx + kEps) return false;
    if (OverlapOf(upper.minY, upper.maxY, lower.minY, lower.maxY) <= sy + kEps) return false;
    // Grid overlap: move the upper rectangle back by the shift of the layers between the two.
    const float layers = lowerZ - upperZ;
    const float dx = -kLayerShift.x * lowerScale.x * layers, dy = -kLayerShift.y * lowerScale.y * layers;
    return OverlapOf(upper.minX + dx, upper.maxX + dx, lower.minX, lower.maxX) > kEps &&
           OverlapOf(upper.minY + dy, upper.maxY + dy, lower.minY, lower.maxY) > kEps;
}

Vec3 SideProbe(Vec3 position, float scaleX, float width, int side) {
    return {position.x + static_cast<float>(side) * width * scaleX, position.y, position.z};
}

bool BlocksSide(const Rect& r, float z, Vec3 probe) { return z == probe.z && r.Contains({probe.x, probe.y}); }

TileSnapshot::TileSnapshot(const Engine& engine) {
    const auto& objects = engine.Objects();
    tiles.reserve(objects.size());
    for (const auto& o : objects) {
        if (o->tag != kTileTag) continue;
        Bone* b = o->GetComponent<Bone>();
        if (!b) continue;
        TileGeometry g;
        g.object = o.get();
        g.bone = b;
        // A tile still flying in from the deal is judged where it is going: its place on the board.
        const Vec3 now = o->Position();
        g.position = b->BoardPosition();
        g.scaleX = o->WorldScale().x;
        g.scaleY = o->WorldScale().y;
        g.active = b->active;
        if (auto* c = o->GetComponent<BoxCollider>()) {
            Rect r = c->WorldBounds();
            const float dx = g.position.x - now.x, dy = g.position.y - now.y;
            g.bounds = {r.minX + dx, r.minY + dy, r.maxX + dx, r.maxY + dy};
            g.hasCollider = true;
        }
        tiles.push_back(g);
    }
}

const TileGeometry* TileSnapshot::Find(const GameObject* o) const {
    for (const auto& t : tiles)
        if (t.object == o) return &t;
    return nullptr;
}

bool TileSnapshot::SideBlocked(Vec3 probe) const {
    for (const auto& u : tiles) {
        if (!u.active || !u.hasCollider) continue;
        if (BlocksSide(u.bounds, u.position.z, probe)) return true;
    }
    return false;
}

bool TileSnapshot::IsOpenLeft(const TileGeometry& t, float width) const {
    return !SideBlocked(SideProbe(t.position, t.scaleX, width, -1));
}

bool TileSnapshot::IsOpenRight(const TileGeometry& t, float width) const {
    return !SideBlocked(SideProbe(t.position, t.scaleX, width, +1));
}

bool TileSnapshot::IsOpenAbove(const TileGeometry& t) const {
    if (!t.hasCollider) return true;
    for (const auto& u : tiles) {
        if (!u.active || !u.hasCollider) continue;
        if (LiesOn(u.bounds, u.position.z, t.bounds, t.position.z, {t.scaleX, t.scaleY})) return false;
    }
    return true;
}

std::vector<const TileGeometry*> TileSnapshot::Holders(const TileGeometry& t, float width) const {
    std::vector<const TileGeometry*> out;
    if (t.hasCollider)
        for (const auto& u : tiles)
            if (u.active && u.hasCollider && &u != &t &&
                LiesOn(u.bounds, u.position.z, t.bounds, t.position.z, {t.scaleX, t.scaleY}))
                out.push_back(&u);
    if (!out.empty()) return out;
    // Uncovered: held only when both sides are blocked, and then by one tile on each side.
    const Vec3 probes[] = {SideProbe(t.position, t.scaleX, width, -1), SideProbe(t.position, t.scaleX, width, +1)};
    for (const Vec3& probe : probes) {
        const TileGeometry* by = nullptr;
        for (const auto& u : tiles)
            if (u.active && u.hasCollider && &u != &t && BlocksSide(u.bounds, u.position.z, probe)) {
                by = &u;
                break;
            }
        if (!by) return {};
        out.push_back(by);
    }
    return out;
}

bool TileSnapshot::HasFreePair(float width) const {
    std::vector<const TileGeometry*> free;
    for (const auto& t : tiles)
        if (t.active && Evaluate(t, width).Free()) free.push_back(&t);
    for (size_t a = 0; a < free.size(); ++a)
        for (size_t b = a + 1; b < free.size(); ++b)
            if (TilesMatch(free[a]->bone->type, free[a]->bone->group, free[b]->bone->type, free[b]->bone->group))
                return true;
    return false;
}

bool TilesMatch(int typeA, int groupA, int typeB, int groupB) { return typeA == typeB || (groupA >= 1 && groupA == groupB); }

FreeTileGraph::FreeTileGraph(const std::vector<const TileGeometry*>& tiles, float width)
{
    // A tile can only be blocked or covered by one whose rectangle meets the box around its own
    // rectangle and its two side probes: with the tiles sorted by left edge, only those whose left
    // edge lies within one tile's width of that box are asked.
    std::vector<uint32_t> byLeft;
    float widest = 0;
    for (size_t j = 0; j < tiles.size(); ++j)
        if (tiles[j]->hasCollider) {
            byLeft.push_back(static_cast<uint32_t>(j));
            widest = std::max(widest, tiles[j]->bounds.Width());
        }
    std::sort(byLeft.begin(), byLeft.end(), [&](uint32_t a, uint32_t b) { return tiles[a]->bounds.minX < tiles[b]->bounds.minX; });
    const size_t n = tiles.size();
    std::vector<std::pair<uint32_t, uint32_t>> blocked;  // (blocker, tile)
    blocked.reserve(4 * n);
    for (Lists* l : {&above, &left, &right}) l->items.reserve(2 * n);
    for (Lists* l : {&above, &left, &right}) l->start.reserve(n + 1);
    for (size_t i = 0; i < n; ++i) {
        const TileGeometry& t = *tiles[i];
        const Vec3 lp = SideProbe(t.position, t.scaleX, width, -1), rp = SideProbe(t.position, t.scaleX, width, +1);
        Rect near{std::min(lp.x, rp.x), std::min(lp.y, rp.y), std::max(lp.x, rp.x), std::max(lp.y, rp.y)};
        if (t.hasCollider)
            near = {std::min(near.minX, t.bounds.minX), std::min(near.minY, t.bounds.minY), std::max(near.maxX, t.bounds.maxX),
                    std::max(near.maxY, t.bounds.maxY)};
        auto from = std::lower_bound(byLeft.begin(), byLeft.end(), near.minX - widest - kEps,
                                     [&](uint32_t a, float x) { return tiles[a]->bounds.minX < x; });
        for (auto it = from; it != byLeft.end() && tiles[*it]->bounds.minX <= near.maxX; ++it) {
            const uint32_t k = *it;
            const TileGeometry& u = *tiles[k];
            if (k == i || u.bounds.maxX < near.minX || u.bounds.minY > near.maxY || u.bounds.maxY < near.minY) continue;
            bool blocks = false;
            if (t.hasCollider && LiesOn(u.bounds, u.position.z, t.bounds, t.position.z, {t.scaleX, t.scaleY}))
                above.items.push_back(k), blocks = true;
            if (BlocksSide(u.bounds, u.position.z, lp)) left.items.push_back(k), blocks = true;
            if (BlocksSide(u.bounds, u.position.z, rp)) right.items.push_back(k), blocks = true;
            if (blocks) blocked.emplace_back(k, static_cast<uint32_t>(i));
        }
        for (Lists* l : {&above, &left, &right}) l->start.push_back(static_cast<uint32_t>(l->items.size()));
    }
    // The same links the other way round, grouped by blocker.
    dependents.start.assign(n + 1, 0);
    for (const auto& [k, i] : blocked) ++dependents.start[k + 1];
    for (size_t j = 0; j < n; ++j) dependents.start[j + 1] += dependents.start[j];
    dependents.items.resize(blocked.size());
    std::vector<uint32_t> fill(dependents.start.begin(), dependents.start.end() - 1);
    for (const auto& [k, i] : blocked) dependents.items[fill[k]++] = i;
}

bool FreeTileGraph::IsFree(size_t i, const std::vector<uint8_t>& present) const {
    auto clear = [&](std::span<const uint32_t> blockers) {
        for (uint32_t j : blockers)
            if (present[j]) return false;
        return true;
    };
    return clear(above.Of(i)) && (clear(left.Of(i)) || clear(right.Of(i)));
}

Openness TileSnapshot::Evaluate(const TileGeometry& t, float width) const {
    Openness o;
    o.left = IsOpenLeft(t, width);
    o.right = IsOpenRight(t, width);
    o.above = IsOpenAbove(t);
    return o;
}

}  // namespace ts
