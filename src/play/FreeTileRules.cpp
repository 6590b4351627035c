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
        blocking.push_back(g.active && g.hasCollider);
    }
}

TileSnapshot::~TileSnapshot() = default;

const TileGeometry* TileSnapshot::Find(const GameObject* o) const {
    for (const auto& t : tiles)
        if (t.object == o) return &t;
    return nullptr;
}

const FreeTileGraph& TileSnapshot::Graph(float width) const {
    if (!graph || graphWidth != width) {
        graph = std::make_unique<FreeTileGraph>(std::span<const TileGeometry>(tiles), width);
        graphWidth = width;
    }
    return *graph;
}

bool TileSnapshot::IsOpenLeft(const TileGeometry& t, float width) const {
    for (uint32_t j : Graph(width).Left(IndexOf(t)))
        if (blocking[j]) return false;
    return true;
}

bool TileSnapshot::IsOpenRight(const TileGeometry& t, float width) const {
    for (uint32_t j : Graph(width).Right(IndexOf(t)))
        if (blocking[j]) return false;
    return true;
}

bool TileSnapshot::IsOpenAbove(const TileGeometry& t) const {
    // Cover does not depend on the side probes' distance: any graph made so far answers it.
    for (uint32_t j : Graph(graph ? graphWidth : 0.7f).Above(IndexOf(t)))
        if (blocking[j]) return false;
    return true;
}

bool TilesMatch(int typeA, int groupA, int typeB, int groupB) { return typeA == typeB || (groupA >= 1 && groupA == groupB); }

FreeTileGraph::FreeTileGraph(std::span<const TileGeometry> tiles, float width)
    : FreeTileGraph(
          [&] {
              std::vector<const TileGeometry*> p;
              p.reserve(tiles.size());
              for (const TileGeometry& t : tiles) p.push_back(&t);
              return p;
          }(),
          width) {}

namespace {
bool Finite(const Rect& r) { return std::isfinite(r.minX) && std::isfinite(r.minY) && std::isfinite(r.maxX) && std::isfinite(r.maxY); }

// The tiles with a finite collider bucketed by the grid cells their rectangles touch, the cells
// as large as the largest tile (coarser on a spread-out board, so the grid stays small); the
// tiles whose rectangle is not finite are kept apart as wild.
struct CellGrid {
    explicit CellGrid(const std::vector<const TileGeometry*>& tiles);
    [[nodiscard]] static bool Bucketed(const TileGeometry& u) { return u.hasCollider && Finite(u.bounds); }
    [[nodiscard]] int Col(float x) const { return std::clamp(static_cast<int>(std::floor((x - span.minX) / cw)), 0, cols - 1); }
    [[nodiscard]] int Row(float y) const { return std::clamp(static_cast<int>(std::floor((y - span.minY) / ch)), 0, rows - 1); }
    [[nodiscard]] size_t Cell(int cx, int cy) const { return static_cast<size_t>(cy) * static_cast<size_t>(cols) + static_cast<size_t>(cx); }
    [[nodiscard]] size_t PointCell(Vec3 p) const { return Cell(Col(p.x), Row(p.y)); }
    template <class F>
    void EachCell(const Rect& r, F&& f) const {
        for (int cy = Row(r.minY); cy <= Row(r.maxY); ++cy)
            for (int cx = Col(r.minX); cx <= Col(r.maxX); ++cx) f(Cell(cx, cy));
    }
    // The tiles whose rectangle touches cell c.
    [[nodiscard]] std::span<const uint32_t> Of(size_t c) const { return {items.data() + start[c], items.data() + start[c + 1]}; }

    bool any = false;  // some tile is bucketed
    std::vector<uint32_t> wild;

private:
    Rect span{INFINITY, INFINITY, -INFINITY, -INFINITY};
    float cw = 0, ch = 0;  // cell size
    int cols = 0, rows = 0;
    std::vector<uint32_t> start{0}, items;  // cell c's tiles: items[start[c] .. start[c + 1])
};

CellGrid::CellGrid(const std::vector<const TileGeometry*>& tiles) {
    const size_t n = tiles.size();
    for (size_t j = 0; j < n; ++j) {
        const TileGeometry& u = *tiles[j];
        if (!u.hasCollider) continue;
        if (!Finite(u.bounds)) {
            wild.push_back(static_cast<uint32_t>(j));
            continue;
        }
        span = {std::min(span.minX, u.bounds.minX), std::min(span.minY, u.bounds.minY), std::max(span.maxX, u.bounds.maxX),
                std::max(span.maxY, u.bounds.maxY)};
        cw = std::max(cw, u.bounds.Width());
        ch = std::max(ch, u.bounds.Height());
    }
    any = span.minX <= span.maxX;
    cw = std::max(cw, 1e-3f);
    ch = std::max(ch, 1e-3f);
    // Few cells per tile: a spread-out board gets coarser cells rather than a huge grid.
    auto cellsFor = [&](float w, float h) {
        return (std::floor((span.maxX - span.minX) / w) + 1) * (std::floor((span.maxY - span.minY) / h) + 1);
    };
    while (any && cellsFor(cw, ch) > 4.0 * static_cast<double>(n) + 1024) cw *= 2, ch *= 2;
    cols = any ? static_cast<int>(std::floor((span.maxX - span.minX) / cw)) + 1 : 0;
    rows = any ? static_cast<int>(std::floor((span.maxY - span.minY) / ch)) + 1 : 0;
    start.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows) + 1, 0);
    for (size_t j = 0; j < n; ++j)
        if (Bucketed(*tiles[j])) EachCell(tiles[j]->bounds, [&](size_t c) { ++start[c + 1]; });
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    items.resize(start.back());
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t j = 0; j < n; ++j)
        if (Bucketed(*tiles[j])) EachCell(tiles[j]->bounds, [&](size_t c) { items[fill[c]++] = static_cast<uint32_t>(j); });
}
}  // namespace

