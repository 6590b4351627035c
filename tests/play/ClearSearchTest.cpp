// The clearing search: exact against a plain exhaustive search on small random boards, the same
// answer in slices as in one run, and silent (never "not clearable") when its budget runs out.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "play/ClearSearch.h"

namespace ts::test {
namespace {

struct SmallBoard {
    std::vector<TileGeometry> tiles;
    std::vector<int> classes;
};

// `pairs` pairs of tiles on a small grid of three layers, faces drawn from `faces` classes.
SmallBoard RandomBoard(std::mt19937& rng, int pairs, int faces) {
    SmallBoard b;
    std::uniform_int_distribution<int> col(0, 5), row(0, 2), layer(0, 2);
    std::vector<std::array<int, 3>> used;
    while (static_cast<int>(b.tiles.size()) < 2 * pairs) {
        const std::array<int, 3> p{col(rng) * 2, row(rng) * 2, layer(rng)};
        if (std::find(used.begin(), used.end(), p) != used.end()) continue;
        used.push_back(p);
        TileGeometry g;
        g.position = {static_cast<float>(p[0]) * 0.35f + kLayerShift.x * static_cast<float>(p[2]),
                      static_cast<float>(p[1]) * 0.44f + kLayerShift.y * static_cast<float>(p[2]), -static_cast<float>(p[2])};
        g.bounds = {g.position.x - 0.35f, g.position.y - 0.44f, g.position.x + 0.35f, g.position.y + 0.44f};
        g.hasCollider = g.active = true;
        b.tiles.push_back(g);
    }
    std::vector<int> deck;
    for (int k = 0; k < pairs; ++k) deck.insert(deck.end(), 2, k % faces);
    std::shuffle(deck.begin(), deck.end(), rng);
    b.classes = deck;
    return b;
}

// Every order of every free pair, no memo and no shortcuts.
bool Exhaustive(const FreeTileGraph& g, const std::vector<int>& classes, std::vector<uint8_t>& present, size_t left) {
    if (left == 0) return true;
    for (size_t a = 0; a < present.size(); ++a) {
        if (!present[a] || !g.IsFree(a, present)) continue;
        for (size_t b = a + 1; b < present.size(); ++b) {
            if (!present[b] || classes[a] != classes[b] || !g.IsFree(b, present)) continue;
            present[a] = present[b] = 0;
            const bool ok = Exhaustive(g, classes, present, left - 2);
            present[a] = present[b] = 1;
            if (ok) return true;
        }
    }
    return false;
}

// The line it gives is played by the rules and clears the board.
bool LineClears(const FreeTileGraph& g, const std::vector<int>& classes, const std::vector<ClearSearch::Pair>& line) {
    std::vector<uint8_t> present(g.Size(), 1);
    for (const auto& [a, b] : line) {
        if (!present[a] || !present[b] || classes[a] != classes[b] || !g.IsFree(a, present) || !g.IsFree(b, present))
            return false;
        present[a] = present[b] = 0;
    }
    return std::count(present.begin(), present.end(), 1) == 0;
}

TEST(ClearSearch, AgreesWithAnExhaustiveSearchAndItsLinesClear) {
    std::mt19937 rng(42);
    int clearable = 0, lost = 0;
    for (int k = 0; k < 300; ++k) {
        const SmallBoard b = RandomBoard(rng, 4 + k % 5, 2 + k % 4);
        const FreeTileGraph g(std::span<const TileGeometry>(b.tiles), 0.7f);
        std::vector<uint8_t> present(b.tiles.size(), 1);
        const bool truth = Exhaustive(g, b.classes, present, b.tiles.size());
        ClearSearch s(g, b.classes, present);
        const ClearVerdict v = s.Run();
        ASSERT_NE(v, ClearVerdict::Unknown) << k;
        ASSERT_EQ(v == ClearVerdict::Clearable, truth) << k;
        if (truth) {
            EXPECT_TRUE(LineClears(g, b.classes, s.Line())) << k;
        }
        (truth ? clearable : lost)++;
    }
    // Both answers turn up, so both were checked.
    EXPECT_GT(clearable, 30);
    EXPECT_GT(lost, 10);
}

TEST(ClearSearch, SlicesAndBudget) {
    std::mt19937 rng(9);
    for (int k = 0; k < 40; ++k) {
        const SmallBoard b = RandomBoard(rng, 8, 3);
        const FreeTileGraph g(std::span<const TileGeometry>(b.tiles), 0.7f);
        const std::vector<uint8_t> present(b.tiles.size(), 1);
        ClearSearch whole(g, b.classes, present);
        const ClearVerdict expected = whole.Run();
        // One state a slice: the same verdict and the same line.
        ClearSearch sliced(g, b.classes, present);
        int slices = 0;
        while (sliced.Run(1) == ClearVerdict::Searching) ++slices;
        EXPECT_EQ(sliced.Verdict(), expected);
        EXPECT_EQ(sliced.Line(), whole.Line());
        EXPECT_GE(slices, 1);
        // A budget too small to decide never claims a lost board.
        ClearSearch tiny(g, b.classes, present, 1);
        const ClearVerdict v = tiny.Run();
        if (v != ClearVerdict::Unknown) {
            EXPECT_EQ(v, expected);
        }
        if (expected == ClearVerdict::Clearable) {
            EXPECT_NE(v, ClearVerdict::NotClearable);
        }
        // A stop flag already set ends it before any work.
        std::atomic<bool> stop{true};
        ClearSearch stopped(g, b.classes, present);
        EXPECT_EQ(stopped.Run(SIZE_MAX, std::chrono::steady_clock::time_point::max(), &stop), ClearVerdict::Unknown);
    }
}

TEST(ClearSearch, AClockAlreadyPastStopsARunWithinAFewStates) {
    // A slice of a frame must end near its time even where each state is slow to expand (a phone):
    // the clock is read every few new states, not every few dozen.
    std::mt19937 rng(5);
    int checked = 0;
    for (int k = 0; k < 400 && checked < 3; ++k) {
        const SmallBoard b = RandomBoard(rng, 18 + k % 6, 3 + k % 4);
        const FreeTileGraph g(std::span<const TileGeometry>(b.tiles), 0.7f);
        const std::vector<uint8_t> present(b.tiles.size(), 1);
        ClearSearch whole(g, b.classes, present);
        whole.Run();
        if (whole.States() < 40) continue;  // decided before a late clock could matter
        ++checked;
        ClearSearch late(g, b.classes, present);
        EXPECT_EQ(late.Run(SIZE_MAX, std::chrono::steady_clock::time_point{}), ClearVerdict::Searching) << k;
        EXPECT_LE(late.States(), 5u) << k;
    }
    EXPECT_GE(checked, 1) << "a board whose search takes a while";
}

TEST(ClearSearch, FlowersMatchByGroupAndTheTilesOutOfPlayDoNotCount) {
    // A row of four: two flowers of different faces at the ends, a pair of one face between.
    SmallBoard b;
    for (int i = 0; i < 4; ++i) {
        TileGeometry g;
        g.position = {0.7f * static_cast<float>(i), 0, 0};
        g.bounds = {g.position.x - 0.35f, -0.44f, g.position.x + 0.35f, 0.44f};
        g.hasCollider = g.active = true;
        b.tiles.push_back(g);
    }
    const FreeTileGraph g(std::span<const TileGeometry>(b.tiles), 0.7f);
    EXPECT_EQ(ClearSearch(g, {MatchClass(22, 2), MatchClass(5, 0), MatchClass(5, 0), MatchClass(23, 2)}, {1, 1, 1, 1}).Run(),
              ClearVerdict::Clearable);
    EXPECT_EQ(ClearSearch(g, {22, 5, 5, 23}, {1, 1, 1, 1}).Run(), ClearVerdict::NotClearable);
    // With the ends taken, the middle pair is all that is left.
    ClearSearch middle(g, {22, 5, 5, 23}, {0, 1, 1, 0});
    EXPECT_EQ(middle.Run(), ClearVerdict::Clearable);
    EXPECT_EQ(middle.Line(), (std::vector<ClearSearch::Pair>{{1, 2}}));
}

}  // namespace
}  // namespace ts::test
