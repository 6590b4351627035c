// The relations worked out once per board give the same answers as asking every tile, on random
// boards (several layers, half-tile steps, zoomed, shaking tiles, tiles without a collider) and at
// random removal states.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "play/FreeTileRules.h"

namespace ts::test {
namespace {

// The rules as a walk over every tile in play.
Openness AllPairs(const std::vector<TileGeometry>& tiles, size_t i, const std::vector<uint8_t>& present, float width) {
    const TileGeometry& t = tiles[i];
    auto sideBlocked = [&](Vec3 probe) {
        for (size_t k = 0; k < tiles.size(); ++k)
            if (present[k] && tiles[k].hasCollider && BlocksSide(tiles[k].bounds, tiles[k].position.z, probe)) return true;
        return false;
    };
    Openness o;
    o.left = !sideBlocked(SideProbe(t.position, t.scaleX, width, -1));
    o.right = !sideBlocked(SideProbe(t.position, t.scaleX, width, +1));
    o.above = true;
    if (t.hasCollider)
        for (size_t k = 0; k < tiles.size(); ++k)
            if (present[k] && tiles[k].hasCollider &&
                LiesOn(tiles[k].bounds, tiles[k].position.z, t.bounds, t.position.z, {t.scaleX, t.scaleY}))
                o.above = false;
    return o;
}

std::vector<TileGeometry> RandomBoard(std::mt19937& rng, int count) {
    std::uniform_int_distribution<int> col(0, 23), row(0, 13), layer(0, 4), pct(0, 99);
    const float zoom = std::uniform_real_distribution<float>(0.7f, 1.4f)(rng);
    std::vector<TileGeometry> tiles;
    for (int k = 0; k < count; ++k) {
        TileGeometry g;
        const int z = layer(rng);
        g.scaleX = g.scaleY = zoom;
        g.position = {(static_cast<float>(col(rng)) * 0.35f + kLayerShift.x * static_cast<float>(z)) * zoom,
                      (static_cast<float>(row(rng)) * 0.44f + kLayerShift.y * static_cast<float>(z)) * zoom, -static_cast<float>(z)};
        // A shaking tile's box is the box around its rotated collider: a little larger.
        const float grow = pct(rng) < 5 ? 0.06f : 0.f;
        const float hw = (0.35f + grow) * zoom, hh = (0.44f + grow) * zoom;
        g.bounds = {g.position.x - hw, g.position.y - hh, g.position.x + hw, g.position.y + hh};
        g.hasCollider = pct(rng) >= 3;
        tiles.push_back(g);
    }
    return tiles;
}

TEST(TileRelations, AgreeWithAWalkOverEveryTile) {
    std::mt19937 rng(20261225);
    int wrong = 0, asked = 0;
    for (int board = 0; board < 40; ++board) {
        const std::vector<TileGeometry> tiles = RandomBoard(rng, 20 + board * 8);
        const float width = 0.7f;
        const FreeTileGraph graph(std::span<const TileGeometry>(tiles), width);
        ASSERT_EQ(graph.Size(), tiles.size());
        std::vector<uint8_t> present(tiles.size(), 1);
        std::vector<size_t> order(tiles.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), rng);
        for (size_t step = 0; step < order.size(); step += 5) {
            for (size_t i = 0; i < tiles.size(); ++i) {
                const Openness a = graph.Open(i, present), b = AllPairs(tiles, i, present, width);
                wrong += a.left != b.left || a.right != b.right || a.above != b.above;
                ++asked;
            }
            for (size_t s = step; s < std::min(step + 5, order.size()); ++s) present[order[s]] = 0;
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << asked;
}

// A tile whose place is not a number, or lies far off the board, is still judged by the rules.
TEST(TileRelations, WildCoordinatesAreAskedAsTheRulesSay) {
    std::mt19937 rng(7);
    std::vector<TileGeometry> tiles = RandomBoard(rng, 40);
    tiles[3].position.x = NAN;
    tiles[5].bounds.maxX = INFINITY;
    tiles[5].bounds.minX = -INFINITY;
    tiles[8].position = {1e7f, -1e7f, 0};
    tiles[8].bounds = {1e7f - 0.35f, -1e7f - 0.44f, 1e7f + 0.35f, -1e7f + 0.44f};
    const FreeTileGraph graph(std::span<const TileGeometry>(tiles), 0.7f);
    const std::vector<uint8_t> present(tiles.size(), 1);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Openness a = graph.Open(i, present), b = AllPairs(tiles, i, present, 0.7f);
        EXPECT_EQ(a.left, b.left) << i;
        EXPECT_EQ(a.right, b.right) << i;
        EXPECT_EQ(a.above, b.above) << i;
    }
}

}  // namespace
}  // namespace ts::test