FreeTileGraph::FreeTileGraph(const std::vector<const TileGeometry*>& tiles, float width) {
    // A tile can only be covered by one whose rectangle meets its own, and blocked on a side by
    // one whose rectangle holds that side's probe point, so each tile asks only the tiles in its
    // own cells and in its probes' two. Rectangles that are not finite are asked by every tile: a
    // hostile form must not find a way round the rules.
    const size_t n = tiles.size();
    const CellGrid cells(tiles);
    const bool any = cells.any;
    const std::vector<uint32_t>& wild = cells.wild;

    std::vector<std::pair<uint32_t, uint32_t>> blocked;  // (blocker, tile)
    blocked.reserve(4 * n);
    for (Lists* l : {&above, &left, &right}) l->items.reserve(2 * n);
    for (Lists* l : {&above, &left, &right}) l->start.reserve(n + 1);
    // A rectangle that holds a probe point touches the point's own cell; one that covers a tile
    // touches a cell of the tile's rectangle.
    std::vector<uint32_t> seen(n, UINT32_MAX), linked(n, UINT32_MAX);
    for (size_t i = 0; i < n; ++i) {
        const TileGeometry& t = *tiles[i];
        const auto self = static_cast<uint32_t>(i);
        const Vec3 lp = SideProbe(t.position, t.scaleX, width, -1), rp = SideProbe(t.position, t.scaleX, width, +1);
        auto link = [&](uint32_t k) {
            if (linked[k] != self) linked[k] = self, blocked.emplace_back(k, self);
        };
        auto coverBy = [&](uint32_t k) {
            if (seen[k] == self) return;
            seen[k] = self;
            const TileGeometry& u = *tiles[k];
            if (LiesOn(u.bounds, u.position.z, t.bounds, t.position.z, {t.scaleX, t.scaleY})) above.items.push_back(k), link(k);
        };
        auto sideBy = [&](uint32_t k, Vec3 probe, Lists& side) {
            const TileGeometry& u = *tiles[k];
            if (BlocksSide(u.bounds, u.position.z, probe)) side.items.push_back(k), link(k);
        };
        const bool finiteProbes = std::isfinite(lp.x) && std::isfinite(lp.y) && std::isfinite(rp.x) && std::isfinite(rp.y);
        const bool finiteTile = !t.hasCollider || Finite(t.bounds);
        if (!finiteProbes || !finiteTile || !any) {
            // Nothing to bucket by: every tile with a collider is asked, the tile itself too.
            for (size_t k = 0; k < n; ++k)
                if (tiles[k]->hasCollider && t.hasCollider) coverBy(static_cast<uint32_t>(k));
            for (Lists* side : {&left, &right})
                for (size_t k = 0; k < n; ++k)
                    if (tiles[k]->hasCollider) sideBy(static_cast<uint32_t>(k), side == &left ? lp : rp, *side);
        } else {
            if (t.hasCollider) {
                cells.EachCell(t.bounds, [&](size_t c) {
                    for (uint32_t k : cells.Of(c)) coverBy(k);
                });
                for (uint32_t k : wild) coverBy(k);
            }
            // The tile itself is asked too, as a walk over the list would (only a box that is
            // not finite could hold its own probe, and such a box is among the wild ones).
            for (uint32_t k : cells.Of(cells.PointCell(lp))) sideBy(k, lp, left);
            for (uint32_t k : wild) sideBy(k, lp, left);
            for (uint32_t k : cells.Of(cells.PointCell(rp))) sideBy(k, rp, right);
            for (uint32_t k : wild) sideBy(k, rp, right);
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

Openness FreeTileGraph::Open(size_t i, const std::vector<uint8_t>& present) const {
    auto clear = [&](std::span<const uint32_t> blockers) {
        for (uint32_t j : blockers)
            if (present[j]) return false;
        return true;
    };
    return {clear(left.Of(i)), clear(right.Of(i)), clear(above.Of(i))};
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
