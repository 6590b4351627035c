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

bool TileSnapshot::HasFreePair(float width) const {
    // Free tiles by match class: a face, or all flowers, or all seasons.
    std::vector<int> seen;
    for (const auto& t : tiles) {
        if (!t.active || !Evaluate(t, width).Free()) continue;
        const int key = t.bone->group >= 1 ? -t.bone->group : t.bone->type;
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) return true;
        seen.push_back(key);
    }
    return false;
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
}  // namespace

FreeTileGraph::FreeTileGraph(const std::vector<const TileGeometry*>& tiles, float width) {
    // A tile can only be blocked or covered by one whose rectangle meets the box around its own
    // rectangle and its two side probes. The tiles with a collider are bucketed by the grid cells
    // their rectangles touch (cells as large as the largest tile), so each tile asks only the few
    // in the cells its box touches. Rectangles that are not finite go to every tile's list of
    // candidates: a hostile form must not find a way round the rules.
    const size_t n = tiles.size();
    std::vector<uint32_t> wild;
    Rect span{INFINITY, INFINITY, -INFINITY, -INFINITY};
    float cw = 0, ch = 0;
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
    const bool any = span.minX <= span.maxX;
    cw = std::max(cw, 1e-3f);
    ch = std::max(ch, 1e-3f);
    // Few cells per tile: a spread-out board gets coarser cells rather than a huge grid.
    auto cellsFor = [&](float w, float h) {
        return (std::floor((span.maxX - span.minX) / w) + 1) * (std::floor((span.maxY - span.minY) / h) + 1);
    };
    while (any && cellsFor(cw, ch) > 4.0 * static_cast<double>(n) + 1024) cw *= 2, ch *= 2;
    const int cols = any ? static_cast<int>(std::floor((span.maxX - span.minX) / cw)) + 1 : 0;
    const int rows = any ? static_cast<int>(std::floor((span.maxY - span.minY) / ch)) + 1 : 0;
    auto col = [&](float x) { return std::clamp(static_cast<int>(std::floor((x - span.minX) / cw)), 0, cols - 1); };
    auto row = [&](float y) { return std::clamp(static_cast<int>(std::floor((y - span.minY) / ch)), 0, rows - 1); };
    Lists cells;
    cells.start.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows) + 1, 0);
    auto eachCell = [&](const Rect& r, auto&& f) {
        for (int cy = row(r.minY); cy <= row(r.maxY); ++cy)
            for (int cx = col(r.minX); cx <= col(r.maxX); ++cx) f(static_cast<size_t>(cy) * static_cast<size_t>(cols) + static_cast<size_t>(cx));
    };
    auto bucketed = [&](const TileGeometry& u) { return u.hasCollider && Finite(u.bounds); };
    for (size_t j = 0; j < n; ++j)
        if (bucketed(*tiles[j])) eachCell(tiles[j]->bounds, [&](size_t c) { ++cells.start[c + 1]; });
    for (size_t c = 1; c < cells.start.size(); ++c) cells.start[c] += cells.start[c - 1];
    cells.items.resize(cells.start.back());
    {
        std::vector<uint32_t> fill(cells.start.begin(), cells.start.end() - 1);
        for (size_t j = 0; j < n; ++j)
            if (bucketed(*tiles[j])) eachCell(tiles[j]->bounds, [&](size_t c) { cells.items[fill[c]++] = static_cast<uint32_t>(j); });
    }

    std::vector<std::pair<uint32_t, uint32_t>> blocked;  // (blocker, tile)
    blocked.reserve(4 * n);
    for (Lists* l : {&above, &left, &right}) l->items.reserve(2 * n);
    for (Lists* l : {&above, &left, &right}) l->start.reserve(n + 1);
    std::vector<uint32_t> candidates, stamp(n, UINT32_MAX);
    for (size_t i = 0; i < n; ++i) {
        const TileGeometry& t = *tiles[i];
        const Vec3 lp = SideProbe(t.position, t.scaleX, width, -1), rp = SideProbe(t.position, t.scaleX, width, +1);
        Rect near{std::min(lp.x, rp.x), std::min(lp.y, rp.y), std::max(lp.x, rp.x), std::max(lp.y, rp.y)};
        if (t.hasCollider)
            near = {std::min(near.minX, t.bounds.minX), std::min(near.minY, t.bounds.minY), std::max(near.maxX, t.bounds.maxX),
                    std::max(near.maxY, t.bounds.maxY)};
        candidates.assign(wild.begin(), wild.end());
        if (!Finite(near) || std::isnan(t.position.x) || std::isnan(t.position.y)) {
            // Nothing to bucket by: every tile is asked.
            for (size_t j = 0; j < n; ++j)
                if (bucketed(*tiles[j])) candidates.push_back(static_cast<uint32_t>(j));
        } else if (any && near.maxX >= span.minX && near.minX <= span.maxX && near.maxY >= span.minY && near.minY <= span.maxY) {
            eachCell(near, [&](size_t c) {
                for (uint32_t k : cells.Of(c))
                    if (stamp[k] != i) stamp[k] = static_cast<uint32_t>(i), candidates.push_back(k);
            });
        }
        // In list order, as a walk over the whole list would meet them.
        std::sort(candidates.begin(), candidates.end());
        // The tile itself is asked too, as the walk over the list does (only a box that is not
        // finite can hold its own probe).
        for (const uint32_t k : candidates) {
            const TileGeometry& u = *tiles[k];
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
